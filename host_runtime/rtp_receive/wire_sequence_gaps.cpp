/*
 * Keeps, for each channel, the newest RTP sequence number seen and a running total of the numbers
 * skipped. wire_sequence_seen adds step - 1 on a forward jump, so 104 after 100 adds 3; a late
 * packet changes nothing, so it doesn't lower the total either. wire_sequence_restart forgets the
 * newest number but keeps the total. The atomics let wire_sequence_gaps read while another thread
 * reports packets.
 */
#include "host_runtime/rtp_receive/wire_sequence_gaps.h"

#include <atomic>

#include "host/channel_limit.h"
#include "rtp/shared/sequence.h"

namespace {

// The host's channels; one thread at a time reports a channel's packets.
constexpr int kChannels = HOST_CHANNEL_COUNT;

struct WireSequence {
    std::atomic<int> last{-1};
    std::atomic<long long> missing{0};
};

WireSequence g_wire[kChannels];

bool in_range(int channel) { return channel >= 0 && channel < kChannels; }

}  // namespace

void wire_sequence_seen(int channel, uint16_t seq) {
    if (!in_range(channel)) return;
    WireSequence& w = g_wire[channel];
    const int last = w.last.load(std::memory_order_relaxed);
    if (last >= 0) {
        const uint16_t previous = static_cast<uint16_t>(last);
        if (!rtp_shared::seq_is_ahead(seq, previous)) return;  // late or repeated
        const int step = rtp_shared::seq_distance(previous, seq);
        if (step > 1) w.missing.fetch_add(step - 1, std::memory_order_relaxed);
    }
    w.last.store(seq, std::memory_order_relaxed);
}

void wire_sequence_restart(int channel) {
    if (in_range(channel)) g_wire[channel].last.store(-1, std::memory_order_relaxed);
}

long long wire_sequence_gaps(int channel) {
    return in_range(channel) ? g_wire[channel].missing.load(std::memory_order_relaxed) : 0;
}
