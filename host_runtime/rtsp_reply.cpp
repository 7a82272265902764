/*
 * Reads one RTSP reply from a socket, waiting in poll until it is whole, the time is up or a limit
 * is passed. read_reply sets one deadline for the entire reply; take_line and the body loop use up
 * pending first and call fill only when it falls short. pending must be the same string from call
 * to call on a connection, because one recv can bring in the start of the next reply.
 */
#include "host_runtime/rtsp_reply.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace host_rtsp {
namespace {

// Monotonic time, so setting the wall clock neither shortens nor stretches a deadline.
long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads more bytes into pending; false with the reason when none came.
bool fill(int fd, std::string& pending, long long deadline, ReadResult& why) {
    long long left = deadline - now_ms();
    // Has to come before poll, which takes a negative time-out as a wait without end.
    if (left <= 0) {
        why = ReadResult::kTimeout;
        return false;
    }
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready == 0) {
        why = ReadResult::kTimeout;
        return false;
    }
    if (ready < 0) {
        why = errno == EINTR ? ReadResult::kTimeout : ReadResult::kClosed;
        return false;
    }
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) {
        // poll can report a socket ready that then has nothing to give. True without new bytes
        // sends the caller round its loop, and the next fill tests the deadline again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        why = ReadResult::kClosed;
        return false;
    }
    pending.append(chunk, static_cast<size_t>(n));
    return true;
}

// Takes one line (without CR LF) off the front of pending.
ReadResult take_line(int fd, std::string& pending, long long deadline, std::string& line) {
    for (;;) {
        size_t lf = pending.find('\n');
        if (lf != std::string::npos) {
            if (lf > kMaxLineBytes) return ReadResult::kTooLong;
            line.assign(pending, 0, lf);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending.erase(0, lf + 1);
            return ReadResult::kOk;
        }
        // Checked before each fill, so while a line is sought pending grows past the limit by at
        // most one chunk of 4096 bytes.
        if (pending.size() > kMaxLineBytes) return ReadResult::kTooLong;
        ReadResult why = ReadResult::kOk;
        if (!fill(fd, pending, deadline, why)) return why;
    }
}

bool parse_status_line(const std::string& line, int& status) {
    // "RTSP/1.0 200 OK"
    if (line.compare(0, 5, "RTSP/") != 0) return false;
    size_t sp = line.find(' ');
    if (sp == std::string::npos || sp + 4 > line.size()) return false;
    char* end = nullptr;
    long code = std::strtol(line.c_str() + sp + 1, &end, 10);
    // end must lie exactly three characters after the blank: "200" fits, "2000" does not. A sign
    // or extra blank among the three leaves at most two digits, which the lower bound of 100
    // refuses.
    if (end != line.c_str() + sp + 4 || code < 100 || code > 599) return false;
    status = static_cast<int>(code);
    return true;
}

}  // namespace

const std::string* RtspReply::header(const char* name) const {
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name) == 0) return &h.second;
    return nullptr;
}

ReadResult read_reply(int fd, std::string& pending, int timeout_ms, RtspReply& reply) {
    long long deadline = now_ms() + timeout_ms;
    reply = RtspReply();
    std::string line;
    // Tolerate blank lines between replies (RFC 2326 section 15.1).
    for (int blank = 0;; ++blank) {
        ReadResult r = take_line(fd, pending, deadline, line);
        if (r != ReadResult::kOk) return r;
        if (!line.empty()) break;
        // blank starts at 0, so five empty lines pass and the sixth gives kGarbled.
        if (blank > 4) return ReadResult::kGarbled;
    }
    if (!parse_status_line(line, reply.status)) return ReadResult::kGarbled;
    for (;;) {
        ReadResult r = take_line(fd, pending, deadline, line);
        if (r != ReadResult::kOk) return r;
        if (line.empty()) break;
        if (reply.headers.size() >= kMaxHeaderCount) return ReadResult::kTooLong;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return ReadResult::kGarbled;
        reply.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    size_t body_length = 0;
    if (const std::string* cl = reply.header("Content-Length")) {
        char* end = nullptr;
        unsigned long long v = std::strtoull(cl->c_str(), &end, 10);
        if (end == cl->c_str() || *end != '\0') return ReadResult::kGarbled;
        // strtoull answers its largest value for a number it cannot hold, and for "-1" too, so
        // both end here. The check also comes before any body byte is waited for.
        if (v > kMaxBodyBytes) return ReadResult::kTooLong;
        body_length = static_cast<size_t>(v);
    }
    while (pending.size() < body_length) {
        ReadResult why = ReadResult::kOk;
        if (!fill(fd, pending, deadline, why)) return why;
    }
    // pending may hold more than the body; the surplus stays in it as the front of the next reply.
    reply.body.assign(pending, 0, body_length);
    pending.erase(0, body_length);
    return ReadResult::kOk;
}

const char* read_result_text(ReadResult r) {
    switch (r) {
        case ReadResult::kOk: return "ok";
        case ReadResult::kTimeout: return "timed out";
        case ReadResult::kClosed: return "connection closed";
        case ReadResult::kTooLong: return "reply over limits";
        case ReadResult::kGarbled: return "garbled reply";
    }
    return "?";
}

}  // namespace host_rtsp
