// A camera-side UDP socket on 127.0.0.1 that sends hand-made RTP packets,
// well-formed or broken in the ways cameras and networks break them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rtptest {

enum class Shape {
    kPlain,
    kPadded,         // three padding bytes, counted in the last one
    kExtended,       // an 8-byte header extension
    kWithCsrcs,      // two contributing sources
    kTooShort,       // 8 bytes, less than the fixed header
    kCsrcBeyondEnd,  // CSRC count larger than the packet
    kBadExtension,   // extension length runs past the end
    kBadPadding,     // padding count larger than the payload
    kVersion1,
};

struct Packet {
    uint32_t ssrc;
    uint16_t seq;
    Shape shape = Shape::kPlain;
};

// The payload every packet of a given seq carries, so a test can tell them apart.
std::string payload_for(uint16_t seq);
std::vector<uint8_t> build_packet(const Packet& p);

class Sender {
public:
    Sender();
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    void send(const Packet& p, int port);
    void send_raw(const std::vector<uint8_t>& bytes, int port);

private:
    int fd_ = -1;
};

// A UDP socket bound on 127.0.0.1:port, to receive what the receiver sends.
class Listener {
public:
    explicit Listener(int port);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    bool ok() const { return fd_ >= 0; }
    // One datagram within timeout_ms, or empty.
    std::vector<uint8_t> receive(int timeout_ms);

private:
    int fd_ = -1;
};

}  // namespace rtptest
