// The RTP wire layer's edges that the session, depacketiser and report
// tests reach only by chance: sequence arithmetic at the wrap and at half
// the number space, the appendix A.1 update at its bounds, sender reports
// inside odd compounds, and the bytes of a BYE. Expected values are worked
// out by hand from RFC 3550.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "rtp/shared/rtcp_packets.h"
#include "rtp/shared/sequence.h"
#include "rtp/shared/sequence_counts.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Move = rtp_shared::SequenceCounts::Move;

// The distance is seq - other modulo 65536, so 2 after 65535 gives 3. Following means a distance
// of exactly 1, being ahead a distance of 1 to 0x7FFF. At exactly 0x8000 neither number is ahead
// of the other, whichever way they are compared.
TEST(Sequence, ComparesAcrossTheWrapAndAtHalfTheSpace) {
    struct {
        const char* name;
        uint16_t seq, other;
        uint16_t distance;  // from other forward to seq
        bool follows, ahead;
    } cases[] = {
        {"next", 11, 10, 1, true, true},
        {"same", 10, 10, 0, false, false},
        {"one_before", 9, 10, 65535, false, false},
        {"next_across_the_wrap", 0, 65535, 1, true, true},
        {"before_across_the_wrap", 65535, 0, 65535, false, false},
        {"three_on_across_the_wrap", 2, 65535, 3, false, true},
        {"just_under_half_ahead", 0x7FFF, 0, 0x7FFF, false, true},
        {"exactly_half_ahead", 0x8000, 0, 0x8000, false, false},
        {"exactly_half_behind", 0, 0x8000, 0x8000, false, false},
        {"just_over_half_ahead_is_behind", 0x8001, 0, 0x8001, false, false},
        {"just_under_half_ahead_across_the_wrap", 0x7FFE, 0xFFFF, 0x7FFF, false, true},
        {"exactly_half_across_the_wrap", 0x7FFF, 0xFFFF, 0x8000, false, false},
    };
    for (const auto& c : cases) {
        // The argument order differs: seq_distance takes the starting number first, while the
        // other two take the number being judged first.
        EXPECT_EQ(rtp_shared::seq_distance(c.other, c.seq), c.distance) << c.name;
        EXPECT_EQ(rtp_shared::seq_follows(c.seq, c.other), c.follows) << c.name;
        EXPECT_EQ(rtp_shared::seq_is_ahead(c.seq, c.other), c.ahead) << c.name;
    }
    EXPECT_EQ(rtp_shared::seq_add(65535, 1), 0);
    EXPECT_EQ(rtp_shared::seq_add(0, -1), 65535);
    // The step may be negative: 1 - 3 is -2, which wraps to 65534.
    EXPECT_EQ(rtp_shared::seq_add(1, -3), 65534);
    EXPECT_EQ(rtp_shared::seq_add(65534, 3), 1);
}

// Appendix A.1 from max_seq: forward by less than 3000 is in order, back by
// less than 100 is late, anything between a jump that the next number confirms.
TEST(SequenceCounts, MovesAtTheBoundsOfAppendixA1) {
    // From 1000, 3999 is 2999 ahead and in order, while 4000 is 3000 ahead and a jump; 901 is 99
    // back and late, while 900 is 100 back and a jump. From 65000 to 1000 is only 1536 forward
    // across the wrap, so it counts as loss within a new cycle. A second jump replaces the first:
    // after 4000 and then 5000, it is 5001 that confirms.
    struct {
        const char* name;
        uint16_t first;
        std::vector<std::pair<uint16_t, Move>> packets;
        // Wraps times 65536 plus the highest number. Only kInOrder moves it on; kBehind, kJump and
        // even kRestart leave it as it was.
        uint32_t extended_max;
    } cases[] = {
        {"in_order", 1000, {{1001, Move::kInOrder}, {1002, Move::kInOrder}}, 1002},
        {"repeat_of_the_highest", 1000, {{1000, Move::kInOrder}}, 1000},
        {"wrap_counts_a_cycle", 65534, {{65535, Move::kInOrder}, {1, Move::kInOrder}}, 65536 + 1},
        {"loss_just_under_the_dropout", 1000, {{3999, Move::kInOrder}}, 3999},
        {"jump_of_the_dropout_is_held", 1000, {{4000, Move::kJump}}, 1000},
        {"jump_confirmed_by_the_next_number", 1000, {{4000, Move::kJump}, {4001, Move::kRestart}}, 1000},
        {"second_jump_is_held_again", 1000, {{4000, Move::kJump}, {5000, Move::kJump}, {5001, Move::kRestart}}, 1000},
        {"late_by_99", 1000, {{901, Move::kBehind}}, 1000},
        {"back_by_100_is_a_jump", 1000, {{900, Move::kJump}}, 1000},
        {"late_across_the_wrap", 2, {{65535, Move::kBehind}}, 2},
        {"loss_across_the_wrap", 65000, {{1000, Move::kInOrder}}, 65536 + 1000},
    };
    for (const auto& c : cases) {
        rtp_shared::SequenceCounts counts;
        counts.init(c.first);
        // Each result depends on the packets before it, so a case's packets must go through one
        // counter in order.
        for (const auto& [seq, expected] : c.packets) EXPECT_EQ(counts.move(seq), expected) << c.name << " " << seq;
        EXPECT_EQ(counts.extended_max(), c.extended_max) << c.name;
    }
}

// A sender report: length 6, SSRC, NTP time 0x01020304.05060708, the rest zero.
Bytes sender_report(uint8_t ssrc_low) {
    Bytes b = {0x80, 200, 0x00, 0x06, 0x00, 0x00, 0x00, ssrc_low, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // Length 6 means seven words, or 28 bytes: 8 of header and SSRC and 20 of sender info.
    b.resize(28, 0);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SenderReports, ReadWhereverTheyStandAndOnlyWhole) {
    // Length 1 makes it 8 bytes, with no report blocks. The walk has to step over it to reach the
    // sender report behind.
    const Bytes empty_rr = {0x80, 201, 0x00, 0x01, 0, 0, 0, 9};
    // Its length of 3 words is true to its 16 bytes, but a sender report needs 28. It is skipped
    // without ending the walk, because the next packet can still be found.
    const Bytes short_sr = {0x80, 200, 0x00, 0x03, 0, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 8};
    Bytes past_end = sender_report(5);
    past_end[3] = 0x07;  // one word more than the datagram holds
    Bytes version1 = sender_report(6);
    // Sets the version bits to 1. The walk stops there, so the valid report from SSRC 9 behind it
    // is not read either.
    version1[0] = 0x40;
    struct {
        const char* name;
        Bytes compound;
        std::vector<uint32_t> ssrcs;
    } cases[] = {
        {"alone", sender_report(1), {1}},
        {"behind_a_receiver_report", cat({empty_rr, sender_report(2)}), {2}},
        {"two_senders", cat({sender_report(3), sender_report(4)}), {3, 4}},
        {"too_short_for_its_sender_info_is_passed_over", cat({short_sr, sender_report(8)}), {8}},
        {"length_past_the_datagram_stops_the_walk", past_end, {}},
        {"not_version_2_stops_the_walk", cat({version1, sender_report(9)}), {}},
        {"truncated_header", Bytes{0x80, 200, 0x00}, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> seen;
        // middle is the middle 32 bits of the NTP time, the form a receiver report sends back:
        // 0x01020304.05060708 gives 0x03040506. The callback does not run in the cases that expect
        // no SSRC, so the comparison of the lists has to cover those.
        rtp_shared::read_sender_reports(c.compound.data(), c.compound.size(), [&](uint32_t ssrc, uint32_t middle) {
            seen.push_back(ssrc);
            EXPECT_EQ(middle, 0x03040506u) << c.name;
        });
        EXPECT_EQ(seen, c.ssrcs) << c.name;
    }
}

TEST(RtcpWriter, ByeIsPaddedToWholeWordsAndRefusedWhenItDoesNotFit) {
    // A reason is stored as a length byte and its text, padded with zeros to a whole word. "bye"
    // takes 1 + 3 = 4 bytes and needs no padding; "gone" takes 5 and grows to 8, which raises the
    // length field from 2 to 3.
    struct {
        const char* name;
        const char* reason;
        size_t reason_length;
        Bytes expected;
    } cases[] = {
        {"no_reason", nullptr, 0, {0x81, 203, 0x00, 0x01, 0xDE, 0xAD, 0xBE, 0xEF}},
        {"reason_fills_the_word", "bye", 3, {0x81, 203, 0x00, 0x02, 0xDE, 0xAD, 0xBE, 0xEF, 3, 'b', 'y', 'e'}},
        {"reason_padded", "gone", 4, {0x81, 203, 0x00, 0x03, 0xDE, 0xAD, 0xBE, 0xEF, 4, 'g', 'o', 'n', 'e', 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The buffer is not cleared, so the zeros expected as padding must have been written by
        // bye().
        uint8_t out[64];
        rtp_shared::RtcpWriter w(out, sizeof out);
        ASSERT_TRUE(w.bye(0xDEADBEEF, c.reason, c.reason_length)) << c.name;
        EXPECT_EQ(Bytes(out, out + w.length()), c.expected) << c.name;
        // One byte short of what is needed. The refusal must leave the length at 0, so that no
        // half-written packet counts as output.
        rtp_shared::RtcpWriter tight(out, c.expected.size() - 1);
        EXPECT_FALSE(tight.bye(0xDEADBEEF, c.reason, c.reason_length)) << c.name;
        EXPECT_EQ(tight.length(), 0u) << c.name;
    }
}

}  // namespace
