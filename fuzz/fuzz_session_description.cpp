// DESCRIBE answers: the session description, its parameter sets and the
// authentication challenges of a reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/rtsp_session.h"
#include "host_runtime/rtsp_auth.h"
#include "host_runtime/sdp_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    host_rtsp::SdpDescription sdp;
    if (host_rtsp::parse_sdp(text, sdp)) {
        for (const host_rtsp::SdpMedia& m : sdp.media) {
            (void)host_rtsp::resolve_control("rtsp://cam/stream1/", m.control);
            std::string sets = m.fmtp_param("sprop-parameter-sets");
            unsigned char out[RTSP_MAX_PARAMETER_SET_SIZE];
            size_t at = 0;
            while (at <= sets.size()) {
                size_t comma = sets.find(',', at);
                host_rtsp::base64_decode(sets.substr(at, comma == std::string::npos ? std::string::npos : comma - at),
                                         out, sizeof out);
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        }
    }
    std::vector<const std::string*> challenges{&text};
    host_rtsp::Challenge c = host_rtsp::parse_challenges(challenges);
    host_rtsp::Authenticator auth("user", "password");
    auth.set_challenge(c);
    (void)auth.header("DESCRIBE", "rtsp://cam/stream1");
    return 0;
}
