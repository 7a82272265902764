// The stream session's media path on camera bytes: interleaved frames and
// replies, RTP headers, and both depacketisers, into a bounded buffer.
#include <cstddef>
#include <cstdint>

#include "host_runtime/rtsp/interleaved_reader.h"
#include "host_runtime/stream/session_depacketiser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host_stream::InterleavedReader reader;
    if (size < 1 || !reader.preload(reinterpret_cast<const char*>(data + 1), size - 1)) return 0;
    host_stream::SessionDepacketiser video;
    video.reset(data[0] & 1 ? host_stream::VideoCodec::kMpeg4 : host_stream::VideoCodec::kH264);
    static uint8_t out[2048];
    size_t capacity = 64 + (data[0] >> 1) * 8u;  // small capacities reach the refusals
    host_stream::InterleavedFrame frame;
    // fd -1: nothing more to read once the preloaded bytes are used up.
    for (int i = 0; i < 4096 && reader.next(-1, frame) == host_stream::ReadStatus::kFrame; ++i) {
        host_stream::RtpView rtp;
        if (host_stream::parse_rtp(frame.data, frame.length, rtp) &&
            video.take(rtp, out, capacity) > static_cast<int>(capacity))
            __builtin_trap();
        if (!video.holds_packet()) reader.consume();  // the opening hands the sets in front of it
    }
    return 0;
}
