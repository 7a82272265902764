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
// A non-zero answer makes every later rtp_speeder_init fail with it and do
// nothing, as a receiver that has run out of channels; 0 restores it. For
// tests of what a driver does when the receiver refuses.
HOST_API void rtp_speeder_set_init_answer(int answer);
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
HOST_API int rtp_speeder_get_data(int nvr_channel_id, unsigned char* buf, int len, unsigned int& seq,
                                  int flags);

// Readiness notification for reader threads that would otherwise spin on
// rtp_speeder_get_data: waits until the channel has a queued payload or
// timeout_ms passes. 1: data is queued; 0: time-out; -1: unknown channel.
HOST_API int rtp_speeder_wait(int nvr_channel_id, int timeout_ms);

// Counters of a channel since its rtp_speeder_init, for tests and the runner.
struct rtp_speeder_stats_st {
    unsigned long long queued;         // payloads queued
    unsigned long long overflowed;     // dropped because the queue was full
    unsigned long long oversized;      // dropped for being longer than RTP_SPEEDER_MAX_PAYLOAD
    unsigned long long foreign_ssrc;   // dropped as another sender's
};
HOST_API int rtp_speeder_get_stats(int nvr_channel_id, rtp_speeder_stats_st* out);

// The host's RTSP speeder set-up for the stream session of a channel.
HOST_API int rtsp_speeder_init(int nvr_channel_id);
