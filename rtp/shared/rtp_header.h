// The RTP header (RFC 3550 section 5.1) of one received packet, read in
// place: the fixed twelve bytes, the CSRC list, the header extension
// (section 5.3.1) and the padding, each checked against the packet's length
// before it is read. Header only: the RTP library and the host's own stream
// session both parse with it, and the host may run with an installed
// JRTPLIB in place of this library. Each caller maps a fault to its own answer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtp/shared/byte_order.h"

namespace rtp_shared {

constexpr size_t kRtpFixedHeaderBytes = 12;

enum class RtpHeaderFault {
    kNone,
    kTooShort,      // less than the fixed header
    kBadVersion,    // not version 2
    kCsrcsPastEnd,  // the CSRC list runs past the packet
    kBadExtension,  // the extension header or its data runs past the packet
    kBadPadding     // a padding count of 0 or one reaching into the header
};

// Offsets are from the packet's first byte.
struct RtpHeader {
    bool marker = false;
    uint8_t payload_type = 0;
    uint16_t seq = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    int csrc_count = 0;
    bool has_extension = false;
    uint16_t extension_id = 0;
    size_t extension_offset = 0;  // its data, behind the extension's own four bytes
    size_t extension_length = 0;  // in bytes
    size_t payload_offset = 0;
    size_t payload_length = 0;  // without the padding
};

// The version is read before anything else, so a caller may look at the
// fixed header's other bytes for any fault but kTooShort and kBadVersion.
// out is filled only for kNone.
inline RtpHeaderFault parse_rtp_header(const uint8_t* data, size_t length, RtpHeader& out) {
    if (!data || length < kRtpFixedHeaderBytes) return RtpHeaderFault::kTooShort;
    if ((data[0] >> 6) != 2) return RtpHeaderFault::kBadVersion;
    const int csrcs = data[0] & 0x0F;
    size_t offset = kRtpFixedHeaderBytes + 4 * static_cast<size_t>(csrcs);
    if (offset > length) return RtpHeaderFault::kCsrcsPastEnd;
    RtpHeader h;
    if (data[0] & 0x10) {
        if (offset + 4 > length) return RtpHeaderFault::kBadExtension;
        const size_t words = read_be16(data + offset + 2);
        if (offset + 4 + 4 * words > length) return RtpHeaderFault::kBadExtension;
        h.has_extension = true;
        h.extension_id = read_be16(data + offset);
        h.extension_offset = offset + 4;
        h.extension_length = 4 * words;
        offset += 4 + 4 * words;
    }
    size_t padding = 0;
    if (data[0] & 0x20) {  // the last octet counts the padding, itself included
        padding = data[length - 1];
        if (padding == 0 || offset + padding > length) return RtpHeaderFault::kBadPadding;
    }
    h.marker = (data[1] & 0x80) != 0;
    h.payload_type = data[1] & 0x7F;
    h.seq = read_be16(data + 2);
    h.timestamp = read_be32(data + 4);
    h.ssrc = read_be32(data + 8);
    h.csrc_count = csrcs;
    h.payload_offset = offset;
    h.payload_length = length - offset - padding;
    out = h;
    return RtpHeaderFault::kNone;
}

}  // namespace rtp_shared
