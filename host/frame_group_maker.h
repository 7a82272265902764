// The host's base of a channel's frame-group maker. The recorder feeds it
// every delivered packet through FeedData; a maker derived from it routes
// packets to its builders and answers the host's questions about a stream
// from a packet's media frame header (the void* of the getters).
#pragma once

#include "host/fps_br_calculator.h"
#include "host/host_api.h"
#include "host/object.h"

class TSharedObject;

class HOST_API TMediaFrameGroupMaker : public TObject {
public:
    explicit TMediaFrameGroupMaker(int channel);
    ~TMediaFrameGroupMaker() override;

    virtual int FlushData(unsigned long long stream, TSharedObject** out) = 0;
    virtual int get_resolution(void* header) = 0;
    virtual int get_frame_rate(void* header) = 0;
    virtual unsigned long long get_umsid(void* header) = 0;
    virtual int get_audio_fps(void* header) = 0;
    virtual int get_width(void*) { return 0; }
    virtual int get_height(void*) { return 0; }
    virtual int get_sample_rate(void* header) = 0;
    virtual int get_bits_per_sample(void* header) = 0;
    virtual int get_audio_channels(void* header) = 0;
    virtual int get_offset(int, void*) { return 0; }
    virtual int get_audio_type(void* header) = 0;
    virtual int get_audio_enabled(void* header) = 0;
    virtual int get_encryption_enabled(void*) { return 0; }
    virtual int get_watermark_enabled(void*) { return 0; }
    virtual int get_fisheye_type(void*) { return -1; }
    virtual int get_mount_type(void*) { return 0; }
    virtual int get_projection_type(void*) { return 0; }
    // Streams 0 to 4 have a calculator; any other number (a negative one
    // included) leaves the caller's ints as they were.
    virtual void get_fps_and_br_and_gop(int stream, int& fps, int& bitrate, int& gop) {
        if (static_cast<unsigned>(stream) < kRateStreams)
            fps_br_calculators[stream].get_fps_and_br_and_gop(fps, bitrate, gop);
    }
    virtual void get_fps_and_br(int stream, int& fps, int& bitrate) {
        if (static_cast<unsigned>(stream) < kRateStreams) fps_br_calculators[stream].get_fps_and_br(fps, bitrate);
    }
    virtual int proc_feed_data(unsigned long long stream, TSharedObject* packet, TSharedObject** out) = 0;

    // The host's entry for one packet: proc_feed_data, then the finished frame,
    // if any, is counted in its stream's calculator. The int is reserved and
    // not used by this host. A null out is allowed: a finished frame is released.
    int FeedData(unsigned long long stream, TSharedObject* packet, TSharedObject** out, int reserved);

    int channel() const { return channel_; }

    static constexpr unsigned kRateStreams = 5;
    TFpsBrCalculator fps_br_calculators[kRateStreams];

    TMediaFrameGroupMaker(const TMediaFrameGroupMaker&) = delete;
    TMediaFrameGroupMaker& operator=(const TMediaFrameGroupMaker&) = delete;

protected:
    int channel_;
};
