// The host's JPEG and audio builders and the packed-frame writer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/canonical_audio_frame_group_builder.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/typical_jpeg_frame_group_builder.h"
#include "host_runtime/framegroup/packed_frame_writer.h"
#include "tests/support/packet_factory.h"
#include "tests/support/temp_dir.h"

namespace {

using fgtest::Shared;

struct Fed {
    std::vector<fgtest::FrameValue> frames;
};

// Feeds packets with the given indexes and key flags, payload 'a' + position.
Fed feed_jpeg(TTypicalJpegFrameGroupBuilder& builder, const std::vector<std::pair<int, bool>>& packets) {
    Fed fed;
    for (size_t i = 0; i < packets.size(); ++i) {
        MediaFrameHeader h = fgtest::camera_header(3, "qIVG", 2);
        h.packet_index = packets[i].first;
        h.key_frame = packets[i].second;
        Shared packet = fgtest::make_packet(h, std::string(1, static_cast<char>('a' + i)));
        TSharedObject* out = nullptr;
        const int r = builder.feed_data(packet.get(), &out, 144);
        EXPECT_EQ(r == 0, out != nullptr);
        if (out) {
            fed.frames.push_back(fgtest::read_frame(out));
            out->release();
        }
    }
    TSharedObject* out = nullptr;
    if (builder.flush_data(&out)) {
        fed.frames.push_back(fgtest::read_frame(out));
        out->release();
    }
    return fed;
}

TEST(JpegBuilder, PicturesRunFromIndexZeroAndAreAllKeyFrames) {
    TTypicalJpegFrameGroupBuilder builder(nullptr, 1, false);
    // A continuation before any picture start is dropped.
    Fed fed = feed_jpeg(builder, {{2, false}, {0, false}, {1, false}, {2, false}, {0, true}, {-1, false}});
    ASSERT_EQ(fed.frames.size(), 2u);
    EXPECT_EQ(fed.frames[0].payload, "bcd");
    EXPECT_EQ(fed.frames[1].payload, "e");
    for (const auto& f : fed.frames) {
        EXPECT_EQ(f.frame_type, PACKED_FRAME_KEY);
        EXPECT_EQ(f.fcc, "qIVG");
    }
}

TEST(JpegBuilder, WholeFramePacketsAreHandedOverAtOnce) {
    TTypicalJpegFrameGroupBuilder builder(nullptr, 1, true);
    Fed fed = feed_jpeg(builder, {{0, false}, {3, false}});
    ASSERT_EQ(fed.frames.size(), 2u);
    EXPECT_EQ(fed.frames[0].payload, "a");
    EXPECT_EQ(fed.frames[1].payload, "b");
}

TEST(AudioBuilder, OneFramePerPacketUnderTheGivenCodec) {
    TCanonicalAudioFrameGroupBuilder builder(nullptr, 1, 144, "G726");
    MediaFrameHeader h = fgtest::camera_header(0, "q264", 1);
    Shared packet = fgtest::make_packet(h, "samples");
    char pcmu[] = "PCMU";
    struct Case {
        char* fcc;
        const char* want;
    };
    for (const Case& c : {Case{pcmu, "PCMU"}, Case{nullptr, "G726"}}) {
        TSharedObject* out = nullptr;
        ASSERT_EQ(builder.feed_data(packet.get(), &out, c.fcc), 0);
        fgtest::FrameValue v = fgtest::read_frame(out);
        out->release();
        EXPECT_EQ(v.fcc, c.want);
        EXPECT_EQ(v.payload, "samples");
        EXPECT_EQ(v.frame_type, PACKED_FRAME_OTHER);
        EXPECT_EQ(v.umsid, fgtest::model_id(0));
    }
    TSharedObject* out = nullptr;
    EXPECT_FALSE(builder.flush_data(&out)) << "nothing is held back";
}

TEST(PackedFrameWriter, WritesPayloadsAndRefusesOtherObjects) {
    testsupport::TempDir dir;
    const std::string path = dir.file("out.264");
    TPackedFrameWriter writer(path.c_str());
    ASSERT_TRUE(writer.is_open());
    TTypicalJpegFrameGroupBuilder builder(nullptr, 1, true);
    for (const char* text : {"first-", "second"}) {
        MediaFrameHeader h = fgtest::camera_header(3, "qIVG", 2);
        Shared packet = fgtest::make_packet(h, text);
        TSharedObject* out = nullptr;
        builder.feed_data(packet.get(), &out, 144);
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(writer.write(out));
        out->release();
    }
    // A delivered packet is no packed frame.
    Shared packet = fgtest::make_packet(fgtest::camera_header(3, "qIVG", 2), "packet");
    EXPECT_FALSE(writer.write(packet.get()));
    EXPECT_FALSE(writer.write(nullptr));
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(writer.frames(), 2);
    EXPECT_EQ(writer.key_frames(), 2);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "first-second");

    TPackedFrameWriter nowhere((dir.path() + "/missing/dir/out.264").c_str());
    EXPECT_FALSE(nowhere.is_open());
}

}  // namespace
