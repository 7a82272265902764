// The read hook's drop rules for models 2 to 6 on crafted packets. This
// program supplies the stream session's two packet calls itself (they take
// the place of the host library's), so each row states exactly which
// payload, key flag and packet index the hook sees, and whether the hook
// hands the packet on.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "host/media_helpers.h"
#include "host/rtp_over_tcp_stream_session.h"
#include "pelco/pelco.h"
#include "pelco/source/pelco_media_source.h"

namespace {

struct Crafted {
    bool key;
    int index;
    std::vector<unsigned char> payload;
};

Crafted g_next;

}  // namespace

int TRtpOverTcpStreamSession::GetVideoData(unsigned char* buf, int len, int) {
    const int n = static_cast<int>(g_next.payload.size());
    if (n > len) return -1;
    std::memcpy(buf, g_next.payload.data(), g_next.payload.size());
    // What lies past the packet is no part of it: here an SEI type byte, so
    // a rule that looks past the end sees one.
    std::memset(buf + n, 0x06, static_cast<size_t>(len - n));
    return n;
}

int TRtpOverTcpStreamSession::GetVideoInfo(TRtpVideoCodecType& codec, bool& key_frame, int& packet_index, int& width,
                                           int& height, unsigned short& rtp_seq, unsigned int*) {
    codec = RTP_VIDEO_H264;
    key_frame = g_next.key;
    packet_index = g_next.index;
    width = 352;
    height = 288;
    rtp_seq = 1;
    return 0;
}

namespace {

constexpr int kHeader = static_cast<int>(sizeof(MediaFrameHeader));

using Bytes = std::vector<unsigned char>;
const Bytes kSei4 = {0x00, 0x00, 0x00, 0x01, 0x06, 0x05, 0x10};  // four-byte start code, SEI
const Bytes kSei3 = {0x00, 0x00, 0x01, 0x06, 0x05, 0x10};        // three-byte start code, SEI
const Bytes kSeiNoBody = {0x00, 0x00, 0x00, 0x01, 0x06};         // five bytes: the shortest dropped
const Bytes kStartCodeOnly = {0x00, 0x00, 0x00, 0x01};           // exactly four bytes
const Bytes kSeiNri = {0x00, 0x00, 0x00, 0x01, 0x66, 0x05};      // SEI with its nal_ref_idc bits set
const Bytes kSlice = {0x00, 0x00, 0x00, 0x01, 0x41, 0x9A};       // non-IDR slice
const Bytes kSps = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42};         // type 7 next to SEI's 6
const Bytes kFive = {0x00, 0x00, 0x00, 0x01, 0x05, 0x88};        // type 5 on SEI's other side

struct Step {
    Crafted packet;
    bool delivered;
};

struct DropCase {
    const char* name;
    int model;
    std::vector<Step> steps;
    int key_drop_count_after;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

Step non_key(int index, const Bytes& payload, bool delivered) { return {{false, index, payload}, delivered}; }
Step key(int index, bool delivered) { return {{true, index, kSps}, delivered}; }

const DropCase kDropCases[] = {
    // Non-key packets: only a unit's first packet that leads with a
    // four-byte start code and an SEI NAL unit, and has more than 4 bytes.
    {"sei_at_index_0_dropped", 2, {non_key(0, kSei4, false)}, 0},
    {"sei_at_index_1_delivered", 2, {non_key(1, kSei4, true)}, 0},
    {"sei_at_index_minus_1_delivered", 2, {non_key(-1, kSei4, true)}, 0},
    {"sei_behind_three_byte_start_code_delivered", 2, {non_key(0, kSei3, true)}, 0},
    {"exactly_four_bytes_delivered", 2, {non_key(0, kStartCodeOnly, true)}, 0},
    {"five_bytes_of_sei_dropped", 2, {non_key(0, kSeiNoBody, false)}, 0},
    {"sei_type_read_from_the_low_five_bits", 2, {non_key(0, kSeiNri, false)}, 0},
    {"slice_delivered", 2, {non_key(0, kSlice, true)}, 0},
    {"type_7_delivered", 2, {non_key(0, kSps, true)}, 0},
    {"type_5_delivered", 2, {non_key(0, kFive, true)}, 0},
    // Key packets: index 0 and 1 dropped while the count is 1 or less,
    // index 2 or more delivered and re-arms, a negative index delivered.
    {"key_units_0_1_2_twice",
     2,
     {key(0, false), key(1, false), key(2, true), key(0, false), key(1, false), key(2, true)},
     0},
    {"key_index_0_only_dropped_twice_then_delivered", 2, {key(0, false), key(0, false), key(0, true), key(0, true)}, 2},
    {"key_index_1_only_dropped_twice_then_delivered", 2, {key(1, false), key(1, false), key(1, true)}, 2},
    {"key_index_3_re_arms", 2, {key(0, false), key(3, true), key(0, false), key(0, false), key(0, true)}, 2},
    {"key_negative_index_delivered_and_leaves_the_count",
     2,
     {key(0, false), key(-1, true), key(0, false), key(0, true)},
     2},
    {"key_with_sei_payload_follows_the_key_rule",
     2,
     {{{true, 0, kSei4}, false}, {{true, 0, kSei4}, false}, {{true, 0, kSei4}, true}},
     2},
    {"non_key_leaves_the_count", 2, {key(0, false), non_key(0, kSlice, true), key(0, false), key(0, true)}, 2},
    // The same rules on the other models that read through the session.
    {"model3_sei_and_key", 3, {non_key(0, kSei4, false), key(0, false), key(1, false), key(2, true)}, 0},
    {"model4_sei_and_key", 4, {non_key(0, kSei4, false), non_key(1, kSei4, true), key(0, false)}, 1},
    {"model5_sei_and_key", 5, {non_key(0, kSei4, false), key(0, false), key(0, false), key(0, true)}, 2},
    {"model6_sei_and_key", 6, {non_key(0, kSei4, false), non_key(0, kSei3, true), key(1, false)}, 1},
    // Either side of models 2 to 6 the session is not read at all (the own
    // RTP path, with no connection here, has nothing).
    {"model1_does_not_read_the_session", 1, {non_key(0, kSlice, false), key(2, false)}, 0},
    {"model7_does_not_read_the_session", 7, {non_key(0, kSlice, false), key(2, false)}, 0},
};

class SessionDropRules : public ::testing::TestWithParam<DropCase> {};

TEST_P(SessionDropRules, DeliversOrDropsEachPacket) {
    const DropCase& c = GetParam();
    TPelcoMediaSource s;
    s.umsid = make_long_long(PELCO_VENDOR, c.model);
    s.rec_file_fmt = REC_FMT_H264;
    std::vector<unsigned char> buf(4096);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        g_next = step.packet;
        const int n = s.__ReadStreamData(1, buf.data(), static_cast<int>(buf.size()));
        const int payload = static_cast<int>(step.packet.payload.size());
        EXPECT_EQ(n, step.delivered ? kHeader + payload : 0) << "packet " << i;
        if (n > 0) {
            MediaFrameHeader h;
            std::memcpy(&h, buf.data(), sizeof h);
            EXPECT_EQ(h.key_frame, step.packet.key ? 1 : 0) << "packet " << i;
            EXPECT_EQ(h.packet_index, step.packet.index) << "packet " << i;
            EXPECT_EQ(Bytes(buf.begin() + kHeader, buf.begin() + n), step.packet.payload) << "packet " << i;
        }
    }
    EXPECT_EQ(s.key_drop_count, c.key_drop_count_after);
}

INSTANTIATE_TEST_SUITE_P(Crafted, SessionDropRules, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
