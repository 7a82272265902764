// Sources that start on many threads at once race the first load of the
// driver description: one parsed copy is kept for all of them, and every
// other copy that a losing thread parsed is freed. A process of its own, so
// that the first load is this test's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "host/msbinf.h"
#include "host/xmltree.h"
#include "pelco/pelco.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {
std::atomic<int> g_parses{0};
std::atomic<int> g_frees{0};
}  // namespace

// The driver is linked into this process, so these stand in front of the
// host's parser and count what the driver asks of it.
int msbinf_parse_conf(const char* path, msb_conf_st** out) {
    using Fn = int (*)(const char*, msb_conf_st**);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "_Z17msbinf_parse_confPKcPP11msb_conf_st"));
    int r = real(path, out);
    if (r == 0) ++g_parses;
    std::this_thread::yield();  // widens the window between the parse and its install
    return r;
}

void msbinf_free_conf(msb_conf_st* conf) {
    using Fn = void (*)(msb_conf_st*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "_Z16msbinf_free_confP11msb_conf_st"));
    ++g_frees;
    real(conf);
}

namespace {

constexpr int kThreads = 16;

TEST(DescriptionRace, OneCopyIsKeptAndTheLosersAreFreed) {
    testsupport::MsbRoot root;
    void** tree = xmltree_new();
    xmltree_set_str(tree, const_cast<char*>("127.0.0.1"), "src_property_list", "ip_address", nullptr);
    const unsigned long long umsid = make_long_long(PELCO_VENDOR, 2);
    std::atomic<int> ready{0};
    std::vector<int> qualities(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            TPelcoMediaSource source(umsid, tree);
            qualities[static_cast<size_t>(i)] = source.max_quality(umsid);
        });
    }
    for (auto& t : threads) t.join();
    xmltree_free(tree);
    EXPECT_GE(g_parses, 1);
    EXPECT_EQ(g_parses - g_frees, 1) << "one copy stays, every other one is freed";
    for (int q : qualities) EXPECT_EQ(q, qualities[0]) << "every source reads the kept copy";
    // Later sources parse nothing.
    int parses = g_parses;
    TPelcoMediaSource later(umsid, nullptr);
    EXPECT_EQ(g_parses, parses);
}

// A text of exactly 1023 bytes fills the buffer without being cut.
TEST(ConfigurationText, ExactlyFullIsNotReportedAsCut) {
    testsupport::MsbRoot root;
    struct Case {
        size_t length;
        bool cut;
    };
    for (const Case& c : {Case{1022, false}, Case{1023, false}, Case{1024, true}, Case{4000, true}}) {
        void** tree = xmltree_new();
        std::string name(c.length, 'u');
        xmltree_set_str(tree, name.data(), "src_property_list", "user_name", nullptr);
        testsupport::LogCapture log;
        TPelcoMediaSource source(make_long_long(PELCO_VENDOR, 2), tree);
        xmltree_free(tree);
        EXPECT_EQ(source.user_name, name.substr(0, 1023)) << c.length;
        EXPECT_EQ(log.contains("pelco: configuration key user_name is cut to 1023 bytes"), c.cut) << c.length;
    }
}

}  // namespace
