// Rates over the sliding window, fed with explicit times.
#include <gtest/gtest.h>

#include "host/fps_br_calculator.h"

namespace {

struct RateCase {
    const char* name;
    int frames;
    long long interval_us;
    int bytes;
    int key_every;             // 0: no key frames
    long long query_after_us;  // after the last frame
    int want_fps, want_kbps, want_gop;
};

TEST(FpsBrCalculator, Rates) {
    const RateCase cases[] = {
        {"steady_30fps", 60, 33333, 1000, 30, 0, 30, 240, 30},
        {"steady_25fps_gop_12", 50, 40000, 2500, 12, 10000, 25, 500, 12},
        {"window_keeps_only_two_seconds", 100, 50000, 1250, 0, 0, 20, 200, 0},
        {"record_ring_bounds_a_fast_stream", 300, 10000, 125, 0, 0, 100, 100, 0},
        {"stopped_stream_reads_zero", 60, 33333, 1000, 30, 3000000, 0, 0, 30},
        {"single_frame_has_no_rate", 1, 33333, 1000, 1, 0, 0, 0, 0},
    };
    for (const RateCase& c : cases) {
        TFpsBrCalculator calc;
        long long t = 1000000;
        for (int i = 0; i < c.frames; ++i, t += c.interval_us)
            calc.add_frame_at(t, c.bytes, c.key_every > 0 && i % c.key_every == 0);
        int fps = -1, kbps = -1;
        calc.get_fps_and_br_at(t - c.interval_us + c.query_after_us, fps, kbps);
        EXPECT_EQ(fps, c.want_fps) << c.name;
        EXPECT_EQ(kbps, c.want_kbps) << c.name;
        int gop = -1, ignored;
        calc.get_fps_and_br_and_gop(ignored, ignored, gop);
        EXPECT_EQ(gop, c.want_gop) << c.name;
    }
}

TEST(FpsBrCalculator, ResetForgetsEverything) {
    TFpsBrCalculator calc;
    for (int i = 0; i < 10; ++i) calc.add_frame_at(i * 40000, 100, i % 5 == 0);
    calc.reset();
    int fps = -1, kbps = -1;
    calc.get_fps_and_br_at(400000, fps, kbps);
    EXPECT_EQ(fps, 0);
    EXPECT_EQ(kbps, 0);
}

}  // namespace
