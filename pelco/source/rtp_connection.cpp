// The own RTSP and RTP connection of models 0 and 1: the RTSP exchange
// through the host's client, then an RTP session on the channel's client port
// with the camera as its destination, and for H.264 the parameter sets and the
// picture size from the session description.
//
// The connection is made in stages that share one Connecting record. The
// record owns the sessions until the last stage has passed, so a stage that
// fails only returns its code and whatever was made is deleted with the
// record (the RTP session first), with no BYE. A stage that fails after
// the camera accepted a SETUP ends that session with a TEARDOWN, so the
// camera does not stream to a port nobody reads until its time-out.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/log.h"
#include "host/media_helpers.h"
#include "pelco/camera_link/connection_ranges.h"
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
constexpr size_t kNameBufferSize = 256;

const char kUserAgentLine[] = "User-Agent: VLC media player (LIVE555 Streaming Media v2009.03.22)\r\n";

struct Connecting {
    int video_port = 0;
    int audio_port = 0;
    char url[kUrlBufferSize] = {0};
    std::unique_ptr<TRTSPSession> rtsp;  // declared before rtp: deleted after it
    std::unique_ptr<RTPSession> rtp;
    int server_port = -1;
};

// A stage answers 0 to go on, or the connection's result code.
using Stage = int (*)(TPelcoMediaSource& s, Connecting& c);

// RTP sits on an even port with RTCP above it, and the session binds only the
// low 16 bits: a port outside this range would be announced but never bound.
bool usable_client_port(int port) { return port >= 1024 && port <= 65534 && port % 2 == 0; }

// False when the URL does not fit: a cut URL would name another resource.
bool format_url(char* buffer, const char* pattern, const std::string& address) {
    int n = std::snprintf(buffer, kUrlBufferSize, pattern, address.c_str());
    return n >= 0 && static_cast<size_t>(n) < kUrlBufferSize;
}

int choose_client_ports(TPelcoMediaSource& s, Connecting& c) {
    // Checked before the sum: a port base or channel from the configuration could overflow it.
    if (channel_ports_refused(s)) return ERR_RTSP_CONNECT;
    const int channel_port_base = s.rtp_port_base + kChannelPortStride * s.nvr_channel_id;
    c.video_port = channel_port_base + kVideoPortOffset;
    c.audio_port = channel_port_base + kAudioPortOffset;
    log_Debug("Pelco ch-%d client_port=%d rtp_port_base=%d ", s.nvr_channel_id, c.video_port, s.rtp_port_base);
    if (usable_client_port(c.video_port) && (!s.has_audio || usable_client_port(c.audio_port))) return 0;
    log_Debug("pelco(%d) client port %d is not an even port in 1024..65534", s.nvr_channel_id, c.video_port);
    return ERR_RTSP_CONNECT;
}

int format_stream_url(TPelcoMediaSource& s, Connecting& c) {
    if (format_url(c.url, "rtsp://%s/stream1", s.ip_address)) return 0;
    log_Debug("pelco(%d) camera address too long for the stream URL", s.nvr_channel_id);
    return ERR_RTSP_CONNECT;
}

int connect_rtsp(TPelcoMediaSource& s, Connecting& c) {
    // The host's signature takes writable texts; these copies end with the call.
    std::string address = s.ip_address, user = s.user_name, secret = s.password, nic = s.nic_dev;
    char user_agent[sizeof kUserAgentLine];
    std::snprintf(user_agent, sizeof user_agent, "%s", kUserAgentLine);
    char empty1[1] = "", empty2[1] = "";
    c.rtsp.reset(new TRTSPSession(&address[0], s.rtsp_port, &user[0], &secret[0], c.url, user_agent, empty1, empty2,
                                  false, c.url, c.url, true, false, false, kRtspTimeoutSeconds, &nic[0],
                                  s.nvr_channel_id, 0, false, false, false));
    return c.rtsp->peer != nullptr && c.rtsp->fd >= 0 ? 0 : ERR_RTSP_CONNECT;
}

int setup_tracks(TPelcoMediaSource& s, Connecting& c) {
    const int ch = s.nvr_channel_id;
    if (c.rtsp->options() != 0) {
        log_Debug("pelco(%d) RTSP->options() error=%d", ch, errno);
        return ERR_RTSP_CONNECT;
    }
    if (c.rtsp->describe() != 0) {
        log_Debug("pelco%d) RTSP->describe() error=%d", ch, errno);
        return ERR_RTSP_CONNECT;
    }
    char video_track[] = "track1";
    char audio_track[] = "track2";
    char transport[] = "RTP/AVP;unicast;";
    if (c.rtsp->setup(video_track, transport, c.video_port, false) != 0) {
        log_Debug("pelco(%d) media_rtsp_sess->setup() error=%d", ch, errno);
        return ERR_RTSP_CONNECT;
    }
    c.server_port = c.rtsp->getServerPort();
    if (s.has_audio && c.rtsp->setup(audio_track, transport, c.audio_port, false) != 0) {
        log_Debug("pelco(%d) media_rtsp_sess->setup() error=%d", ch, errno);
        return ERR_RTSP_CONNECT;
    }
    return 0;
}

// JRTPLIB names a session after the login name and refuses to create one
// without it, which is how a recorder runs under a service manager (no
// terminal, no LOGNAME). Empty while the library can find one itself.
std::string cname_without_login() {
    char login[kNameBufferSize] = {0};
    if (getlogin_r(login, sizeof login) == 0 && login[0] != '\0') return std::string();
    if (std::getenv("LOGNAME") != nullptr) return std::string();
    char host[kNameBufferSize] = "localhost";
    gethostname(host, sizeof host - 1);
    host[sizeof host - 1] = '\0';
    return std::string("nvr@") + host;
}

// The session is bound before PLAY: a camera streams from the moment it
// answers, and packets sent to a port nobody holds yet are lost.
int open_rtp_session(TPelcoMediaSource& s, Connecting& c) {
    c.rtp.reset(new RTPSession());
    jrtplib::RTPUDPv4TransmissionParams transmission;
    transmission.SetPortbase(static_cast<uint16_t>(c.video_port));
    jrtplib::RTPSessionParams session;
    session.SetAcceptOwnPackets(true);
    session.SetOwnTimestampUnit(kOwnTimestampUnit);
    session.SetReceiveMode(jrtplib::RTPTransmitter::AcceptAll);
    const std::string cname = cname_without_login();
    if (!cname.empty()) session.SetCNAME(cname);
    const int status = c.rtp->Create(session, &transmission);
    if (status >= 0) return 0;
    log_Debug("pelco(%d) RTP create video connection statue %d Error: %s\n", s.nvr_channel_id, status,
              jrtplib::RTPGetErrorString(status).c_str());
    return ERR_RTP_SESSION;
}

int play(TPelcoMediaSource& s, Connecting& c) {
    if (!format_url(c.url, "rtsp://%s/channel1/", s.ip_address)) {
        log_Debug("pelco(%d) camera address too long for the play URL", s.nvr_channel_id);
        return ERR_RTSP_CONNECT;
    }
    if (c.rtsp->play(c.url) == 0) return 0;
    log_Debug("pelco(%d) RTSP->play() error=%d", s.nvr_channel_id, errno);
    return ERR_RTSP_CONNECT;
}

int add_camera_destination(TPelcoMediaSource& s, Connecting& c) {
    std::string destination = s.ip_address;
    if (is_domain_name(destination.c_str())) {
        char resolved[32] = {0};
        if (resolve_ip(resolved, destination.c_str())) destination = resolved;
    }
    uint8_t ip[4] = {0, 0, 0, 0};
    if (!parse_destination_address(destination.c_str(), ip)) {
        log_Debug("pelco(%d) camera address %s is no IPv4 address", s.nvr_channel_id, destination.c_str());
        return ERR_RTSP_CONNECT;
    }
    if (c.server_port < 0) return ERR_RTSP_CONNECT;
    c.rtp->AddDestination(jrtplib::RTPIPv4Address(ip, static_cast<uint16_t>(c.server_port)));
    return 0;
}

// A new stream starts outside any unit; H.264 takes its parameter sets and
// picture size from the session description.
int read_stream_description(TPelcoMediaSource& s, Connecting& c) {
    s.frame_header.key_frame = 0;
    s.frame_header.packet_index = 0;
    s.frame_header.nal_start = 0;
    s.continuity.reset();  // the old connection's last packet is no predecessor of the new one's first
    if (s.rec_file_fmt != REC_FMT_H264) return 0;
    const int ch = s.nvr_channel_id;
    s.sps_len = c.rtsp->getH264_SPS(reinterpret_cast<char*>(s.sps));
    s.pps_len = c.rtsp->getH264_PPS(reinterpret_cast<char*>(s.pps));
    if (s.sps_len <= 0 || s.pps_len <= 0) {
        log_Debug("pelco(%d) camera config fail", ch);
        return ERR_FAILED;
    }
    int cr = 0, cb = 0;
    if (h264_decode_seq_parameter_set(s.sps + 1, s.sps_len - 1, s.frame_header.width, s.frame_header.height, cr, cb) <
        0) {
        log_Debug("pelco(%d): h264 get size fail", ch);
        return ERR_FAILED;
    }
    log_Debug("pelco(%d) w=%d, h=%d, cr=%d, cb=%d", ch, s.frame_header.width, s.frame_header.height, cr, cb);
    return 0;
}

// TEARDOWN answers -1 at once where no SETUP was accepted; its answer
// changes nothing of the open's.
void end_accepted_setup(Connecting& c) {
    if (c.rtsp) c.rtsp->teardown();
}

constexpr Stage kStages[] = {choose_client_ports,    format_stream_url,      connect_rtsp,
                             setup_tracks,           open_rtp_session,       play,
                             add_camera_destination, read_stream_description};

}  // namespace

int TPelcoMediaSource::create_rtp_connection() {
    log_Debug("create_rtp_connection");
    Connecting c;
    for (Stage stage : kStages) {
        const int r = stage(*this, c);
        if (r != 0) {
            end_accepted_setup(c);
            return r;
        }
    }
    media_rtsp_sess = c.rtsp.release();
    video_rtp_sess = c.rtp.release();
    return 0;
}
