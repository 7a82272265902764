// The own RTSP and RTP connection of models 0 and 1: the RTSP exchange
// through the host's client, then an RTP session on the channel's client port
// with the camera as its destination, and for H.264 the parameter sets and the
// picture size from the session description.
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/log.h"
#include "host/media_helpers.h"
#include "pelco/result_codes.h"
#include "pelco/source/destination_address.h"
#include "pelco/source/pelco_media_source.h"
#include "rtperrors.h"
#include "rtpipv4address.h"
#include "rtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmitter.h"

namespace {

constexpr int kChannelPortStride = 24;
constexpr int kVideoPortOffset = 4;
constexpr int kAudioPortOffset = 6;
constexpr size_t kUrlBufferSize = 256;
constexpr int kRtspTimeoutSeconds = 5;
constexpr double kOwnTimestampUnit = 1.0 / 80.0;

const char kUserAgentLine[] = "User-Agent: VLC media player (LIVE555 Streaming Media v2009.03.22)\r\n";

// RTP sits on an even port with RTCP above it, and the session binds only the
// low 16 bits: a port outside this range would be announced but never bound.
bool usable_client_port(int port) { return port >= 1024 && port <= 65534 && port % 2 == 0; }

// False when the URL does not fit: a cut URL would name another resource.
bool format_url(char* buffer, const char* pattern, const std::string& address) {
    int n = std::snprintf(buffer, kUrlBufferSize, pattern, address.c_str());
    return n >= 0 && static_cast<size_t>(n) < kUrlBufferSize;
}

}  // namespace

int TPelcoMediaSource::create_rtp_connection() {
    const int ch = nvr_channel_id;
    log_Debug("create_rtp_connection");
    const int channel_port_base = rtp_port_base + kChannelPortStride * nvr_channel_id;
    const int video_port = channel_port_base + kVideoPortOffset;
    const int audio_port = channel_port_base + kAudioPortOffset;
    log_Debug("Pelco ch-%d client_port=%d rtp_port_base=%d ", ch, video_port, rtp_port_base);
    if (!usable_client_port(video_port) || (has_audio && !usable_client_port(audio_port))) {
        log_Debug("pelco(%d) client port %d is not an even port in 1024..65534", ch, video_port);
        return ERR_RTSP_CONNECT;
    }

    char url[kUrlBufferSize];
    if (!format_url(url, "rtsp://%s/stream1", ip_address)) {
        log_Debug("pelco(%d) camera address too long for the stream URL", ch);
        return ERR_RTSP_CONNECT;
    }
    // The host's signature takes writable texts; these copies end with the call.
    std::string address = ip_address, user = user_name, secret = password, nic = nic_dev;
    char user_agent[sizeof kUserAgentLine];
    std::snprintf(user_agent, sizeof user_agent, "%s", kUserAgentLine);
    char empty1[1] = "", empty2[1] = "";
    TRTSPSession* rtsp = new TRTSPSession(&address[0], rtsp_port, &user[0], &secret[0], url, user_agent, empty1,
                                          empty2, false, url, url, true, false, false, kRtspTimeoutSeconds, &nic[0],
                                          nvr_channel_id, 0, false, false, false);
    if (rtsp->peer == nullptr || rtsp->fd < 0) {
        delete rtsp;
        return ERR_RTSP_CONNECT;
    }
    if (rtsp->options() != 0) {
        log_Debug("pelco(%d) RTSP->options() error=%d", ch, errno);
        delete rtsp;
        return ERR_RTSP_CONNECT;
    }
    if (rtsp->describe() != 0) {
        log_Debug("pelco%d) RTSP->describe() error=%d", ch, errno);
        delete rtsp;
        return ERR_RTSP_CONNECT;
    }
    char video_track[] = "track1";
    char audio_track[] = "track2";
    char transport[] = "RTP/AVP;unicast;";
    if (rtsp->setup(video_track, transport, video_port, false) != 0) {
        log_Debug("pelco(%d) media_rtsp_sess->setup() error=%d", ch, errno);
        delete rtsp;
        return ERR_RTSP_CONNECT;
    }
    const int server_port = rtsp->getServerPort();
    if (has_audio && rtsp->setup(audio_track, transport, audio_port, false) != 0) {
        log_Debug("pelco(%d) media_rtsp_sess->setup() error=%d", ch, errno);
        delete rtsp;
        return ERR_RTSP_CONNECT;
    }
    if (!format_url(url, "rtsp://%s/channel1/", ip_address)) {
        log_Debug("pelco(%d) camera address too long for the play URL", ch);
        delete rtsp;
        return ERR_RTSP_CONNECT;
    }
    // The session is bound before PLAY: a camera streams from the moment it
    // answers, and packets sent to a port nobody holds yet are lost.
    auto drop_both = [&](int result) {
        delete video_rtp_sess;
        video_rtp_sess = nullptr;
        delete rtsp;
        return result;
    };
    video_rtp_sess = new RTPSession();
    {
        jrtplib::RTPUDPv4TransmissionParams transmission;
        transmission.SetPortbase(static_cast<uint16_t>(video_port));
        jrtplib::RTPSessionParams session;
        session.SetAcceptOwnPackets(true);
        session.SetOwnTimestampUnit(kOwnTimestampUnit);
        session.SetReceiveMode(jrtplib::RTPTransmitter::AcceptAll);
        int status = video_rtp_sess->Create(session, &transmission);
        if (status < 0) {
            log_Debug("pelco(%d) RTP create video connection statue %d Error: %s\n", ch, status,
                      jrtplib::RTPGetErrorString(status).c_str());
            return drop_both(ERR_RTP_SESSION);
        }
    }

    if (rtsp->play(url) != 0) {
        log_Debug("pelco(%d) RTSP->play() error=%d", ch, errno);
        return drop_both(ERR_RTSP_CONNECT);
    }

    std::string destination = ip_address;
    if (is_domain_name(destination.c_str())) {
        char resolved[32] = {0};
        if (resolve_ip(resolved, destination.c_str())) destination = resolved;
    }
    uint8_t ip[4] = {0, 0, 0, 0};
    if (!parse_destination_address(destination.c_str(), ip)) {
        log_Debug("pelco(%d) camera address %s is no IPv4 address", ch, destination.c_str());
        return drop_both(ERR_RTSP_CONNECT);
    }
    if (server_port < 0) return drop_both(ERR_RTSP_CONNECT);
    video_rtp_sess->AddDestination(jrtplib::RTPIPv4Address(ip, static_cast<uint16_t>(server_port)));

    frame_header.key_frame = 0;
    frame_header.packet_index = 0;
    frame_header.nal_start = 0;
    if (rec_file_fmt == REC_FMT_H264) {
        sps_len = rtsp->getH264_SPS(reinterpret_cast<char*>(sps));
        pps_len = rtsp->getH264_PPS(reinterpret_cast<char*>(pps));
        if (sps_len <= 0 || pps_len <= 0) {
            log_Debug("pelco(%d) camera config fail", ch);
            return drop_both(ERR_FAILED);
        }
        int cr = 0, cb = 0;
        if (h264_decode_seq_parameter_set(sps + 1, sps_len - 1, frame_header.width, frame_header.height, cr, cb) < 0) {
            log_Debug("pelco(%d): h264 get size fail", ch);
            return drop_both(ERR_FAILED);
        }
        log_Debug("pelco(%d) w=%d, h=%d, cr=%d, cb=%d", ch, frame_header.width, frame_header.height, cr, cb);
    }
    media_rtsp_sess = rtsp;
    return 0;
}
