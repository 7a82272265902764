// Fixed pool of receive buffers, each with the RTPPacket parsed in it. The
// sockets are read straight into free slots, so a packet is never copied or
// allocated on the receive path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtppacket.h"

namespace jrtplib::internal {

// Cameras send at most an Ethernet MTU; a larger datagram is cut off by the
// kernel, reported as truncated and dropped.
constexpr size_t kSlotBytes = 2048;
// Packets held between two drains of a session; the speeder drains after every
// poll, so this is the burst one poll may take in (an I-frame of ~170 kB).
constexpr int kPoolSlots = 128;

class PacketPool {
public:
    struct Slot {
        RTPPacket packet;
        uint8_t data[kSlotBytes];
    };

    PacketPool() : slots_(kPoolSlots) {
        free_.reserve(kPoolSlots);
        for (int i = kPoolSlots - 1; i >= 0; --i) free_.push_back(i);
    }

    int free_count() const { return static_cast<int>(free_.size()); }
    // A free slot's index; the caller checked free_count() first.
    int take() {
        int i = free_.back();
        free_.pop_back();
        return i;
    }
    void give(int index) { free_.push_back(index); }
    Slot& slot(int index) { return slots_[static_cast<size_t>(index)]; }
    // The slot of a packet handed out by this pool, or -1.
    int index_of(const RTPPacket* p) const {
        if (slots_.empty()) return -1;
        const auto* first = reinterpret_cast<const unsigned char*>(&slots_.front());
        const auto* at = reinterpret_cast<const unsigned char*>(p);
        if (at < first) return -1;
        size_t offset = static_cast<size_t>(at - first);
        if (offset % sizeof(Slot) != 0 || offset / sizeof(Slot) >= slots_.size()) return -1;
        return static_cast<int>(offset / sizeof(Slot));
    }

private:
    std::vector<Slot> slots_;
    std::vector<int> free_;
};

}  // namespace jrtplib::internal
