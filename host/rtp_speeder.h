// The host's RTP receive helper: one host thread waits on the sockets of
// every registered RTP session (epoll), lets each session read its packets
// in batches and send its receiver reports (Poll), and queues the payloads
// per channel for the read path, which takes them without blocking.
#pragma once

#include "host/host_api.h"

namespace jrtplib {
class RTPSession;
}

// Payloads queued per channel; beyond that the oldest is dropped, so a
// reader that falls behind loses old packets, never recent ones. A 1080p key
// frame arrives as a burst of well over a hundred packets, and with 192
// channels a reader thread may wake late: 512 (1 MiB a channel) rode out
// 192 channels of 1080p in the load run without a drop, where 128 lost 1 %.
constexpr int RTP_SPEEDER_QUEUE_PACKETS = 512;
// Longest payload queued; longer packets are dropped on arrival.
constexpr int RTP_SPEEDER_MAX_PAYLOAD = 2048;
// After this long without a packet from the session's current sender, a
// packet of another SSRC is taken as the camera restarting; until then other
// senders' packets are dropped.
constexpr int RTP_SPEEDER_SSRC_SWITCH_MS = 1000;

// Prepares the channel's queue and starts the receive thread if needed.
// 0: ready; -1: no queue could be made (too many channels).
HOST_API int rtp_speeder_init(int nvr_channel_id);
// Receives the session's packets for the channel from now on; the channel's
// queue is emptied first. 0, or -1 (channel not initialised, null or
// uncreated session, socket not watchable).
HOST_API int rtp_speeder_register(int nvr_channel_id, jrtplib::RTPSession* session, int flags);
// Returns only once the receive thread no longer touches the session, so the
// caller may destroy it right after. 0, or -1 when it was not registered.
HOST_API int rtp_speeder_unregister(int nvr_channel_id, jrtplib::RTPSession* session, int flags);
// Copies the next queued payload of the channel (at most len bytes) and
// answers its length; 0 when none is queued; -1 when the next payload is
// longer than len (it is dropped) or the channel is unknown. Never blocks;
// seq receives the packet's RTP sequence number.
HOST_API int rtp_speeder_get_data(int nvr_channel_id, unsigned char* buf, int len, unsigned int& seq, int flags);

// The host's RTSP speeder set-up for the stream session of a channel.
HOST_API int rtsp_speeder_init(int nvr_channel_id);
