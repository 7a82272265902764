#include "rtppacket.h"

#include "rtp/shared/byte_order.h"
#include "rtp/shared/rtp_header.h"
#include "rtperrors.h"

namespace jrtplib {
namespace {

using rtp_shared::RtpHeaderFault;

// Payload types 72..76 with the marker bit are RTCP SR/RR/SDES/BYE/APP
// arriving on the RTP port (RFC 5761 section 4).
bool is_rtcp_type(uint8_t second_byte) {
    const uint8_t pt = second_byte & 0x7F;
    return pt >= 72 && pt <= 76;
}

int error_for(RtpHeaderFault fault) {
    switch (fault) {
        case RtpHeaderFault::kNone: return 0;
        case RtpHeaderFault::kTooShort: return ERR_RTP_PACKET_TOOSHORT;
        case RtpHeaderFault::kBadVersion: return ERR_RTP_PACKET_BADVERSION;
        case RtpHeaderFault::kCsrcsPastEnd: return ERR_RTP_PACKET_TOOSHORT;
        case RtpHeaderFault::kBadExtension: return ERR_RTP_PACKET_BADEXTENSION;
        case RtpHeaderFault::kBadPadding: return ERR_RTP_PACKET_BADPADDING;
    }
    return ERR_RTP_PACKET_TOOSHORT;
}

}  // namespace

uint32_t RTPPacket::GetCSRC(int num) const {
    if (num < 0 || num >= numcsrcs) return 0;
    return rtp_shared::read_be32(packet + rtp_shared::kRtpFixedHeaderBytes + 4 * static_cast<size_t>(num));
}

int RTPPacket::Parse(uint8_t* data, size_t length) {
    error = 0;
    hasextension = hasmarker = false;
    numcsrcs = 0;
    extid = 0;
    extension = nullptr;
    extensionlength = 0;
    payload = nullptr;
    payloadlength = 0;
    packet = data;
    packetlength = length;
    rtp_shared::RtpHeader h;
    const RtpHeaderFault fault = rtp_shared::parse_rtp_header(data, length, h);
    // RTCP on the RTP port is told apart once the fixed header is known good,
    // before the rest of the header is judged.
    if (fault != RtpHeaderFault::kTooShort && fault != RtpHeaderFault::kBadVersion && is_rtcp_type(data[1]))
        return error = ERR_RTP_PACKET_RTCPTYPE;
    if (fault != RtpHeaderFault::kNone) return error = error_for(fault);
    hasextension = h.has_extension;
    if (hasextension) {
        extid = h.extension_id;
        extension = data + h.extension_offset;
        extensionlength = h.extension_length;
    }
    numcsrcs = h.csrc_count;
    hasmarker = h.marker;
    payloadtype = h.payload_type;
    extseqnr = h.seq;
    timestamp = h.timestamp;
    ssrc = h.ssrc;
    payload = data + h.payload_offset;
    payloadlength = h.payload_length;
    return 0;
}

}  // namespace jrtplib
