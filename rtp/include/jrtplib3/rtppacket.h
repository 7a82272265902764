// One received RTP packet, parsed in place (RFC 3550 section 5.1). Obtained
// from RTPSession::GetNextPacket and handed back with RTPSession::DeletePacket.
#pragma once

#include "rtptypes.h"

namespace jrtplib {

class RTPPacket {
public:
    RTPPacket() {}
    RTPPacket(const RTPPacket&) = delete;
    RTPPacket& operator=(const RTPPacket&) = delete;

    // 0, or the reason the last parse refused the bytes.
    int GetCreationError() const { return error; }
    bool HasExtension() const { return hasextension; }
    bool HasMarker() const { return hasmarker; }
    int GetCSRCCount() const { return numcsrcs; }
    uint32_t GetCSRC(int num) const;
    uint8_t GetPayloadType() const { return payloadtype; }
    uint32_t GetExtendedSequenceNumber() const { return extseqnr; }
    uint16_t GetSequenceNumber() const { return static_cast<uint16_t>(extseqnr & 0xFFFF); }
    void SetExtendedSequenceNumber(uint32_t seq) { extseqnr = seq; }
    uint32_t GetTimestamp() const { return timestamp; }
    uint32_t GetSSRC() const { return ssrc; }
    uint8_t* GetPacketData() const { return packet; }
    uint8_t* GetPayloadData() const { return payload; }
    size_t GetPacketLength() const { return packetlength; }
    size_t GetPayloadLength() const { return payloadlength; }
    uint16_t GetExtensionID() const { return extid; }
    uint8_t* GetExtensionData() const { return extension; }
    size_t GetExtensionLength() const { return extensionlength; }

    // Parses length bytes at data, which must outlive the packet. Answers 0,
    // or a negative ERR_RTP_PACKET_* code when the bytes are no RTP packet.
    int Parse(uint8_t* data, size_t length);

private:
    int error = 0;
    bool hasextension = false;
    bool hasmarker = false;
    int numcsrcs = 0;
    uint8_t payloadtype = 0;
    uint32_t extseqnr = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    uint8_t* packet = nullptr;
    uint8_t* payload = nullptr;
    size_t packetlength = 0;
    size_t payloadlength = 0;
    uint16_t extid = 0;
    uint8_t* extension = nullptr;
    size_t extensionlength = 0;
};

}  // namespace jrtplib
