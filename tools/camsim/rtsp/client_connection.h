// One client connection of camsim's RTSP server: requests in, replies out,
// one media session with its RTP stream.
//
// The camera's habits: DESCRIBE only on /stream1, Content-Base /stream1/,
// one video track "track1", PLAY on the /channel1/ aggregate (or /stream1),
// Session time-out 60 s kept alive by any request or RTCP.
//
// --fault switches of the RTSP face (METHOD is e.g. DESCRIBE):
//   status-<method>=CODE  answer that request with CODE (4xx/5xx)
//   vanish=METHOD         close the connection on that request, unanswered
//   garble=METHOD         answer it with bytes that are no RTSP reply
//   huge-reply=METHOD     announce a body far beyond any client's limit
//   slow=MS               wait MS before every reply
//   no-video              the SDP holds an audio track only
//   no-server-port        SETUP's Transport carries no server_port
//   oversize-sps          sprop-parameter-sets with a 300-byte SPS
//   bad-sprop             sprop-parameter-sets that are not base64
//   session-timeout=S     announce and enforce a session time-out of S
// and of the RTP stream (rtp_stream.h):
//   loss=P, reorder=P, duplicate=P   per-packet chances (seed=N for the draw)
//   drop-after=N          send N packets, then nothing
//   seq-start=N           first sequence number (wrap-around tests)
//   stap-a                SPS and PPS of a key frame as one STAP-A packet
//   unknown-nal           a NAL type 30 packet before every key frame
//   mtu=N                 payloads of at most N bytes (16..1400), so pictures
//                         arrive in more fragments
#pragma once

#include <atomic>

#include "tools/camsim/options.h"
#include "tools/camsim/rtsp/clip.h"

namespace camsim {

// Serves fd until the client closes, a fault ends it, or stop is set; closes fd.
void serve_rtsp_connection(int fd, const Options& options, const Clip& clip, std::atomic<bool>& stop);

}  // namespace camsim
