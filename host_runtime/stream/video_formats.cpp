/*
 * Picks the handling of a video stream by the encoding name in its session description: a constant
 * table ties each name to a codec, a clock rate, a function that loads the description's parameter
 * sets into the depacketiser and one that may refuse the stream with a message. H.264 sets arrive
 * as a base64 list, the MPEG-4 configuration as hexadecimal text. Sets that yield no bytes are
 * skipped without an error, since the depacketiser can still learn them in band. Its reset()
 * clears stored sets, so loading has to come after it.
 */
#include "host_runtime/stream/video_formats.h"

#include <strings.h>

#include <cstdlib>

#include "host_runtime/rtsp/rtsp_auth.h"
#include "host_runtime/rtsp/rtsp_headers.h"

namespace host_stream {
namespace {

void configure_h264(const host_rtsp::SdpMedia& media, SessionDepacketiser& d) {
    for (const std::string& set : parameter_sets(media)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(set.data());
        d.set_sps(bytes, set.size());  // each setter keeps only its own NAL type
        d.set_pps(bytes, set.size());
    }
}

// packetization-mode 2 (RFC 6184 section 6.4) sends units out of decoding
// order in STAP-B, MTAP and FU-B packets, which nothing here reorders.
const char* refuse_h264(const host_rtsp::SdpMedia& media) {
    // Text without a leading number gives 0 from atoi and passes.
    std::string mode = media.fmtp_param("packetization-mode");
    return std::atoi(mode.c_str()) == 2 ? "H.264 interleaved packetization (packetization-mode=2) is not supported"
                                        : nullptr;
}

// "config=" of an MPEG-4 fmtp (RFC 3016 section 5.1): the headers as hexadecimal text.
size_t decode_hex(const std::string& text, uint8_t* out, size_t capacity) {
    if (text.size() % 2 || text.size() / 2 > capacity) return 0;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        // Setting bit 0x20 folds upper case to lower: 'F' (0x46) becomes 'f' (0x66), giving 15, so
        // "4F" decodes to 0x4F.
        c = static_cast<char>(c | 0x20);
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        // Bytes before a bad digit are already in out; the 0 tells the caller to ignore them.
        if (hi < 0 || lo < 0) return 0;
        out[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return text.size() / 2;
}

void configure_mpeg4(const host_rtsp::SdpMedia& media, SessionDepacketiser& d) {
    uint8_t bytes[SessionDepacketiser::kMaxParameterSet];
    size_t n = decode_hex(media.fmtp_param("config"), bytes, sizeof bytes);
    // The depacketiser copies what it keeps, so a local buffer is enough.
    if (n) d.set_mpeg4_config(bytes, n);
}

const char* refuse_nothing(const host_rtsp::SdpMedia&) { return nullptr; }

constexpr int kVideoClockRate = 90000;  // RFC 6184 and RFC 3016 both fix it

const VideoFormat kFormats[] = {
    {"H264", VideoCodec::kH264, kVideoClockRate, configure_h264, refuse_h264},
    {"MP4V-ES", VideoCodec::kMpeg4, kVideoClockRate, configure_mpeg4, refuse_nothing},
};

}  // namespace

std::vector<std::string> parameter_sets(const host_rtsp::SdpMedia& media) {
    std::vector<std::string> out;
    for (const std::string& one : host_rtsp::split_list(media.fmtp_param("sprop-parameter-sets"))) {
        unsigned char bytes[SessionDepacketiser::kMaxParameterSet];
        int n = host_rtsp::base64_decode(one, bytes, sizeof bytes);
        if (n > 0) out.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    }
    return out;
}

// Matches without regard to case; the result points into the static table and is null for an
// unlisted encoding.
const VideoFormat* find_video_format(const std::string& encoding) {
    for (const VideoFormat& f : kFormats)
        if (strcasecmp(f.encoding, encoding.c_str()) == 0) return &f;
    return nullptr;
}

}  // namespace host_stream
