// The driver's two video builders, fed packet sequences the way the maker
// feeds them: which frames come out, of which type, holding which packets.
// Each packet's payload is one letter, its place in the sequence, so a frame's
// payload names the packets it holds.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"
#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "pelco/result_codes.h"
#include "tests/support/log_capture.h"
#include "tests/support/packet_factory.h"

namespace {

using fgtest::Shared;

enum class Kind { rtsp, mpeg4 };

struct Pkt {
    int seq;
    int index;
    bool key;
    bool nal_start;
};
constexpr bool K = true, N = false;  // key_frame / nal_start flags, for readable tables

struct Out {
    int frame_type;
    std::string packets;
};

struct BuilderCase {
    const char* name;
    Kind kind;
    const char* fcc;
    std::vector<Pkt> packets;
    bool flush_at_end;
    std::vector<Out> frames;
    int last_seq;
    // Before this packet a flush hands over what is open (and a second finds
    // nothing); -1 for none.
    int flush_before = -1;
    // The builder's out-of-sequence log lines, when the case looks at them.
    std::optional<std::vector<std::string>> seq_lines = std::nullopt;
};

void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<TMediaFrameGroupBuilder> make_builder(Kind kind, int channel = 4) {
    if (kind == Kind::rtsp) return std::make_unique<TrtspMediaFrameGroupBuilder>(nullptr, channel);
    return std::make_unique<TPelcoMpeg4MediaFrameGroupBuilder>(nullptr, channel);
}

uint16_t last_seq_of(TMediaFrameGroupBuilder& b, Kind kind) {
    return kind == Kind::rtsp ? static_cast<TrtspMediaFrameGroupBuilder&>(b).last_seq
                              : static_cast<TPelcoMpeg4MediaFrameGroupBuilder&>(b).last_seq;
}

class VideoBuilderTable : public ::testing::TestWithParam<BuilderCase> {
protected:
    void SetUp() override { blocks_before_ = smd_stats().blocks_in_use; }
    void TearDown() override { EXPECT_EQ(smd_stats().blocks_in_use, blocks_before_) << "a block was not released"; }
    long long blocks_before_ = 0;
};

TEST_P(VideoBuilderTable, FramesOut) {
    const BuilderCase& c = GetParam();
    std::vector<Out> got;
    testsupport::LogCapture log;
    {
        auto builder = make_builder(c.kind);
        auto take = [&](TSharedObject* frame) {
            Shared owned(frame);
            fgtest::FrameValue v = fgtest::read_frame(frame);
            EXPECT_EQ(v.fcc, c.fcc);
            got.push_back({v.frame_type, v.payload});
        };
        for (size_t i = 0; i < c.packets.size(); ++i) {
            if (static_cast<int>(i) == c.flush_before) {
                TSharedObject* out = nullptr;
                EXPECT_TRUE(builder->flush_data(&out)) << "flush before packet " << i;
                if (out) take(out);
                EXPECT_FALSE(builder->flush_data(&out)) << "a second flush finds nothing";
                EXPECT_EQ(out, nullptr);
            }
            const Pkt& p = c.packets[i];
            MediaFrameHeader h = fgtest::camera_header(c.kind == Kind::rtsp ? 2 : 0, c.fcc, 1);
            h.rtp_seq = static_cast<uint16_t>(p.seq);
            h.packet_index = p.index;
            h.key_frame = p.key;
            h.nal_start = p.nal_start;
            Shared packet = fgtest::make_packet(h, std::string(1, static_cast<char>('a' + i)));
            TSharedObject* out = nullptr;
            const int r = builder->feed_data(packet.get(), &out, 144);
            EXPECT_EQ(r == 0, out != nullptr) << "packet " << i;
            EXPECT_TRUE(r == 0 || r == ERR_NO_FRAME) << "packet " << i;
            if (out) take(out);
        }
        if (c.flush_at_end) {
            TSharedObject* out = nullptr;
            const bool handed_over = builder->flush_data(&out);
            EXPECT_EQ(handed_over, out != nullptr);
            if (out) take(out);
        }
        EXPECT_EQ(last_seq_of(*builder, c.kind), c.last_seq);
    }
    if (c.seq_lines) {
        std::vector<std::string> seq_lines;
        for (const std::string& line : log.lines())
            if (line.find("out-of-rtp-seq") != std::string::npos) seq_lines.push_back(line);
        EXPECT_EQ(seq_lines, *c.seq_lines);
    }
    ASSERT_EQ(got.size(), c.frames.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].frame_type, c.frames[i].frame_type) << "frame " << i;
        EXPECT_EQ(got[i].packets, c.frames[i].packets) << "frame " << i;
    }
}

const BuilderCase kCases[] = {
    // Both builders alike.
    {"rtsp_in_order",
     Kind::rtsp,
     "q264",
     {{10, 0, K, N}, {11, 1, K, N}, {12, 0, N, N}, {13, 1, N, N}, {14, 0, N, N}},
     true,
     {{3, "ab"}, {0, "cd"}, {0, "e"}},
     14},
    {"mpeg4_in_order",
     Kind::mpeg4,
     "qMP4",
     {{10, 0, K, N}, {11, 1, K, N}, {12, 0, N, N}, {13, 1, N, N}, {14, 0, N, N}},
     true,
     {{3, "ab"}, {0, "cd"}, {0, "e"}},
     14},
    {"rtsp_nothing_before_first_key_unit",
     Kind::rtsp,
     "q264",
     {{1, 0, N, N}, {7, 1, N, N}, {3, 0, K, N}, {4, 3, K, N}},
     true,
     {{3, "cd"}},
     4},
    {"mpeg4_nothing_before_first_key_unit",
     Kind::mpeg4,
     "qMP4",
     {{1, 1, K, N}, {9, 0, N, N}, {3, 0, K, N}},
     true,
     {{3, "c"}},
     3},
    {"rtsp_wrap_at_65535",
     Kind::rtsp,
     "q264",
     {{65534, 0, K, N}, {65535, 1, K, N}, {0, 2, K, N}, {1, 0, N, N}},
     true,
     {{3, "abc"}, {0, "d"}},
     1},
    {"mpeg4_wrap_at_65535",
     Kind::mpeg4,
     "qMP4",
     {{65535, 0, K, N}, {0, 1, K, N}, {1, 0, N, N}},
     true,
     {{3, "ab"}, {0, "c"}},
     1},
    {"mpeg4_65535_then_1_is_a_gap", Kind::mpeg4, "qMP4", {{65535, 0, K, N}, {1, 1, K, N}}, false, {{3, "a"}}, 1},
    {"rtsp_unit_left_open_is_flushed", Kind::rtsp, "q264", {{1, 0, K, N}, {2, 1, K, N}}, true, {{3, "ab"}}, 2},

    // RTSP builder, H.264: a gap hands over the unfinished frame, then every
    // packet is dropped until the next number, a repeat or a key packet; a key
    // packet in mid-unit is taken in but opens nothing.
    {"rtsp_h264_gap_drops_until_key_unit",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 0, N, N}, {5, 1, N, N}, {6, 2, N, N}, {9, 0, N, N}, {7, 0, K, N}, {8, 1, K, N}},
     true,
     {{3, "ab"}, {0, "c"}, {3, "gh"}},
     8},
    {"rtsp_h264_gap_then_key_fragment_adds_nothing",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 0, N, N}, {4, 1, N, N}, {6, 2, N, N}, {7, 1, K, N}, {8, 0, K, N}},
     true,
     {{3, "ab"}, {0, "cd"}, {3, "g"}},
     8},
    {"rtsp_h264_gap_resumes_at_next_number",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 0, N, N}, {5, 1, N, N}, {4, 1, N, N}, {5, 0, N, N}},
     true,
     {{3, "ab"}, {0, "c"}, {0, "f"}},
     5},
    {"rtsp_repeated_number_is_taken_in",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {1, 1, K, N}, {2, 0, N, N}, {2, 1, N, N}},
     true,
     {{3, "ab"}, {0, "cd"}},
     2},
    {"rtsp_h264_unit_start_behind_a_gap_waits_for_key",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {4, 0, N, N}, {5, 1, N, N}, {6, 0, K, N}},
     true,
     {{3, "ab"}, {3, "e"}},
     6},

    // RTSP builder, other codecs: a gap hands over the frame; a picture that
    // starts behind it is kept, a tail whose start was lost is not grouped.
    {"rtsp_other_codec_keeps_picture_behind_a_gap",
     Kind::rtsp,
     "qIVG",
     {{1, 0, K, N}, {2, 1, K, N}, {5, 0, N, N}, {6, 1, N, N}},
     true,
     {{3, "ab"}, {0, "cd"}},
     6},
    {"rtsp_other_codec_drops_tail_whose_start_was_lost",
     Kind::rtsp,
     "qIVG",
     {{1, 0, K, N}, {2, 1, K, N}, {4, 1, N, N}, {5, 2, N, N}, {6, 0, N, N}},
     true,
     {{3, "ab"}, {0, "e"}},
     6},

    // MPEG-4 builder: any gap hands over the frame; numbering resumes from the
    // packet that showed it, and grouping at it when it starts a unit ahead
    // of the last one, else at the next unit start.
    {"mpeg4_gap_recovers_at_next_unit_start",
     Kind::mpeg4,
     "qMP4",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 0, N, N}, {5, 1, N, N}, {6, 2, N, N}, {7, 0, N, N}, {8, 1, N, N}},
     true,
     {{3, "ab"}, {0, "c"}, {0, "fg"}},
     8},
    {"mpeg4_nal_start_taken_in_after_gap",
     Kind::mpeg4,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {40, 0, N, K}},
     true,
     {{3, "ab"}, {0, "c"}},
     40},
    {"mpeg4_duplicate_is_a_gap",
     Kind::mpeg4,
     "qMP4",
     {{1, 0, K, N}, {2, 1, K, N}, {2, 1, K, N}, {3, 0, N, N}},
     true,
     {{3, "ab"}, {0, "d"}},
     3},
    {"mpeg4_key_picture_behind_a_gap_is_kept",
     Kind::mpeg4,
     "qMP4",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 0, N, N}, {5, 0, K, N}, {6, 1, K, N}, {7, 0, N, N}},
     true,
     {{3, "ab"}, {0, "c"}, {3, "de"}, {0, "f"}},
     7},
    {"mpeg4_repeated_unit_start_is_not_recorded_twice",
     Kind::mpeg4,
     "qMP4",
     {{1, 0, K, N}, {2, 0, N, N}, {2, 0, N, N}, {3, 0, N, N}},
     true,
     {{3, "a"}, {0, "b"}, {0, "d"}},
     3},

    // A flush in mid-unit hands the frame over; the rest of that unit finds
    // no frame, and the next unit start opens one.
    {"rtsp_flush_in_mid_unit",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 2, K, N}, {4, 0, N, N}},
     true,
     {{3, "ab"}, {0, "d"}},
     4,
     2},
    {"mpeg4_flush_in_mid_unit",
     Kind::mpeg4,
     "qMP4",
     {{1, 0, K, N}, {2, 1, K, N}, {3, 2, K, N}, {4, 0, N, N}},
     true,
     {{3, "ab"}, {0, "d"}},
     4,
     2},

    // The RTSP builder names each out-of-sequence packet; the MPEG-4 builder
    // is silent.
    {"rtsp_h264_logs_every_dropped_packet",
     Kind::rtsp,
     "q264",
     {{1, 0, K, N}, {2, 1, K, N}, {5, 0, N, N}, {6, 1, N, N}, {3, 0, N, N}},
     true,
     {{3, "ab"}, {0, "e"}},
     3,
     -1,
     std::vector<std::string>{"ch-4 stream out-of-rtp-seq=(2,5)", "ch-4 stream out-of-rtp-seq=(2,6)"}},
    {"rtsp_other_codec_logs_and_goes_on",
     Kind::rtsp,
     "qIVG",
     {{1, 0, K, N}, {7, 1, N, N}, {9, 0, N, N}},
     true,
     {{3, "a"}, {0, "c"}},
     9,
     -1,
     std::vector<std::string>{"ch-4 stream out-of-rtp-seq=(1,7)", "ch-4 stream out-of-rtp-seq=(7,9)"}},
    {"rtsp_no_sequence_test_before_first_key_unit",
     Kind::rtsp,
     "q264",
     {{1, 0, N, N}, {9, 0, N, N}, {20, 0, K, N}},
     true,
     {{3, "c"}},
     20,
     -1,
     std::vector<std::string>{}},
    {"mpeg4_gap_is_silent",
     Kind::mpeg4,
     "qMP4",
     {{1, 0, K, N}, {5, 0, N, N}},
     true,
     {{3, "a"}, {0, "b"}},
     5,
     -1,
     std::vector<std::string>{}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, VideoBuilderTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks that lie about their size, and packets without a block, are refused
// before anything is read from behind the header.
TEST(VideoBuilder, RefusesBlocksThatDisagreeWithTheirLength) {
    struct Case {
        const char* name;
        int size_field_delta;  // added to the true size field
    };
    const Case cases[] = {{"size_beyond_block", 1 << 20}, {"size_below_header", -200}, {"negative_size", -100000}};
    for (const Case& c : cases) {
        for (Kind kind : {Kind::rtsp, Kind::mpeg4}) {
            auto builder = make_builder(kind);
            MediaFrameHeader h = fgtest::camera_header(2, "q264", 1);
            h.key_frame = 1;
            Shared packet = fgtest::make_packet(h, "payload");
            void* block = smd_get(packet->smd_handle());
            int size;
            std::memcpy(&size, static_cast<char*>(block) + SMD_SIZE_OFFSET, sizeof size);
            size += c.size_field_delta;
            std::memcpy(static_cast<char*>(block) + SMD_SIZE_OFFSET, &size, sizeof size);
            smd_put(packet->smd_handle(), block);
            TSharedObject* out = nullptr;
            EXPECT_EQ(builder->feed_data(packet.get(), &out, 144), ERR_NO_FRAME) << c.name;
            EXPECT_FALSE(builder->has_frame()) << c.name;
        }
    }
    for (Kind kind : {Kind::rtsp, Kind::mpeg4}) {
        auto builder = make_builder(kind);
        Shared no_block(TSharedObject::create_without_block());
        TSharedObject* out = nullptr;
        EXPECT_EQ(builder->feed_data(no_block.get(), &out, 144), ERR_NO_FRAME);
        EXPECT_EQ(builder->feed_data(nullptr, &out, 144), ERR_NO_FRAME);
    }
}

// A unit that never ends is cut at the largest packed frame: the frame so far
// is handed over and the next one goes on with the same unit; nothing is lost.
TEST(VideoBuilder, FrameWithoutEndIsBounded) {
    constexpr int kPayload = 60000;
    constexpr int kPackets = 2 * PACKED_FRAME_MAX_PAYLOAD / kPayload + 3;
    for (Kind kind : {Kind::rtsp, Kind::mpeg4}) {
        testsupport::LogCapture log;
        auto builder = make_builder(kind);
        long long bytes_out = 0;
        std::vector<int> types;
        const std::string payload(kPayload, 'x');
        for (int i = 0; i < kPackets; ++i) {
            MediaFrameHeader h = fgtest::camera_header(2, "q264", 1);
            h.rtp_seq = static_cast<uint16_t>(i);
            h.packet_index = i;
            h.key_frame = 1;
            Shared packet = fgtest::make_packet(h, payload);
            TSharedObject* out = nullptr;
            const int r = builder->feed_data(packet.get(), &out, 144);
            if (out) {
                EXPECT_EQ(r, 0);
                Shared frame(out);
                fgtest::FrameValue v = fgtest::read_frame(out);
                EXPECT_LE(static_cast<long long>(v.payload.size()), PACKED_FRAME_MAX_PAYLOAD);
                bytes_out += static_cast<long long>(v.payload.size());
                types.push_back(v.frame_type);
            }
        }
        TSharedObject* out = nullptr;
        ASSERT_TRUE(builder->flush_data(&out));
        Shared last(out);
        bytes_out += static_cast<long long>(fgtest::read_frame(out).payload.size());
        EXPECT_EQ(bytes_out, static_cast<long long>(kPackets) * kPayload);
        EXPECT_EQ(types, (std::vector<int>{PACKED_FRAME_KEY, PACKED_FRAME_OTHER}));
        int cut_lines = 0;
        for (const std::string& line : log.lines())
            cut_lines +=
                line.rfind("ch-4 frame reached ", 0) == 0 && line.find("without a unit start") != std::string::npos;
        EXPECT_EQ(cut_lines, 1) << "logged once, not at every cut";
    }
}

// The size of the packet fed last, kept past the release of its block.
TEST(VideoBuilder, SizeInfo) {
    struct Case {
        Kind kind;
        int width, height;
        int want_width, want_height;
    };
    const Case cases[] = {
        {Kind::rtsp, 1920, 1088, 1920, 1080}, {Kind::rtsp, 1280, 1088, 1280, 1088},
        {Kind::rtsp, 1920, 1080, 1920, 1080}, {Kind::mpeg4, 1920, 1088, 1920, 1088},
        {Kind::mpeg4, 352, 288, 352, 288},
    };
    for (const Case& c : cases) {
        auto builder = make_builder(c.kind);
        int w = -1, h = -1;
        EXPECT_EQ(builder->get_size_info(w, h), 0);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        MediaFrameHeader header = fgtest::camera_header(2, "q264", 1);
        header.width = c.width;
        header.height = c.height;
        {
            Shared packet = fgtest::make_packet(header, "x");
            TSharedObject* out = nullptr;
            builder->feed_data(packet.get(), &out, 144);
        }
        EXPECT_EQ(builder->get_size_info(w, h), 0);
        EXPECT_EQ(w, c.want_width);
        EXPECT_EQ(h, c.want_height);
    }
}

// The frame carries the first packet's block word, model and codec code;
// reset forgets the stream.
TEST(VideoBuilder, FrameCarriesFirstPacketIdentityAndResetStartsAfresh) {
    for (Kind kind : {Kind::rtsp, Kind::mpeg4}) {
        auto builder = make_builder(kind);
        MediaFrameHeader h = fgtest::camera_header(5, "q264", 1);
        h.key_frame = 1;
        h.rtp_seq = 100;
        Shared first = fgtest::make_packet(h, "a", 0x1122334455667788LL);
        TSharedObject* out = nullptr;
        builder->feed_data(first.get(), &out, 144);
        TSharedObject* frame = nullptr;
        ASSERT_TRUE(builder->flush_data(&frame));
        Shared owned(frame);
        fgtest::FrameValue v = fgtest::read_frame(frame);
        EXPECT_EQ(v.block_word, 0x1122334455667788LL);
        EXPECT_EQ(v.umsid, fgtest::model_id(5));
        EXPECT_EQ(v.fcc, "q264");
        EXPECT_EQ(v.packet_count, 1);

        builder->feed_data(first.get(), &out, 144);
        builder->reset();
        EXPECT_FALSE(builder->has_frame());
        EXPECT_EQ(last_seq_of(*builder, kind), 0);
        h.key_frame = 0;
        Shared not_key = fgtest::make_packet(h, "b");
        EXPECT_EQ(builder->feed_data(not_key.get(), &out, 144), ERR_NO_FRAME);
        EXPECT_FALSE(builder->has_frame()) << "a reset builder waits for a key unit again";
    }
}

}  // namespace
