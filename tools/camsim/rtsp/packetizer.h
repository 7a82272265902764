// RTP payloads of one frame: RFC 6184 (single NAL unit and FU-A packets at
// the MTU, optionally STAP-A and unknown NAL types as fault switches) and
// RFC 3016 (the frame split at the MTU).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/camsim/rtsp/clip.h"

namespace camsim {

constexpr size_t kRtpPayloadMtu = 1400;
// Smallest payload size a camera is allowed: an FU-A fragment still carries data.
constexpr size_t kMinRtpPayloadMtu = 16;

struct Payload {
    std::vector<uint8_t> bytes;
    bool marker = false;
};

struct PacketizerFaults {
    bool stap_a = false;          // parameter sets of a key frame as one STAP-A
    bool unknown_nal = false;     // a packet of NAL type 30 in front of each key frame
    size_t mtu = kRtpPayloadMtu;  // largest payload; many cameras send 1200 bytes
};

void packetize_h264(const ClipFrame& frame, const PacketizerFaults& faults, std::vector<Payload>& out);
void packetize_mpeg4(const ClipFrame& frame, size_t mtu, std::vector<Payload>& out);

}  // namespace camsim
