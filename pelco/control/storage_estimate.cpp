#include "pelco/control/storage_estimate.h"

#include <algorithm>
#include <climits>

int32_t storage_estimate(int32_t fps, int32_t frame_size, int32_t audio) {
    const int64_t per_second = static_cast<int64_t>(fps) * frame_size;  // fits: two 32-bit factors
    // Beyond these the hour overflows 64 bits, and its quotient the int range anyway.
    if (per_second > LLONG_MAX / 3600) return INT_MAX;
    if (per_second < LLONG_MIN / 3600) return INT_MIN;
    int64_t v = per_second * 3600;
    if (audio == 1) v += PELCO_AUDIO_ALLOWANCE;
    return static_cast<int32_t>(std::clamp<int64_t>(v / 1024, INT_MIN, INT_MAX));
}
