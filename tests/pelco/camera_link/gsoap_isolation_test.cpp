// A recorder loads many vendors' drivers into one process, and more than one
// may use gSOAP. The shared libgsoap++ calls its callbacks by plain name, and
// the dynamic linker binds them once for the whole process: the second module
// then runs the first one's serializers. A module that carries its own
// runtime, with every symbol local, runs its own. Each case is a process of
// its own (ctest runs one test per process), so no case sees another's loads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "tests/support/soap_camera.h"
#include "tests/support/temp_dir.h"

namespace {

using ModuleRun = const char* (*)(char*, int);

struct Module {
    void* handle = nullptr;
    ModuleRun run = nullptr;
    Module(const char* path, int mode) {
        handle = dlopen(path, RTLD_NOW | mode);
        if (handle) run = reinterpret_cast<ModuleRun>(dlsym(handle, "module_run"));
    }
    std::string ran(std::string* table = nullptr) const {
        char text[4096] = {0};
        std::string who = run(text, sizeof text);
        if (table) *table = text;
        return who;
    }
};

struct LoadCase {
    const char* name;
    const char* first;
    const char* second;
    int mode;
    const char* second_ran;    // "b": the second module's runtime called its own header reader
    const char* second_table;  // the namespace table that runtime gave a new context
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

const LoadCase kLoadCases[] = {
    {"OwnRuntimesLoadedLocally", PRIVATE_A, PRIVATE_B, RTLD_LOCAL, "b", "urn:test:b"},
    {"OwnRuntimesLoadedGlobally", PRIVATE_A, PRIVATE_B, RTLD_GLOBAL, "b", "urn:test:b"},
    // What the shared runtime does, the failure an own runtime avoids: the
    // second module's calls run the first one's reader and take its table.
    {"SharedRuntimeLoadedLocally", SHARED_A, SHARED_B, RTLD_LOCAL, "", "urn:test:a"},
    {"SharedRuntimeLoadedGlobally", SHARED_A, SHARED_B, RTLD_GLOBAL, "", "urn:test:a"},
};

class TwoModules : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TwoModules, SecondRuntimeUsesWhoseCallbacks) {
    const LoadCase& c = GetParam();
    Module first(c.first, c.mode);
    Module second(c.second, c.mode);
    ASSERT_TRUE(first.run && second.run) << dlerror();
    std::string table;
    EXPECT_EQ(second.ran(&table), c.second_ran);
    EXPECT_EQ(table, c.second_table);
    EXPECT_EQ(first.ran(), "a");
}

INSTANTIATE_TEST_SUITE_P(Loads, TwoModules, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The driver loaded after a module that puts gSOAP's names into the global
// scope still sends its own envelope: its namespace table, its serializers.
TEST(DriverBesideAnotherGsoapModule, SendsItsOwnRequests) {
    Module foreign(SHARED_A, RTLD_GLOBAL);
    ASSERT_NE(foreign.run, nullptr) << dlerror();
    testsupport::MsbRoot root;
    soaptest::Camera camera;
    ASSERT_TRUE(camera.camsim.running());
    void* driver = dlopen(PELCO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(driver, nullptr) << dlerror();
    auto control =
        reinterpret_cast<int (*)(unsigned long long, void**, void**)>(dlsym(driver, "_Z14msbdrv_controlyPPvS0_"));
    ASSERT_NE(control, nullptr);
    std::string config = "<config><src_property_list><ip_address>127.0.0.1</ip_address><port>" +
                         std::to_string(camera.camsim.http_port()) + "</port></src_property_list></config>";
    void** tree = xmltree_parse(config.c_str());
    void** zoom_in = xmltree_parse(
        "<config><msb_control><command>11</command><ptz_command>23</ptz_command><ptz_arg>8</ptz_arg>"
        "</msb_control></config>");
    control(make_long_long(41, 0), tree, zoom_in);
    xmltree_free(tree);
    xmltree_free(zoom_in);
    auto requests = camera.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation(), "Zoom");
    EXPECT_NE(requests[0].body.find("xmlns:ns7=\"urn:schemas-pelco-com:service:LensControl:1\""), std::string::npos)
        << requests[0].body;
    EXPECT_EQ(requests[0].body.find("urn:test:a"), std::string::npos) << requests[0].body;
    EXPECT_EQ(foreign.ran(), "a");
}

}  // namespace
