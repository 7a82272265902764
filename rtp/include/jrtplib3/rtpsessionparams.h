// Settings of an RTP session that do not depend on the transport.
#pragma once

#include <string>
#include "rtptransmitter.h"

#include "rtptypes.h"

namespace jrtplib {

class RTPSessionParams {
public:
    RTPSessionParams() {}

    // No receive thread exists in this library: the owner polls. Asking for
    // one is refused (negative).
    int SetUsePollThread(bool usethread);
    bool IsUsingPollThread() const { return false; }

    void SetMaximumPacketSize(size_t max) { maxpacksize = max; }
    size_t GetMaximumPacketSize() const { return maxpacksize; }
    void SetAcceptOwnPackets(bool accept) { acceptown = accept; }
    bool AcceptOwnPackets() const { return acceptown; }
    void SetReceiveMode(RTPTransmitter::ReceiveMode recvmode) { receivemode = recvmode; }
    RTPTransmitter::ReceiveMode GetReceiveMode() const { return receivemode; }
    void SetOwnTimestampUnit(double tsunit) { owntsunit = tsunit; }
    double GetOwnTimestampUnit() const { return owntsunit; }
    void SetCNAME(const std::string& s) { cname = s; }
    std::string GetCNAME() const { return cname; }

private:
    size_t maxpacksize = 1400;
    bool acceptown = false;
    RTPTransmitter::ReceiveMode receivemode = RTPTransmitter::AcceptAll;
    double owntsunit = -1;
    std::string cname;
};

}  // namespace jrtplib
