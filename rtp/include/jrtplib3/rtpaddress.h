// Abstract network address of an RTP peer.
#pragma once

#include <string>

namespace jrtplib {

class RTPAddress {
public:
    enum AddressType { IPv4Address, IPv6Address, ByteAddress, UserDefinedAddress, TCPAddress };

    AddressType GetAddressType() const { return addresstype; }
    virtual bool IsSameAddress(const RTPAddress* addr) const = 0;
    virtual bool IsFromSameHost(const RTPAddress* addr) const = 0;
    virtual std::string GetAddressString() const = 0;
    virtual ~RTPAddress() {}

protected:
    explicit RTPAddress(AddressType t) : addresstype(t) {}

private:
    const AddressType addresstype;
};

}  // namespace jrtplib
