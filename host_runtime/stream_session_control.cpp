#include "host_runtime/stream_session_control.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/log.h"
#include "host/rtp_over_tcp_stream_session.h"

namespace host_stream {

namespace {

constexpr size_t kMaxRequestBytes = 8192;

bool resolve(const std::string& host, in_addr& out) {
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

bool send_all(int fd, const std::string& data, int timeout_ms) {
    size_t sent = 0;
    while (sent < data.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

int error_for_read(host_rtsp::ReadResult r) {
    switch (r) {
        case host_rtsp::ReadResult::kTimeout: return STREAM_SESSION_ERR_TIMEOUT;
        case host_rtsp::ReadResult::kClosed: return STREAM_SESSION_ERR_CLOSED;
        default: return STREAM_SESSION_ERR_PROTOCOL;
    }
}

}  // namespace

int error_for_status(int status) {
    switch (status) {
        case 401: case 403: return STREAM_SESSION_ERR_AUTH;
        case 404: return STREAM_SESSION_ERR_NOT_FOUND;
        case 461: return STREAM_SESSION_ERR_TRANSPORT;
        default: return STREAM_SESSION_ERR_PROTOCOL;
    }
}

int RtspControl::connect(const std::string& host, int port, const std::string& nic_dev, int timeout_ms) {
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (port <= 0 || port > 65535 || !resolve(host, addr.sin_addr)) return STREAM_SESSION_ERR_ARGUMENT;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return STREAM_SESSION_ERR_CONNECT;
    if (!nic_dev.empty() && nic_dev != "auto" &&
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, nic_dev.c_str(), static_cast<socklen_t>(nic_dev.size())) != 0)
        log_Debug("stream(%d): cannot bind to interface %s (errno %d), using the default route", channel_,
                  nic_dev.c_str(), errno);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (errno != EINPROGRESS || ::poll(&p, 1, timeout_ms) <= 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return STREAM_SESSION_ERR_CONNECT;
        }
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    cseq_ = 0;
    session_.clear();
    pending_.clear();
    return 0;
}

void RtspControl::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    session_.clear();
    pending_.clear();
}

std::string RtspControl::build(const char* method, const std::string& uri, const std::string& headers) {
    std::string r = std::string(method) + " " + uri + " RTSP/1.0\r\nCSeq: " + std::to_string(++cseq_) + "\r\n";
    r += user_agent_;
    r += auth_.header(method, uri);
    if (!session_.empty()) r += "Session: " + session_ + "\r\n";
    return r + headers + "\r\n";
}

int RtspControl::request(const char* method, const std::string& uri, const std::string& headers,
                         host_rtsp::RtspReply& reply, int timeout_ms) {
    if (fd_ < 0) return STREAM_SESSION_ERR_NOT_CONNECTED;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string text = build(method, uri, headers);
        if (text.size() > kMaxRequestBytes) return STREAM_SESSION_ERR_ARGUMENT;
        if (!send_all(fd_, text, timeout_ms)) return STREAM_SESSION_ERR_CLOSED;
        host_rtsp::ReadResult r = host_rtsp::read_reply(fd_, pending_, timeout_ms, reply);
        if (r != host_rtsp::ReadResult::kOk) {
            log_Debug("stream(%d): %s %s: %s", channel_, method, uri.c_str(), host_rtsp::read_result_text(r));
            return error_for_read(r);
        }
        const std::string* seq = reply.header("CSeq");
        if (seq && std::strtoul(seq->c_str(), nullptr, 10) != cseq_) return STREAM_SESSION_ERR_PROTOCOL;
        if (reply.status != 401 || attempt == 1 || !auth_.has_credentials()) break;
        std::vector<const std::string*> challenges;
        for (const auto& h : reply.headers)
            if (strcasecmp(h.first.c_str(), "WWW-Authenticate") == 0) challenges.push_back(&h.second);
        host_rtsp::Challenge c = host_rtsp::parse_challenges(challenges);
        if (c.scheme == host_rtsp::Challenge::Scheme::kNone) break;
        auth_.set_challenge(c);
    }
    if (reply.status != 200)
        log_Debug("stream(%d): %s %s answered %d", channel_, method, uri.c_str(), reply.status);
    return reply.status;
}

bool RtspControl::send_only(const char* method, const std::string& uri) {
    if (fd_ < 0) return false;
    std::string text = build(method, uri, "");
    ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return false;
    // Half a request would garble every later one: the rest goes out within a short bound.
    constexpr int kRestTimeoutMs = 200;
    return static_cast<size_t>(n) == text.size() || send_all(fd_, text.substr(static_cast<size_t>(n)), kRestTimeoutMs);
}

bool RtspControl::send_receiver_report(uint8_t channel, uint32_t ssrc) {
    if (fd_ < 0) return false;
    // "$", channel, length 8; then RTCP version 2, no report blocks, type 201, length 1, our SSRC.
    const uint8_t frame[12] = {'$', channel, 0, 8, 0x80, 201, 0, 1, static_cast<uint8_t>(ssrc >> 24),
                               static_cast<uint8_t>(ssrc >> 16), static_cast<uint8_t>(ssrc >> 8),
                               static_cast<uint8_t>(ssrc)};
    ssize_t n = ::send(fd_, frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return false;
    constexpr int kRestTimeoutMs = 200;
    return static_cast<size_t>(n) == sizeof frame ||
           send_all(fd_, std::string(reinterpret_cast<const char*>(frame) + n, sizeof frame - static_cast<size_t>(n)),
                    kRestTimeoutMs);
}

}  // namespace host_stream
