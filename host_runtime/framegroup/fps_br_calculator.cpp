#include "host/fps_br_calculator.h"

#include <time.h>

namespace {

// The coarse clock costs a fraction of the precise one, and its few
// milliseconds of resolution are nothing against a two-second window.
long long now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

int rounded(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

void TFpsBrCalculator::add_frame(int bytes, bool key_frame) { add_frame_at(now_us(), bytes, key_frame); }

void TFpsBrCalculator::add_frame_at(long long time_us, int bytes, bool key_frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_ = (newest_ + 1) % kMaxFrames;
    records_[newest_] = {time_us, bytes > 0 ? bytes : 0};
    if (count_ < kMaxFrames) ++count_;
    if (key_frame) {
        if (frames_since_key_ >= 0) gop_ = frames_since_key_ + 1;
        frames_since_key_ = 0;
    } else if (frames_since_key_ >= 0) {
        ++frames_since_key_;
    }
}

// Rates over the span from the oldest record inside the window to the newest:
// n records make n - 1 intervals, and the oldest record's bytes belong to the
// interval before the span.
void TFpsBrCalculator::rates_locked(long long now, int& fps, int& bitrate) const {
    fps = 0;
    bitrate = 0;
    if (count_ < 2) return;
    const long long newest_time = records_[newest_].time_us;
    if (now - newest_time > kWindowUs) return;  // the stream has stopped
    long long bytes = 0;
    int intervals = 0;
    long long oldest_time = newest_time;
    for (int i = 0; i < count_ - 1; ++i) {
        const Record& later = records_[(newest_ - i + kMaxFrames) % kMaxFrames];
        const Record& earlier = records_[(newest_ - i - 1 + kMaxFrames) % kMaxFrames];
        if (now - earlier.time_us > kWindowUs) break;
        bytes += later.bytes;
        ++intervals;
        oldest_time = earlier.time_us;
    }
    const long long span = newest_time - oldest_time;
    if (intervals == 0 || span <= 0) return;
    fps = rounded(intervals * 1e6 / static_cast<double>(span));
    bitrate = rounded(static_cast<double>(bytes) * 8.0 * 1e3 / static_cast<double>(span));
}

void TFpsBrCalculator::get_fps_and_br(int& fps, int& bitrate) { get_fps_and_br_at(now_us(), fps, bitrate); }

void TFpsBrCalculator::get_fps_and_br_at(long long now, int& fps, int& bitrate) {
    std::lock_guard<std::mutex> lock(mutex_);
    rates_locked(now, fps, bitrate);
}

void TFpsBrCalculator::get_fps_and_br_and_gop(int& fps, int& bitrate, int& gop) {
    std::lock_guard<std::mutex> lock(mutex_);
    rates_locked(now_us(), fps, bitrate);
    gop = gop_;
}

void TFpsBrCalculator::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_ = -1;
    count_ = 0;
    frames_since_key_ = -1;
    gop_ = 0;
}
