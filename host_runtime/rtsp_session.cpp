// The host's RTSP 1.0 client (RFC 2326) over one TCP connection: CSeq,
// Session and its time-out with keep-alives, Basic and Digest authentication
// (one retry after 401), control URLs from the SDP and Content-Base, TEARDOWN.
#include "host/rtsp_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "host/log.h"
#include "host_runtime/rtsp_auth.h"
#include "host_runtime/rtsp_reply.h"
#include "host_runtime/sdp_description.h"

namespace {

using host_rtsp::RtspReply;

constexpr int kDefaultTimeoutSeconds = 5;
constexpr int kMaxTimeoutSeconds = 60;
constexpr int kDefaultSessionTimeoutSeconds = 60;  // RFC 2326 section 12.37
constexpr size_t kMaxRequestBytes = 8192;

// Building a std::string from a null pointer is undefined, so optional C strings pass through here
// first.
std::string text_or_empty(const char* s) { return s ? std::string(s) : std::string(); }

// Texts that end up inside request lines and headers: a CR or LF would let
// them start a header or a request of their own.
bool fits_one_line(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

// errno for the driver's log lines, by what went wrong.
int errno_for_status(int status) {
    switch (status) {
        case 401: case 403: return EACCES;
        case 404: return ENOENT;
        case 454: return ENOTCONN;
        case 461: return EPROTONOSUPPORT;
        // Other statuses from 500 up become EIO; what remains, such as 302 or 400, becomes EPROTO.
        default: return status >= 500 ? EIO : EPROTO;
    }
}

int errno_for_read(host_rtsp::ReadResult r) {
    switch (r) {
        case host_rtsp::ReadResult::kTimeout: return ETIMEDOUT;
        case host_rtsp::ReadResult::kClosed: return ECONNRESET;
        case host_rtsp::ReadResult::kTooLong: return EMSGSIZE;
        default: return EPROTO;
    }
}

// The camera's address as configured: dotted IPv4 text or a host name.
bool lookup_ipv4(const char* host, in_addr& out) {
    if (inet_pton(AF_INET, host, &out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    // The hints ask for AF_INET only, which makes this cast valid. The first address is copied out
    // before the list is freed.
    out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Connects with a bound on the wait; -1 with errno set on failure.
int connect_with_timeout(const char* ip, int port, int timeout_ms, const std::string& nic_dev) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The port is tested first, so a bad one fails without a name lookup.
    if (port <= 0 || port > 65535 || !lookup_ipv4(ip, addr.sin_addr)) {
        errno = EINVAL;
        return -1;
    }
    // Non-blocking, so connect returns at once and poll can bound the wait. The socket stays that
    // way, which is why sending and receiving poll first.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // An empty name or "auto" leaves the interface to routing. A failed bind is only logged and
    // the connection is still tried.
    if (!nic_dev.empty() && nic_dev != "auto" &&
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, nic_dev.c_str(), static_cast<socklen_t>(nic_dev.size())) != 0)
        log_Debug("rtsp: cannot bind to interface %s (errno %d), using the default route", nic_dev.c_str(), errno);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            // close may change errno, so the cause of the failure is kept across it.
            int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        pollfd p{fd, POLLOUT, 0};
        int ready = ::poll(&p, 1, timeout_ms);
        int err = 0;
        socklen_t len = sizeof err;
        // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        if (ready <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            errno = ready == 0 ? ETIMEDOUT : (err ? err : ECONNREFUSED);
            return -1;
        }
    }
    // Turns off Nagle's algorithm, so a small request goes out without waiting for earlier data to
    // be acknowledged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// timeout_ms bounds each wait for room in the socket buffer, not the whole send: after every
// partial send the wait starts afresh.
bool send_all(int fd, const std::string& data, int timeout_ms) {
    size_t sent = 0;
    while (sent < data.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE, which by default ends the
        // process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Holds the settings from the constructor and what the replies add to them. The calls build on one
// another: describe fills sdp and content_base, setup picks a media from them and brings the
// session id, play starts the keep-alive thread and teardown stops it. Requests from the caller
// and from that thread all go through exchange.
struct TRTSPSession::Impl {
    std::string user_agent_line, extra_headers, url, base_url;
    // Worked out once in the constructor; when false, exchange fails with EINVAL before anything
    // is sent.
    bool texts_valid = true;
    int timeout_ms = kDefaultTimeoutSeconds * 1000;
    int channel = 0;
    bool keep_alive = true;
    host_rtsp::Authenticator auth;
    // Bytes received beyond the last reply. They belong to the connection and must be kept between
    // exchanges.
    std::string pending;
    // Number of the latest request: build_request raises it before use, so the first request
    // carries 1.
    unsigned cseq = 0;
    std::string session_id;
    int session_timeout_s = kDefaultSessionTimeoutSeconds;
    host_rtsp::SdpDescription sdp;
    std::string content_base;
    // Index into sdp.media of the last successful SETUP, -1 before one.
    int setup_media = -1;
    int server_port = -1;
    std::string play_url;

    std::mutex exchange_mutex;  // one request at a time: the keep-alive thread shares the socket
    // Guards stopping only, and is not held during an exchange.
    std::mutex wake_mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread keep_alive_thread;

    Impl(std::string user, std::string password) : auth(std::move(user), std::move(password)) {}

    // Call it once for each send, the retry included: it raises cseq and asks auth for a header
    // made for this request. user_agent_line and extra_headers go in as they stand, so they must
    // bring their own line ends. The final "\r\n" is the empty line that closes the head.
    std::string build_request(const char* method, const std::string& uri, const std::string& headers) {
        std::string r = std::string(method) + " " + uri + " RTSP/1.0\r\nCSeq: " + std::to_string(++cseq) + "\r\n";
        r += user_agent_line;
        r += auth.header(method, uri);
        if (!session_id.empty()) r += "Session: " + session_id + "\r\n";
        r += extra_headers + headers + "\r\n";
        return r;
    }

    // One request and its reply; answers the status, or -1 with errno set.
    int exchange(int fd, const char* method, const std::string& uri, const std::string& headers, RtspReply& reply) {
        // Held over sending, reading and the retry, so that no other thread can take this
        // request's reply. cseq and pending change only under this lock.
        std::lock_guard<std::mutex> lock(exchange_mutex);
        if (!texts_valid || !fits_one_line(uri)) {
            errno = EINVAL;
            return -1;
        }
        // The second pass is there for a 401 alone: it sends the request again with an answer to
        // the challenge. A second 401 is returned to the caller like any other status.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string request = build_request(method, uri, headers);
            if (request.size() > kMaxRequestBytes) {
                errno = EMSGSIZE;
                return -1;
            }
            if (fd < 0 || !send_all(fd, request, timeout_ms)) {
                // With fd < 0 no system call has run, so errno may still be 0 and would name no
                // cause.
                if (errno == 0) errno = ECONNRESET;
                return -1;
            }
            if (int status = read_matching_reply(fd, reply); status < 0) return -1;
            if (reply.status != 401 || attempt == 1 || !auth.has_credentials()) break;
            std::vector<const std::string*> challenges;
            for (const auto& h : reply.headers)
                if (strcasecmp(h.first.c_str(), "WWW-Authenticate") == 0) challenges.push_back(&h.second);
            // The pointers lead into reply.headers, which the next read clears, so the challenge
            // has to be parsed before the loop goes round.
            host_rtsp::Challenge c = host_rtsp::parse_challenges(challenges);
            if (c.scheme == host_rtsp::Challenge::Scheme::kNone) break;
            // The challenge stays in auth, so later requests are built with it from their first
            // attempt.
            auth.set_challenge(c);
        }
        if (reply.status < 200 || reply.status > 299) {
            log_Debug("rtsp(%d): %s %s answered %d", channel, method, uri.c_str(), reply.status);
            // Set after the log call, which might change errno. The caller still gets the positive
            // status; -1 is kept for exchanges that failed without a usable answer.
            errno = errno_for_status(reply.status);
            return reply.status;
        }
        return reply.status;
    }

    // Skips stale replies of earlier requests (a late keep-alive answer).
    int read_matching_reply(int fd, RtspReply& reply) {
        // With cseq at 7, a late answer numbered 6 is dropped and the next reply is read; a fourth
        // mismatch ends in EPROTO. Each read has the full timeout_ms, so the total wait can reach
        // four times that.
        for (int skipped = 0; skipped < 4; ++skipped) {
            host_rtsp::ReadResult r = host_rtsp::read_reply(fd, pending, timeout_ms, reply);
            if (r != host_rtsp::ReadResult::kOk) {
                log_Debug("rtsp(%d): %s", channel, host_rtsp::read_result_text(r));
                errno = errno_for_read(r);
                return -1;
            }
            const std::string* seq = reply.header("CSeq");
            // A reply without CSeq cannot be matched and is taken as the answer.
            if (!seq || std::strtoul(seq->c_str(), nullptr, 10) == cseq) return 0;
        }
        errno = EPROTO;
        return -1;
    }

    void take_session(const RtspReply& reply) {
        const std::string* s = reply.header("Session");
        // A reply without the header leaves the id and time-out as they were.
        if (!s) return;
        size_t semi = s->find(';');
        session_id = s->substr(0, semi);
        if (semi == std::string::npos) return;
        size_t t = s->find("timeout=", semi);
        if (t == std::string::npos) return;
        // The 8 skips "timeout=". From "abc;timeout=30" come the id "abc" and 30 seconds; 0 or a
        // value past 3600 keeps the time-out held before.
        long v = std::strtol(s->c_str() + t + 8, nullptr, 10);
        if (v > 0 && v <= 3600) session_timeout_s = static_cast<int>(v);
    }

    // The media a track name stands for: its control attribute, else the
    // n-th media of the matching kind ("track1" video, "track2" audio).
    int find_media(const char* track) const {
        std::string name = text_or_empty(track);
        for (size_t i = 0; i < sdp.media.size(); ++i) {
            const std::string& c = sdp.media[i].control;
            // A tail match counts only after a slash: "track1" fits "x/track1" but not "xtrack1".
            // The size test comes first, so the index of that slash cannot fall below 0.
            if (c == name || (c.size() > name.size() && c.compare(c.size() - name.size(), name.size(), name) == 0 &&
                              c[c.size() - name.size() - 1] == '/'))
                return static_cast<int>(i);
        }
        // Reached when no control attribute matched: track1 takes the first video media and track2
        // the first audio one, wherever they stand in the list. Another name gives -1.
        const char* kind = name == "track2" ? "audio" : (name == "track1" ? "video" : nullptr);
        if (!kind) return -1;
        for (size_t i = 0; i < sdp.media.size(); ++i)
            if (sdp.media[i].type == kind) return static_cast<int>(i);
        return -1;
    }

    void start_keep_alive(TRTSPSession* owner) {
        // A joinable thread was already started by an earlier play. Assigning a new one over it
        // would end the process through std::terminate.
        if (!keep_alive || keep_alive_thread.joinable()) return;
        keep_alive_thread = std::thread([this, owner] {
            // Half the session time-out leaves room for a slow answer.
            auto period = std::chrono::seconds(session_timeout_s > 2 ? session_timeout_s / 2 : 1);
            std::unique_lock<std::mutex> lock(wake_mutex);
            // wait_for returns the predicate: true when stopping was set, which ends the loop,
            // false when a full period has passed and a keep-alive is due.
            while (!wake.wait_for(lock, period, [this] { return stopping; })) {
                // Released for the exchange, so that stop_keep_alive can set stopping without
                // waiting for the camera's answer.
                lock.unlock();
                RtspReply reply;
                // The result is dropped: a failed keep-alive does not end the loop, and another
                // follows after the next period.
                exchange(owner->fd, "OPTIONS", url, "", reply);
                lock.lock();
            }
        });
    }

    void stop_keep_alive() {
        {
            std::lock_guard<std::mutex> lock(wake_mutex);
            // Changed under the mutex, so the thread cannot test the old value and then go to
            // sleep past the notification.
            stopping = true;
        }
        wake.notify_all();
        // Waits for a keep-alive in progress to finish, so the caller must not hold
        // exchange_mutex. With no thread started, or one already joined, nothing happens here.
        if (keep_alive_thread.joinable()) keep_alive_thread.join();
    }
};

TTCPSession::TTCPSession() = default;
TTCPSession::~TTCPSession() {
    if (fd >= 0) ::close(fd);
}
char* TTCPSession::get_ip_address() { return ip_text; }

// Connects at once. A failed attempt is only logged and leaves fd at -1, after which every
// exchange is refused; callers learn of it from their first request.
TRTSPSession::TRTSPSession(char* ip, int port, char* user, char* password, char* url, char* user_agent,
                           char* extra_header1, char* extra_header2, bool, char* describe_url, char* setup_base_url,
                           bool keep_alive, bool, bool, int timeout_s, char* nic_dev, int channel, int, bool, bool,
                           bool)
    : impl_(new Impl(text_or_empty(user), text_or_empty(password))) {
    impl_->user_agent_line = text_or_empty(user_agent);
    impl_->extra_headers = text_or_empty(extra_header1) + text_or_empty(extra_header2);
    // url serves OPTIONS, DESCRIBE and the keep-alives. An empty describe_url counts as none
    // given.
    impl_->url = text_or_empty(describe_url && *describe_url ? describe_url : url);
    // Used by describe when the reply names no base of its own.
    impl_->base_url = text_or_empty(setup_base_url && *setup_base_url ? setup_base_url : url);
    impl_->keep_alive = keep_alive;
    impl_->channel = channel;
    impl_->texts_valid = fits_one_line(impl_->url) && fits_one_line(impl_->base_url) &&
                         fits_one_line(text_or_empty(user)) && fits_one_line(text_or_empty(password));
    // A value out of range falls back to the default instead of being clamped: 90 gives 5 seconds,
    // not 60.
    int t = timeout_s > 0 && timeout_s <= kMaxTimeoutSeconds ? timeout_s : kDefaultTimeoutSeconds;
    impl_->timeout_ms = t * 1000;
    // snprintf would cut a longer name short, and the cut name could stand for another host, so no
    // connection is tried.
    if (!ip || std::strlen(ip) >= sizeof ip_text) return;
    std::snprintf(ip_text, sizeof ip_text, "%s", ip);
    fd = connect_with_timeout(ip_text, port, impl_->timeout_ms, text_or_empty(nic_dev));
    // peer points into ip_text and is valid only as long as that buffer.
    if (fd >= 0) peer = ip_text;
    else log_Debug("rtsp(%d): cannot connect to %s:%d (errno %d)", channel, ip_text, port, errno);
}

TRTSPSession::~TRTSPSession() {
    // The thread uses both impl_ and this object, so it must have ended before either goes away.
    impl_->stop_keep_alive();
    delete impl_;
}

int TRTSPSession::options() {
    RtspReply reply;
    return impl_->exchange(fd, "OPTIONS", impl_->url, "", reply) == 200 ? 0 : -1;
}

int TRTSPSession::describe() {
    RtspReply reply;
    if (impl_->exchange(fd, "DESCRIBE", impl_->url, "Accept: application/sdp\r\n", reply) != 200) return -1;
    // parse_sdp clears its output first, so nothing from an earlier describe remains.
    if (!host_rtsp::parse_sdp(reply.body, impl_->sdp)) {
        log_Debug("rtsp(%d): DESCRIBE answer is no session description", impl_->channel);
        errno = EPROTO;
        return -1;
    }
    // Relative control attributes are resolved against Content-Base, then Content-Location, then
    // the configured base, whichever is found first.
    const std::string* base = reply.header("Content-Base");
    if (!base) base = reply.header("Content-Location");
    impl_->content_base = base ? *base : impl_->base_url;
    return 0;
}

int TRTSPSession::setup(char* track, char* transport, int client_port, bool interleaved) {
    // Cleared before anything can fail, so that a failed setup does not leave the port of an
    // earlier one.
    impl_->server_port = -1;
    // Needs a successful describe before it: with no media known the search finds nothing and the
    // call ends in ENOENT.
    int media = impl_->find_media(track);
    if (media < 0) {
        log_Debug("rtsp(%d): no media for %s in the session description", impl_->channel, track ? track : "(null)");
        errno = ENOENT;
        return -1;
    }
    // The pair announced below also uses client_port + 1, so 65535 is refused. Interleaved
    // transport is turned down as well.
    if (interleaved || client_port <= 0 || client_port >= 65535) {
        errno = EINVAL;
        return -1;
    }
    std::string spec = text_or_empty(transport);
    if (spec.empty()) spec = "RTP/AVP;unicast;";
    // "RTP/AVP;unicast" with port 5000 becomes "RTP/AVP;unicast;client_port=5000-5001".
    if (spec.back() != ';') spec += ';';
    spec += "client_port=" + std::to_string(client_port) + "-" + std::to_string(client_port + 1);
    std::string uri = host_rtsp::resolve_control(impl_->content_base, impl_->sdp.media[media].control);
    RtspReply reply;
    if (impl_->exchange(fd, "SETUP", uri, "Transport: " + spec + "\r\n", reply) != 200) return -1;
    // Stores the session id that build_request adds to PLAY and all later requests.
    impl_->take_session(reply);
    impl_->setup_media = media;
    if (const std::string* t = reply.header("Transport")) {
        size_t at = t->find("server_port=");
        if (at != std::string::npos) {
            // The 12 skips "server_port="; strtol stops at the '-', so "server_port=6970-6971"
            // gives 6970.
            long v = std::strtol(t->c_str() + at + 12, nullptr, 10);
            if (v > 0 && v < 65536) impl_->server_port = static_cast<int>(v);
        }
    }
    return 0;
}

int TRTSPSession::getServerPort() { return impl_->server_port; }

int TRTSPSession::play(char* url) {
    // Without a URL from the caller, the session-level control names the whole presentation; when
    // that is empty, the content base itself is used.
    impl_->play_url = url && *url ? url : host_rtsp::resolve_control(impl_->content_base, impl_->sdp.control);
    RtspReply reply;
    if (impl_->exchange(fd, "PLAY", impl_->play_url, "Range: npt=0.000-\r\n", reply) != 200) return -1;
    // Comes after SETUP has supplied the time-out, from which the thread takes its period.
    impl_->start_keep_alive(this);
    return 0;
}

int TRTSPSession::teardown() {
    // Must come first: the thread reads fd, which is closed and reset below.
    impl_->stop_keep_alive();
    if (fd < 0 || impl_->session_id.empty()) return -1;
    // The URL last used for PLAY, or the DESCRIBE one when play was not called.
    std::string uri = impl_->play_url.empty() ? impl_->url : impl_->play_url;
    RtspReply reply;
    int status = impl_->exchange(fd, "TEARDOWN", uri, "", reply);
    // The session is dropped and the connection closed whatever the camera answered; status only
    // decides the return value.
    impl_->session_id.clear();
    ::close(fd);
    fd = -1;
    peer = nullptr;
    return status == 200 ? 0 : -1;
}

namespace {

// The parameter set of the given NAL type from the video media's
// sprop-parameter-sets (RFC 6184 section 8.1), bounded by the getters' size.
int parameter_set(const host_rtsp::SdpDescription& sdp, int media, uint8_t nal_type, char* out) {
    if (!out) return 0;
    const host_rtsp::SdpMedia* m = nullptr;
    // The media that was set up is preferred. Before any SETUP the index is -1, and the loop below
    // takes the first H264 media.
    if (media >= 0 && static_cast<size_t>(media) < sdp.media.size()) m = &sdp.media[static_cast<size_t>(media)];
    for (size_t i = 0; !m && i < sdp.media.size(); ++i)
        if (strcasecmp(sdp.media[i].encoding.c_str(), "H264") == 0) m = &sdp.media[i];
    if (!m) return 0;
    std::string sets = m->fmtp_param("sprop-parameter-sets");
    size_t at = 0;
    while (at <= sets.size()) {
        size_t comma = sets.find(',', at);
        std::string one = sets.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The size of this buffer caps n, so out needs room for RTSP_MAX_PARAMETER_SET_SIZE bytes.
        // The copy is raw bytes without a terminating NUL, and the return value is its length.
        unsigned char decoded[RTSP_MAX_PARAMETER_SET_SIZE];
        int n = host_rtsp::base64_decode(one, decoded, sizeof decoded);
        // The low five bits of the first byte hold the NAL type: 0x67 & 0x1F is 7, an SPS, and
        // 0x68 & 0x1F is 8, a PPS.
        if (n > 0 && (decoded[0] & 0x1F) == nal_type) {
            std::memcpy(out, decoded, static_cast<size_t>(n));
            return n;
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return 0;
}

}  // namespace

// Answers the number of bytes written, or 0 when the description holds no such set.
int TRTSPSession::getH264_SPS(char* out) { return parameter_set(impl_->sdp, impl_->setup_media, 7, out); }
int TRTSPSession::getH264_PPS(char* out) { return parameter_set(impl_->sdp, impl_->setup_media, 8, out); }
