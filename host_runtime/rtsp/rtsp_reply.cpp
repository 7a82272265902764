/*
 * Parses one RTSP message from the front of a buffer the caller keeps filling; nothing is read
 * from a socket and no state survives between calls. parse_head starts again at the first byte on
 * each call and answers kNeedMore until the head and its body are there. parse_reply and
 * parse_message differ only in whether a request line may come first. When the bytes end before
 * the first line does, the may_begin functions judge whether they can still become a message, so
 * unrelated data is refused early instead of waited on.
 */
#include "host_runtime/rtsp/rtsp_reply.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace host_rtsp {
namespace {

constexpr char kVersion[] = "RTSP/";
// sizeof counts the terminating NUL, which is not part of the text to match.
constexpr size_t kVersionLength = sizeof kVersion - 1;

std::string trim(const char* b, const char* e) {
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
    return std::string(b, e);
}

// "RTSP/1.0 200 OK": the version, one blank, three digits, then a blank or the end.
bool parse_status_line(const char* line, size_t length, int& status) {
    if (length < kVersionLength || std::memcmp(line, kVersion, kVersionLength) != 0) return false;
    const char* sp = static_cast<const char*>(std::memchr(line, ' ', length));
    // The blank and three digits take four bytes: sp + 4 may equal the end of the line but not
    // pass it, which keeps sp[1] to sp[3] readable.
    if (!sp || sp + 4 > line + length) return false;
    int code = 0;
    for (int i = 1; i <= 3; ++i) {
        if (sp[i] < '0' || sp[i] > '9') return false;
        code = code * 10 + (sp[i] - '0');
    }
    // sp[4] is read only when it lies inside the line. "RTSP/1.0 2000" fails here because a fourth
    // digit follows the code.
    if (sp + 4 < line + length && sp[4] != ' ' && sp[4] != '\r') return false;
    if (code < 100 || code > 599) return false;
    status = code;
    return true;
}

bool is_token_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// "SET_PARAMETER rtsp://cam/ RTSP/1.0": a method token, one blank, a URI,
// one blank and the version.
bool parse_request_line(const char* line, size_t length, std::string& method) {
    const char* end = line + length;
    const char* p = line;
    while (p < end && is_token_char(*p)) ++p;
    if (p == line || p == end || *p != ' ') return false;
    const char* uri = p + 1;
    const char* sp = static_cast<const char*>(std::memchr(uri, ' ', static_cast<size_t>(end - uri)));
    // sp == uri means two blanks in a row, so an empty URI. The length test stands before memcmp
    // to keep it from reading past the line.
    if (!sp || sp == uri || static_cast<size_t>(end - sp - 1) < kVersionLength ||
        std::memcmp(sp + 1, kVersion, kVersionLength) != 0)
        return false;
    method.assign(line, p);
    return true;
}

// A request line not yet ended: a method token, a blank, printable text.
bool may_begin_request(const char* p, size_t length) {
    size_t i = 0;
    while (i < length && is_token_char(p[i])) ++i;
    if (i == 0) return false;
    // Only token characters so far, such as "SET_PAR": the rest of the method may still be on its
    // way.
    if (i == length) return true;
    if (p[i] != ' ') return false;
    for (; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        // A CR passes only as the last byte held, since its LF may come with the next read.
        if (c < 0x20 || c > 0x7E) return c == '\r' && i + 1 == length;
    }
    return true;
}

// A line beginning with a blank continues the header before it.
bool fold_into_last(RtspReply& reply, const char* line, const char* line_end) {
    // Directly after the first line there is no header to continue, and the caller reports the
    // message as garbled.
    if (reply.headers.empty()) return false;
    std::string more = trim(line, line_end);
    if (more.empty()) return true;
    std::string& value = reply.headers.back().second;
    if (!value.empty()) value += ' ';
    value += more;
    return true;
}

bool parse_length(const std::string& text, size_t& out) {
    // Nine digits give at most 999999999, so v cannot overflow, even where size_t has 32 bits.
    if (text.empty() || text.size() > 9) return false;
    size_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    out = v;
    return true;
}

}  // namespace

const std::string* RtspReply::header(const char* name) const {
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name) == 0) return &h.second;
    return nullptr;
}

// The pointers refer to strings inside headers, so they hold only while this reply lives and its
// headers stay unchanged.
std::vector<const std::string*> RtspReply::all(const char* name) const {
    std::vector<const std::string*> out;
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name) == 0) out.push_back(&h.second);
    return out;
}

long RtspReply::cseq() const {
    const std::string* s = header("CSeq");
    // Nine characters fit a long even where it has 32 bits, so strtol cannot overflow.
    if (!s || s->empty() || s->size() > 9) return -1;
    char* end = nullptr;
    long v = std::strtol(s->c_str(), &end, 10);
    return *end == '\0' && v >= 0 ? v : -1;
}

bool may_begin_reply(const uint8_t* data, size_t length) {
    const char* p = reinterpret_cast<const char*>(data);
    size_t at = 0;
    for (size_t blank = 0; at < length && blank <= kMaxLeadingBlankLines; ++blank) {
        if (p[at] == '\n') {
            ++at;
            continue;
        }
        if (p[at] == '\r') {
            if (at + 1 < length && p[at + 1] != '\n') return false;
            // When the CR is the last byte held, this steps one past length; the test after the
            // loop then answers true, as the LF may still come.
            at += 2;
            continue;
        }
        break;
    }
    if (at >= length) return true;
    // Fewer bytes than the version has are compared as far as they go: "RT" passes, "RX" fails.
    size_t n = length - at < kVersionLength ? length - at : kVersionLength;
    return std::memcmp(p + at, kVersion, n) == 0;
}

namespace {

// consumed is written only with kReply. With any other result reply holds just what was read
// before parsing stopped.
ReplyParse parse_head(const uint8_t* data, size_t length, RtspReply& reply, size_t& consumed, bool requests) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + length;
    reply = RtspReply();
    const char* at = p;
    size_t blank = 0;
    bool status_seen = false;
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        // Without an LF the limits below apply to the unfinished line, so a line that never ends
        // is refused instead of growing the caller's buffer without bound.
        size_t line_length = static_cast<size_t>((lf ? lf : end) - at);
        if (line_length > kMaxLineBytes) return ReplyParse::kTooLong;
        // Tolerated blank lines take up to two bytes each, so 4 * 2 = 8 bytes are allowed on top
        // of the 8192 for the head.
        if (static_cast<size_t>((lf ? lf : end) - p) > kMaxHeadBytes + kMaxLeadingBlankLines * 2)
            return ReplyParse::kTooLong;
        if (!lf) {
            // After the first line an unfinished line may be any header. Before it,
            // may_begin_reply gets the whole buffer because it skips leading blank lines itself.
            bool may = status_seen || may_begin_reply(data, length) ||
                       (requests && blank == 0 && may_begin_request(at, line_length));
            return may ? ReplyParse::kNeedMore : ReplyParse::kGarbled;
        }
        const char* line_end = lf > at && lf[-1] == '\r' ? lf - 1 : lf;
        const char* next = lf + 1;
        if (!status_seen) {
            if (line_end == at) {
                if (++blank > kMaxLeadingBlankLines) return ReplyParse::kGarbled;
                at = next;
                continue;
            }
            size_t n = static_cast<size_t>(line_end - at);
            // The status line is tried first. A request line fills method and leaves status at 0,
            // which tells the two kinds of message apart.
            if (!parse_status_line(at, n, reply.status) && !(requests && parse_request_line(at, n, reply.method)))
                return ReplyParse::kGarbled;
            status_seen = true;
            at = next;
            continue;
        }
        if (line_end == at) {
            at = next;
            break;
        }
        // Tested before the search for a colon, since a continuation may hold none, or one that
        // belongs to the value.
        if (*at == ' ' || *at == '\t') {
            if (!fold_into_last(reply, at, line_end)) return ReplyParse::kGarbled;
            at = next;
            continue;
        }
        if (reply.headers.size() >= kMaxHeaderCount) return ReplyParse::kTooLong;
        const char* colon = static_cast<const char*>(std::memchr(at, ':', static_cast<size_t>(line_end - at)));
        if (!colon || colon == at) return ReplyParse::kGarbled;
        reply.headers.emplace_back(trim(at, colon), trim(colon + 1, line_end));
        at = next;
    }
    size_t body_length = 0;
    if (const std::string* cl = reply.header("Content-Length")) {
        // parse_length fails for two reasons: "1000000000" has ten digits and is over the limit,
        // while "12x" or an empty value is unreadable.
        if (!parse_length(*cl, body_length)) return cl->size() > 9 ? ReplyParse::kTooLong : ReplyParse::kGarbled;
        if (body_length > kMaxBodyBytes) return ReplyParse::kTooLong;
    }
    // The head is complete but the body is not. The next call parses the head again, so the caller
    // must keep all the bytes.
    if (static_cast<size_t>(end - at) < body_length) return ReplyParse::kNeedMore;
    reply.body.assign(at, body_length);
    // Covers leading blank lines, head and body, so a caller that drops this many bytes has the
    // next message in front.
    consumed = static_cast<size_t>(at - p) + body_length;
    return ReplyParse::kReply;
}

}  // namespace

ReplyParse parse_reply(const uint8_t* data, size_t length, RtspReply& reply, size_t& consumed) {
    return parse_head(data, length, reply, consumed, false);
}

ReplyParse parse_message(const uint8_t* data, size_t length, RtspReply& message, size_t& consumed) {
    return parse_head(data, length, message, consumed, true);
}

const char* reply_parse_text(ReplyParse r) {
    switch (r) {
        case ReplyParse::kReply: return "ok";
        case ReplyParse::kNeedMore: return "reply incomplete";
        case ReplyParse::kTooLong: return "reply over limits";
        case ReplyParse::kGarbled: return "garbled reply";
    }
    return "?";
}

}  // namespace host_rtsp
