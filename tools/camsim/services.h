// The two faces of the simulated camera. Each runs on its own thread over a
// socket that main() has already bound and put into listening state, and
// returns once stop is set (checked at least every 100 ms).
#pragma once

#include <atomic>

#include "tools/camsim/options.h"

namespace camsim {

// SOAP 1.1 control services on the camera's HTTP port.
void serve_soap(int listen_fd, const Options& options, std::atomic<bool>& stop);

// RTSP server, with RTP over UDP or interleaved in the RTSP connection.
void serve_rtsp(int listen_fd, const Options& options, std::atomic<bool>& stop);

}  // namespace camsim
