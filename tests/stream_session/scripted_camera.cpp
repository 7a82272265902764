/*
 * Plays a small RTSP camera on a loopback port: a background thread accepts one connection,
 * answers requests with 200 OK until PLAY, and sends the test's own bytes right behind the PLAY
 * answer. The constructor has the socket listening and the port known before the thread starts, so
 * a client can connect at once. The thread waits in polls of 20 ms to notice the stop flag, which
 * the destructor sets before it joins, and gives up after 10 seconds.
 */
#include "tests/stream_session/scripted_camera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace sstest {

namespace {

// The track's control is relative, so a client has to join it to the Content-Base of the DESCRIBE
// answer. Payload type 96 is the one rtp_packet writes.
constexpr char kSdp[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=scripted\r\nt=0 0\r\na=control:*\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

// Returns the text between the 6 characters of the header's name and the line end, so the reply
// repeats the client's number unchanged. The request must include its closing blank line, which
// guarantees that a line end is found.
std::string cseq_of(const std::string& request) {
    size_t at = request.find("CSeq: ");
    if (at == std::string::npos) return "0";
    return request.substr(at + 6, request.find("\r\n", at) - at - 6);
}

bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; otherwise SIGPIPE would end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// The length goes out in two bytes, high one first: 300 bytes give 0x01 0x2C. Data must therefore
// not exceed 65535 bytes.
std::string interleaved(uint8_t channel, const std::string& data) {
    std::string f = "$";
    f += static_cast<char>(channel);
    f += static_cast<char>(data.size() >> 8);
    f += static_cast<char>(data.size() & 0xFF);
    return f + data;
}

std::string rtp_packet(uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload) {
    std::string p(12, '\0');
    p[0] = static_cast<char>(0x80);
    // The marker is the top bit above the 7-bit payload type: 0xE0 with it, 0x60 without.
    p[1] = static_cast<char>((marker ? 0x80 : 0) | 96);
    p[2] = static_cast<char>(seq >> 8);
    p[3] = static_cast<char>(seq);
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<char>(timestamp >> (24 - 8 * i));
    return p + payload;
}

ScriptedCamera::ScriptedCamera(std::string after_play, bool close_after)
    : after_play_(std::move(after_play)), close_after_(close_after) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // No port is set in the address, so the system picks a free one and getsockname reads it back.
    // If a step fails, port() stays 0 and no thread is started.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread(&ScriptedCamera::serve, this);
}

// The thread uses the listening socket, so it is joined before the socket is closed.
ScriptedCamera::~ScriptedCamera() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

void ScriptedCamera::serve() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto expired = [&] { return stop_ || std::chrono::steady_clock::now() > deadline; };
    pollfd lp{listen_fd_, POLLIN, 0};
    while (!expired() && ::poll(&lp, 1, 20) <= 0) {}
    if (expired()) return;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::string in;
    bool playing = false;
    while (!expired()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char chunk[2048];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        in.append(chunk, static_cast<size_t>(n));
        // One recv may bring part of a request or several at once, so requests are cut from the
        // collected text at each blank line.
        for (size_t end; !playing && (end = in.find("\r\n\r\n")) != std::string::npos;) {
            std::string request = in.substr(0, end + 4);
            in.erase(0, end + 4);
            std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + cseq_of(request) + "\r\n";
            if (request.rfind("DESCRIBE", 0) == 0)
                send_all(fd, head + "Content-Base: rtsp://127.0.0.1/stream1/\r\nContent-Length: " +
                                 std::to_string(sizeof kSdp - 1) + "\r\n\r\n" + kSdp);
            else if (request.rfind("SETUP", 0) == 0)
                send_all(fd, head + "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 1234;timeout=2\r\n\r\n");
            else if (request.rfind("PLAY", 0) == 0) {
                send_all(fd, head + "Session: 1234\r\n\r\n" + after_play_);
                playing = true;
                // This leaves only the inner loop; the check behind that loop ends the connection.
                if (close_after_) break;
            } else
                send_all(fd, head + "\r\n");
        }
        if (playing && close_after_) break;
    }
    ::close(fd);
}

}  // namespace sstest
