// Counting packets missing on the wire from the sequence numbers as they arrive.
#include <gtest/gtest.h>

#include <vector>

#include "host_runtime/rtp_receive/wire_sequence_gaps.h"

namespace {

struct GapCase {
    const char* name;
    std::vector<int> seqs;  // -1: the session starts again
    long long missing;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

const GapCase kGapCases[] = {
    {"InOrder", {10, 11, 12, 13}, 0},
    {"OneLost", {10, 11, 13}, 1},
    {"BurstLost", {10, 20}, 9},
    {"AcrossTheWrap", {65534, 65535, 0, 1}, 0},
    {"LostAcrossTheWrap", {65534, 1}, 2},
    {"LatePacketCountsNothing", {10, 12, 11, 13}, 1},
    {"DuplicateCountsNothing", {10, 11, 11, 12}, 0},
    {"NewSessionStartsAfresh", {10, 11, -1, 5000, 5001}, 0},
    {"FirstPacketIsNoGap", {40000}, 0},
};

class WireSequenceGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(WireSequenceGaps, Count) {
    const GapCase& c = GetParam();
    // A channel of its own per case: the counts live as long as the process.
    static int next_channel = 0;
    const int channel = next_channel++;
    wire_sequence_restart(channel);
    const long long before = wire_sequence_gaps(channel);
    for (int seq : c.seqs) {
        if (seq < 0) wire_sequence_restart(channel);
        else wire_sequence_seen(channel, static_cast<uint16_t>(seq));
    }
    EXPECT_EQ(wire_sequence_gaps(channel) - before, c.missing);
}

INSTANTIATE_TEST_SUITE_P(Sequences, WireSequenceGaps, ::testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WireSequenceGapsRange, ChannelOutsideTheHostIsIgnored) {
    for (int channel : {-1, 192, 100000}) {
        wire_sequence_seen(channel, 1);
        wire_sequence_seen(channel, 50);
        EXPECT_EQ(wire_sequence_gaps(channel), 0);
    }
}

}  // namespace
