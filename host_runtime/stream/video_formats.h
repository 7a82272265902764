// The video payload formats the stream session takes, in one table keyed by
// the SDP's encoding name: which depacketiser, how the fmtp configures it,
// and which modes of the format are refused before SETUP.
#pragma once

#include <string>
#include <vector>

#include "host_runtime/rtsp/sdp_description.h"
#include "host_runtime/stream/session_depacketiser.h"

namespace host_stream {

struct VideoFormat {
    const char* encoding;  // as in a=rtpmap, compared in any case
    VideoCodec codec;
    int default_clock_rate;
    // Hands the parameter sets or configuration of the fmtp to the depacketiser.
    void (*configure)(const host_rtsp::SdpMedia& media, SessionDepacketiser& depacketiser);
    // Why the media cannot be taken (a mode nobody here depacketises), or null.
    const char* (*refusal)(const host_rtsp::SdpMedia& media);
};

// The format of an encoding name, or null when none is taken.
const VideoFormat* find_video_format(const std::string& encoding);

// The sprop-parameter-sets of an H.264 fmtp (RFC 6184 section 8.1) that
// decode within kMaxParameterSet bytes, each NAL header byte first.
std::vector<std::string> parameter_sets(const host_rtsp::SdpMedia& media);

}  // namespace host_stream
