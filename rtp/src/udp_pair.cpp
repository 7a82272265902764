#include "udp_pair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include "rtperrors.h"

namespace jrtplib::internal {
namespace {

int bind_udp(uint32_t ip, uint16_t port, int receive_buffer, int& fd_out) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return ERR_RTP_UDPV4TRANS_CANTCREATESOCKET;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(ip);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    fd_out = fd;
    return 0;
}

}  // namespace

int UdpPair::open(const RTPUDPv4TransmissionParams& params) {
    uint16_t base = params.GetPortbase();
    if (base % 2 != 0 && !params.GetAllowOddPortbase()) return ERR_RTP_UDPV4TRANS_PORTBASENOTEVEN;
    if (base == 0xFFFF) return ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET;
    if (bind_udp(params.GetBindIP(), base, params.GetRTPReceiveBuffer(), rtp_fd_) != 0)
        return ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET;
    if (bind_udp(params.GetBindIP(), static_cast<uint16_t>(base + 1), params.GetRTCPReceiveBuffer(), rtcp_fd_) != 0) {
        close();
        return ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET;
    }
    portbase_ = base;
    return 0;
}

void UdpPair::close() {
    if (rtp_fd_ >= 0) ::close(rtp_fd_);
    if (rtcp_fd_ >= 0) ::close(rtcp_fd_);
    rtp_fd_ = rtcp_fd_ = -1;
}

void UdpPair::send_rtcp(uint32_t ip, uint16_t port, const uint8_t* data, size_t length) {
    if (rtcp_fd_ < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(ip);
    ::sendto(rtcp_fd_, data, length, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

}  // namespace jrtplib::internal
