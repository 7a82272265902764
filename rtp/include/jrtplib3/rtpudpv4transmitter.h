// Parameters and information of the UDP over IPv4 transport: RTP on the port
// base, RTCP on the port above it.
#pragma once

#include "rtptransmitter.h"
#include "rtptypes.h"

namespace jrtplib {

typedef int SocketType;

class RTPUDPv4TransmissionParams : public RTPTransmissionParams {
public:
    RTPUDPv4TransmissionParams() : RTPTransmissionParams(RTPTransmitter::IPv4UDPProto) {}

    // Host byte order; 0 binds every interface.
    void SetBindIP(uint32_t ip) { bindIP = ip; }
    void SetPortbase(uint16_t pbase) { portbase = pbase; }
    void SetMulticastTTL(uint8_t mcastTTL) { multicastTTL = mcastTTL; }
    void SetRTPReceiveBuffer(int s) { rtprecvbuf = s; }
    void SetRTCPReceiveBuffer(int s) { rtcprecvbuf = s; }
    void SetAllowOddPortbase(bool f) { allowoddportbase = f; }

    uint32_t GetBindIP() const { return bindIP; }
    uint16_t GetPortbase() const { return portbase; }
    uint8_t GetMulticastTTL() const { return multicastTTL; }
    int GetRTPReceiveBuffer() const { return rtprecvbuf; }
    int GetRTCPReceiveBuffer() const { return rtcprecvbuf; }
    bool GetAllowOddPortbase() const { return allowoddportbase; }

private:
    uint32_t bindIP = 0;
    uint16_t portbase = 5000;
    uint8_t multicastTTL = 1;
    // Large enough for a burst of an I-frame at high bitrate between two polls.
    int rtprecvbuf = 1 << 20;
    int rtcprecvbuf = 32768;
    bool allowoddportbase = false;
};

class RTPUDPv4TransmissionInfo : public RTPTransmissionInfo {
public:
    RTPUDPv4TransmissionInfo(SocketType rtpsock, SocketType rtcpsock, uint16_t rtpport, uint16_t rtcpport)
        : RTPTransmissionInfo(RTPTransmitter::IPv4UDPProto),
          rtpsocket(rtpsock),
          rtcpsocket(rtcpsock),
          rtpPort(rtpport),
          rtcpPort(rtcpport) {}

    SocketType GetRTPSocket() const { return rtpsocket; }
    SocketType GetRTCPSocket() const { return rtcpsocket; }
    uint16_t GetRTPPort() const { return rtpPort; }
    uint16_t GetRTCPPort() const { return rtcpPort; }

private:
    SocketType rtpsocket, rtcpsocket;
    uint16_t rtpPort, rtcpPort;
};

}  // namespace jrtplib
