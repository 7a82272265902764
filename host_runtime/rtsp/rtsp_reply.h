// One RTSP reply (RFC 2326 section 7) parsed from bytes already received,
// within hard limits, since every byte comes from the camera. The bytes may
// come from an exchange or from between interleaved frames: both read here,
// and so are the requests a camera sends of its own (RFC 2326 section 6).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host_rtsp {

constexpr size_t kMaxLineBytes = 2048;  // status line or one header line
constexpr size_t kMaxHeaderCount = 64;
constexpr size_t kMaxHeadBytes = 8192;       // status line and all headers
constexpr size_t kMaxBodyBytes = 64 * 1024;  // an SDP is a few hundred bytes
constexpr size_t kMaxLeadingBlankLines = 4;  // tolerated before a status line (RFC 2326 section 15.1)

// A reply, or with method set a request the camera sent.
struct RtspReply {
    int status = 0;
    std::string method;  // of a request; "" for a reply
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of the first header of that name (any case), or null.
    const std::string* header(const char* name) const;
    // Every value of the headers of that name, in order.
    std::vector<const std::string*> all(const char* name) const;
    // CSeq as a number; -1 when absent or unreadable.
    long cseq() const;
};

enum class ReplyParse {
    kReply,     // reply filled, consumed says how many bytes it took
    kNeedMore,  // a valid beginning: wait for more bytes
    kGarbled,   // no RTSP reply
    kTooLong    // beyond the limits above
};

// Parses the reply at the front of [data, data + length). Header lines that
// begin with a blank continue the one before (RFC 2616 section 2.2).
ReplyParse parse_reply(const uint8_t* data, size_t length, RtspReply& reply, size_t& consumed);
// The same for a reply or a request of the camera's (its method set).
ReplyParse parse_message(const uint8_t* data, size_t length, RtspReply& message, size_t& consumed);

// True when the bytes can be the start of a reply (a status line or the
// blank lines tolerated before one); false for anything else.
bool may_begin_reply(const uint8_t* data, size_t length);

const char* reply_parse_text(ReplyParse r);

}  // namespace host_rtsp
