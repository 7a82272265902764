// What the session knows of one sender (one SSRC): sequence-number state after
// RFC 3550 appendix A.1 (probation, 16-bit wrap, restarts), a window that
// spots duplicates, the queue of its packets in sequence order, and the
// figures its receiver report block needs.
#pragma once

#include <cstdint>
#include <vector>

#include "rtp/shared/interarrival_jitter.h"
#include "rtp/shared/rtcp_packets.h"
#include "rtp/shared/sequence_counts.h"

namespace jrtplib::internal {

// Packets queued per source: one poll's worth, as the pool bounds it anyway.
constexpr int kMaxQueuedPerSource = 128;

enum class Admit {
    kQueue,       // a packet of a validated source, to be delivered
    kProbation,   // held until the source has sent enough packets in sequence
    kDuplicate,   // already received
    kTooLate,     // older than the duplicate window: its frame is gone
    kBadSequence  // a jump that may be a restart; dropped unless it repeats
};

class SourceState {
public:
    SourceState() {
        queue_.reserve(kMaxQueuedPerSource);
        discarded_.reserve(kMaxQueuedPerSource);
    }

    void start(uint32_t ssrc, uint16_t seq);
    bool in_use() const { return in_use_; }
    void release();
    uint32_t ssrc() const { return ssrc_; }
    bool validated() const { return validated_; }

    // Classifies a packet's sequence number and, when it is to be kept,
    // answers its extended sequence number in ext.
    Admit admit(uint16_t seq, uint32_t& ext);
    // Slots dropped because probation restarted; the caller frees them.
    std::vector<int>& discarded() { return discarded_; }

    // Inserts in sequence order; answers the slot evicted when full, or -1.
    int enqueue(int slot, uint32_t ext);
    bool has_data() const { return validated_ && !queue_.empty(); }
    int dequeue();
    std::vector<int> drain();

    // Interarrival jitter (RFC 3550 appendix A.8) of one kept packet; the
    // arrival on a steady clock, clock_rate the media's RTP clock.
    void note_arrival(uint32_t timestamp, uint64_t arrival_us, uint32_t clock_rate) {
        jitter_.on_packet(timestamp, arrival_us, clock_rate);
    }

    using Report = rtp_shared::ReportBlock;
    // Fills one report block (RFC 3550 section 6.4.1) and starts a new interval.
    Report report(uint64_t now_us);
    void on_sender_report(uint32_t ntp_middle, uint64_t now_us) {
        lsr_ = ntp_middle;
        lsr_arrival_us_ = now_us;
    }

private:
    struct Queued {
        int slot;
        uint32_t ext;
    };
    void init_seq(uint16_t seq);
    bool mark_window(uint32_t ext);

    bool in_use_ = false;
    bool validated_ = false;
    uint32_t ssrc_ = 0;
    int probation_ = 0;
    rtp_shared::SequenceCounts counts_;
    uint32_t window_top_ = 0;   // highest extended sequence number seen
    uint64_t window_bits_ = 0;  // bit k: window_top_ - k was received
    bool window_empty_ = true;
    uint32_t lsr_ = 0;
    uint64_t lsr_arrival_us_ = 0;
    rtp_shared::InterarrivalJitter jitter_;
    std::vector<Queued> queue_;
    std::vector<int> discarded_;
};

}  // namespace jrtplib::internal
