// Frame rate, bit rate and key-frame distance of one stream, over the frames
// of the last two seconds. The maker's FeedData adds every packed frame it
// hands out; the host's queries read the figures from any thread.
#pragma once

#include <mutex>

#include "host/host_api.h"

class HOST_API TFpsBrCalculator {
public:
    static constexpr long long kWindowUs = 2000000;
    // Enough records for two seconds of 60 frames per second.
    static constexpr int kMaxFrames = 128;

    void add_frame(int bytes, bool key_frame);
    void add_frame_at(long long time_us, int bytes, bool key_frame);

    // fps in frames per second and bitrate in kilobits per second, both
    // rounded, over the frames inside the window; 0 with fewer than two frames.
    void get_fps_and_br(int& fps, int& bitrate);
    // gop: frames from one key frame to the next, as last seen; 0 before two key frames.
    void get_fps_and_br_and_gop(int& fps, int& bitrate, int& gop);
    void get_fps_and_br_at(long long now_us, int& fps, int& bitrate);

    void reset();

private:
    struct Record {
        long long time_us;
        int bytes;
    };
    void rates_locked(long long now_us, int& fps, int& bitrate) const;

    std::mutex mutex_;
    Record records_[kMaxFrames] = {};
    int newest_ = -1;  // index of the newest record
    int count_ = 0;
    int frames_since_key_ = -1;  // -1: no key frame seen yet
    int gop_ = 0;
};
