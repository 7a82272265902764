#include "pelco/control/bit_rate_band.h"

#include <algorithm>

BitRateBand bit_rate_band(int32_t min_bitrate, int32_t max_bitrate, int32_t video_quality) {
    BitRateBand band;
    if (max_bitrate <= min_bitrate) return band;
    // Every code above 10 lands on max and every code below 1 on min after
    // clamping, so pinning q to [-1, 11] changes no result and bounds the products.
    const int64_t q = std::clamp<int64_t>(video_quality, -1, 11);
    const int64_t low = min_bitrate, high = max_bitrate;
    const int64_t range = high - low;
    const int64_t x = range * q;
    auto inside = [&](int64_t v) { return static_cast<int32_t>(std::clamp(v, low, high)); };
    band.usable = true;
    band.upper = inside(x / 10 + low);
    band.lower = inside((x - range) / 10 + low);
    band.middle = inside(((2 * q - 1) * range) / 20 + low);
    return band;
}
