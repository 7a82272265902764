// The RTSP headers whose values the client reads (RFC 2326 section 12):
// Session with its time-out, Transport, Public; and the comma-separated
// parameter sets of an H.264 fmtp (RFC 6184 section 8.1).
#pragma once

#include <string>
#include <vector>

namespace host_rtsp {

constexpr int kDefaultSessionTimeoutSeconds = 60;  // RFC 2326 section 12.37
constexpr int kMaxSessionTimeoutSeconds = 3600;

struct SessionHeader {
    std::string id;
    int timeout_s = 0;  // 0: the header gave none, or an unusable one
};
// False when there is no id.
bool parse_session_header(const std::string& value, SessionHeader& out);

struct TransportHeader {
    bool tcp = false;          // RTP/AVP/TCP, or interleaved ids without "/TCP"
    int interleaved_rtp = -1;  // channel ids within 0..255, -1 when not given or not usable
    int interleaved_rtcp = -1;
    bool interleaved_refused = false;  // interleaved= given, but unreadable or past 255
    int server_port = -1;              // first server_port, -1 when not given
};
// The first transport of the list that the reply names.
TransportHeader parse_transport_header(const std::string& value);

// Whether a Public (or Allow) list names the method.
bool lists_method(const std::string& value, const char* method);

// The items of a comma-separated list, blanks around each dropped.
std::vector<std::string> split_list(const std::string& value);

// Whether a text can go inside a request line or header: a CR or LF would
// let it start a header or a request of its own.
inline bool fits_one_line(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace host_rtsp
