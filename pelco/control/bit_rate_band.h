// The camera's bit-rate range split into tenths: quality code q picks the
// q-th tenth (q = 1 the lowest, q = 10 the top one).
#pragma once

#include <cstdint>

struct BitRateBand {
    bool usable = false;  // false when the camera gave no range (max <= min)
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t middle = 0;
};

// Computed in 64 bits and kept inside [min_bitrate, max_bitrate], so no
// quality code pushes a bit rate the camera does not advertise.
BitRateBand bit_rate_band(int32_t min_bitrate, int32_t max_bitrate, int32_t video_quality);
