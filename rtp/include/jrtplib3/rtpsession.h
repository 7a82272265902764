// An RTP session over UDP/IPv4 (RFC 3550): receives the packets of every
// source that sends to the port base, tracks each source's sequence numbers,
// answers with receiver reports on the port above, and says goodbye with a
// BYE. Not thread-safe: one thread at a time calls Poll and the data access
// functions (between BeginDataAccess and EndDataAccess).
#pragma once

#include <memory>

#include "rtpaddress.h"
#include "rtppacket.h"
#include "rtpsessionparams.h"
#include "rtptimeutilities.h"
#include "rtptransmitter.h"
#include "rtptypes.h"

namespace jrtplib {

class RTPRandom;
class RTPMemoryManager;
namespace internal {
struct SessionState;
}

class RTPSession {
public:
    // Both arguments are accepted for source compatibility and not used.
    RTPSession(RTPRandom* rnd = 0, RTPMemoryManager* mgr = 0);
    virtual ~RTPSession();
    RTPSession(const RTPSession&) = delete;
    RTPSession& operator=(const RTPSession&) = delete;

    // Binds the RTP and RTCP sockets. Negative: ERR_RTP_* (the session stays
    // unusable); only IPv4UDPProto is available.
    int Create(const RTPSessionParams& sessparams, const RTPTransmissionParams* transparams = 0,
               RTPTransmitter::TransmissionProtocol proto = RTPTransmitter::IPv4UDPProto);
    // Closes the sockets without a BYE.
    void Destroy();
    // Sends an RTCP BYE to every destination, then closes; never waits longer
    // than maxwaittime (the send itself does not block).
    void BYEDestroy(const RTPTime& maxwaittime, const void* reason, size_t reasonlength);
    bool IsActive();

    uint32_t GetLocalSSRC();
    int AddDestination(const RTPAddress& addr);
    int DeleteDestination(const RTPAddress& addr);
    void ClearDestinations();

    // The sockets of a created session (an RTPUDPv4TransmissionInfo), or null.
    RTPTransmissionInfo* GetTransmissionInfo();
    void DeleteTransmissionInfo(RTPTransmissionInfo* inf);

    // Reads whatever the sockets hold (in batches, never blocking) and sends
    // a receiver report when one is due. 0, or ERR_RTP_SESSION_NOTCREATED.
    int Poll();

    void BeginDataAccess();
    void EndDataAccess();
    // Walk the validated sources that have queued packets.
    bool GotoFirstSourceWithData();
    bool GotoNextSourceWithData();
    // The current source's next packet in sequence order, or null. The packet
    // stays valid until DeletePacket.
    RTPPacket* GetNextPacket();
    void DeletePacket(RTPPacket* p);

private:
    std::unique_ptr<internal::SessionState> state;
};

}  // namespace jrtplib
