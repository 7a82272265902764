// The registry's part in a source's life, against a table of probes: a close
// meets no read in flight, a released handle reaches nothing, a destroy from
// inside a call on the same source is refused, and a source without its
// frame maker is not filed. Every wait here is a handshake with a bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "host/drvcom.h"
#include "tests/support/log_capture.h"

namespace {

constexpr auto kHandshake = std::chrono::seconds(5);           // bound of every wait for the other thread
constexpr auto kReadInFlight = std::chrono::milliseconds(20);  // a read stays this long for a close to meet it
constexpr int kRounds = 20;

struct Probe {
    unsigned long long umsid = 0;
    bool open = false;  // plain on purpose: only lifecycle calls touch it
};

Probe* probe(void* object) { return static_cast<Probe*>(object); }

std::atomic<int> g_live{0};
std::atomic<int> g_in_lifecycle{0};  // lifecycle calls inside the table at once
std::atomic<int> g_overlaps{0};
int g_maker = 0;
bool g_no_maker = false;

// Handshake between the reader inside its read and the thread that closes.
std::mutex g_mutex;
std::condition_variable g_changed;
bool g_reading = false;

void* create(TMediaSourceInfo* info, TMediaStreamInfo*) {
    ++g_live;
    auto* p = new Probe;
    p->umsid = info ? info->umsid : 0;
    return p;
}

void destroy(void* object) {
    delete probe(object);
    --g_live;
}

void enter_lifecycle() {
    if (++g_in_lifecycle > 1) ++g_overlaps;
}
void leave_lifecycle() { --g_in_lifecycle; }

int open_probe(void* object, int, int) {
    enter_lifecycle();
    probe(object)->open = true;
    leave_lifecycle();
    return 0;
}

int close_probe(void* object, int, int) {
    enter_lifecycle();
    probe(object)->open = false;
    leave_lifecycle();
    return 0;
}

// Tells the closing thread that a read is in flight, then stays a while so
// that a close which is not held back lands inside it.
int read_probe(void* object, int, unsigned long long, unsigned char*, int) {
    enter_lifecycle();
    int answer = probe(object)->open ? 1 : -1;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        g_reading = true;
        g_changed.notify_all();
    }
    std::this_thread::sleep_for(kReadInFlight);
    leave_lifecycle();
    return answer;
}

unsigned long long umsid_probe(void* object) { return probe(object)->umsid; }

TDvrComInfo probe_table() {
    TDvrComInfo t{};
    t.create_media_source = create;
    t.delete_media_source = destroy;
    t.create_media_frame_maker = [](int) -> void* { return g_no_maker ? nullptr : &g_maker; };
    t.delete_media_frame_maker = [](void*) {};
    t.open_channel = open_probe;
    t.close_channel = close_probe;
    t.read_stream_data = read_probe;
    t.get_umsid = umsid_probe;
    return t;
}

class RegistryLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        g_live = 0;
        g_overlaps = 0;
        g_no_maker = false;
        driver_ = drvcom_register_msb_driver(&table_);
        ASSERT_NE(driver_, nullptr);
    }
    void TearDown() override {
        drvcom_unregister(driver_);
        EXPECT_EQ(g_live, 0) << "every object made is deleted";
    }
    int create(unsigned long long umsid) {
        TMsbInfo info;
        info.source.umsid = umsid;
        return drvcom_create_media_source_base(driver_, &info);
    }

    TDvrComInfo table_ = probe_table();
    void* driver_ = nullptr;
};

TEST_F(RegistryLifecycle, CloseWaitsForTheReadInFlightAndTheNextReadFindsItClosed) {
    int id = create(7);
    ASSERT_GE(id, 0);
    unsigned char buf[16];
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(drvcom_open_channel(driver_, id, 1), 0);
        g_reading = false;
        auto read = std::async(std::launch::async, [&] { return drvcom_read_stream_data(driver_, id, 1, buf, 16); });
        {
            std::unique_lock<std::mutex> lock(g_mutex);
            ASSERT_TRUE(g_changed.wait_for(lock, kHandshake, [] { return g_reading; }));
        }
        EXPECT_EQ(drvcom_close_channel(driver_, id, 1), 0);
        EXPECT_EQ(read.get(), 1) << "the read began on an open channel";
        EXPECT_EQ(drvcom_read_stream_data(driver_, id, 1, buf, 16), -1) << "after the close the channel is closed";
    }
    EXPECT_EQ(g_overlaps, 0) << "open, close and read of one source run one at a time";
}

TEST_F(RegistryLifecycle, AReleasedHandleReachesNoLaterDriver) {
    void* old_driver = drvcom_register_msb_driver(&table_);
    ASSERT_NE(old_driver, nullptr);
    TMsbInfo info;
    info.source.umsid = 1;
    int old_id = drvcom_create_media_source_base(old_driver, &info);
    ASSERT_GE(old_id, 0);
    ASSERT_EQ(drvcom_unregister(old_driver), 0);
    // Registrations after it, each with a source of the old one's id.
    for (int round = 0; round < kRounds; ++round) {
        void* next = drvcom_register_msb_driver(&table_);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, old_driver) << "a handle is never handed out twice";
        info.source.umsid = 2;
        ASSERT_EQ(drvcom_create_media_source_base(next, &info), old_id);
        EXPECT_EQ(drvcom_get_umsid(old_driver, old_id), ~0ULL) << "the released handle is unknown";
        EXPECT_EQ(drvcom_destroy_media_source_base(old_driver, old_id), -1);
        EXPECT_EQ(drvcom_get_umsid(next, old_id), 2u) << "the new driver's source is untouched";
        EXPECT_EQ(drvcom_unregister(next), 0);
    }
    EXPECT_EQ(drvcom_unregister(old_driver), -1);
}

TEST_F(RegistryLifecycle, SourceWithoutItsFrameMakerIsNotFiled) {
    g_no_maker = true;
    testsupport::LogCapture log;
    EXPECT_EQ(create(7), -1);
    EXPECT_EQ(g_live, 0) << "the source made for it is deleted again";
    EXPECT_TRUE(log.contains_part("has no frame maker"));
    g_no_maker = false;
    EXPECT_GE(create(7), 0);
}

// A table whose open calls back into the registry on its own source or driver.
void* g_self_driver = nullptr;
int g_self_id = -1;
std::atomic<int> g_self_answer{0};
bool g_self_unregister = false;

int open_calling_back(void*, int, int) {
    g_self_answer = g_self_unregister ? drvcom_unregister(g_self_driver)
                                      : drvcom_destroy_media_source_base(g_self_driver, g_self_id);
    return 0;
}

TEST_F(RegistryLifecycle, DestroyOrUnregisterFromInsideTheirOwnCallIsRefused) {
    TDvrComInfo table = probe_table();
    table.open_channel = open_calling_back;
    for (bool unregister : {false, true}) {
        g_self_driver = drvcom_register_msb_driver(&table);
        TMsbInfo info;
        g_self_id = drvcom_create_media_source_base(g_self_driver, &info);
        ASSERT_GE(g_self_id, 0);
        g_self_unregister = unregister;
        g_self_answer = 0;
        testsupport::LogCapture log;
        // On a thread of its own, let go: a registry that waits on its own call never returns.
        auto answer = std::make_shared<std::promise<int>>();
        std::future<int> call = answer->get_future();
        std::thread([answer] { answer->set_value(drvcom_open_channel(g_self_driver, g_self_id, 1)); }).detach();
        ASSERT_EQ(call.wait_for(kHandshake), std::future_status::ready) << "the call came back";
        EXPECT_EQ(call.get(), 0);
        EXPECT_EQ(g_self_answer, -1) << (unregister ? "unregister" : "destroy");
        EXPECT_TRUE(log.contains_part("from inside a call")) << (unregister ? "unregister" : "destroy");
        EXPECT_EQ(drvcom_get_umsid(g_self_driver, g_self_id), 0u) << "the source is still there";
        EXPECT_EQ(drvcom_unregister(g_self_driver), 0);
    }
}

}  // namespace
