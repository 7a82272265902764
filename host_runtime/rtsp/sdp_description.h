// The parts of a session description (RFC 4566) an RTSP client needs: the
// aggregate control URL and, per media, its type, format and control URL.
#pragma once

#include <string>
#include <vector>

namespace host_rtsp {

constexpr size_t kMaxMediaCount = 16;

struct SdpMedia {
    std::string type;       // "video", "audio", ...
    int payload_type = -1;  // first format of the m= line
    std::string encoding;   // from a=rtpmap, e.g. "H264", "MP4V-ES"
    int clock_rate = 0;     // from a=rtpmap, 0 when not given
    std::string control;    // a=control, as written
    std::string fmtp;       // parameters of a=fmtp for payload_type
    // One parameter of fmtp ("sprop-parameter-sets"), or "".
    std::string fmtp_param(const char* name) const;
};

struct SdpDescription {
    std::string control;  // session-level a=control
    std::vector<SdpMedia> media;
};

// False when the text is no session description (no v= line).
bool parse_sdp(const std::string& text, SdpDescription& out);

// Resolves a control attribute against the base URL (RFC 2326 section C.1.1).
std::string resolve_control(const std::string& base, const std::string& control);

}  // namespace host_rtsp
