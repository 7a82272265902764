// An IPv4 address and port, both in host byte order.
#pragma once

#include "rtpaddress.h"
#include "rtptypes.h"

namespace jrtplib {

class RTPIPv4Address : public RTPAddress {
public:
    RTPIPv4Address(uint32_t ip = 0, uint16_t port = 0, bool rtcpmux = false);
    RTPIPv4Address(uint32_t ip, uint16_t port, uint16_t rtcpsendport);
    RTPIPv4Address(const uint8_t ip[4], uint16_t port = 0, bool rtcpmux = false);
    RTPIPv4Address(const uint8_t ip[4], uint16_t port, uint16_t rtcpsendport);
    ~RTPIPv4Address() override {}

    void SetIP(uint32_t address) { ip = address; }
    void SetPort(uint16_t portnum) { port = portnum; }
    uint32_t GetIP() const { return ip; }
    uint16_t GetPort() const { return port; }
    // Where RTCP goes: the next port up unless told otherwise.
    uint16_t GetRTCPSendPort() const { return rtcpsendport; }

    bool IsSameAddress(const RTPAddress* addr) const override;
    bool IsFromSameHost(const RTPAddress* addr) const override;
    std::string GetAddressString() const override;

private:
    uint32_t ip;
    uint16_t port;
    uint16_t rtcpsendport;
};

}  // namespace jrtplib
