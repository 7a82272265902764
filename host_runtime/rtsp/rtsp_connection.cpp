/*
 * Runs RTSP exchanges over one non-blocking TCP socket that also carries interleaved media.
 * request() builds a numbered message, sends it and reads until a reply with that CSeq arrives,
 * going round again when a 401 can be answered; send_request() and send_frame() only send.
 * Incoming bytes go through reader_, and take_between() handles the messages found beside the
 * awaited reply or frame, both during an exchange and in next_frame(). connect() must succeed
 * first, and close() clears what belongs to one connection but leaves auth_ as it is. Callers pass
 * replies to take_session() and take_public() themselves, and later requests and keep-alives
 * depend on that.
 */
#include "host_runtime/rtsp/rtsp_connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/log.h"
#include "host_runtime/rtsp/rtsp_headers.h"

namespace host_rtsp {
namespace {

constexpr size_t kMaxRequestBytes = 8192;
constexpr size_t kMaxFrameData = 1024;  // what this client sends interleaved: RTCP reports
// The rest of a request the socket took only part of: half a request would
// garble every later one.
constexpr int kRestTimeoutMs = 200;

// The steady clock keeps deadlines right when the system time is changed.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool resolve(const std::string& host, in_addr& out) {
    // A dotted address needs no lookup. For a name, the first IPv4 address found is used.
    if (inet_pton(AF_INET, host.c_str(), &out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// timeout_ms bounds each wait for room in the socket, not the whole send. On false, part of the
// data may already be out.
bool send_all(int fd, const char* data, size_t length, int timeout_ms) {
    size_t sent = 0;
    while (sent < length) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        // MSG_NOSIGNAL turns a send on a connection the peer has closed into an error return;
        // otherwise SIGPIPE would by default end the process.
        ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool is(const std::string& method, const char* name) { return strcasecmp(method.c_str(), name) == 0; }

}  // namespace

const char* failure_text(Failure f) {
    switch (f) {
        case Failure::kNone: return "ok";
        case Failure::kArgument: return "unusable address or request";
        case Failure::kConnect: return "cannot connect";
        case Failure::kNotConnected: return "not connected";
        case Failure::kTimeout: return "timed out";
        case Failure::kClosed: return "connection closed";
        case Failure::kTooLong: return "reply over limits";
        case Failure::kGarbled: return "garbled reply";
        case Failure::kBusy: return "socket full";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// auth_ is built from settings_, as the parameter has been moved from by then. This relies on
// settings_ being declared before auth_ in the class.
RtspConnection::RtspConnection(ConnectionSettings settings)
    : settings_(std::move(settings)),
      auth_(settings_.user, settings_.password),
      session_timeout_s_(kDefaultSessionTimeoutSeconds) {}

RtspConnection::~RtspConnection() { close(); }

Failure RtspConnection::connect(const std::string& host, int port, const std::string& nic_dev, int timeout_ms) {
    // A reconnect starts clean: CSeq from 1, no session, and keep_media_ off, so set_keep_media()
    // has to be called again after connect().
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (port <= 0 || port > 65535 || !resolve(host, addr.sin_addr)) return Failure::kArgument;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Non-blocking, so that connect() below returns at once with EINPROGRESS and the wait can be
    // bounded by poll().
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Failure::kConnect;
    if (!nic_dev.empty() && nic_dev != "auto" &&
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, nic_dev.c_str(), static_cast<socklen_t>(nic_dev.size())) != 0)
        log_Debug("%s: cannot bind to interface %s (errno %d), using the default route", settings_.log_tag.c_str(),
                  nic_dev.c_str(), errno);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Writable means only that the attempt has ended; SO_ERROR then tells whether it
        // succeeded. The order of the tests matters: errno still belongs to connect() when it is
        // read first, and poll() may overwrite it.
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (errno != EINPROGRESS || ::poll(&p, 1, timeout_ms) <= 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return Failure::kConnect;
        }
    }
    // Requests and frames are small, and without this the kernel may hold one back while earlier
    // data is unacknowledged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Set only once connected, so fd_ >= 0 means a usable connection to the other methods.
    fd_ = fd;
    return Failure::kNone;
}

// May be called repeatedly, and other methods do call it on failure. auth_ keeps its challenge, so
// the first request after a reconnect can already carry an Authorization line.
void RtspConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    cseq_ = 0;
    session_.clear();
    session_timeout_s_ = kDefaultSessionTimeoutSeconds;
    get_parameter_ = false;
    keep_media_ = false;
    late_statuses_.clear();
    // Bytes left from the old connection must not be parsed as the start of the next one.
    reader_.reset();
}

std::string RtspConnection::build(const char* method, const std::string& uri, const std::string& headers) {
    // Each call uses up a CSeq, also when the same request is built again after a 401.
    std::string r = std::string(method) + " " + uri + " RTSP/1.0\r\nCSeq: " + std::to_string(++cseq_) + "\r\n";
    r += settings_.fixed_headers;
    // method and uri go into the Digest hash, so they must be the very ones on the request line.
    r += auth_.header(method, uri);
    if (!session_.empty()) r += "Session: " + session_ + "\r\n";
    // headers must be empty or whole lines ending in \r\n; the final \r\n is the blank line that
    // ends the request.
    return r + headers + "\r\n";
}

Failure RtspConnection::send_text(const std::string& text, int timeout_ms) {
    if (text.size() > kMaxRequestBytes) return Failure::kArgument;
    return send_all(fd_, text.data(), text.size(), timeout_ms) ? Failure::kNone : Failure::kClosed;
}

// What the socket takes now; the rest within a short bound, else the
// connection ends: half a message would garble every later one.
Failure RtspConnection::send_now(const char* data, size_t length) {
    ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    // Nothing went out, so the stream is still in step and the connection stays open for another
    // try.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Failure::kBusy;
    size_t done = n > 0 ? static_cast<size_t>(n) : 0;
    if (n > 0 && (done == length || send_all(fd_, data + done, length - done, kRestTimeoutMs))) return Failure::kNone;
    log_Debug("%s: %zu of %zu bytes sent, closing", settings_.log_tag.c_str(), done, length);
    close();
    return Failure::kClosed;
}

// RFC 2326 section 10: OPTIONS and GET_PARAMETER are answered, as a
// keep-alive of the camera's; nothing else the camera might ask is done here.
bool RtspConnection::answer_camera(const RtspReply& request) {
    bool known = is(request.method, "OPTIONS") || is(request.method, "GET_PARAMETER");
    std::string answer = known ? "RTSP/1.0 200 OK\r\n" : "RTSP/1.0 501 Not Implemented\r\n";
    // The camera matches the answer by its own number, which is separate from cseq_. When none
    // could be read the line is left out.
    long seq = request.cseq();
    if (seq >= 0) answer += "CSeq: " + std::to_string(seq) + "\r\n";
    answer += "\r\n";
    log_Debug("%s: the camera asked %s, answered %s", settings_.log_tag.c_str(), request.method.c_str(),
              known ? "200" : "501");
    if (send_all(fd_, answer.data(), answer.size(), kRestTimeoutMs)) return true;
    close();
    return false;
}

void RtspConnection::note_late_reply(const RtspReply& reply) {
    int oldest = 0;
    if (late_statuses_.full()) late_statuses_.pop(oldest);  // dropped: the newest statuses matter
    late_statuses_.push(reply.status);
    // A keep-alive answered "stale": the next one takes the new nonce.
    Challenge c = reply.status == 401 ? parse_challenges(reply.all("WWW-Authenticate")) : Challenge();
    // Only a stale nonce is replaced here. Any other 401 shows up through take_late_status() and
    // leaves the credentials' state alone.
    if (c.stale) auth_.set_challenge(c);
}

bool RtspConnection::take_between() {
    RtspReply message;
    while (reader_.take_message(message)) {
        // An empty method marks a reply, anything else a request from the camera.
        if (message.method.empty()) note_late_reply(message);
        else if (!answer_camera(message)) return false;
    }
    return true;
}

Failure RtspConnection::read_reply(RtspReply& reply, long long deadline_ms) {
    for (;;) {
        // Looks at the bytes already buffered before waiting: a reply that came in with earlier
        // data would otherwise sit there until the time-out.
        ReplyParse r = reader_.find_reply(reply, keep_media_);
        // Runs before r is judged, so the camera's requests are answered even while the awaited
        // reply is late.
        if (!take_between()) return Failure::kClosed;
        if (r == ReplyParse::kReply) return Failure::kNone;
        if (r == ReplyParse::kGarbled) return Failure::kGarbled;
        // With the buffer full and no reply in it, no further bytes could complete one.
        if (r == ReplyParse::kTooLong || reader_.full()) return Failure::kTooLong;
        // Worked out anew each turn from the fixed deadline, so media arriving steadily cannot
        // stretch the wait.
        long long left = deadline_ms - now_ms();
        if (left <= 0) return Failure::kTimeout;
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready == 0) return Failure::kTimeout;
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Failure::kClosed;
        }
        host_stream::ReadStatus s = reader_.fill(fd_);
        if (s == host_stream::ReadStatus::kClosed || s == host_stream::ReadStatus::kError) return Failure::kClosed;
        if (s == host_stream::ReadStatus::kGarbled) return Failure::kTooLong;
    }
}

// Replies with another CSeq answer earlier requests sent without waiting
// (keep-alives): they are passed over, within the same deadline.
Failure RtspConnection::read_matching_reply(RtspReply& reply, long long deadline_ms) {
    // Up to eight replies can be skipped and the ninth still accepted; a ninth that does not match
    // fails the exchange.
    for (int skipped = 0; skipped <= kMaxStaleReplies; ++skipped) {
        Failure f = read_reply(reply, deadline_ms);
        if (f != Failure::kNone) return f;
        long seq = reply.cseq();
        // A reply without a readable CSeq is taken as the answer, as there is nothing to compare.
        if (seq < 0 || static_cast<unsigned long>(seq) == cseq_) return Failure::kNone;
        log_Debug("%s: skipped a reply to CSeq %ld while waiting for %u", settings_.log_tag.c_str(), seq, cseq_);
    }
    return Failure::kGarbled;
}

// Once with the credentials after the first 401; once more when the camera
// says only that the nonce went stale (RFC 2617 section 3.2.1).
bool RtspConnection::answer_challenge(const RtspReply& reply, bool& answered, bool& stale_answered) {
    // Both flags belong to one request() call, which limits it to three sends: plain, with
    // credentials, and again for a stale nonce. When this returns false, the caller of request()
    // gets the 401 as its reply.
    if (!auth_.has_credentials()) return false;
    Challenge c = parse_challenges(reply.all("WWW-Authenticate"));
    if (c.scheme == Challenge::Scheme::kNone) return false;
    if (!answered) answered = true;
    else if (c.stale && !stale_answered) stale_answered = true;
    else return false;
    // Must come before the next build(), which takes the Authorization line from auth_.
    auth_.set_challenge(c);
    return true;
}

Failure RtspConnection::request(const char* method, const std::string& uri, const std::string& headers,
                                RtspReply& reply, int timeout_ms) {
    if (fd_ < 0) return Failure::kNotConnected;
    long long deadline = now_ms() + timeout_ms;
    bool answered = false, stale_answered = false;
    for (;;) {
        // Built inside the loop because each attempt needs its own CSeq and the Authorization for
        // the latest challenge.
        Failure f = send_text(build(method, uri, headers), timeout_ms);
        if (f == Failure::kNone) f = read_matching_reply(reply, deadline);
        // A time-out leaves the connection open: if the reply still comes, its older CSeq lets
        // read_matching_reply() skip it in the next exchange.
        if (f != Failure::kNone) {
            log_Debug("%s: %s %s: %s", settings_.log_tag.c_str(), method, uri.c_str(), failure_text(f));
            // What is left of a reply past the limits, or garbled, would be
            // read as the next reply; after a failed send the stream is out of step.
            if (f == Failure::kTooLong || f == Failure::kGarbled || f == Failure::kClosed) close();
            return f;
        }
        if (reply.status != 401 || !answer_challenge(reply, answered, stale_answered)) break;
        // Each resend has the full timeout_ms again.
        deadline = now_ms() + timeout_ms;
    }
    if (reply.status != 200)
        log_Debug("%s: %s %s answered %d", settings_.log_tag.c_str(), method, uri.c_str(), reply.status);
    // kNone says that a reply arrived, not that the camera agreed; callers look at reply.status.
    return Failure::kNone;
}

Failure RtspConnection::send_request(const char* method, const std::string& uri) {
    if (fd_ < 0) return Failure::kNotConnected;
    std::string text = build(method, uri, "");
    if (text.size() > kMaxRequestBytes) return Failure::kArgument;
    Failure f = send_now(text.data(), text.size());
    if (f == Failure::kBusy) --cseq_;  // not sent: the number goes to the next try
    return f;
}

Failure RtspConnection::teardown(const std::string& uri, int timeout_ms, RtspReply& reply) {
    Failure f = Failure::kNone;
    if (fd_ >= 0 && !session_.empty())
        f = timeout_ms > 0 ? request("TEARDOWN", uri, "", reply, timeout_ms) : send_request("TEARDOWN", uri);
    // Closes whatever f says. This also clears the session, so a second teardown() sends nothing
    // and returns kNone.
    close();
    return f;
}

Failure RtspConnection::send_frame(uint8_t channel, const uint8_t* data, size_t length) {
    if (fd_ < 0) return Failure::kNotConnected;
    // Refuses data that would not fit the buffer below.
    if (length > kMaxFrameData) return Failure::kArgument;
    uint8_t frame[4 + kMaxFrameData];
    frame[0] = '$';
    frame[1] = channel;
    // Length in two bytes, high byte first: 300 becomes 0x01 0x2C.
    frame[2] = static_cast<uint8_t>(length >> 8);
    frame[3] = static_cast<uint8_t>(length);
    std::memcpy(frame + 4, data, length);
    // Header and data go out from one buffer, so kBusy means that neither was sent and the whole
    // frame can be tried again.
    return send_now(reinterpret_cast<const char*>(frame), 4 + length);
}

host_stream::ReadStatus RtspConnection::next_frame(host_stream::InterleavedFrame& frame) {
    if (fd_ < 0) return host_stream::ReadStatus::kClosed;
    host_stream::ReadStatus s = reader_.next(fd_, frame);
    // When an answer to the camera fails, the connection is closed and the reader reset, so a
    // frame just found is not reported.
    return take_between() ? s : host_stream::ReadStatus::kClosed;
}

int RtspConnection::take_late_status() {
    int status = 0;
    late_statuses_.pop(status);
    return status;
}

void RtspConnection::take_session(const RtspReply& reply) {
    const std::string* value = reply.header("Session");
    SessionHeader s;
    // A missing or unreadable header keeps the session already known.
    if (!value || !parse_session_header(*value, s)) return;
    session_ = s.id;
    // A reply that names no time-out leaves the earlier one in force.
    if (s.timeout_s > 0) session_timeout_s_ = s.timeout_s;
}

void RtspConnection::take_public(const RtspReply& reply) {
    const std::string* value = reply.header("Public");
    // Unlike take_session(), a reply without the header clears the flag, and keep-alives go back
    // to OPTIONS.
    get_parameter_ = value && lists_method(*value, "GET_PARAMETER");
}

int RtspConnection::keep_alive_interval_s() const {
    // The margin is at most half the time-out, so short ones still leave an interval: 60 s gives
    // 55, 8 s gives 4, and 1 s has margin 0 and gives 1.
    int margin = kKeepAliveMarginSeconds < session_timeout_s_ / 2 ? kKeepAliveMarginSeconds : session_timeout_s_ / 2;
    int interval = session_timeout_s_ - margin;
    return interval < 1 ? 1 : interval;
}

}  // namespace host_rtsp
