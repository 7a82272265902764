// The host's registry under a recorder's threads: callers on a source while
// another thread destroys it and another unregisters the driver. The table's
// entries check that no call runs on an object being deleted, and a deleted
// object that a call still reached is a use after free under ASan.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

#include "host/drvcom.h"

namespace {

struct Probe {
    std::atomic<int> in_call{0};
    unsigned long long umsid = 0;
};

std::atomic<int> g_deleted_during_call{0};
std::atomic<int> g_live{0};

Probe* probe(void* object) { return static_cast<Probe*>(object); }

void* create(TMediaSourceInfo* info, TMediaStreamInfo*) {
    ++g_live;
    auto* p = new Probe;
    p->umsid = info->umsid;
    return p;
}

void destroy(void* object) {
    if (probe(object)->in_call != 0) ++g_deleted_during_call;
    delete probe(object);
    --g_live;
}

// Long enough for a destroy to meet it.
unsigned long long slow_umsid(void* object) {
    Probe* p = probe(object);
    ++p->in_call;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    unsigned long long umsid = p->umsid;
    --p->in_call;
    return umsid;
}

int slow_open(void* object, int, int) { return slow_umsid(object) == 7 ? 0 : -1; }

TDvrComInfo probe_table() {
    TDvrComInfo t{};
    t.create_media_source = create;
    t.delete_media_source = destroy;
    static int maker;  // the registry only holds it
    t.create_media_frame_maker = [](int) -> void* { return &maker; };
    t.delete_media_frame_maker = [](void*) {};
    t.get_umsid = slow_umsid;
    t.open_channel = slow_open;
    t.close_channel = slow_open;
    return t;
}

constexpr int kRounds = 40;
constexpr int kSources = 4;
constexpr int kCallers = 4;

TEST(RegistryConcurrency, CallsMeetNoDestroyedSourceOrDriver) {
    TDvrComInfo table = probe_table();
    for (int round = 0; round < kRounds; ++round) {
        void* driver = drvcom_register_msb_driver(&table);
        ASSERT_NE(driver, nullptr);
        std::vector<int> ids;
        for (int i = 0; i < kSources; ++i) {
            TMsbInfo info;
            info.source.umsid = 7;
            ids.push_back(drvcom_create_media_source_base(driver, &info));
            ASSERT_GE(ids.back(), 0);
        }
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::atomic<int> calls_made{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < kCallers; ++c) {
            threads.emplace_back([&, c] {
                while (!go) std::this_thread::yield();
                for (int n = 0; n < 50; ++n) {
                    int id = ids[static_cast<size_t>(n + c) % ids.size()];
                    unsigned long long umsid = drvcom_get_umsid(driver, id);
                    if (umsid != 7 && umsid != ~0ULL) ++wrong;  // the source's answer, or unknown
                    int r = drvcom_open_channel(driver, id, 1);
                    if (r != 0 && r != -1) ++wrong;
                    ++calls_made;
                }
            });
        }
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (size_t i = 0; i < ids.size() / 2; ++i) {
                int r = drvcom_destroy_media_source_base(driver, ids[i]);
                if (r == -1) break;  // the driver was unregistered first
                EXPECT_EQ(r, 0);
                EXPECT_EQ(drvcom_get_umsid(driver, ids[i]), ~0ULL) << "a destroyed source is unknown";
            }
        });
        threads.emplace_back([&] {
            // Unregisters once the callers have made a share of their calls
            // (a different share each round), so that it meets calls in flight.
            const int after = 10 + 30 * (round % 5);
            for (int i = 0; i < 1000000 && calls_made < after; ++i) std::this_thread::yield();
            EXPECT_EQ(drvcom_unregister(driver), 0);
        });
        go = true;
        for (auto& t : threads) t.join();
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(g_deleted_during_call, 0) << "a destroy waits for the calls in flight";
    EXPECT_EQ(g_live, 0) << "unregister deletes what destroy left";
}

// The same rules with the interleaving forced: a call held inside the
// driver's entry while another thread destroys its source (or unregisters
// the driver). The destroy must not return, nor delete, until the call is let
// go; the test waits a moment to give a wrong registry the chance to.
std::atomic<bool> g_held{false};
std::atomic<bool> g_release{false};

unsigned long long held_umsid(void* object) {
    Probe* p = probe(object);
    ++p->in_call;
    g_held = true;
    for (int i = 0; i < 5000 && !g_release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    unsigned long long umsid = p->umsid;
    --p->in_call;
    return umsid;
}

struct HeldCase {
    const char* name;
    bool unregister;  // else destroy the source
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class RegistryHeldCall : public ::testing::TestWithParam<HeldCase> {};

TEST_P(RegistryHeldCall, WaitsForTheCallInFlight) {
    TDvrComInfo table = probe_table();
    table.get_umsid = held_umsid;
    void* driver = drvcom_register_msb_driver(&table);
    ASSERT_NE(driver, nullptr);
    TMsbInfo info;
    info.source.umsid = 7;
    const int id = drvcom_create_media_source_base(driver, &info);
    ASSERT_GE(id, 0);
    const int deleted_before = g_deleted_during_call, live_before = g_live;
    g_held = false;
    g_release = false;

    unsigned long long answer = 0;
    std::thread caller([&] { answer = drvcom_get_umsid(driver, id); });
    for (int i = 0; i < 5000 && !g_held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_held);
    std::atomic<bool> returned{false};
    std::thread ender([&] {
        EXPECT_EQ(GetParam().unregister ? drvcom_unregister(driver) : drvcom_destroy_media_source_base(driver, id), 0);
        returned = true;
    });
    // Once the source is unknown to new calls the ender is past its first
    // step: from there only the held call keeps it from deleting.
    for (int i = 0; i < 5000 && drvcom_open_channel(driver, id, 1) != -1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned) << "the ender returned while a call was in flight";
    EXPECT_EQ(g_live, live_before) << "the source was deleted while a call was in flight";
    g_release = true;
    caller.join();
    ender.join();
    EXPECT_EQ(answer, 7u);
    EXPECT_EQ(g_deleted_during_call, deleted_before);
    EXPECT_EQ(g_live, live_before - 1);
    if (!GetParam().unregister) { EXPECT_EQ(drvcom_unregister(driver), 0); }
}

INSTANTIATE_TEST_SUITE_P(Enders, RegistryHeldCall,
                         ::testing::Values(HeldCase{"destroy", false}, HeldCase{"unregister", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
