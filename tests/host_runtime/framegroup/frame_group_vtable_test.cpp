// The host calls makers and builders by virtual slot. Every slot is called by
// its index, the way the host does, on an object whose overrides record their
// slot, so any reordering of the host's frame-group declarations fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "host/frame_group_builder.h"
#include "host/frame_group_maker.h"
#include "tests/support/virtual_slot.h"

namespace {

using ull = unsigned long long;
int g_int = 0;

#define MAKER_SLOTS(X)                                                                     \
    X(2, void, display_status, (FILE*, void*, int&, int), (nullptr, nullptr, g_int, 0))    \
    X(3, int, FlushData, (ull, TSharedObject**), (0ULL, nullptr))                          \
    X(4, int, get_resolution, (void*), (nullptr))                                          \
    X(5, int, get_frame_rate, (void*), (nullptr))                                          \
    X(6, ull, get_umsid, (void*), (nullptr))                                               \
    X(7, int, get_audio_fps, (void*), (nullptr))                                           \
    X(8, int, get_width, (void*), (nullptr))                                               \
    X(9, int, get_height, (void*), (nullptr))                                              \
    X(10, int, get_sample_rate, (void*), (nullptr))                                        \
    X(11, int, get_bits_per_sample, (void*), (nullptr))                                    \
    X(12, int, get_audio_channels, (void*), (nullptr))                                     \
    X(13, int, get_offset, (int, void*), (0, nullptr))                                     \
    X(14, int, get_audio_type, (void*), (nullptr))                                         \
    X(15, int, get_audio_enabled, (void*), (nullptr))                                      \
    X(16, int, get_encryption_enabled, (void*), (nullptr))                                 \
    X(17, int, get_watermark_enabled, (void*), (nullptr))                                  \
    X(18, int, get_fisheye_type, (void*), (nullptr))                                       \
    X(19, int, get_mount_type, (void*), (nullptr))                                         \
    X(20, int, get_projection_type, (void*), (nullptr))                                    \
    X(21, void, get_fps_and_br_and_gop, (int, int&, int&, int&), (0, g_int, g_int, g_int)) \
    X(22, void, get_fps_and_br, (int, int&, int&), (0, g_int, g_int))                      \
    X(23, int, proc_feed_data, (ull, TSharedObject*, TSharedObject**), (0ULL, nullptr, nullptr))

#define BUILDER_SLOTS(X)                                                                   \
    X(2, void, display_status, (FILE*, void*, int&, int), (nullptr, nullptr, g_int, 0))    \
    X(3, bool, flush_data, (TSharedObject**), (nullptr))                                   \
    X(4, int, feed_data, (TSharedObject*, TSharedObject**, int), (nullptr, nullptr, 0))    \
    X(5, int, do_feed_data, (TSharedObject*, TSharedObject**, int), (nullptr, nullptr, 0)) \
    X(6, int, get_size_info, (int&, int&), (g_int, g_int))                                 \
    X(7, bool, get_packed_frame_object_and_reset, (TSharedObject**), (nullptr))            \
    X(8, void, reset, (), ())                                                              \
    X(9, int, filter_data, (), ())

template <typename T>
T zero() {
    return T();
}
template <>
void zero<void>() {}

#define OVERRIDE(slot, R, name, types, args) \
    R name types override {                  \
        called = slot;                       \
        return zero<R>();                    \
    }

class MakerRecorder : public TMediaFrameGroupMaker {
public:
    MakerRecorder() : TMediaFrameGroupMaker(0) {}
    int called = -1;
    MAKER_SLOTS(OVERRIDE)
};

class BuilderRecorder : public TMediaFrameGroupBuilder {
public:
    BuilderRecorder() : TMediaFrameGroupBuilder(nullptr, 0, false) {}
    int called = -1;
    BUILDER_SLOTS(OVERRIDE)
};
#undef OVERRIDE

template <class Recorder>
struct Slot {
    int index;
    const char* name;
    void (*call)(Recorder*);
};

#define MAKER_ENTRY(...) VIRTUAL_SLOT_ENTRY(MakerRecorder, __VA_ARGS__)
#define BUILDER_ENTRY(...) VIRTUAL_SLOT_ENTRY(BuilderRecorder, __VA_ARGS__)

const Slot<MakerRecorder> kMakerSlots[] = {MAKER_SLOTS(MAKER_ENTRY)};
const Slot<BuilderRecorder> kBuilderSlots[] = {BUILDER_SLOTS(BUILDER_ENTRY)};

template <class Recorder, size_t N>
void expect_every_slot(const Slot<Recorder> (&slots)[N]) {
    Recorder object;
    for (const Slot<Recorder>& slot : slots) {
        object.called = -1;
        slot.call(&object);
        EXPECT_EQ(object.called, slot.index) << "slot " << slot.index << " should be " << slot.name;
    }
}

TEST(FrameGroupVirtualTables, MakerSlotsInTheHostsOrder) {
    ASSERT_EQ(sizeof kMakerSlots / sizeof kMakerSlots[0], 22u);  // 23 rows less the destructor row
    expect_every_slot(kMakerSlots);
}

TEST(FrameGroupVirtualTables, BuilderSlotsInTheHostsOrder) {
    ASSERT_EQ(sizeof kBuilderSlots / sizeof kBuilderSlots[0], 8u);  // 9 rows less the destructor row
    expect_every_slot(kBuilderSlots);
}

}  // namespace
