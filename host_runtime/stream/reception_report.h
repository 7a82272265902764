// What the stream session has received from the camera's RTP sender and the
// compound RTCP receiver report that tells the camera so (RFC 3550 section
// 6.4.2, a receiver report block and an SDES CNAME), with the sequence
// bookkeeping of appendix A.1/A.3 and the interarrival jitter of A.8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtp/shared/interarrival_jitter.h"
#include "rtp/shared/sequence_counts.h"

namespace host_stream {

class ReceptionReport {
public:
    static constexpr size_t kMaxReportBytes = 8 + 24 + 4 + 4 + 2 + 255 + 1 + 3;

    // clock_rate: the RTP clock of the media, for the jitter (its unit).
    void reset(uint32_t clock_rate);
    // One RTP packet; arrival_us on a steady clock.
    void on_rtp(uint32_t ssrc, uint16_t seq, uint32_t timestamp, uint64_t arrival_us);
    // An RTCP compound packet from the camera: a sender report sets the
    // report's LSR and DLSR.
    void on_rtcp(const uint8_t* data, size_t length, uint64_t now_us);
    // Writes RR and SDES into out; answers the length, 0 when out is too small.
    // Starts a new interval for the loss fraction.
    size_t write(uint32_t own_ssrc, const std::string& cname, uint64_t now_us, uint8_t* out, size_t capacity);

    uint32_t jitter() const { return jitter_.value(); }
    uint32_t extended_max() const { return counts_.extended_max(); }

private:
    void restart(uint32_t ssrc, uint16_t seq);

    uint32_t clock_rate_ = 90000;
    bool have_sender_ = false;
    uint32_t ssrc_ = 0;
    rtp_shared::SequenceCounts counts_;
    rtp_shared::InterarrivalJitter jitter_;
    // The last sender report, kept over a restart of the same sender and
    // over the first packet: cameras send one right after PLAY.
    struct SenderReport {
        uint32_t ssrc = 0;
        uint32_t lsr = 0;         // the middle 32 bits of its NTP time stamp
        uint64_t arrival_us = 0;  // 0: none arrived
    } last_sr_;
};

}  // namespace host_stream
