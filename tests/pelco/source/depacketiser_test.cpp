// The two depacketisers of the own RTP path, packet by packet: what each
// payload becomes in the delivered buffer and what it leaves in the header.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pelco/pelco.h"
#include "tests/support/camsim_process.h"
#include "tests/support/fuzz_seed.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The low five bits of the first byte give the NAL type: 0x67 is 7, a sequence parameter set, and
// 0x68 below is 8, a picture parameter set.
const Bytes kSps = {0x67, 0x42, 0xC0, 0x1E, 0xD9, 0x00, 0xB0, 0x4B, 0x20, 0x11};  // 10 bytes
const Bytes kPps = {0x68, 0xCE, 0x3C, 0x80};                                      // 4 bytes
// With both sets in place, 26 bytes go ahead of an IDR unit: 4 + 10 for the SPS, 4 + 4 for the PPS
// and 4 for the unit's own start code. Lengths such as 28 in the cases below are these 26 plus two
// bytes of unit.
const Bytes kStart = {0, 0, 0, 1};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Calls the depacketiser directly, with no camera or socket. The source keeps its place in the
// stream from one packet to the next, so the order of calls within a test matters, while each test
// starts with a new source as after a connect.
class H264Depacketiser : public ::testing::Test {
protected:
    void SetUp() override {
        // This number turns up again in the expected log texts, "pelco(3)", and in the names of
        // the marker files, "ch_3".
        source_.nvr_channel_id = 3;
        std::copy(kSps.begin(), kSps.end(), source_.sps);
        std::copy(kPps.begin(), kPps.end(), source_.pps);
        // The lengths decide whether parameter sets count as present; setting them to 0 is enough
        // to play a session description without them.
        source_.sps_len = static_cast<int>(kSps.size());
        source_.pps_len = static_cast<int>(kPps.size());
    }
    // Feeds one payload as the packet after the one before; answers the
    // depacketiser's result and keeps the output.
    int feed(Bytes in, int cap = 2048) {
        // Sequence numbers run on without a gap from 1001, so packets given through feed() never
        // look lost. Tests about loss set the number themselves.
        source_.frame_header.rtp_seq = ++seq_;
        // The filler shows which bytes were left untouched. The buffer is larger than the usual
        // room of 2048, which the depacketiser knows only from cap.
        out_.assign(4096, 0xEE);
        int r = source_.process_h264_packet(in.data(), static_cast<int>(in.size()), out_.data(), cap);
        // A dropped packet (0) and a refused one (-1) both leave written_ empty, so only the
        // result tells them apart.
        written_ = r > 0 ? Bytes(out_.begin(), out_.begin() + r) : Bytes();
        return r;
    }
    const MediaFrameHeader& header() const { return source_.frame_header; }

    testsupport::MsbRoot root_;
    TPelcoMediaSource source_;
    Bytes out_;
    Bytes written_;
    uint16_t seq_ = 1000;
};

TEST_F(H264Depacketiser, AfterADroppedParameterSetAFragmentStartsTheUnit) {
    EXPECT_EQ(feed({0x67, 0x42}), 0) << "SPS from the stream is dropped";
    EXPECT_EQ(header().packet_index, -1);
    // 0x7C is an FU-A indicator and 0x05 a fragment header with neither start nor end bit, type 5.
    // The unit's header byte is put together from both: 0x7C & 0xE0 is 0x60, and with type 5 that
    // makes 0x65. Since the packet before was a dropped parameter set, the fragment is taken as
    // the start of a unit, though nal_start stays 0 for want of the start bit.
    ASSERT_GT(feed({0x7C, 0x05, 0x09}), 0);
    EXPECT_EQ(written_, cat({kStart, kSps, kStart, kPps, kStart, {0x65, 0x09}}));
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(header().nal_start, 0);
}

TEST_F(H264Depacketiser, SeiAndParameterSetsAreNeverDelivered) {
    // The first three are whole units of types 6, 7 and 8. The others are the same types as first
    // fragments: 0x86 is the start bit 0x80 plus type 6. The type inside the fragment header has
    // to be looked at too, as the outer type is 28 for all of them.
    for (Bytes packet : {Bytes{0x06, 0x05}, Bytes{0x67, 0x42}, Bytes{0x68, 0xCE}, Bytes{0x7C, 0x86, 0x01},
                         Bytes{0x7C, 0x87, 0x01}, Bytes{0x7C, 0x88, 0x01}})
        EXPECT_EQ(feed(packet), 0) << std::hex << int(packet[0]) << " " << int(packet[1]);
}

TEST_F(H264Depacketiser, RefusedPacketTypes) {
    testsupport::LogCapture log;
    ::unlink("/tmp/pelco_ch_3_h264_nal_30_error");
    EXPECT_EQ(feed({0x78, 0x00, 0x02}), -1);  // STAP-A
    EXPECT_TRUE(log.contains("pelco(3) rtp is aggregate type, need to be implemented"));
    EXPECT_EQ(feed({0x7E, 0x00}), -1);  // type 30
    EXPECT_TRUE(log.contains("pelco(3) rtp h264 packet type is [30], not implemented yet"));
    struct stat st {};
    // The marker's name carries the channel and the refused type. It is removed before the packet
    // is fed, so finding it here proves that this packet created it and not an earlier run.
    EXPECT_EQ(::stat("/tmp/pelco_ch_3_h264_nal_30_error", &st), 0);
    EXPECT_EQ(feed({0x7E, 0x00}), -1) << "a second one touches the same marker";
    ::unlink("/tmp/pelco_ch_3_h264_nal_30_error");
    // FU-B belongs to the interleaved mode, never negotiated: its DON must not reach the stream.
    ::unlink("/tmp/pelco_ch_3_h264_nal_29_error");
    EXPECT_EQ(feed({0x5D, 0x81, 0x12, 0x34, 0x48}), -1);
    EXPECT_TRUE(log.contains("pelco(3) rtp h264 packet type is [29], not implemented yet"));
    EXPECT_EQ(::stat("/tmp/pelco_ch_3_h264_nal_29_error", &st), 0);
    ::unlink("/tmp/pelco_ch_3_h264_nal_29_error");
    // No marker is checked for these last two: type 0 is refused, and so is a single byte 0x7C,
    // which says that a fragment header follows but ends before it.
    EXPECT_EQ(feed({0x00, 0x01}), -1);  // type 0
    EXPECT_EQ(feed({0x7C}), -1) << "a fragmentation unit without its header";
}

TEST_F(H264Depacketiser, OutputThatWouldNotFitIsRefusedBeforeWriting) {
    testsupport::LogCapture log;
    EXPECT_EQ(feed({0x65, 1, 2, 3, 4}, 4), -1) << "payload longer than the room";
    Bytes idr(20, 0x55);
    idr[0] = 0x65;
    // The 20 bytes alone would fit into 30, but with the 26 bytes ahead of them 46 are needed. The
    // room has to be checked against the full sum, before the first copy.
    EXPECT_EQ(feed(idr, 30), -1) << "prefix and parameter sets do not fit";
    EXPECT_EQ(out_[0], 0xEE) << "nothing written";
    EXPECT_TRUE(log.contains("pelco read_rtp_stream packet too big"));
    // 46 bytes into a room of 46: the limit is inclusive, and the refusals before it do not stop a
    // complete unit from going out.
    EXPECT_EQ(feed(idr, 20 + 26), 20 + 26) << "exactly fits";
}

// ---- MPEG-4 ----

// The committed clip's sequence headers (VOS, VO and a 352x288 VOL), up to its first VOP.
Bytes vos_with_vol() {
    std::ifstream in(testsupport::test_data("clip_mpeg4.m4v"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    Bytes clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned char vop[4] = {0x00, 0x00, 0x01, 0xB6};
    // If there is no picture start code, end is clip.end() and the whole clip comes back; a clip
    // that could not be opened gives an empty result.
    auto end = std::search(clip.begin(), clip.end(), vop, vop + 4);
    return Bytes(clip.begin(), end);
}

class Mpeg4Depacketiser : public H264Depacketiser {
protected:
    // The counterpart of feed() for the MPEG-4 path. It shares seq_ with feed(), so packets of
    // both kinds are numbered in one run without gaps.
    int feed4(Bytes in, int cap = 2048) {
        source_.frame_header.rtp_seq = ++seq_;
        out_.assign(4096, 0xEE);
        int r = source_.process_mpeg4_packet(in.data(), static_cast<int>(in.size()), out_.data(), cap);
        written_ = r > 0 ? Bytes(out_.begin(), out_.begin() + r) : Bytes();
        return r;
    }
};

TEST_F(Mpeg4Depacketiser, StartCodesSetTheUnitFields) {
    Bytes vos = vos_with_vol();
    // MPEG-4 payloads already contain their start codes, so nothing is put ahead of them and the
    // result equals the input length.
    ASSERT_EQ(feed4(vos), static_cast<int>(vos.size()));
    EXPECT_EQ(written_, vos) << "copied unchanged";
    EXPECT_EQ(header().key_frame, 1);
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(header().width, 352);
    EXPECT_EQ(header().height, 288);
    // Without a start code at its front the packet continues the unit before, and the index moves
    // from 0 to 1. A picture start code, 0xB6, then brings it back to 0 and clears key_frame.
    EXPECT_EQ(feed4({0x12, 0x34, 0x56}), 3);
    EXPECT_EQ(header().packet_index, 1);
    EXPECT_EQ(feed4({0x00, 0x00, 0x01, 0xB6, 0x40}), 5);
    EXPECT_EQ(header().key_frame, 0);
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(feed4({0x00, 0x00, 0x01}), 3) << "shorter than a start code: a following packet";
    EXPECT_EQ(header().packet_index, 1);
}

TEST_F(Mpeg4Depacketiser, ABrokenVolKeepsTheLastGoodSize) {
    // A sequence start code 0xB0 followed by the start code of a VOL, 0x20, with no VOL data
    // behind it. The packet is still delivered in full, 9 bytes; just the size cannot be read from
    // it.
    Bytes broken = {0x00, 0x00, 0x01, 0xB0, 0x01, 0x00, 0x00, 0x01, 0x20};
    ASSERT_EQ(feed4(broken), static_cast<int>(broken.size()));
    EXPECT_EQ(header().width, 0) << "no good size yet";
    ASSERT_GT(feed4(vos_with_vol()), 0);
    ASSERT_EQ(feed4(broken), static_cast<int>(broken.size()));
    EXPECT_EQ(header().width, 352);
    EXPECT_EQ(header().height, 288);
    // A value that differs from the last good width of 352. If a sequence header without a VOL
    // wrote the remembered size again, 7 would be replaced.
    source_.frame_header.width = 7;
    ASSERT_GT(feed4({0x00, 0x00, 0x01, 0xB0, 0x01}), 0);
    EXPECT_EQ(header().width, 7) << "a VOS without a VOL leaves the size";
}

TEST_F(Mpeg4Depacketiser, TooLongIsRefused) {
    testsupport::LogCapture log;
    EXPECT_EQ(feed4(Bytes(10, 1), 9), -1);
    EXPECT_TRUE(log.contains("read_rtp_stream packet too big"));
}

// ---- Packet sequences, as cameras send them and as networks lose them ----

enum class Codec { kH264, kMpeg4 };

// Carries its own sequence number, so that a case can leave a gap, swap two packets or run over
// 65535.
struct SeqPacket {
    uint16_t seq;
    Bytes payload;
};

// The header's unit fields after a packet.
struct UnitFields {
    int key_frame;
    // Counts the packets delivered for the unit, from 0. One that delivers nothing does not count:
    // in two_byte_fragment_delivers_nothing the index goes 0, 0, 1.
    int packet_index;
    // 1 for a whole unit or a fragment with the start bit, 0 for the fragments after it.
    int nal_start;
};

struct SequenceCase {
    // Also the test's name suffix and the name of the seed file, so it has to be unique and made
    // of letters, digits and underscores only.
    const char* name;
    Codec codec;
    bool sdp_sets;  // the session description brought SPS and PPS
    std::vector<SeqPacket> packets;
    // One entry per packet, start codes and parameter sets included in the count: bytes written, 0
    // for dropped, -1 for refused.
    std::vector<int> results;             // each packet's answer
    Bytes delivered;                      // the written bytes of every packet, one after another
    std::vector<UnitFields> fields = {};  // after each packet; empty: not looked at
};

// Found by googletest through the argument's namespace; without it a failing case would be printed
// as raw object bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// FU-A of a non-IDR slice (NRI 3): indicator 0x7C, header start/end bits and type 1.
Bytes fu(unsigned char header, Bytes data) { return cat({{0x7C, header}, data}); }

// The H.264 rule in these cases: a later fragment is written only while its unit is open and its
// number follows directly. In lost_middle_cuts_the_unit_short packet 10 gives 6 bytes (start code,
// header 0x61, 0xA1). Number 11 is missing, so 12 closes the unit and answers 0, and 13 answers 0
// as well although it follows 12. Packet 14 is a whole unit and gives 6 again. What was already
// delivered is not taken back.
const std::vector<SequenceCase>& sequence_cases() {
    // A start bit opens a new unit whatever came before, so a lost end costs nothing further. A
    // refused packet closes the open one: the middle fragment with 2100 data bytes exceeds the
    // room of 2048, answers -1, and the end fragment after it gives 0. The step from 65535 to 0
    // counts as direct succession. A fragment without a start bit may open a unit right after a
    // dropped parameter set, but not when a number is missing between them.
    static const std::vector<SequenceCase> cases = {
        {"single_nal_unit", Codec::kH264, true, {{10, {0x61, 0xA1, 0xA2}}}, {7}, cat({kStart, {0x61, 0xA1, 0xA2}})},
        {"single_idr_gets_the_parameter_sets",
         Codec::kH264,
         true,
         {{10, {0x65, 0x11}}},
         {28},
         cat({kStart, kSps, kStart, kPps, kStart, {0x65, 0x11}}),
         {{1, 0, 1}}},
        {"fu_a_idr_gets_the_parameter_sets",
         Codec::kH264,
         true,
         {{10, {0x7C, 0x85, 0x01}}, {11, {0x7C, 0x45, 0x02, 0x03}}},
         {28, 2},
         cat({kStart, kSps, kStart, kPps, kStart, {0x65, 0x01, 0x02, 0x03}}),
         {{1, 0, 1}, {1, 1, 0}}},
        {"idr_without_parameter_sets_in_the_sdp",
         Codec::kH264,
         false,
         {{10, {0x65, 0x11}}},
         {6},
         cat({kStart, {0x65, 0x11}})},
        {"fu_a_start_middle_end",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {11, fu(0x01, {0xB1, 0xB2})}, {12, fu(0x41, {0xC1})}},
         {6, 2, 1},
         cat({kStart, {0x61, 0xA1, 0xB1, 0xB2, 0xC1}}),
         {{0, 0, 1}, {0, 1, 0}, {0, 2, 0}}},
        {"first_packet_after_connect_is_a_middle_fragment",
         Codec::kH264,
         true,
         {{11, fu(0x01, {0xB1})}, {12, fu(0x41, {0xC1})}, {13, {0x61, 0xD1}}},
         {0, 0, 6},
         cat({kStart, {0x61, 0xD1}})},
        {"lost_start",
         Codec::kH264,
         true,
         {{9, {0x61, 0xD0}}, {11, fu(0x01, {0xB1})}, {12, fu(0x41, {0xC1})}, {13, {0x61, 0xD1}}},
         {6, 0, 0, 6},
         cat({kStart, {0x61, 0xD0}, kStart, {0x61, 0xD1}})},
        {"lost_middle_cuts_the_unit_short",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {12, fu(0x01, {0xB2})}, {13, fu(0x41, {0xC1})}, {14, {0x61, 0xD1}}},
         {6, 0, 0, 6},
         cat({kStart, {0x61, 0xA1}, kStart, {0x61, 0xD1}})},
        {"lost_end",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {11, fu(0x01, {0xB1})}, {13, fu(0x81, {0xE1})}, {14, fu(0x41, {0xE2})}},
         {6, 1, 6, 1},
         cat({kStart, {0x61, 0xA1, 0xB1}, kStart, {0x61, 0xE1, 0xE2}})},
        {"new_start_before_the_old_unit_ended",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {11, fu(0x01, {0xB1})}, {12, fu(0x81, {0xE1})}, {13, fu(0x41, {0xE2})}},
         {6, 1, 6, 1},
         cat({kStart, {0x61, 0xA1, 0xB1}, kStart, {0x61, 0xE1, 0xE2}})},
        {"reordering_across_a_unit",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})},
          {12, fu(0x01, {0xB2})},
          {11, fu(0x01, {0xB1})},
          {13, fu(0x41, {0xC1})},
          {14, {0x61, 0xD1}}},
         {6, 0, 0, 0, 6},
         cat({kStart, {0x61, 0xA1}, kStart, {0x61, 0xD1}})},
        {"sequence_wraps_at_65535",
         Codec::kH264,
         true,
         {{65534, fu(0x81, {0xA1})}, {65535, fu(0x01, {0xB1})}, {0, fu(0x41, {0xC1})}},
         {6, 1, 1},
         cat({kStart, {0x61, 0xA1, 0xB1, 0xC1}})},
        {"fu_b_is_refused_with_its_don",
         Codec::kH264,
         true,
         {{10, {0x5D, 0x81, 0x12, 0x34, 0x48}}, {11, {0x5D, 0x41, 0x12, 0x35, 0x49}}, {12, {0x61, 0xD1}}},
         {-1, -1, 6},
         cat({kStart, {0x61, 0xD1}})},
        {"stap_a_is_refused",
         Codec::kH264,
         true,
         {{10, {0x78, 0x00, 0x02, 0x61, 0xA1}}, {11, {0x61, 0xD1}}},
         {-1, 6},
         cat({kStart, {0x61, 0xD1}})},
        {"two_byte_fragment_delivers_nothing",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {11, fu(0x01, {})}, {12, fu(0x41, {0xC1})}},
         {6, 0, 1},
         cat({kStart, {0x61, 0xA1, 0xC1}}),
         {{0, 0, 1}, {0, 0, 0}, {0, 1, 0}}},
        {"continuation_after_a_dropped_parameter_set",
         Codec::kH264,
         true,
         {{10, {0x67, 0x42}}, {11, {0x7C, 0x05, 0x09}}},
         {0, 28},
         cat({kStart, kSps, kStart, kPps, kStart, {0x65, 0x09}})},
        {"continuation_after_a_dropped_parameter_set_and_a_loss",
         Codec::kH264,
         true,
         {{10, {0x67, 0x42}}, {12, {0x7C, 0x05, 0x09}}, {13, {0x7C, 0x45, 0x0A}}},
         {0, 0, 0},
         {}},
        {"refused_middle_fragment_cuts_the_unit_short",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {11, fu(0x01, Bytes(2100, 0x33))}, {12, fu(0x41, {0xC1})}},
         {6, -1, 0},
         cat({kStart, {0x61, 0xA1}})},
        {"mpeg4_sequence_headers_then_a_picture",
         Codec::kMpeg4,
         false,
         {{10, {0x00, 0x00, 0x01, 0xB0, 0x01}}, {11, {0x00, 0x00, 0x01, 0xB6, 0x40}}},
         {5, 5},
         {0x00, 0x00, 0x01, 0xB0, 0x01, 0x00, 0x00, 0x01, 0xB6, 0x40}},
        {"fragment_after_the_end_fragment_waits_for_a_start",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})},
          {11, fu(0x41, {0xC1})},
          {12, fu(0x01, {0xB1})},
          {13, fu(0x41, {0xB2})},
          {14, {0x61, 0xD1}}},
         {6, 1, 0, 0, 6},
         cat({kStart, {0x61, 0xA1, 0xC1}, kStart, {0x61, 0xD1}})},
        {"fragment_after_a_written_single_unit_waits_for_a_start",
         Codec::kH264,
         true,
         {{10, {0x61, 0xD0}}, {11, fu(0x01, {0xB1})}, {12, fu(0x41, {0xC1})}},
         {6, 0, 0},
         cat({kStart, {0x61, 0xD0}})},
        {"aggregate_after_a_loss_ends_the_open_unit",
         Codec::kH264,
         true,
         {{10, fu(0x81, {0xA1})}, {12, {0x78, 0x00, 0x02, 0x61, 0xE1}}, {13, fu(0x41, {0xC1})}},
         {6, -1, 0},
         cat({kStart, {0x61, 0xA1}})},
        {"mpeg4_picture_and_its_continuation",
         Codec::kMpeg4,
         false,
         {{10, {0x00, 0x00, 0x01, 0xB6, 0x40}}, {11, {0x12, 0x34}}},
         {5, 2},
         {0x00, 0x00, 0x01, 0xB6, 0x40, 0x12, 0x34}},
        {"mpeg4_lost_middle_waits_for_a_start_code",
         Codec::kMpeg4,
         false,
         {{10, {0x00, 0x00, 0x01, 0xB6, 0x40}}, {12, {0x55}}, {13, {0x56}}, {14, {0x00, 0x00, 0x01, 0xB6, 0x41}}},
         {5, 0, 0, 5},
         {0x00, 0x00, 0x01, 0xB6, 0x40, 0x00, 0x00, 0x01, 0xB6, 0x41}},
        {"mpeg4_first_packet_after_connect_is_a_continuation",
         Codec::kMpeg4,
         false,
         {{10, {0x12, 0x34}}, {11, {0x00, 0x00, 0x01, 0xB6, 0x41}}},
         {0, 5},
         {0x00, 0x00, 0x01, 0xB6, 0x41}},
        {"mpeg4_reordering",
         Codec::kMpeg4,
         false,
         {{10, {0x00, 0x00, 0x01, 0xB6, 0x40}}, {12, {0x56}}, {11, {0x55}}},
         {5, 0, 0},
         {0x00, 0x00, 0x01, 0xB6, 0x40}},
    };
    // For MPEG-4 a start code at the front of the payload takes the part of the start bit. In
    // mpeg4_lost_middle_waits_for_a_start_code packets 12 and 13 answer 0 after the gap at 11, and
    // 14 goes out because it begins with one.
    return cases;
}

// The fuzz target's input for a case: a flags byte (bit 0 MPEG-4, bit 1 no
// parameter sets), the room byte (room = 1 + 8 * byte), then per packet its
// sequence number (2 bytes), its length (2 bytes) and its payload.
Bytes fuzz_input(const SequenceCase& c) {
    // An H.264 case with parameter sets gets flags 0, an MPEG-4 case without them 1 | 2 = 3. The
    // room byte 255 stands for 1 + 8 * 255 = 2041 bytes, slightly less than the 2048 used in the
    // sequence test.
    Bytes in = {static_cast<unsigned char>((c.codec == Codec::kMpeg4 ? 1 : 0) | (c.sdp_sets ? 0 : 2)), 255};
    for (const SeqPacket& p : c.packets) {
        // High byte first: number 65534 becomes 0xFF 0xFE, and the 2102 bytes of the oversized
        // fragment become 0x08 0x36. Two bytes limit a payload to 65535.
        in.insert(in.end(),
                  {static_cast<unsigned char>(p.seq >> 8), static_cast<unsigned char>(p.seq),
                   static_cast<unsigned char>(p.payload.size() >> 8), static_cast<unsigned char>(p.payload.size())});
        in.insert(in.end(), p.payload.begin(), p.payload.end());
    }
    return in;
}

// Uses the H.264 fixture for both codecs, since one source object has both depacketisers. Every
// case gets a new fixture, so its first packet is the first after a connect.
class PacketSequences : public H264Depacketiser, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(PacketSequences, DeliverWholeOrCutShortUnits) {
    const SequenceCase& c = GetParam();
    // The bytes of both sets stay in the source; with length 0 an IDR unit gets just its start
    // code, 4 + 2 = 6 bytes instead of 28.
    if (!c.sdp_sets) source_.sps_len = source_.pps_len = 0;
    std::vector<int> results;
    Bytes delivered;
    for (const SeqPacket& p : c.packets) {
        // The number comes from the case and not from seq_, which is why feed() is not used here.
        source_.frame_header.rtp_seq = p.seq;
        // A copy, as the depacketisers take a pointer to writable bytes and the case is const.
        Bytes in = p.payload;
        out_.assign(4096, 0xEE);
        int r = c.codec == Codec::kMpeg4
                    ? source_.process_mpeg4_packet(in.data(), static_cast<int>(in.size()), out_.data(), 2048)
                    : source_.process_h264_packet(in.data(), static_cast<int>(in.size()), out_.data(), 2048);
        results.push_back(r);
        if (r > 0) delivered.insert(delivered.end(), out_.begin(), out_.begin() + r);
        const size_t i = results.size() - 1;
        // Cases without expected fields skip these checks. Where fields are given they are
        // compared right after the packet, before the next one overwrites the header.
        if (i < c.fields.size()) {
            EXPECT_EQ(header().key_frame, c.fields[i].key_frame) << "packet " << i;
            EXPECT_EQ(header().packet_index, c.fields[i].packet_index) << "packet " << i;
            EXPECT_EQ(header().nal_start, c.fields[i].nal_start) << "packet " << i;
        }
    }
    // Compares the whole lists, so a case with one result too few or too many fails as well.
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(delivered, c.delivered);
}

// The fuzz target starts from these same sequences.
TEST_P(PacketSequences, SeedTheFuzzCorpus) {
    const SequenceCase& c = GetParam();
    // One seed file per case, found by the case's name. Its bytes follow from the packets and
    // flags, so changing a case changes the seed expected here.
    testsupport::expect_fuzz_seed(std::string(PELCO_SOURCE_DIR) + "/fuzz/corpus/depacketiser/" + c.name, fuzz_input(c));
}

// The cases show up under their own names instead of index numbers, which lets a single one be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, PacketSequences, ::testing::ValuesIn(sequence_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
