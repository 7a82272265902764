// One client connection of camsim's RTSP server: requests in, replies out,
// one media session with its RTP stream.
#pragma once

#include <atomic>

#include "tools/camsim/options.h"
#include "tools/camsim/rtsp/clip.h"

namespace camsim {

// Serves fd until the client closes, a fault ends it, or stop is set; closes fd.
void serve_rtsp_connection(int fd, const Options& options, const Clip& clip, std::atomic<bool>& stop);

}  // namespace camsim
