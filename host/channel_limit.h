// Channels of one recorder: the host numbers them 0 to HOST_CHANNEL_COUNT - 1,
// and tables kept per channel have this many entries.
#pragma once

constexpr int HOST_CHANNEL_COUNT = 192;
