// Channel hooks of the camera object: open and close of the main video
// stream by model, and the hand-over of the own RTP session to the host's
// receiver.
#include "host/log.h"
#include "host/msbinf.h"
#include "host/rtp_speeder.h"
#include "pelco/camera_link/camera_address.h"
#include "pelco/camera_link/connection_ranges.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"
#include "rtpsession.h"
#include "rtptimeutilities.h"

namespace {

constexpr int kStreamProfileNeverPush = 3;
constexpr int kStreamProfileAskHost = 1;

// Sends the RTCP BYE (waiting at most a second) and frees the session.
void end_rtp_session(RTPSession* session) {
    session->BYEDestroy(jrtplib::RTPTime(1, 0), nullptr, 0);
    delete session;
}

// Ends what the own path of models 0 and 1 holds, each session only when set:
// the receiver lets go of the RTP session before it says goodbye and frees
// its port, then the camera is told to stop.
void end_own_connection(TPelcoMediaSource& s) {
    if (s.video_rtp_sess) {
        rtp_speeder_unregister(s.nvr_channel_id, s.video_rtp_sess, 0);
        end_rtp_session(s.video_rtp_sess);
        s.video_rtp_sess = nullptr;
    }
    if (s.audio_rtp_sess) {
        end_rtp_session(s.audio_rtp_sess);
        s.audio_rtp_sess = nullptr;
    }
    if (s.media_rtsp_sess) {
        s.media_rtsp_sess->teardown();
        delete s.media_rtsp_sess;
        s.media_rtsp_sess = nullptr;
    }
}

}  // namespace

// A source deleted with its channel open (destroyed or unregistered by the
// host) would keep its sessions and its RTP port for the life of the process,
// and the camera would go on streaming to that port. The host's stream
// session of models 2 to 6 ends its own connection.
TPelcoMediaSource::~TPelcoMediaSource() { end_own_connection(*this); }

int TPelcoMediaSource::__OpenChannel(unsigned long long stream) {
    if (stream == 0) return has_audio ? 0 : ERR_NO_STREAM;
    if (stream != 1) return ERR_NO_STREAM;
    // Opening an open stream starts afresh: the old RTP session would keep the
    // client port, and the camera would go on streaming to it.
    if (!uses_stream_session()) end_own_connection(*this);
    bool push = true;
    if (stream_profiles == kStreamProfileNeverPush) push = false;
    else if (stream_profiles == kStreamProfileAskHost) push = check_already_configured_tag(nvr_channel_id) != 0;
    if (camera_target_refused(*this) || channel_ports_refused(*this)) return ERR_FAILED;
    if (push && set_video_config() != 0) return ERR_FAILED;
    if (uses_stream_session()) return createRTSPconnection();
    return create_media_connection(false);
}

int TPelcoMediaSource::create_media_connection(bool test) {
    int r = create_rtp_connection();
    log_Debug("pelco(%d) create_rtp_connection for video ret=%d", nvr_channel_id, r);
    if (r != 0) {
        end_own_connection(*this);  // a failed connection holds nothing; this ends what an earlier one left
        return r;
    }
    if (test) return 0;  // a test connection is not handed to the host's receiver
    int s = rtp_speeder_init(nvr_channel_id);
    if (s != 0) {
        log_Debug("TPelcoMediaSource::create_media_connection rtp_speeder_init fail error %d", s);
        // Nothing would read the stream: the camera stops sending and the port is freed now.
        end_own_connection(*this);
        return s;
    }
    rtp_speeder_register(nvr_channel_id, video_rtp_sess, 0);
    return 0;
}

int TPelcoMediaSource::__CloseChannel(unsigned long long stream) {
    if (stream != 1) return 0;
    if (uses_stream_session()) {
        stream_session.CloseRtspConnection(0, false);
        reconnect = false;
        return 0;
    }
    end_own_connection(*this);
    return 0;
}
