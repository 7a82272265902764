#include "pelco/control/frame_rate_gate.h"

#include "host/log.h"

int32_t sg_s32FrameRate[PELCO_MAX_CHANNELS] = {0};

bool frame_rate_already_pushed(int channel, int32_t frame_rate) {
    if (channel < 0 || channel >= PELCO_MAX_CHANNELS) {
        log_Debug("pelco(%d) frame-rate gate skipped: channel outside 0..%d", channel, PELCO_MAX_CHANNELS - 1);
        return false;
    }
    if (sg_s32FrameRate[channel] == frame_rate) return true;
    // Recorded before anything is sent: a failed push is not retried with the same code.
    sg_s32FrameRate[channel] = frame_rate;
    return false;
}
