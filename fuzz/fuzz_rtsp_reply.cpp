// Bytes on the RTSP connection: the reply parser and its limits, the
// search for a reply behind interleaved frames that an exchange makes, and
// the frames with the replies and camera requests queued between them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host_runtime/rtsp/interleaved_reader.h"
#include "host_runtime/rtsp/rtsp_headers.h"
#include "host_runtime/rtsp/rtsp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host_rtsp::RtspReply reply;
    size_t at = 0;
    for (int i = 0; at < size && i < 16; ++i) {
        size_t used = 0;
        if (host_rtsp::parse_reply(data + at, size - at, reply, used) != host_rtsp::ReplyParse::kReply) break;
        if (used == 0 || used > size - at) __builtin_trap();
        at += used;
        host_rtsp::SessionHeader session;
        if (const std::string* s = reply.header("Session")) host_rtsp::parse_session_header(*s, session);
        if (const std::string* t = reply.header("Transport")) {
            host_rtsp::TransportHeader th = host_rtsp::parse_transport_header(*t);
            if (th.interleaved_rtp > 255 || th.interleaved_rtcp > 255 || th.server_port > 65535) __builtin_trap();
            if ((th.interleaved_rtp < 0) != (th.interleaved_rtcp < 0)) __builtin_trap();
        }
        if (const std::string* p = reply.header("Public")) (void)host_rtsp::lists_method(*p, "GET_PARAMETER");
    }
    static host_stream::InterleavedReader reader;
    if (!reader.preload(reinterpret_cast<const char*>(data), size)) return 0;
    for (int i = 0; i < 16; ++i)
        if (reader.find_reply(reply, (i & 1) != 0) != host_rtsp::ReplyParse::kReply) break;
    // No socket behind it (fd -1): what is buffered is all there is.
    host_stream::InterleavedFrame frame;
    for (int i = 0; i < 64 && reader.next(-1, frame) == host_stream::ReadStatus::kFrame; ++i) {
        if (frame.length > 65535) __builtin_trap();
        reader.consume();
        while (reader.take_message(reply))
            if (reply.method.empty() == (reply.status == 0)) __builtin_trap();  // a reply has a status, a request none
    }
    return 0;
}
