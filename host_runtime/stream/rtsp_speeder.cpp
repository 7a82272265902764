// The host's per-channel RTSP speeder set-up. The stand-in's stream session
// reads its own socket, so there is nothing to prepare: every channel is ready.
#include "host/rtp_speeder.h"

int rtsp_speeder_init(int) { return 0; }
