// The committed clips, delivered packet by packet as the driver's own RTP path
// delivers them (H.264 as Annex B with the parameter sets in front of every
// IDR picture, MPEG-4 unchanged with the header's unit fields set from its
// start codes), fed through the maker, written back by the host's writer and
// decoded: every picture must decode to the same image as the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/shared_memory.h"
#include "host_runtime/framegroup/packed_frame_writer.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"
#include "pelco/result_codes.h"
#include "tests/support/camsim_process.h"
#include "tests/support/packet_factory.h"
#include "tests/support/temp_dir.h"

void* create_media_frame_maker(int channel);
void delete_media_frame_maker(void* maker);
int flush_maker(void* maker, unsigned long long stream, TSharedObject** out);
int feed_maker(void* maker, unsigned long long stream, TSharedObject* packet, TSharedObject** out, int n);

namespace {

constexpr size_t kRtpPayload = 1400;  // what a camera puts in one RTP packet
const std::string kStartCode("\0\0\0\1", 4);

struct Delivered {
    MediaFrameHeader header;
    std::string payload;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Offsets of the bytes that follow each 00 00 01.
std::vector<size_t> units_after_start_codes(const std::string& s) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 3 <= s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) at.push_back(i + 3);
    return at;
}

// NAL units of an Annex B stream, without their start codes.
std::vector<std::string> nal_units(const std::string& s) {
    std::vector<size_t> at = units_after_start_codes(s);
    std::vector<std::string> nals;
    for (size_t k = 0; k < at.size(); ++k) {
        size_t end = k + 1 < at.size() ? at[k + 1] - 3 : s.size();
        while (end > at[k] && s[end - 1] == 0) --end;  // the zero of a four-byte start code
        nals.push_back(s.substr(at[k], end - at[k]));
    }
    return nals;
}

// Every NAL unit goes out as RTP packets of at most kRtpPayload bytes (one
// packet, or fragmentation units); the read path drops SEI and parameter-set
// packets, which still use up sequence numbers.
std::vector<Delivered> deliver_h264(const std::string& clip, uint16_t first_seq) {
    std::string sps, pps;
    std::vector<Delivered> out;
    MediaFrameHeader h = fgtest::camera_header(0, "q264", 1);
    uint16_t seq = first_seq;
    for (const std::string& nal : nal_units(clip)) {
        const int type = nal[0] & 0x1F;
        if (type == 7) sps = nal;
        if (type == 8) pps = nal;
        const size_t packets = nal.size() <= kRtpPayload ? 1 : (nal.size() - 1 + kRtpPayload - 3) / (kRtpPayload - 2);
        if (type == 6 || type == 7 || type == 8) {
            seq = static_cast<uint16_t>(seq + packets);
            continue;
        }
        // First packet: start code, the parameter sets before an IDR picture,
        // the NAL header and as much data as the packet held.
        std::string first = kStartCode;
        if (type == 5) first += sps + kStartCode + pps + kStartCode;
        const size_t first_data = packets == 1 ? nal.size() - 1 : kRtpPayload - 2;
        first += nal.substr(0, 1 + first_data);
        h.key_frame = type == 5;
        h.packet_index = 0;
        h.nal_start = 1;
        h.rtp_seq = seq++;
        out.push_back({h, first});
        for (size_t at = 1 + first_data; at < nal.size(); at += kRtpPayload - 2) {
            ++h.packet_index;
            h.nal_start = 0;
            h.rtp_seq = seq++;
            out.push_back({h, nal.substr(at, kRtpPayload - 2)});
        }
    }
    return out;
}

// A unit opens at a visual object sequence (a key picture with its headers)
// or at a picture that no sequence header precedes; it goes out in packets
// of at most kRtpPayload bytes whose unit fields follow the read path's rules.
std::vector<Delivered> deliver_mpeg4(const std::string& clip, uint16_t first_seq) {
    std::vector<Delivered> out;
    MediaFrameHeader h = fgtest::camera_header(1, "qMP4", 0);
    uint16_t seq = first_seq;
    std::vector<size_t> starts;
    bool in_sequence_headers = false;
    for (size_t at : units_after_start_codes(clip)) {
        const unsigned char code = static_cast<unsigned char>(clip[at]);
        if (code == 0xB0) {
            starts.push_back(at - 3);
            in_sequence_headers = true;
        } else if (code == 0xB6) {
            if (!in_sequence_headers) starts.push_back(at - 3);
            in_sequence_headers = false;
        }
    }
    starts.push_back(clip.size());
    for (size_t u = 0; u + 1 < starts.size(); ++u) {
        for (size_t at = starts[u]; at < starts[u + 1]; at += kRtpPayload) {
            const std::string packet = clip.substr(at, std::min(kRtpPayload, starts[u + 1] - at));
            const unsigned char code = packet.size() >= 4 && packet.compare(0, 3, kStartCode, 1, 3) == 0
                                           ? static_cast<unsigned char>(packet[3])
                                           : 0;
            if (code == 0xB0 || code == 0xB6) {
                h.key_frame = code == 0xB0;
                h.packet_index = 0;
            } else {
                ++h.packet_index;
            }
            h.rtp_seq = seq++;
            out.push_back({h, packet});
        }
    }
    return out;
}

struct Recording {
    long long frames = 0;
    long long key_frames = 0;
};

Recording record(const std::vector<Delivered>& packets, const std::string& path, int lose_packet) {
    TPackedFrameWriter writer(path.c_str());
    EXPECT_TRUE(writer.is_open());
    void* maker = create_media_frame_maker(2);
    auto write = [&](TSharedObject* frame) {
        EXPECT_TRUE(writer.write(frame));
        frame->release();
    };
    for (int i = 0; i < static_cast<int>(packets.size()); ++i) {
        if (i == lose_packet) continue;
        fgtest::Shared packet = fgtest::make_packet(packets[i].header, packets[i].payload);
        TSharedObject* frame = nullptr;
        const int r = feed_maker(maker, 1, packet.get(), &frame, 0);
        EXPECT_TRUE(r == 0 || r == ERR_NO_FRAME);
        if (frame) write(frame);
    }
    TSharedObject* frame = nullptr;
    if (flush_maker(maker, 1, &frame)) write(frame);
    delete_media_frame_maker(maker);
    EXPECT_TRUE(writer.close());
    return {writer.frames(), writer.key_frames()};
}

// The MD5 of every decoded picture, in order.
std::vector<std::string> decoded_picture_hashes(const std::string& path, const char* format) {
    const std::string command = std::string("timeout 60 ffmpeg -nostdin -v error -f ") + format + " -i '" + path +
                                "' -f framemd5 - 2>/dev/null";
    std::vector<std::string> hashes;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return hashes;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (s.empty() || s[0] == '#') continue;
        const size_t comma = s.rfind(',');
        if (comma != std::string::npos) hashes.push_back(s.substr(comma + 1));
    }
    pclose(p);
    return hashes;
}

struct ClipCase {
    const char* name;
    const char* clip;
    const char* format;
    bool h264;
    uint16_t first_seq;  // near the wrap, so that it happens inside the clip
    int lose_packet;     // -1: none
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipDecode : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipDecode, PacketsGroupedIntoFramesDecodeLikeTheClip) {
    const ClipCase& c = GetParam();
    const long long blocks_before = smd_stats().blocks_in_use;
    const std::string clip_path = testsupport::test_data(c.clip);
    const std::string clip = read_file(clip_path);
    ASSERT_FALSE(clip.empty()) << clip_path;
    const std::vector<Delivered> packets = c.h264 ? deliver_h264(clip, c.first_seq) : deliver_mpeg4(clip, c.first_seq);

    testsupport::TempDir dir;
    const std::string out_path = dir.file(std::string("recorded.") + c.format);
    const Recording rec = record(packets, out_path, c.lose_packet);
    EXPECT_EQ(smd_stats().blocks_in_use, blocks_before);

    const std::vector<std::string> want = decoded_picture_hashes(clip_path, c.format);
    const std::vector<std::string> got = decoded_picture_hashes(out_path, c.format);
    ASSERT_EQ(want.size(), 60u) << "ffmpeg could not decode the committed clip";
    if (c.lose_packet < 0) {
        EXPECT_EQ(rec.frames, 60);
        EXPECT_EQ(rec.key_frames, 2);
        EXPECT_EQ(got, want);
        if (!c.h264) { EXPECT_EQ(read_file(out_path), clip) << "MPEG-4 passes through unchanged"; }
        return;
    }
    // A fragment of the first key picture lost: that picture is recorded as
    // far as it got, the first group of pictures decodes damaged, and from
    // the next key picture on every picture decodes unchanged.
    EXPECT_EQ(rec.frames, 60);
    EXPECT_EQ(rec.key_frames, 2);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_NE(got.front(), want.front());
    EXPECT_TRUE(std::equal(got.begin() + 30, got.end(), want.begin() + 30));
}

const ClipCase kClips[] = {
    {"h264", "clip_h264.264", "h264", true, 65500, -1},
    {"mpeg4", "clip_mpeg4.m4v", "m4v", false, 65500, -1},
    {"h264_key_fragment_lost", "clip_h264.264", "h264", true, 100, 1},
    {"mpeg4_key_fragment_lost", "clip_mpeg4.m4v", "m4v", false, 100, 1},
};

INSTANTIATE_TEST_SUITE_P(Clips, ClipDecode, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
