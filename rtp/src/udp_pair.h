// The two non-blocking UDP sockets of a session: RTP on the port base, RTCP
// on the port above it.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

#include "rtpudpv4transmitter.h"

namespace jrtplib::internal {

class UdpPair {
public:
    UdpPair() = default;
    ~UdpPair() { close(); }
    UdpPair(const UdpPair&) = delete;
    UdpPair& operator=(const UdpPair&) = delete;

    // 0, or ERR_RTP_UDPV4TRANS_*.
    int open(const RTPUDPv4TransmissionParams& params);
    void close();
    bool is_open() const { return rtp_fd_ >= 0; }
    int rtp_fd() const { return rtp_fd_; }
    int rtcp_fd() const { return rtcp_fd_; }
    uint16_t portbase() const { return portbase_; }

    // Sends without blocking; a full socket buffer drops the datagram.
    void send_rtcp(uint32_t ip, uint16_t port, const uint8_t* data, size_t length);

private:
    int rtp_fd_ = -1;
    int rtcp_fd_ = -1;
    uint16_t portbase_ = 0;
};

}  // namespace jrtplib::internal
