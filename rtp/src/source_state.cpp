#include "source_state.h"

namespace jrtplib::internal {
namespace {

using rtp_shared::seq_add;
// RFC 3550 appendix A.1.
constexpr int kMinSequential = 2;
constexpr uint32_t kWindowBits = 64;

bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

void SourceState::start(uint32_t ssrc, uint16_t seq) {
    release();
    in_use_ = true;
    ssrc_ = ssrc;
    init_seq(seq);
    counts_.max_seq = seq_add(seq, -1);
    probation_ = kMinSequential;
}

void SourceState::release() {
    in_use_ = false;
    validated_ = false;
    lsr_ = 0;
    lsr_arrival_us_ = 0;
    jitter_.reset();
    queue_.clear();
    discarded_.clear();
}

void SourceState::init_seq(uint16_t seq) {
    counts_.init(seq);
    window_empty_ = true;
    window_bits_ = 0;
}

bool SourceState::mark_window(uint32_t ext) {
    if (window_empty_) {
        window_empty_ = false;
        window_top_ = ext;
        window_bits_ = 1;
        return true;
    }
    if (before(window_top_, ext)) {
        uint32_t shift = ext - window_top_;
        window_bits_ = shift >= kWindowBits ? 0 : window_bits_ << shift;
        window_bits_ |= 1;
        window_top_ = ext;
        return true;
    }
    uint32_t age = window_top_ - ext;
    uint64_t bit = uint64_t{1} << age;
    if (window_bits_ & bit) return false;
    window_bits_ |= bit;
    return true;
}

Admit SourceState::admit(uint16_t seq, uint32_t& ext) {
    if (probation_ > 0) {
        if (rtp_shared::seq_follows(seq, counts_.max_seq)) {
            --probation_;
            counts_.max_seq = seq;
            if (probation_ == 0) {
                init_seq(seq_add(seq, -(kMinSequential - 1)));
                counts_.max_seq = seq;
                for (uint32_t back = kMinSequential - 1; back > 0; --back) mark_window(uint32_t{seq} - back);
                counts_.received = kMinSequential;
                validated_ = true;
                ext = seq;
                mark_window(ext);
                // The held packets carry the numbers just below this one.
                uint32_t held_ext = seq - static_cast<uint32_t>(queue_.size());
                for (Queued& q : queue_) q.ext = held_ext++;
                return Admit::kQueue;
            }
            ext = seq;
            return Admit::kProbation;
        }
        probation_ = kMinSequential - 1;
        counts_.max_seq = seq;
        for (const Queued& q : queue_) discarded_.push_back(q.slot);
        queue_.clear();
        ext = seq;
        return Admit::kProbation;
    }
    switch (counts_.move(seq)) {
        case rtp_shared::SequenceCounts::Move::kInOrder: ext = counts_.cycles + seq; break;
        case rtp_shared::SequenceCounts::Move::kJump: return Admit::kBadSequence;
        case rtp_shared::SequenceCounts::Move::kRestart:
            // Two packets in a row after a jump: the sender restarted its numbering.
            init_seq(seq);
            ext = seq;
            break;
        case rtp_shared::SequenceCounts::Move::kBehind:
            // Reordered or duplicated, from just before the highest number (maybe before a wrap).
            ext = counts_.cycles + counts_.max_seq - rtp_shared::seq_distance(seq, counts_.max_seq);
            break;
    }
    if (!window_empty_ && !before(window_top_, ext) && window_top_ - ext >= kWindowBits) return Admit::kTooLate;
    if (!mark_window(ext)) return Admit::kDuplicate;
    ++counts_.received;
    return Admit::kQueue;
}

int SourceState::enqueue(int slot, uint32_t ext) {
    int evicted = -1;
    if (static_cast<int>(queue_.size()) >= kMaxQueuedPerSource) {
        evicted = queue_.front().slot;
        queue_.erase(queue_.begin());
    }
    auto at = queue_.end();
    while (at != queue_.begin() && before(ext, (at - 1)->ext)) --at;
    queue_.insert(at, Queued{slot, ext});
    return evicted;
}

int SourceState::dequeue() {
    if (queue_.empty()) return -1;
    int slot = queue_.front().slot;
    queue_.erase(queue_.begin());
    return slot;
}

std::vector<int> SourceState::drain() {
    std::vector<int> slots;
    for (const Queued& q : queue_) slots.push_back(q.slot);
    queue_.clear();
    return slots;
}

SourceState::Report SourceState::report(uint64_t now_us) {
    Report r{};
    r.ssrc = ssrc_;
    r.extended_max = counts_.extended_max();
    const rtp_shared::SequenceCounts::Loss loss = counts_.next_interval();
    r.lost_total = loss.cumulative;
    r.fraction_lost = loss.fraction;
    r.jitter = jitter_.value();
    r.lsr = lsr_;
    r.dlsr_units = rtp_shared::dlsr_units(lsr_arrival_us_, now_us);
    return r;
}

}  // namespace jrtplib::internal
