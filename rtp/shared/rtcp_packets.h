// The RTCP a receiver sends and reads (RFC 3550 section 6): a compound of a
// receiver report and an SDES CNAME, optionally closed by a BYE; from the
// sender only the sender reports matter (for the LSR/DLSR of our reports).
// Header only: the RTP library and the host's own stream session both
// report with it, and the host may run with an installed JRTPLIB in place
// of this library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "rtp/shared/byte_order.h"

namespace rtp_shared {

constexpr uint8_t kRtcpSenderReport = 200;
constexpr uint8_t kRtcpReceiverReport = 201;
constexpr uint8_t kRtcpSdes = 202;
constexpr uint8_t kRtcpBye = 203;
constexpr uint8_t kSdesCname = 1;
constexpr int kMaxReportBlocks = 31;       // the five-bit report count
constexpr size_t kMaxSdesText = 255;       // an item's one-byte length
constexpr size_t kSenderReportBytes = 28;  // header, SSRC and the sender info

// One reception report block (section 6.4.1).
struct ReportBlock {
    uint32_t ssrc, extended_max, lost_total, jitter, lsr, dlsr_units;
    uint8_t fraction_lost;
};

// The DLSR field: the time since the last sender report arrived, in
// 1/65536 s; 0 while none has.
inline uint32_t dlsr_units(uint64_t lsr_arrival_us, uint64_t now_us) {
    return lsr_arrival_us ? static_cast<uint32_t>(((now_us - lsr_arrival_us) << 16) / 1000000) : 0;
}

// Bytes of a receiver report with count blocks, and of an SDES packet with
// one CNAME item: what a caller checks against its buffer before it starts
// a new report interval.
constexpr size_t receiver_report_bytes(int count) {
    return 8 + 24 * static_cast<size_t>(count > kMaxReportBlocks ? kMaxReportBlocks : count);
}
constexpr size_t sdes_cname_bytes(size_t cname_length) {
    // SSRC, item header, text, end of list, padded to 32 bits, behind the packet header.
    return 4 + ((4 + 2 + (cname_length > kMaxSdesText ? kMaxSdesText : cname_length) + 1 + 3) & ~size_t{3});
}

class RtcpWriter {
public:
    RtcpWriter(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
    // Each answers false, writing nothing, when the packet does not fit; the
    // compound is then unusable.
    bool receiver_report(uint32_t own_ssrc, const ReportBlock* blocks, int count) {
        if (count > kMaxReportBlocks) count = kMaxReportBlocks;
        if (!room(receiver_report_bytes(count))) return false;
        const size_t start = length_;
        put8(static_cast<uint8_t>(0x80 | count));
        put8(kRtcpReceiverReport);
        put16(0);
        put32(own_ssrc);
        for (int i = 0; i < count; ++i) {
            const ReportBlock& r = blocks[i];
            put32(r.ssrc);
            put8(r.fraction_lost);
            put8(static_cast<uint8_t>(r.lost_total >> 16));
            put16(static_cast<uint16_t>(r.lost_total));
            put32(r.extended_max);
            put32(r.jitter);
            put32(r.lsr);
            put32(r.dlsr_units);
        }
        patch_length(start);
        return true;
    }
    // A longer name is cut at kMaxSdesText bytes.
    bool sdes_cname(uint32_t own_ssrc, const std::string& cname) {
        const size_t text = cname.size() > kMaxSdesText ? kMaxSdesText : cname.size();
        if (!room(sdes_cname_bytes(text))) return false;
        const size_t start = length_;
        put8(0x81);
        put8(kRtcpSdes);
        put16(0);
        put32(own_ssrc);
        put8(kSdesCname);
        put8(static_cast<uint8_t>(text));
        put_bytes(cname.data(), text);
        put8(0);  // end of the item list
        pad(start);
        patch_length(start);
        return true;
    }
    // The reason, when there is one, is cut at 255 bytes.
    bool bye(uint32_t own_ssrc, const void* reason, size_t reason_length) {
        if (!reason) reason_length = 0;
        if (reason_length > kMaxSdesText) reason_length = kMaxSdesText;
        const size_t body = 4 + (reason_length ? 1 + reason_length : 0);
        if (!room(4 + ((body + 3) & ~size_t{3}))) return false;
        const size_t start = length_;
        put8(0x81);
        put8(kRtcpBye);
        put16(0);
        put32(own_ssrc);
        if (reason_length) {
            put8(static_cast<uint8_t>(reason_length));
            put_bytes(reason, reason_length);
        }
        pad(start);
        patch_length(start);
        return true;
    }
    size_t length() const { return length_; }

private:
    bool room(size_t n) const { return length_ + n <= capacity_; }
    void put8(uint8_t v) { out_[length_++] = v; }
    void put16(uint16_t v) {
        put8(static_cast<uint8_t>(v >> 8));
        put8(static_cast<uint8_t>(v));
    }
    void put32(uint32_t v) {
        put16(static_cast<uint16_t>(v >> 16));
        put16(static_cast<uint16_t>(v));
    }
    void put_bytes(const void* data, size_t n) {
        std::memcpy(out_ + length_, data, n);
        length_ += n;
    }
    // Zeros up to the next 32-bit boundary of the packet that began at start.
    void pad(size_t start) {
        while ((length_ - start) % 4 != 0) put8(0);
    }
    // The length field of the packet that began at start: 32-bit words less one.
    void patch_length(size_t start) {
        const size_t words = (length_ - start) / 4 - 1;
        out_[start + 2] = static_cast<uint8_t>(words >> 8);
        out_[start + 3] = static_cast<uint8_t>(words);
    }

    uint8_t* out_;
    size_t capacity_;
    size_t length_ = 0;
};

// Calls on_sr(sender SSRC, middle 32 bits of the NTP time) for every sender
// report in a compound; stops at the first packet that is not version 2 or
// whose length runs past the compound. A sender report too short for its
// sender info is passed over.
template <typename OnSenderReport>
void read_sender_reports(const uint8_t* data, size_t length, OnSenderReport on_sr) {
    size_t at = 0;
    while (at + 4 <= length) {
        if ((data[at] >> 6) != 2) return;
        const size_t bytes = 4 * (size_t{read_be16(data + at + 2)} + 1);
        if (at + bytes > length) return;
        if (data[at + 1] == kRtcpSenderReport && bytes >= kSenderReportBytes)
            on_sr(read_be32(data + at + 4), read_be32(data + at + 10));
        at += bytes;
    }
}

}  // namespace rtp_shared
