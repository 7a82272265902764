#include "bench/support/loopback_session.h"

#include <netinet/in.h>

#include "rtpsessionparams.h"
#include "rtpudpv4transmitter.h"

namespace bench {

int open_loopback_session(jrtplib::RTPSession& session, uint16_t port) {
    jrtplib::RTPUDPv4TransmissionParams tp;
    tp.SetPortbase(port);
    tp.SetBindIP(INADDR_LOOPBACK);
    jrtplib::RTPSessionParams sp;
    sp.SetOwnTimestampUnit(1.0 / 90000);
    sp.SetCNAME("bench@localhost");  // JRTPLIB finds no login name of its own without a terminal
    return session.Create(sp, &tp);
}

}  // namespace bench
