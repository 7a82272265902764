// Kinds of transport and receive filtering an RTP session can be created with.
#pragma once

namespace jrtplib {

class RTPTransmissionParams;

class RTPTransmitter {
public:
    enum TransmissionProtocol { IPv4UDPProto, IPv6UDPProto, TCPProto, UserDefinedProto };
    // Only AcceptAll is implemented: cameras are reached by unicast and any
    // sender on the session's ports is taken.
    enum ReceiveMode { AcceptAll, AcceptSome, IgnoreSome };
};

// Base of the transport-specific parameters handed to RTPSession::Create.
class RTPTransmissionParams {
public:
    virtual ~RTPTransmissionParams() {}
    RTPTransmitter::TransmissionProtocol GetTransmissionProtocol() const { return protocol; }

protected:
    explicit RTPTransmissionParams(RTPTransmitter::TransmissionProtocol p) : protocol(p) {}

private:
    RTPTransmitter::TransmissionProtocol protocol;
};

// What a created session tells about its transport (see GetTransmissionInfo).
class RTPTransmissionInfo {
public:
    virtual ~RTPTransmissionInfo() {}
    RTPTransmitter::TransmissionProtocol GetTransmissionProtocol() const { return protocol; }

protected:
    explicit RTPTransmissionInfo(RTPTransmitter::TransmissionProtocol p) : protocol(p) {}

private:
    RTPTransmitter::TransmissionProtocol protocol;
};

}  // namespace jrtplib
