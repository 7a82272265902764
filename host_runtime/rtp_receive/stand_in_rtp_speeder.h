// The stand-in's RTP receive helper as the runner and the tests drive and
// watch it, beyond what a driver calls.
#pragma once

#include "host/rtp_speeder.h"

// A non-zero answer makes every later rtp_speeder_init fail with it and do
// nothing, as a receiver that has run out of channels; 0 restores it. For
// tests of what a driver does when the receiver refuses.
HOST_API void rtp_speeder_set_init_answer(int answer);

// Readiness notification for reader threads that would otherwise spin on
// rtp_speeder_get_data: waits until the channel has a queued payload or
// timeout_ms passes. 1: data is queued; 0: time-out; -1: unknown channel.
HOST_API int rtp_speeder_wait(int nvr_channel_id, int timeout_ms);

// Counters of a channel since its rtp_speeder_init, for tests and the runner.
struct rtp_speeder_stats_st {
    unsigned long long queued;        // payloads queued
    unsigned long long overflowed;    // dropped because the queue was full
    unsigned long long oversized;     // dropped for being longer than RTP_SPEEDER_MAX_PAYLOAD
    unsigned long long foreign_ssrc;  // dropped as another sender's
};
HOST_API int rtp_speeder_get_stats(int nvr_channel_id, rtp_speeder_stats_st* out);
