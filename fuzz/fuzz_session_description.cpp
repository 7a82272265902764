// DESCRIBE answers: the session description, the payload format table and
// its parameter sets, and the authentication challenges of a reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/rtsp_session.h"
#include "host_runtime/rtsp/rtsp_auth.h"
#include "host_runtime/rtsp/sdp_description.h"
#include "host_runtime/stream/session_depacketiser.h"
#include "host_runtime/stream/video_formats.h"

// Reads the same text in two ways: first as a session description, whose media go through control
// resolution, parameter sets and format lookup into a new depacketiser each, then as an
// authentication challenge answered with fixed credentials. The second part runs even when
// parse_sdp refuses the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    host_rtsp::SdpDescription sdp;
    if (host_rtsp::parse_sdp(text, sdp)) {
        for (const host_rtsp::SdpMedia& m : sdp.media) {
            (void)host_rtsp::resolve_control("rtsp://cam/stream1/", m.control);
            // This check comes before the format lookup, so it also covers media whose encoding
            // has no format.
            for (const std::string& set : host_stream::parameter_sets(m))
                if (set.empty() || set.size() > static_cast<size_t>(RTSP_MAX_PARAMETER_SET_SIZE)) __builtin_trap();
            const host_stream::VideoFormat* format = host_stream::find_video_format(m.encoding);
            if (!format || format->refusal(m)) continue;
            host_stream::SessionDepacketiser video;
            // The codec is set before configure fills in the rest from the description.
            video.reset(format->codec);
            format->configure(m, video);
        }
    }
    std::vector<const std::string*> challenges{&text};
    host_rtsp::Challenge c = host_rtsp::parse_challenges(challenges);
    host_rtsp::Authenticator auth("user", "password");
    auth.set_challenge(c);
    (void)auth.header("DESCRIBE", "rtsp://cam/stream1");
    return 0;
}
