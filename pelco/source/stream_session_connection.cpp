// Connection of models 2 to 6 through the host's complete stream session.
#include <cstdio>
#include <cstring>

#include "host/log.h"
#include "host/rtp_speeder.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

int TPelcoMediaSource::createRTSPconnection() {
    char url[128];
    std::memset(url, 0, sizeof url);
    const int n = std::snprintf(url, sizeof url, "rtsp://%s/stream1", ip_address.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof url) {
        // A cut URL would name another resource of the camera.
        log_Debug("pelco(%d) camera address too long for the stream URL", nvr_channel_id);
        return ERR_FAILED;
    }
    bool reduced = is_model(2) || is_model(4);
    if (reduced && !rtsp_speeder_started) {
        rtsp_speeder_init(nvr_channel_id);
        rtsp_speeder_started = true;  // once per source, whatever it answered
    }
    TRTPProtocolType protocol = reduced ? static_cast<TRTPProtocolType>(3) : static_cast<TRTPProtocolType>(1);
    stream_session.init(ip_address, std::string(url), user_name, password, protocol, true, rtsp_port, rtp_port_base,
                        nvr_channel_id, "User-Agent: NVR\r\n", std::string(), 0, nic_dev, test_connection, false,
                        IsMultiStreamingMode(), false, std::string());
    if (reduced) stream_session.use_speeder_preload = false;
    else stream_session.set_keep_alive(true, 30, false);
    int r = stream_session.CreateRtspConnection(1, false);
    if (r != 0) return r;
    reconnect = false;
    std::memset(frame_header.fcc, 0, sizeof frame_header.fcc);
    std::memcpy(frame_header.fcc, frame_header.rec_file_fmt == REC_FMT_H264 ? FCC_H264 : FCC_JPEG, 4);
    return 0;
}
