// RTP sequence numbers (RFC 3550 section 5.1): 16 bits that wrap, so two
// numbers compare by their difference modulo 2^16, as appendix A.1 does.
// Every layer that steps or compares them (the RTP library, the host's
// stream session and receive helper, the driver's depacketisers and frame
// grouping, the runner) does it here, so the wrap is handled once.
#pragma once

#include <cstdint>

namespace rtp_shared {

constexpr uint32_t kSeqMod = 1u << 16;
// Appendix A.1's bounds: a jump forward of less than kMaxDropout is loss, one
// back of less than kMaxMisorder a late packet, anything else a possible restart.
constexpr uint16_t kMaxDropout = 3000;
constexpr uint16_t kMaxMisorder = 100;

// The number n places after seq (before it for a negative n), across the wrap.
constexpr uint16_t seq_add(uint16_t seq, int n) { return static_cast<uint16_t>(seq + n); }

// Steps forward from `from` to `to`: 0 for the same number, 65535 for the one
// just before it.
constexpr uint16_t seq_distance(uint16_t from, uint16_t to) { return static_cast<uint16_t>(to - from); }

// seq is the number right after previous.
constexpr bool seq_follows(uint16_t seq, uint16_t previous) { return seq_distance(previous, seq) == 1; }

// seq lies less than half the number space ahead of other. A number exactly
// half the space away is neither ahead nor behind.
constexpr bool seq_is_ahead(uint16_t seq, uint16_t other) {
    const uint16_t d = seq_distance(other, seq);
    return d != 0 && d < kSeqMod / 2;
}

}  // namespace rtp_shared
