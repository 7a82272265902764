// Models 2 and 4 push their frame rate only when it changed since the last
// push begun on the channel; this remembers that code per host channel.
#pragma once

#include <cstdint>

#include "host/channel_limit.h"

constexpr int PELCO_MAX_CHANNELS = HOST_CHANNEL_COUNT;

extern int32_t sg_s32FrameRate[PELCO_MAX_CHANNELS];

// True when channel already had frame_rate pushed; otherwise records it and
// returns false. A channel outside the table has no gate: always false,
// nothing read or written.
bool frame_rate_already_pushed(int channel, int32_t frame_rate);
