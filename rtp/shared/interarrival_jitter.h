// The interarrival jitter of one RTP sender (RFC 3550 section 6.4.1, computed
// as appendix A.8 does, in fixed point). Header only: the RTP library and the
// host's own stream session both report it, and the host may run with an
// installed JRTPLIB in place of this library.
#pragma once

#include <cstdint>

namespace rtp_shared {

class InterarrivalJitter {
public:
    void reset() { *this = InterarrivalJitter(); }
    // One packet: its RTP time stamp, its arrival on a steady clock, and the
    // media's RTP clock rate, which gives the arrival in time stamp units.
    void on_packet(uint32_t timestamp, uint64_t arrival_us, uint32_t clock_rate) {
        uint32_t arrival = static_cast<uint32_t>(arrival_us * clock_rate / 1000000);
        // Only differences count: the wrap of both clocks is harmless.
        int32_t transit = static_cast<int32_t>(arrival - timestamp);
        if (have_transit_) {
            int32_t d = transit - transit_;
            uint32_t magnitude = static_cast<uint32_t>(d < 0 ? -static_cast<int64_t>(d) : d);
            jitter_q4_ += magnitude - ((jitter_q4_ + 8) >> 4);
        }
        transit_ = transit;
        have_transit_ = true;
    }
    // In time stamp units, as the report block carries it.
    uint32_t value() const { return jitter_q4_ >> 4; }

private:
    bool have_transit_ = false;
    int32_t transit_ = 0;
    uint32_t jitter_q4_ = 0;  // jitter times 16
};

}  // namespace rtp_shared
