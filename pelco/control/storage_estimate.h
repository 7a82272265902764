// Control command 3: the recording space of one hour, in the host's unit / 1024.
#pragma once

#include <cstdint>

// Extra bytes per hour's estimate when audio is recorded.
constexpr int PELCO_AUDIO_ALLOWANCE = 3515;

// fps x frame_size x 3600 (+ the audio allowance when audio is 1) / 1024,
// formed in 64 bits and clamped to the int range.
int32_t storage_estimate(int32_t fps, int32_t frame_size, int32_t audio);
