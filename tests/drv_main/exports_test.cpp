// The exports the host finds by name, called through dlopen as the host does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host/drvcom.h"
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

template <typename Fn>
Fn symbol(const char* mangled) {
    static void* library = dlopen(PELCO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Fn>(dlsym(library, mangled)) : nullptr;
}

// The by-value and by-reference string lists of the current (not reference-counted) string.
constexpr const char* kGetAllMediaPropertyValue =
    "_Z35msbdrv_get_all_media_property_valueiyPPviiNSt7__cxx114listINS1_12basic_stringIcSt11char_traitsIcESaIcEEESaIS7_"
    "EEERS9_";

class Exports : public ::testing::Test {
protected:
    testsupport::MsbRoot root_;
};

TEST_F(Exports, DiscoveryIsNotSupported) {
    auto start = symbol<int (*)(int*, void**)>("_Z35msbdrv_start_auto_find_media_sourcePiPPv");
    auto found = symbol<int (*)(TMediaSourceDevInfo**)>("_Z29msbdrv_get_found_media_sourcePP19TMediaSourceDevInfo");
    auto send = symbol<int (*)()>("_Z33msbdrv_send_find_media_source_reqv");
    ASSERT_TRUE(start && found && send);
    int handle = 5;
    void* list = &handle;
    EXPECT_EQ(start(&handle, &list), -16384);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(list, nullptr);
    auto* kept = reinterpret_cast<TMediaSourceDevInfo*>(&handle);
    EXPECT_EQ(found(&kept), -16384);
    EXPECT_EQ(kept, reinterpret_cast<TMediaSourceDevInfo*>(&handle));
    EXPECT_EQ(send(), -16384);
}

TEST_F(Exports, QueriesOnATemporarySource) {
    auto codec = symbol<int (*)(unsigned long long, int, int*)>("_Z16msbdrv_get_codecyiPi");
    auto edge = symbol<int (*)(unsigned long long, void**, TEdgeSettingInfo*)>(
        "_Z24msbdrv_test_edge_settingyPPvP16TEdgeSettingInfo");
    auto find = symbol<unsigned long long (*)(int, char*)>("_Z17msbdrv_find_umsidiPc");
    ASSERT_TRUE(codec && edge && find);
    int value = 0;
    EXPECT_EQ(codec(1, 1, &value), 0);
    EXPECT_EQ(value, -999);
    EXPECT_EQ(codec(1, 1, nullptr), 0);
    EXPECT_EQ(edge(1, nullptr, nullptr), -1);
    char name[] = "Sarix IXP21";
    EXPECT_EQ(find(41, name), make_long_long(41, 2));
    EXPECT_EQ(find(7, name), 0u);
}

TEST_F(Exports, AvailabilityTestFollowsPushEnabled) {
    auto test = symbol<int (*)(unsigned long long, void**)>("_Z24msbdrv_test_availabilityyPPv");
    ASSERT_NE(test, nullptr);
    struct Case {
        const char* push_enabled;  // null: key absent
        const char* line;
        bool push;
    };
    const Case cases[] = {{nullptr, "drv_main::msbdrv_test_availability push_enabled=[-1]", true},
                          {"1", "drv_main::msbdrv_test_availability push_enabled=[1]", true},
                          {"0", "drv_main::msbdrv_test_availability push_enabled=[0]", false}};
    for (const Case& c : cases) {
        void** tree = xmltree_new();
        if (c.push_enabled)
            xmltree_set_str(tree, const_cast<char*>(c.push_enabled), "connection", "push_enabled", nullptr);
        testsupport::LogCapture log;
        int r = test(make_long_long(41, 0), tree);
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        if (c.push) EXPECT_EQ(r, HOST_ERR_NOT_SUPPORTED);  // the stand-in host has no push test
        else EXPECT_NE(r, HOST_ERR_NOT_SUPPORTED);
        xmltree_free(tree);
    }
}

TEST_F(Exports, ForwardingReachesTheRegistryWithTheHandle) {
    auto init = symbol<int (*)()>("_Z11msbdrv_initv");
    auto release = symbol<int (*)()>("_Z14msbdrv_releasev");
    auto create = symbol<int (*)(TMsbInfo*)>("_Z31msbdrv_create_media_source_baseP8TMsbInfo");
    auto constraint =
        symbol<int (*)(int, int, int, int, int, bool&, int, int)>("_Z26msbdrv_check_constraint_V2iiiiiRbii");
    auto umsid = symbol<unsigned long long (*)(int)>("_Z16msbdrv_get_umsidi");
    auto properties = symbol<int (*)(int, unsigned long long, void**, int, int, string_list, string_list&)>(
        kGetAllMediaPropertyValue);
    ASSERT_TRUE(init && release && create && constraint && umsid && properties);
    TMsbInfo info;
    info.source.umsid = make_long_long(41, 1);
    EXPECT_EQ(create(&info), -1) << "before registration the registry knows no handle";
    init();
    int id = create(&info);
    ASSERT_GE(id, 0);
    bool ok = false;
    EXPECT_EQ(constraint(id, 1, 2, 3, 4, ok, 5, 6), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(umsid(id), make_long_long(-1, 0));
    string_list names{"a", "b", "c"};
    string_list values;
    EXPECT_EQ(properties(id, 0, nullptr, 0, 0, names, values), HOST_ERR_NOT_SUPPORTED);
    EXPECT_EQ(names, (string_list{"a", "b", "c"}));
    release();
    EXPECT_EQ(umsid(id), ~0ULL) << "after release no export passes the old handle";
}

TEST_F(Exports, ControlRunsOnASourceOfItsOwn) {
    auto control = symbol<int (*)(unsigned long long, void**, void**)>("_Z14msbdrv_controlyPPvS0_");
    auto init = symbol<int (*)()>("_Z11msbdrv_initv");
    auto release = symbol<int (*)()>("_Z14msbdrv_releasev");
    ASSERT_TRUE(control && init && release);
    init();  // an earlier release in this process refuses every export until an init
    void** config = xmltree_new();
    void** command = xmltree_new();
    EXPECT_EQ(control(make_long_long(41, 3), config, command), 0);
    xmltree_free(command);
    xmltree_free(config);
    release();
}

}  // namespace
