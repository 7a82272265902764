#include "pelco/camera_link/connection_ranges.h"

#include "host/channel_limit.h"
#include "host/log.h"
#include "pelco/source/pelco_media_source.h"

bool is_port_number(int port) { return port >= PELCO_MIN_PORT && port <= PELCO_MAX_PORT; }

bool is_host_channel(int channel) { return channel >= 0 && channel < HOST_CHANNEL_COUNT; }

bool camera_ports_refused(const TPelcoMediaSource& camera) {
    if (is_port_number(camera.port) && is_port_number(camera.rtsp_port)) return false;
    log_Debug("pelco(%d) camera port refused: HTTP or RTSP port outside 1 to 65535", camera.nvr_channel_id);
    return true;
}

bool channel_ports_refused(const TPelcoMediaSource& camera) {
    if (!is_host_channel(camera.nvr_channel_id)) {
        log_Debug("pelco(%d) channel refused: outside 0 to %d", camera.nvr_channel_id, HOST_CHANNEL_COUNT - 1);
        return true;
    }
    if (!is_port_number(camera.rtp_port_base)) {
        log_Debug("pelco(%d) RTP port base refused: outside 1 to 65535", camera.nvr_channel_id);
        return true;
    }
    return false;
}
