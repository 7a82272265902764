// The RTCP this receiver sends and reads (RFC 3550 section 6): a compound of
// a receiver report and an SDES CNAME, optionally closed by a BYE; from the
// sender only the sender reports matter (for the LSR/DLSR of our reports).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "source_state.h"

namespace jrtplib::internal {

constexpr size_t kMaxRtcpBytes = 1500;
constexpr int kMaxReportBlocks = 31;  // the five-bit report count

class RtcpWriter {
public:
    explicit RtcpWriter(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
    // Each answers false when the buffer is full; the compound is then unusable.
    bool receiver_report(uint32_t own_ssrc, const SourceState::Report* blocks, int count);
    bool sdes_cname(uint32_t own_ssrc, const std::string& cname);
    bool bye(uint32_t own_ssrc, const void* reason, size_t reason_length);
    size_t length() const { return length_; }

private:
    bool room(size_t n) const { return length_ + n <= capacity_; }
    void put8(uint8_t v) { out_[length_++] = v; }
    void put16(uint16_t v);
    void put32(uint32_t v);
    void patch_length(size_t start);

    uint8_t* out_;
    size_t capacity_;
    size_t length_ = 0;
};

// Calls on_sr(sender SSRC, middle 32 bits of the NTP time) for every sender
// report in a compound; stops at the first malformed packet.
template <typename OnSenderReport>
void read_sender_reports(const uint8_t* data, size_t length, OnSenderReport on_sr) {
    size_t at = 0;
    while (at + 4 <= length) {
        if ((data[at] >> 6) != 2) return;
        size_t bytes = 4 * (size_t{static_cast<uint16_t>((data[at + 2] << 8) | data[at + 3])} + 1);
        if (at + bytes > length) return;
        if (data[at + 1] == 200 && bytes >= 28) {
            const uint8_t* p = data + at + 4;
            uint32_t ssrc = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
            uint32_t middle = (uint32_t{p[6]} << 24) | (uint32_t{p[7]} << 16) | (uint32_t{p[8]} << 8) | p[9];
            on_sr(ssrc, middle);
        }
        at += bytes;
    }
}

}  // namespace jrtplib::internal
