/*
 * Builds RTP packets byte by byte and exchanges them with the code under test over UDP on
 * 127.0.0.1. build_packet() writes the fixed header and then adds or cuts whatever the shape asks
 * for, and Sender passes the result to a port. Listener is the other direction: it binds a port
 * and waits for one datagram at a time. Both own their socket and close it when destroyed.
 */
#include "tests/rtp/rtp_test_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rtptest {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Most significant byte first, as RTP requires: 0xCAFE0001 becomes CA FE 00 01.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

}  // namespace

std::string payload_for(uint16_t seq) { return "payload-" + std::to_string(seq); }

std::vector<uint8_t> build_packet(const Packet& p) {
    std::vector<uint8_t> v;
    // The top two bits hold the version, 2 here. 0x20 announces padding, 0x10 an extension, and
    // the low four bits count the CSRCs; 15 of them would need 60 bytes.
    uint8_t b0 = 0x80;
    if (p.shape == Shape::kVersion1) b0 = 0x40;
    if (p.shape == Shape::kPadded || p.shape == Shape::kBadPadding) b0 |= 0x20;
    if (p.shape == Shape::kExtended || p.shape == Shape::kBadExtension) b0 |= 0x10;
    if (p.shape == Shape::kWithCsrcs) b0 |= 2;
    if (p.shape == Shape::kCsrcBeyondEnd) b0 |= 15;
    v.push_back(b0);
    v.push_back(96);
    v.push_back(static_cast<uint8_t>(p.seq >> 8));
    v.push_back(static_cast<uint8_t>(p.seq));
    put32(v, 90u * p.seq);
    put32(v, p.ssrc);
    if (p.shape == Shape::kTooShort) return std::vector<uint8_t>(v.begin(), v.begin() + 8);
    if (p.shape == Shape::kWithCsrcs) {
        put32(v, 0x11111111);
        put32(v, 0x22222222);
    }
    if (p.shape == Shape::kExtended) {
        v.insert(v.end(), {0xBE, 0xDE, 0x00, 0x02});
        put32(v, 0xAAAAAAAA);
        put32(v, 0xBBBBBBBB);
    }
    // Claims 0x40 words, 256 bytes, far more than the payload that follows.
    if (p.shape == Shape::kBadExtension) v.insert(v.end(), {0xBE, 0xDE, 0x00, 0x40});
    std::string payload = payload_for(p.seq);
    v.insert(v.end(), payload.begin(), payload.end());
    // The last byte gives the padding length and counts itself.
    if (p.shape == Shape::kPadded) v.insert(v.end(), {0, 0, 3});
    if (p.shape == Shape::kBadPadding) v.push_back(200);
    return v;
}

Sender::Sender() { fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }
Sender::~Sender() {
    if (fd_ >= 0) ::close(fd_);
}

void Sender::send(const Packet& p, int port) { send_raw(build_packet(p), port); }

void Sender::send_raw(const std::vector<uint8_t>& bytes, int port) {
    sockaddr_in to = loopback(port);
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

Listener::Listener(int port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        // Makes ok() false and lets receive() return empty at once.
        fd_ = -1;
    }
}

Listener::~Listener() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<uint8_t> Listener::receive(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout and a poll error look the same to the caller: no bytes.
    if (fd_ < 0 || ::poll(&p, 1, timeout_ms) <= 0) return {};
    std::vector<uint8_t> buf(2048);
    ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

}  // namespace rtptest
