// The driver's maker: which builder each packet reaches, what a flush reaches,
// the host's per-stream answers, and that every block it maps is released.
#include <gtest/gtest.h>

#include <string>

#include "host/canonical_audio_frame_group_builder.h"
#include "host/media_helpers.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/typical_jpeg_frame_group_builder.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"
#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "pelco/framegroup/pelco_frame_group_maker.h"
#include "pelco/result_codes.h"
#include "tests/support/packet_factory.h"

namespace {

using fgtest::Shared;

// Each test gets a new maker on channel 6 and is checked for leaked blocks. maker_ is built before
// SetUp runs, so the starting count is taken with a maker that has been fed nothing.
class MakerTest : public ::testing::Test {
protected:
    void SetUp() override { blocks_before_ = smd_stats().blocks_in_use; }
    // The maker goes first because its builders may still hold an unfinished frame, whose blocks
    // would otherwise be counted as leaks. Frames held by a test's own locals are already gone by
    // now.
    void TearDown() override {
        maker_.reset();
        EXPECT_EQ(smd_stats().blocks_in_use, blocks_before_) << "a block was not released";
    }

    // Feeds a key packet that opens a unit; answers the feed's result.
    int feed_key(unsigned long long stream, unsigned long long umsid, int rec_file_fmt, const char* fcc,
                 const std::string& payload, TSharedObject** out) {
        MediaFrameHeader h = fgtest::camera_header(0, fcc, rec_file_fmt);
        // camera_header puts 41 in the high half of the id, as HeaderAnswers shows; overwriting
        // the id lets a case choose both halves.
        h.umsid = umsid;
        h.key_frame = 1;
        Shared packet = fgtest::make_packet(h, payload);
        return maker_->FeedData(stream, packet.get(), out, 0);
    }

    std::unique_ptr<TPelcoMediaFrameGroupMaker> maker_ = std::make_unique<TPelcoMediaFrameGroupMaker>(6);
    long long blocks_before_ = 0;
};

// The builder expected to hold the opened frame. Audio has no entry, since the routing test feeds
// stream 1 only.
enum class Chosen { rtsp, mpeg4, jpeg };

TEST_F(MakerTest, VideoRoutedByModelAndCodec) {
    struct Case {
        const char* name;
        unsigned long long umsid;
        int rec_file_fmt;
        Chosen chosen;
    };
    // Format 2 goes to the JPEG builder whatever the model. Otherwise the low half of the id
    // decides, but only when the high half is 41: model 2 reaches the RTSP builder under 41 and
    // the MPEG-4 builder under 40.
    const Case cases[] = {
        {"model_0_h264", make_long_long(41, 0), 1, Chosen::mpeg4},
        {"model_1_mpeg4", make_long_long(41, 1), 0, Chosen::mpeg4},
        {"model_2_h264", make_long_long(41, 2), 1, Chosen::rtsp},
        {"model_4_mpeg4", make_long_long(41, 4), 0, Chosen::rtsp},
        {"model_6_h264", make_long_long(41, 6), 1, Chosen::rtsp},
        {"model_3_jpeg", make_long_long(41, 3), 2, Chosen::jpeg},
        {"model_0_jpeg", make_long_long(41, 0), 2, Chosen::jpeg},
        {"model_7_unknown", make_long_long(41, 7), 1, Chosen::mpeg4},
        {"other_vendor_model_2", make_long_long(40, 2), 1, Chosen::mpeg4},
        {"code_3_is_not_jpeg", make_long_long(41, 2), 3, Chosen::rtsp},
    };
    for (const Case& c : cases) {
        // A new maker for each case, because a frame left open by the case before would still make
        // its builder's has_frame true.
        maker_ = std::make_unique<TPelcoMediaFrameGroupMaker>(6);
        // A non-null start value that is not dereferenced; finding null afterwards proves that
        // FeedData clears the slot even when it has no frame to give.
        TSharedObject* out = reinterpret_cast<TSharedObject*>(1);
        // The four-character code is "q264" in each case, JPEG ones included, so the choice must
        // come from the id and rec_file_fmt. An opening packet alone finishes no video frame,
        // hence ERR_NO_FRAME.
        EXPECT_EQ(feed_key(1, c.umsid, c.rec_file_fmt, "q264", "k", &out), ERR_NO_FRAME) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
        EXPECT_EQ(maker_->rtsp_builder->has_frame(), c.chosen == Chosen::rtsp) << c.name;
        EXPECT_EQ(maker_->mpeg4_builder->has_frame(), c.chosen == Chosen::mpeg4) << c.name;
        EXPECT_EQ(maker_->jpeg_builder->has_frame(), c.chosen == Chosen::jpeg) << c.name;
        EXPECT_EQ(maker_->umsid, c.umsid) << c.name;
        EXPECT_EQ(maker_->rec_file_fmt, c.rec_file_fmt) << c.name;
    }
}

TEST_F(MakerTest, AudioBecomesOneFramePerPacketUnderTheHeadersCodec) {
    TSharedObject* out = nullptr;
    ASSERT_EQ(feed_key(0, make_long_long(41, 2), 1, "q264", "pcm-bytes", &out), 0);
    // Takes over the returned frame, so that it is released before TearDown counts the blocks.
    Shared frame(out);
    fgtest::FrameValue v = fgtest::read_frame(out);
    EXPECT_EQ(v.payload, "pcm-bytes");
    // The packet was fed with "q264", so this code has to be derived from the header's audio type.
    EXPECT_EQ(v.fcc, "G726");  // audio type 5
    EXPECT_EQ(maker_->rec_file_fmt, 1) << "audio does not change the video codec";
    EXPECT_FALSE(maker_->rtsp_builder->has_frame());
}

TEST_F(MakerTest, PacketsThatCannotBeFed) {
    TSharedObject* out = reinterpret_cast<TSharedObject*>(1);
    EXPECT_EQ(maker_->FeedData(1, nullptr, &out, 0), ERR_NO_FRAME);
    EXPECT_EQ(out, nullptr);
    // The object exists but has no memory block behind it, so there is no header to read.
    Shared no_block(TSharedObject::create_without_block());
    EXPECT_EQ(maker_->FeedData(1, no_block.get(), &out, 0), ERR_NO_FRAME);

    // Another stream is mapped, noted and released, and reaches no builder.
    EXPECT_EQ(feed_key(3, make_long_long(41, 5), 1, "q264", "x", &out), ERR_NO_FRAME);
    EXPECT_EQ(maker_->umsid, make_long_long(41, 5));
    EXPECT_FALSE(maker_->rtsp_builder->has_frame());
    EXPECT_FALSE(maker_->mpeg4_builder->has_frame());

    // A host without an out slot still feeds; a finished frame is released.
    EXPECT_EQ(feed_key(0, make_long_long(41, 2), 1, "q264", "a", nullptr), 0);
}

// A flush of stream 1 follows the last packet fed on any stream.
TEST_F(MakerTest, FlushGoesToTheBuilderOfTheLastPacket) {
    TSharedObject* out = nullptr;
    EXPECT_EQ(maker_->FlushData(1, &out), 0) << "before any packet: the empty MPEG-4 builder";
    EXPECT_EQ(feed_key(1, make_long_long(41, 2), 1, "q264", "r", &out), ERR_NO_FRAME);
    EXPECT_EQ(feed_key(1, make_long_long(41, 0), 1, "q264", "m", &out), ERR_NO_FRAME);
    // This packet reaches no builder, yet its id is noted. Model 3 selects the RTSP builder, so
    // the flush below returns "r" although "m" was the last packet fed on stream 1.
    EXPECT_EQ(feed_key(4, make_long_long(41, 3), 1, "q264", "-", &out), ERR_NO_FRAME);

    // A flush answers 1 when it hands out a frame, unlike FeedData, which answers 0 for that.
    ASSERT_EQ(maker_->FlushData(1, &out), 1);
    Shared rtsp_frame(out);
    EXPECT_EQ(fgtest::read_frame(out).payload, "r");
    // The flush empties one builder only; "m" stays held until the maker is destroyed in TearDown.
    EXPECT_TRUE(maker_->mpeg4_builder->has_frame());

    EXPECT_EQ(maker_->FlushData(0, &out), 0);
    // Cleared because the slot may still hold the earlier frame's pointer, which would hide
    // whether this flush wrote to it.
    out = nullptr;
    EXPECT_EQ(maker_->FlushData(2, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(MakerTest, FrameRateByModel) {
    struct Case {
        int model;
        int code;
        int video_fps;
        int want;
    };
    // The same code can mean different rates: code 10 gives 25 for model 2 but 10 for model 5.
    // Model 7 and an id of 0 answer with video_fps, so code 17 gives 25 and 12 there instead of
    // 30. Code 13 on models 2 and 4 gives 0 even though video_fps is 30.
    const Case cases[] = {
        {2, 13, 30, 0},  {2, 10, 25, 25}, {4, 17, 30, 30}, {4, 13, 30, 0},   {0, 17, 30, 30},
        {5, 10, 30, 10}, {1, 18, 30, 8},  {3, 30, 30, 30}, {6, 3, 30, 2},    {0, 2, 30, 2},
        {1, 12, 30, 12}, {5, 15, 30, 24}, {7, 17, 25, 25}, {-1, 17, 12, 12},
    };
    for (const Case& c : cases) {
        MediaFrameHeader h = fgtest::camera_header(0, "q264", 1);
        // Model -1 stands for a header with no camera id at all, not for a model number inside an
        // id.
        h.umsid = c.model >= 0 ? make_long_long(41, c.model) : 0;
        h.frame_rate = c.code;
        h.video_fps = c.video_fps;
        EXPECT_EQ(maker_->get_frame_rate(&h), c.want) << "model " << c.model << " code " << c.code;
    }
}

TEST_F(MakerTest, HeaderAnswers) {
    // One byte in, so that the header is not aligned, as in a shared block.
    alignas(8) unsigned char storage[sizeof(MediaFrameHeader) + 1];
    MediaFrameHeader h = fgtest::camera_header(3, "q264", 1);
    h.audio_fps = 50;
    h.audio_type = 7;
    h.audio_enabled = 1;
    h.audio_channels = 2;
    h.bits_per_sample = 16;
    // Copied by bytes, since writing through a MediaFrameHeader pointer at this odd address would
    // be undefined; the getters take an untyped pointer and have to cope with the same address.
    std::memcpy(storage + 1, &h, sizeof h);
    void* header = storage + 1;
    EXPECT_EQ(maker_->get_umsid(header), make_long_long(41, 3));
    EXPECT_EQ(maker_->get_audio_fps(header), 50);
    EXPECT_EQ(maker_->get_audio_type(header), 7);
    EXPECT_EQ(maker_->get_audio_enabled(header), 1);
    EXPECT_EQ(maker_->get_bits_per_sample(header), 16);
    // The header says 2 channels, so this answer cannot be a plain read of the field.
    EXPECT_EQ(maker_->get_audio_channels(header), 1) << "always mono";
    EXPECT_EQ(maker_->get_sample_rate(header), 8000);
    EXPECT_EQ(maker_->get_resolution(header), 0);
    EXPECT_EQ(maker_->get_fisheye_type(header), -1);
    EXPECT_EQ(maker_->get_width(header), 0);
}

TEST_F(MakerTest, BuildersCarryTheChannel) {
    EXPECT_EQ(maker_->rtsp_builder->channel(), 6);
    EXPECT_EQ(maker_->mpeg4_builder->channel(), 6);
    EXPECT_EQ(maker_->jpeg_builder->channel(), 6);
    EXPECT_EQ(maker_->audio_builder->channel(), 6);
    // The RTSP builder also keeps a pointer back to the maker that owns it, so it must not be used
    // after that maker is gone.
    EXPECT_EQ(maker_->rtsp_builder->maker(), maker_.get());
}

}  // namespace
