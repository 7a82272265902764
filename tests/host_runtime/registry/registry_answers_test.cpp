// What the host's registry hands back from a driver's entries: the entry's
// own answer, or what the entry wrote for the host, with the host's arguments
// passed on unchanged. A table of hand-made drivers' answers stands in for
// the real driver, so that the registry's part is all that is checked.
#include <gtest/gtest.h>

#include <ostream>

#include "host/drvcom.h"

namespace {

struct Written {
    int returns = 0;
    int available = 0;  // what the availability entry writes
    unsigned long long stream = 0;
    int calls = 0;
};
Written g_entry;

int probe_object;  // every source of these drivers is this one object
int probe_maker;   // and its frame maker this one

void* create(TMediaSourceInfo*, TMediaStreamInfo*) { return &probe_object; }
void destroy(void*) {}

int availability(void* object, int, unsigned long long stream, int* available) {
    if (object != &probe_object) return -99;
    ++g_entry.calls;
    g_entry.stream = stream;
    *available = g_entry.available;
    return g_entry.returns;
}

TDvrComInfo table() {
    TDvrComInfo t{};
    t.create_media_source = create;
    t.delete_media_source = destroy;
    t.create_media_frame_maker = [](int) -> void* { return &probe_maker; };
    t.delete_media_frame_maker = [](void*) {};
    t.is_stream_data_available = availability;
    return t;
}

struct AvailabilityCase {
    const char* name;
    int entry_returns;
    int entry_writes;
    int stream;
    unsigned long long stream_seen;
    int answer;
};

void PrintTo(const AvailabilityCase& c, std::ostream* os) { *os << c.name; }

const AvailabilityCase kAvailability[] = {
    {"data_waiting", 0, 1, 1, 1, 1},  {"nothing_waiting", 0, 0, 1, 1, 0},
    {"second_stream", 0, 1, 2, 2, 1}, {"stream_minus_one_widened_with_its_sign", 0, 1, -1, 0xFFFFFFFFFFFFFFFFull, 1},
    {"entry_fails", -5, 1, 1, 1, -5},
};

class RegistryAvailability : public ::testing::TestWithParam<AvailabilityCase> {};

TEST_P(RegistryAvailability, AnswersWhatTheDriverWrote) {
    const AvailabilityCase& c = GetParam();
    TDvrComInfo t = table();
    void* driver = drvcom_register_msb_driver(&t);
    ASSERT_NE(driver, nullptr);
    TMsbInfo info;
    const int id = drvcom_create_media_source_base(driver, &info);
    ASSERT_GE(id, 0);
    g_entry = Written{c.entry_returns, c.entry_writes, 0, 0};
    EXPECT_EQ(drvcom_is_stream_data_available(driver, id, c.stream), c.answer);
    EXPECT_EQ(g_entry.calls, 1);
    EXPECT_EQ(g_entry.stream, c.stream_seen);
    EXPECT_EQ(drvcom_is_stream_data_available(driver, id + 1, c.stream), -1) << "an unknown source";
    EXPECT_EQ(g_entry.calls, 1) << "the driver is not asked about an unknown source";
    EXPECT_EQ(drvcom_destroy_media_source_base(driver, id), 0);
    EXPECT_EQ(drvcom_unregister(driver), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, RegistryAvailability, ::testing::ValuesIn(kAvailability),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
