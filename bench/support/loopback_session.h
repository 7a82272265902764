// An RTP session bound to 127.0.0.1 on a fixed port, for the receive
// benchmarks' simulated camera to send to.
#pragma once

#include <cstdint>

#include "rtpsession.h"

namespace bench {

// JRTPLIB's Create answer: 0 on success, negative on failure.
int open_loopback_session(jrtplib::RTPSession& session, uint16_t port);

}  // namespace bench
