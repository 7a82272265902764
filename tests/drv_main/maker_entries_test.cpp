// The maker's entries of the callback table, as the host calls them.
#include <gtest/gtest.h>

#include <string>

#include "drv_main/maker_entries.h"
#include "host/media_helpers.h"
#include "host/shared_memory.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"
#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "pelco/framegroup/pelco_frame_group_maker.h"
#include "pelco/result_codes.h"
#include "tests/support/packet_factory.h"

namespace {

constexpr int kUntouched = -7;

TEST(MakerEntries, NullMakerAnswers) {
    TSharedObject* out = nullptr;
    EXPECT_EQ(flush_maker(nullptr, 1, &out), 0);
    MediaFrameHeader h = fgtest::camera_header(2, "q264", 1);
    fgtest::Shared packet = fgtest::make_packet(h, "x");
    EXPECT_EQ(feed_maker(nullptr, 1, packet.get(), &out, 0), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    delete_media_frame_maker(nullptr);
    int fps = kUntouched, bitrate = kUntouched, gop = kUntouched;
    get_fps_and_br(nullptr, 1, &fps, &bitrate);
    get_fps_and_br_and_gop(nullptr, 1, &fps, &bitrate, &gop);
    EXPECT_EQ(fps, kUntouched);
    EXPECT_EQ(gop, kUntouched);
}

TEST(MakerEntries, CreateFeedFlushDelete) {
    const long long blocks_before = smd_stats().blocks_in_use;
    void* maker = create_media_frame_maker(7);
    ASSERT_NE(maker, nullptr);
    auto* typed = static_cast<TPelcoMediaFrameGroupMaker*>(maker);
    EXPECT_EQ(typed->rtsp_builder->channel(), 7);
    EXPECT_EQ(typed->mpeg4_builder->channel(), 7);

    MediaFrameHeader h = fgtest::camera_header(2, "q264", 1);
    h.key_frame = 1;
    fgtest::Shared first = fgtest::make_packet(h, "ab");
    TSharedObject* out = nullptr;
    EXPECT_EQ(feed_maker(maker, 1, first.get(), &out, 0), ERR_NO_FRAME);
    h.rtp_seq = 1;
    h.key_frame = 0;
    fgtest::Shared second = fgtest::make_packet(h, "cd");
    ASSERT_EQ(feed_maker(maker, 1, second.get(), &out, 0), 0);
    EXPECT_EQ(fgtest::read_frame(out).payload, "ab");
    out->release();
    ASSERT_EQ(flush_maker(maker, 1, &out), 1);
    EXPECT_EQ(fgtest::read_frame(out).payload, "cd");
    out->release();
    // The frame under construction goes with the maker.
    EXPECT_EQ(feed_maker(maker, 1, first.get(), &out, 0), ERR_NO_FRAME);
    EXPECT_TRUE(typed->rtsp_builder->has_frame());
    delete_media_frame_maker(maker);
    first.reset();
    second.reset();
    EXPECT_EQ(smd_stats().blocks_in_use, blocks_before);
}

TEST(MakerEntries, RateQueriesAnswerStreamsZeroToFourOnly) {
    void* maker = create_media_frame_maker(1);
    for (int stream : {-1, 5, 1000}) {
        int fps = kUntouched, bitrate = kUntouched, gop = kUntouched;
        get_fps_and_br(maker, stream, &fps, &bitrate);
        get_fps_and_br_and_gop(maker, stream, &fps, &bitrate, &gop);
        EXPECT_EQ(fps, kUntouched) << stream;
        EXPECT_EQ(bitrate, kUntouched) << stream;
        EXPECT_EQ(gop, kUntouched) << stream;
    }
    for (int stream = 0; stream <= 4; ++stream) {
        int fps = kUntouched, bitrate = kUntouched, gop = kUntouched;
        get_fps_and_br_and_gop(maker, stream, &fps, &bitrate, &gop);
        EXPECT_EQ(fps, 0) << stream;
        EXPECT_EQ(gop, 0) << stream;
        fps = kUntouched;
        get_fps_and_br(maker, stream, &fps, &bitrate);
        EXPECT_EQ(fps, 0) << stream;
    }
    // No place for an answer: nothing is written, nothing breaks.
    int fps = kUntouched;
    get_fps_and_br(maker, 1, &fps, nullptr);
    get_fps_and_br_and_gop(maker, 1, &fps, nullptr, nullptr);
    EXPECT_EQ(fps, kUntouched);
    delete_media_frame_maker(maker);
}

// Frames the maker hands out are counted in their stream's calculator.
TEST(MakerEntries, FedFramesReachTheStreamsCalculator) {
    void* maker = create_media_frame_maker(1);
    auto* typed = static_cast<TPelcoMediaFrameGroupMaker*>(maker);
    typed->fps_br_calculators[1].add_frame(0, true);  // a reference point a moment ago
    MediaFrameHeader h = fgtest::camera_header(2, "q264", 1);
    for (int i = 0; i < 12; ++i) {
        h.rtp_seq = static_cast<uint16_t>(i);
        h.key_frame = i % 4 == 0;
        fgtest::Shared packet = fgtest::make_packet(h, std::string(1000, 'p'));
        TSharedObject* out = nullptr;
        feed_maker(maker, 1, packet.get(), &out, 0);
        if (out) out->release();
    }
    int fps = kUntouched, bitrate = kUntouched, gop = kUntouched;
    get_fps_and_br_and_gop(maker, 1, &fps, &bitrate, &gop);
    EXPECT_EQ(gop, 4);
    delete_media_frame_maker(maker);
}

}  // namespace
