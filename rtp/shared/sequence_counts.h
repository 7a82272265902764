// One sender's sequence-number counts (RFC 3550 appendix A.1) and the loss
// figures of its reception report block (appendix A.3). Header only, beside
// the jitter: the RTP library and the host's own stream session both report
// them, and the host may run with an installed JRTPLIB in place of this
// library. Probation, and what a restart starts afresh, stay with each
// receiver.
#pragma once

#include <cstdint>

#include "rtp/shared/sequence.h"

namespace rtp_shared {

// The cumulative loss is a signed 24-bit field; more is reported as its maximum.
constexpr uint32_t kMaxCumulativeLoss = 0x7FFFFF;

struct SequenceCounts {
    uint16_t max_seq = 0;
    uint32_t cycles = 0;  // wraps of the 16-bit number, times kSeqMod
    uint32_t base_seq = 0;
    uint32_t bad_seq = 0;  // the number that would confirm a large jump as a restart
    uint32_t received = 0;
    uint32_t expected_prior = 0;
    uint32_t received_prior = 0;

    // Counting starts afresh at seq.
    void init(uint16_t seq) {
        *this = SequenceCounts();
        base_seq = seq;
        max_seq = seq;
        bad_seq = kSeqMod + 1;
    }
    uint32_t extended_max() const { return cycles + max_seq; }

    // Where a packet's number puts the sender (appendix A.1's update_seq
    // past probation). kInOrder: the highest number moves on, a wrap counted;
    // kJump: a large jump, held until the next packet confirms it; kRestart:
    // that confirmation, the receiver starts its counts afresh at seq;
    // kBehind: a late or repeated packet, the counts stay.
    enum class Move { kInOrder, kJump, kRestart, kBehind };
    Move move(uint16_t seq) {
        const uint16_t delta = seq_distance(max_seq, seq);
        if (delta < kMaxDropout) {
            if (seq < max_seq) cycles += kSeqMod;
            max_seq = seq;
            return Move::kInOrder;
        }
        if (delta > kSeqMod - kMaxMisorder) return Move::kBehind;
        if (seq == bad_seq) return Move::kRestart;
        bad_seq = seq_add(seq, 1);
        return Move::kJump;
    }

    struct Loss {
        uint32_t cumulative;  // packets lost since counting began
        uint8_t fraction;     // of those expected since the last report, in 1/256
    };
    // The loss figures of a report block; starts a new interval.
    Loss next_interval() {
        uint32_t expected = extended_max() - base_seq + 1;
        uint32_t lost = expected > received ? expected - received : 0;
        uint32_t expected_interval = expected - expected_prior;
        uint32_t received_interval = received - received_prior;
        expected_prior = expected;
        received_prior = received;
        Loss loss{lost > kMaxCumulativeLoss ? kMaxCumulativeLoss : lost, 0};
        if (expected_interval > received_interval)
            loss.fraction = static_cast<uint8_t>(((expected_interval - received_interval) << 8) / expected_interval);
        return loss;
    }
};

}  // namespace rtp_shared
