#include "rtppacket.h"

#include "rtperrors.h"

namespace jrtplib {
namespace {

constexpr size_t kFixedHeaderBytes = 12;  // RFC 3550 section 5.1

uint32_t read32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

uint32_t RTPPacket::GetCSRC(int num) const {
    if (num < 0 || num >= numcsrcs) return 0;
    return read32(packet + kFixedHeaderBytes + 4 * static_cast<size_t>(num));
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
    if (length < kFixedHeaderBytes) return error = ERR_RTP_PACKET_TOOSHORT;
    if ((data[0] >> 6) != 2) return error = ERR_RTP_PACKET_BADVERSION;
    // Payload types 72..76 with the marker bit are RTCP SR/RR/SDES/BYE/APP
    // arriving on the RTP port (RFC 5761 section 4).
    uint8_t pt = data[1] & 0x7F;
    if (pt >= 72 && pt <= 76) return error = ERR_RTP_PACKET_RTCPTYPE;

    numcsrcs = data[0] & 0x0F;
    size_t offset = kFixedHeaderBytes + 4 * static_cast<size_t>(numcsrcs);
    if (offset > length) return error = ERR_RTP_PACKET_TOOSHORT;
    if (data[0] & 0x10) {  // header extension, RFC 3550 section 5.3.1
        if (offset + 4 > length) return error = ERR_RTP_PACKET_BADEXTENSION;
        uint16_t id = read16(data + offset);
        size_t words = read16(data + offset + 2);
        if (offset + 4 + 4 * words > length) return error = ERR_RTP_PACKET_BADEXTENSION;
        hasextension = true;
        extid = id;
        extension = data + offset + 4;
        extensionlength = 4 * words;
        offset += 4 + 4 * words;
    }
    size_t padding = 0;
    if (data[0] & 0x20) {  // the last octet counts the padding, itself included
        padding = data[length - 1];
        if (padding == 0 || offset + padding > length) return error = ERR_RTP_PACKET_BADPADDING;
    }
    hasmarker = (data[1] & 0x80) != 0;
    payloadtype = pt;
    extseqnr = read16(data + 2);
    timestamp = read32(data + 4);
    ssrc = read32(data + 8);
    payload = data + offset;
    payloadlength = length - offset - padding;
    return 0;
}

}  // namespace jrtplib
