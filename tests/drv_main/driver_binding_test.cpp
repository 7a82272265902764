// Loads libpelco.so as the host does (dlopen, then msbdrv_init) and walks its
// callback table: registration, the null-object answers of every entry, and
// the entries that reach a host default on a live camera object.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "host/drvcom.h"
#include "host/evth.h"
#include "host/media_helpers.h"
#include "host/media_source.h"
#include "host/xmltree.h"
#include "host_runtime/registry/stand_in_media_source.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The test stands between the driver and the host's registry, so it can count
// registrations and hand back a null handle when a case asks for one.
std::atomic<int> g_register_calls{0};  // two inits may race
bool g_register_null = false;
std::atomic<TDvrComInfo*> g_registered{nullptr};

// While set, a registration waits (bounded) for a second one to begin beside it.
bool g_wait_for_second = false;
std::mutex g_register_mutex;
std::condition_variable g_register_begun;
constexpr auto kSecondRegistration = std::chrono::milliseconds(100);

}  // namespace

void* drvcom_register_msb_driver(TDvrComInfo* info) {
    ++g_register_calls;
    g_registered = info;
    if (g_wait_for_second) {
        std::unique_lock<std::mutex> lock(g_register_mutex);
        g_register_begun.notify_all();
        g_register_begun.wait_for(lock, kSecondRegistration, [] { return g_register_calls >= 2; });
    }
    if (g_register_null) return nullptr;
    using Fn = void* (*)(TDvrComInfo*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "_Z26drvcom_register_msb_driverP11TDvrComInfo"));
    return real ? real(info) : nullptr;
}

namespace {

struct Driver {
    void* library = nullptr;
    TDvrComInfo* table = nullptr;
    int (*init)() = nullptr;
    int (*release)() = nullptr;
    int (*capabilities)() = nullptr;

    Driver() {
        library = dlopen(PELCO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        table = static_cast<TDvrComInfo*>(dlsym(library, "drv_info"));
        init = reinterpret_cast<int (*)()>(dlsym(library, "_Z11msbdrv_initv"));
        release = reinterpret_cast<int (*)()>(dlsym(library, "_Z14msbdrv_releasev"));
        capabilities = reinterpret_cast<int (*)()>(dlsym(library, "_Z41msbdrv_get_media_source_base_capabilitiesv"));
    }
};

Driver& driver() {
    static Driver d;
    return d;
}

class DriverBinding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { root_ = new testsupport::MsbRoot(); }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(driver().library, nullptr) << dlerror();
        ASSERT_NE(driver().table, nullptr);
        ASSERT_NE(driver().init, nullptr);
        ASSERT_NE(driver().release, nullptr);
        g_register_calls = 0;
        g_register_null = false;
    }
    void TearDown() override { driver().release(); }
    TDvrComInfo& table() { return *driver().table; }

    static testsupport::MsbRoot* root_;
};

testsupport::MsbRoot* DriverBinding::root_ = nullptr;

TEST_F(DriverBinding, InitRegistersTheTableOnceAndAlwaysAnswersZero) {
    testsupport::LogCapture log;
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(g_register_calls, 1);
    EXPECT_EQ(g_registered.load(), driver().table);
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "msbdrv_init=00000000");
    EXPECT_EQ(log.lines()[1].rfind("msbdrv_init=", 0), 0u);
    EXPECT_NE(log.lines()[1], "msbdrv_init=00000000");
}

TEST_F(DriverBinding, NullHandleFromTheRegistryRegistersAgainAndIsLogged) {
    testsupport::LogCapture log;
    g_register_null = true;
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(g_register_calls, 2);
    EXPECT_TRUE(log.contains("msbdrv_init: driver registration failed"));
    g_register_null = false;
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(g_register_calls, 3);
}

TEST_F(DriverBinding, ReleaseEndsTheRegistrationSoTheNextInitRegistersAgain) {
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(driver().release(), 0);
    EXPECT_EQ(driver().release(), -1);  // the registry no longer knows a handle
    EXPECT_EQ(driver().init(), 0);
    EXPECT_EQ(g_register_calls, 2);
}

// Two threads that start the driver at once register it once: the first
// registration waits for a second to begin beside it, which only an init that
// is not held back by the first can do.
TEST_F(DriverBinding, InitsThatRaceRegisterOnce) {
    constexpr int kRounds = 5;
    g_wait_for_second = true;
    for (int round = 0; round < kRounds; ++round) {
        driver().release();
        g_register_calls = 0;
        std::atomic<int> arrived{0};
        auto racer = [&] {
            ++arrived;
            while (arrived < 2) std::this_thread::yield();  // both leave together
            driver().init();
        };
        std::thread a(racer), b(racer);
        a.join();
        b.join();
        EXPECT_EQ(g_register_calls.load(), 1) << "round " << round;
    }
    g_wait_for_second = false;
}

TEST_F(DriverBinding, CapabilitiesReachTheRegistryWithTheHandle) {
    // Started but not registered (an earlier release in this process refuses every export until an init).
    g_register_null = true;
    driver().init();
    g_register_null = false;
    testsupport::LogCapture log;
    EXPECT_EQ(driver().capabilities(), -1);  // not registered yet
    EXPECT_TRUE(log.contains("msbdrv_get_media_source_base_capabilities __msb_driver=00000000"));
    driver().init();
    EXPECT_EQ(driver().capabilities(), 7);  // the seven models of share/pelco.inf
}

// ---- every entry with a null object ----

TEST_F(DriverBinding, EveryEntryAnswersANullObjectWithoutTouchingIt) {
    TDvrComInfo& t = table();
    int i = 7;
    bool flag = false;
    string_list values{"x"};
    struct Case {
        const char* entry;
        long long answer;
        long long expected;
    };
    const Case cases[] = {
        {"get_channel_id", t.get_channel_id(nullptr), -1},
        {"get_stream_capabilities", t.get_stream_capabilities(nullptr), 0},
        {"get_multi_stream_info", t.get_multi_stream_info(nullptr, &i), 0},
        {"open_channel", t.open_channel(nullptr, 0, 1), -1},
        {"close_channel", t.close_channel(nullptr, 0, 1), 0},
        {"cancel_open_channel", t.cancel_open_channel(nullptr, 0, 1), -1},
        {"get_ip_address", t.get_ip_address(nullptr) == nullptr, 1},
        {"is_stream_data_available", t.is_stream_data_available(nullptr, 0, 1, &i), 0},
        {"read_stream_data", t.read_stream_data(nullptr, 0, 1, nullptr, 0), -1},
        {"start_channel", t.start_channel(nullptr, 0), -1},
        {"stop_channel", t.stop_channel(nullptr, 0), -1},
        {"cancel_start_channel", t.cancel_start_channel(nullptr, 0), -1},
        {"get_all_media_property_value", t.get_all_media_property_value(nullptr, 0, nullptr, 0, 0, values, values), -1},
        {"get_multi_stream_def_values", t.get_multi_stream_def_values(nullptr, 0, nullptr, 0, values), -1},
        {"set_event", t.set_event(nullptr, 1, 2, 3, nullptr), -1},
        {"start_event", t.start_event(nullptr), -1},
        {"stop_event", t.stop_event(nullptr), -1},
        {"get_id_string", t.get_id_string(nullptr, 0, nullptr).empty(), 1},
        {"ptz_start", t.ptz_start(nullptr, 0, nullptr, 0, 0, nullptr), -1},
        {"ptz_next", t.ptz_next(nullptr, &i, &i), -1},
        {"ptz_get_result", t.ptz_get_result(nullptr, nullptr, &i), -1},
        {"get_umsid_info", t.get_umsid_info(nullptr, nullptr), -1},
        {"get_umsid_info_V2", t.get_umsid_info_V2(nullptr, nullptr, nullptr, nullptr, i), -1},
        {"check_constraint_V2", t.check_constraint_V2(nullptr, 0, 0, 0, 0, flag, 0, 0), -1},
        {"get_dev_info", t.get_dev_info(nullptr, nullptr), -1},
        {"check_constraint", t.check_constraint(nullptr, 0, 0, 0, 0, flag), -1},
        {"media_stream_control", t.media_stream_control(nullptr, 0, 1, nullptr), -1},
        {"get_umsid", t.get_umsid(nullptr) == ~0ULL, 1},
        {"update_multi_stream_info", t.update_multi_stream_info(nullptr), -1},
        {"reconfig", t.reconfig(nullptr, nullptr, 0), -1},
        {"reconfig_channel", t.reconfig_channel(nullptr, 0, 1), -1},
        // The file-generator family never reads its arguments.
        {"create_file_generator", t.create_file_generator(nullptr) == nullptr, 1},
        {"feed_file_generator", t.feed_file_generator(nullptr, nullptr), 0},
        {"make_play_tmp_file_by_file_generator", t.make_play_tmp_file_by_file_generator(nullptr, nullptr), 0},
        {"get_key_frame_by_file_generator", t.get_key_frame_by_file_generator(nullptr, nullptr, nullptr, nullptr, 0),
         0},
        {"get_cur_index_table_by_file_generator", t.get_cur_index_table_by_file_generator(nullptr, nullptr, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.entry;
    // Entries without an answer: they must simply return.
    t.delete_media_source(nullptr);
    t.delete_file_generator(nullptr);
    t.reset_file_generator(nullptr);
    t.notify_end_of_data(nullptr, 0, 1);
    t.set_recorder(nullptr, nullptr);
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(flag);
    EXPECT_EQ(values, string_list{"x"});
}

// ---- a live camera object ----

class LiveSource : public DriverBinding {
protected:
    void SetUp() override {
        DriverBinding::SetUp();
        tree_ = xmltree_new();
        xmltree_set_str(tree_, const_cast<char*>("127.0.0.1"), "src_property_list", "ip_address", nullptr);
        info_.umsid = make_long_long(41, 3);
        info_.config = tree_;
        info_.nvr_channel_id = 9;
        object_ = table().create_media_source(&info_, &stream_);
        ASSERT_NE(object_, nullptr);
    }
    void TearDown() override {
        table().delete_media_source(object_);
        xmltree_free(tree_);
        DriverBinding::TearDown();
    }
    void** tree_ = nullptr;
    TMediaSourceInfo info_;
    TMediaStreamInfo stream_;
    void* object_ = nullptr;
};

TEST_F(LiveSource, EntriesReachTheHostDefaults) {
    TDvrComInfo& t = table();
    void* o = object_;
    int i = 5;
    bool flag = false;
    unsigned char buffer[16] = {0};
    struct Case {
        const char* entry;
        long long answer;
        long long expected;
    };
    const Case cases[] = {
        {"get_channel_id", t.get_channel_id(o), 9},
        {"get_stream_capabilities", t.get_stream_capabilities(o), 2},
        {"get_ip_address (no RTSP session)", t.get_ip_address(o) == nullptr, 1},
        {"open_channel stream 0 (no audio)", t.open_channel(o, 0, 0), -16385},
        {"open_channel stream 2", t.open_channel(o, 0, 2), -16385},
        {"open_channel stream -1", t.open_channel(o, 0, -1), -16385},
        {"close_channel stream 2", t.close_channel(o, 0, 2), 0},
        {"cancel_open_channel", t.cancel_open_channel(o, 0, 1), 0},
        {"read_stream_data stream 3", t.read_stream_data(o, 0, 3, buffer, sizeof buffer), -16384},
        {"is_stream_data_available", t.is_stream_data_available(o, 0, 1, &i), 0},
        {"is_stream_data_available null int", t.is_stream_data_available(o, 0, 1, nullptr), -1},
        {"start_channel", t.start_channel(o, 0), 0},
        {"stop_channel", t.stop_channel(o, 0), 0},
        {"cancel_start_channel", t.cancel_start_channel(o, 0), 0},
        {"ptz_next", t.ptz_next(o, &i, &i), HOST_ERR_NOT_SUPPORTED},
        {"ptz_get_result", t.ptz_get_result(o, buffer, &i), HOST_ERR_NOT_SUPPORTED},
        {"get_umsid_info", t.get_umsid_info(o, nullptr), 0},
        {"get_umsid_info_V2", t.get_umsid_info_V2(o, nullptr, nullptr, nullptr, i), 0},
        {"get_dev_info", t.get_dev_info(o, nullptr), 0},
        {"media_stream_control", t.media_stream_control(o, 0, 1, nullptr), 0},
        {"get_umsid", static_cast<long long>(t.get_umsid(o) == make_long_long(-1, 0)), 1},
        {"update_multi_stream_info", t.update_multi_stream_info(o), 0},
        {"reconfig", t.reconfig(o, tree_, 0), 0},
        {"reconfig_channel", t.reconfig_channel(o, 0, 1), 0},
        {"stop_event (address set)", t.stop_event(o), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.entry;
    EXPECT_EQ(i, 5) << "no default writes the caller's ints";

    EXPECT_EQ(t.check_constraint(o, 1, 2, 3, 4, flag), 0);
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_EQ(t.check_constraint_V2(o, 1, 2, 3, 4, flag, 5, 6), 0);
    EXPECT_TRUE(flag);
    t.notify_end_of_data(o, 0, 1);
}

TEST_F(LiveSource, PropertyListsReachTheHostAsCopies) {
    string_list names{"a", "b", "c"};
    string_list values;
    EXPECT_EQ(table().get_all_media_property_value(object_, 0, tree_, 0, 0, names, values), HOST_ERR_NOT_SUPPORTED);
    EXPECT_EQ(names, (string_list{"a", "b", "c"}));
    EXPECT_EQ(table().get_multi_stream_def_values(object_, 0, tree_, 0, values), HOST_ERR_NOT_SUPPORTED);
}

TEST_F(LiveSource, EventsFollowThePushModeSwitch) {
    testsupport::LogCapture log;
    EXPECT_EQ(table().set_event(object_, 4, 2, 10, tree_), 0);
    EXPECT_TRUE(log.contains("drv_main::set_event push_mode=[0] 111"));
    EXPECT_EQ(table().start_event(object_), 0);
    EXPECT_TRUE(log.contains("drv_main::start_event push_mode=[0] 111"));
    int type = -1, trigger = -1;
    ASSERT_EQ(evth_get_trigger_method(9, type, trigger), 0);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(trigger, 2);
    EXPECT_EQ(table().stop_event(object_), 0);
    EXPECT_TRUE(log.contains("drv_main::stop_event push_mode=[0]"));
}

TEST_F(LiveSource, PushModeHandsEventsToTheHost) {
    TMediaSourceInfo push = info_;
    push.push_mode = 1;
    void* o = table().create_media_source(&push, &stream_);
    testsupport::LogCapture log;
    const int calls_before = host_last_push_set_event().calls;
    EXPECT_EQ(table().set_event(o, 4, 2, 10, tree_), HOST_ERR_NOT_SUPPORTED);
    // The host gets the event's first and third values and the tree, in that
    // order; the second value is the driver's own.
    const HostPushSetEventCall pushed = host_last_push_set_event();
    EXPECT_EQ(pushed.calls, calls_before + 1);
    EXPECT_NE(pushed.source, nullptr);
    EXPECT_EQ(pushed.first, 4);
    EXPECT_EQ(pushed.second, 10);
    EXPECT_EQ(pushed.config, tree_);
    EXPECT_EQ(table().start_event(o), HOST_ERR_NOT_SUPPORTED);
    EXPECT_EQ(table().stop_event(o), HOST_ERR_NOT_SUPPORTED);
    EXPECT_TRUE(log.contains("drv_main::start_event push_mode=[1] 111"));
    table().delete_media_source(o);
}

TEST_F(LiveSource, StartEventWithoutAddressAnswersNoAddress) {
    TMediaSourceInfo bare;
    bare.nvr_channel_id = 4;
    void* o = table().create_media_source(&bare, &stream_);
    EXPECT_EQ(table().start_event(o), -3);
    EXPECT_EQ(table().stop_event(o), -3);
    table().delete_media_source(o);
}

}  // namespace
