// Reading one RTSP reply (RFC 2326 section 7) from a socket, within hard
// limits, since every byte comes from the camera.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host_rtsp {

constexpr size_t kMaxLineBytes = 2048;       // status line or one header line
constexpr size_t kMaxHeaderCount = 64;
constexpr size_t kMaxBodyBytes = 64 * 1024;  // an SDP is a few hundred bytes

struct RtspReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of the first header of that name (any case), or null.
    const std::string* header(const char* name) const;
};

enum class ReadResult { kOk, kTimeout, kClosed, kTooLong, kGarbled };

// Reads from fd until a whole reply is in, or until timeout_ms has passed
// in all. pending holds bytes read beyond a reply, for the next call.
ReadResult read_reply(int fd, std::string& pending, int timeout_ms, RtspReply& reply);

const char* read_result_text(ReadResult r);

}  // namespace host_rtsp
