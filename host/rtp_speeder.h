// The host's RTP receive helper: a host thread receives the packets of every
// registered RTP session and queues them per channel for the read path.
#pragma once

#include "host/host_api.h"

namespace jrtplib {
class RTPSession;
}

// 0: the receiver is ready for the channel.
HOST_API int rtp_speeder_init(int nvr_channel_id);
HOST_API int rtp_speeder_register(int nvr_channel_id, jrtplib::RTPSession* session, int flags);
// Returns only once the receive thread no longer touches the session.
HOST_API int rtp_speeder_unregister(int nvr_channel_id, jrtplib::RTPSession* session, int flags);
// Copies the next queued payload of the channel (at most len bytes); answers
// its length, 0 when none is queued. Never blocks.
HOST_API int rtp_speeder_get_data(int nvr_channel_id, unsigned char* buf, int len, unsigned int& seq,
                                  int flags);
// The host's RTSP speeder set-up for the stream session of a channel.
HOST_API int rtsp_speeder_init(int nvr_channel_id);
