#include "rtpipv4address.h"

#include <cstdio>

namespace jrtplib {
namespace {

uint32_t from_bytes(const uint8_t ip[4]) {
    return (uint32_t{ip[0]} << 24) | (uint32_t{ip[1]} << 16) | (uint32_t{ip[2]} << 8) | uint32_t{ip[3]};
}

}  // namespace

RTPIPv4Address::RTPIPv4Address(uint32_t ip_, uint16_t port_, bool rtcpmux)
    : RTPAddress(IPv4Address), ip(ip_), port(port_), rtcpsendport(rtcpmux ? port_ : static_cast<uint16_t>(port_ + 1)) {}

RTPIPv4Address::RTPIPv4Address(uint32_t ip_, uint16_t port_, uint16_t rtcpsendport_)
    : RTPAddress(IPv4Address), ip(ip_), port(port_), rtcpsendport(rtcpsendport_) {}

RTPIPv4Address::RTPIPv4Address(const uint8_t ip_[4], uint16_t port_, bool rtcpmux)
    : RTPIPv4Address(from_bytes(ip_), port_, rtcpmux) {}

RTPIPv4Address::RTPIPv4Address(const uint8_t ip_[4], uint16_t port_, uint16_t rtcpsendport_)
    : RTPIPv4Address(from_bytes(ip_), port_, rtcpsendport_) {}

bool RTPIPv4Address::IsSameAddress(const RTPAddress* addr) const {
    if (!addr || addr->GetAddressType() != IPv4Address) return false;
    const auto* other = static_cast<const RTPIPv4Address*>(addr);
    return other->ip == ip && other->port == port;
}

bool RTPIPv4Address::IsFromSameHost(const RTPAddress* addr) const {
    if (!addr || addr->GetAddressType() != IPv4Address) return false;
    return static_cast<const RTPIPv4Address*>(addr)->ip == ip;
}

std::string RTPIPv4Address::GetAddressString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF, static_cast<unsigned>(port));
    return text;
}

}  // namespace jrtplib
