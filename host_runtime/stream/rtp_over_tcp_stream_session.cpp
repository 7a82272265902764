// The host's stream session face over the one RTSP connection class:
// OPTIONS, DESCRIBE, SETUP with RTP interleaved in the RTSP connection,
// PLAY; then the video packets are read from that connection without
// waiting, depacketised and described one per call.
#include "host/rtp_over_tcp_stream_session.h"

#include <chrono>
#include <cstring>
#include <memory>

#include "host/log.h"
#include "host_runtime/rtp_receive/wire_sequence_gaps.h"
#include "host_runtime/rtsp/interleaved_reader.h"
#include "host_runtime/rtsp/rtsp_connection.h"
#include "host_runtime/rtsp/rtsp_headers.h"
#include "host_runtime/rtsp/sdp_description.h"
#include "host_runtime/stream/reception_report.h"
#include "host_runtime/stream/session_depacketiser.h"
#include "host_runtime/stream/video_formats.h"

namespace {

using host_rtsp::Failure;
using host_rtsp::fits_one_line;
using host_rtsp::RtspReply;
using host_stream::ReadStatus;

constexpr int kExchangeTimeoutMs = 5000;
// A camera that sends no video for this long (or for its own session
// time-out, when shorter) is taken for gone, whatever else it still sends;
// its frame rate is far above this.
constexpr long long kSilenceTimeoutMs = 10000;
constexpr long long kMinSilenceTimeoutMs = 2000;
constexpr int kMaxFramesPerRead = 64;  // RTCP and skipped packets handled in one call
constexpr unsigned kMinKeepAliveSeconds = 1;
constexpr long long kMaxReportIntervalMs = 5000;
constexpr char kTransport[] = "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n";

long long now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A report SSRC that differs between connections and channels, from the
// clock in unsigned arithmetic: the product wraps, never overflows.
uint32_t report_ssrc_at(long long now_ms, int channel) {
    return static_cast<uint32_t>(static_cast<uint64_t>(now_ms) * 2654435761u) ^ static_cast<uint32_t>(channel);
}

int code_for_failure(Failure f) {
    switch (f) {
        case Failure::kNone: return 0;
        case Failure::kArgument: return STREAM_SESSION_ERR_ARGUMENT;
        case Failure::kConnect: return STREAM_SESSION_ERR_CONNECT;
        case Failure::kNotConnected: return STREAM_SESSION_ERR_NOT_CONNECTED;
        case Failure::kTimeout: return STREAM_SESSION_ERR_TIMEOUT;
        case Failure::kClosed: return STREAM_SESSION_ERR_CLOSED;
        case Failure::kTooLong:
        case Failure::kGarbled: return STREAM_SESSION_ERR_PROTOCOL;
        case Failure::kBusy: return STREAM_SESSION_ERR_FAILED;
    }
    return STREAM_SESSION_ERR_PROTOCOL;
}

int code_for_status(int status) {
    switch (status) {
        case 200: return 0;
        case 401:
        case 403: return STREAM_SESSION_ERR_AUTH;
        case 404: return STREAM_SESSION_ERR_NOT_FOUND;
        case 461: return STREAM_SESSION_ERR_TRANSPORT;
        default: return STREAM_SESSION_ERR_PROTOCOL;
    }
}

struct Settings {
    std::string ip, url, user, password, user_agent, nic_dev;
    TRTPProtocolType protocol = RTP_PROTOCOL_UDP;
    int rtsp_port = 0;
    int channel = 0;
    bool test_connection = false;
    bool keep_alive = false;
    unsigned keep_alive_seconds = 30;
    bool keep_alive_get_parameter = false;
};

// The stream the session plays: its video media and URLs.
struct Stream {
    const host_rtsp::SdpMedia* media = nullptr;
    const host_stream::VideoFormat* format = nullptr;
    std::string track_url, play_url;
};

}  // namespace

struct TRtpOverTcpStreamSession::Impl {
    Settings settings;
    bool initialised = false;
    std::unique_ptr<host_rtsp::RtspConnection> connection;
    host_stream::SessionDepacketiser video;
    host_stream::ReceptionReport reception;
    std::string play_url;
    uint8_t rtp_channel = 0, rtcp_channel = 1;
    bool streaming = false;
    bool failed = false;
    bool described = false;   // a packet was handed over since the connection
    bool video_held = false;  // the depacketiser handed a parameter set in front of the packet at the front
    long long last_media_ms = 0;
    long long next_keep_alive_ms = 0;
    long long next_report_ms = 0;
    uint32_t report_ssrc = 0;
    std::string report_cname;

    int exchange(const char* method, const std::string& uri, const std::string& headers, RtspReply& reply);
    int connect_once();
    int describe(host_rtsp::SdpDescription& sdp, Stream& stream);
    int setup(const Stream& stream);
    void close();
    int fail(int code, const char* why);
    void keep_alive(long long now);
    void report(long long now);
    void note_rtp(const host_stream::RtpView& rtp, long long arrival_us);
    void log_late_replies();
    int take_video(const host_stream::RtpView& rtp, long long arrival_us, unsigned char* buf, int len);
    unsigned keep_alive_period_s() const;
    long long silence_limit_ms() const {
        long long limit = 1000LL * connection->session_timeout_s();
        if (limit > kSilenceTimeoutMs) limit = kSilenceTimeoutMs;
        return limit < kMinSilenceTimeoutMs ? kMinSilenceTimeoutMs : limit;
    }
    int read(unsigned char* buf, int len);
};

int TRtpOverTcpStreamSession::Impl::fail(int code, const char* why) {
    log_Debug("stream(%d): %s", settings.channel, why);
    failed = true;
    streaming = false;
    return code;
}

// 0 for a 200; otherwise the code of the failure or of the status.
int TRtpOverTcpStreamSession::Impl::exchange(const char* method, const std::string& uri, const std::string& headers,
                                             RtspReply& reply) {
    Failure f = connection->request(method, uri, headers, reply, kExchangeTimeoutMs);
    return f != Failure::kNone ? code_for_failure(f) : code_for_status(reply.status);
}

// DESCRIBE; the first video media of a format in the table becomes the stream.
int TRtpOverTcpStreamSession::Impl::describe(host_rtsp::SdpDescription& sdp, Stream& stream) {
    RtspReply reply;
    if (int r = exchange("DESCRIBE", settings.url, "Accept: application/sdp\r\n", reply)) return r;
    if (!host_rtsp::parse_sdp(reply.body, sdp)) return STREAM_SESSION_ERR_PROTOCOL;
    const std::string* base = reply.header("Content-Base");
    if (!base) base = reply.header("Content-Location");
    std::string content_base = base ? *base : settings.url;
    for (const host_rtsp::SdpMedia& m : sdp.media) {
        const host_stream::VideoFormat* format = host_stream::find_video_format(m.encoding);
        if (m.type != "video" || !format) continue;
        stream = Stream{&m, format, host_rtsp::resolve_control(content_base, m.control),
                        host_rtsp::resolve_control(content_base, sdp.control)};
        return fits_one_line(stream.track_url) && fits_one_line(stream.play_url) ? 0 : STREAM_SESSION_ERR_PROTOCOL;
    }
    return STREAM_SESSION_ERR_NOT_FOUND;
}

// SETUP of the stream's media over interleaved transport, on the channel
// ids the camera answers (interleaved=2-3 is as good as 0-1).
int TRtpOverTcpStreamSession::Impl::setup(const Stream& stream) {
    if (const char* why = stream.format->refusal(*stream.media)) {
        log_Debug("stream(%d): %s", settings.channel, why);
        return STREAM_SESSION_ERR_UNSUPPORTED;
    }
    // Cameras start sending as soon as SETUP is answered, some before PLAY is.
    connection->set_keep_media(true);
    RtspReply reply;
    if (int r = exchange("SETUP", stream.track_url, kTransport, reply)) return r;
    const std::string* t = reply.header("Transport");
    host_rtsp::TransportHeader transport = t ? host_rtsp::parse_transport_header(*t) : host_rtsp::TransportHeader();
    if (transport.interleaved_refused)
        log_Debug("stream(%d): unusable interleaved ids in %s", settings.channel, t->c_str());
    if (!transport.tcp || transport.interleaved_rtp < 0) return STREAM_SESSION_ERR_TRANSPORT;
    rtp_channel = static_cast<uint8_t>(transport.interleaved_rtp);
    rtcp_channel = static_cast<uint8_t>(transport.interleaved_rtcp);
    connection->take_session(reply);
    video.reset(stream.format->codec);
    stream.format->configure(*stream.media, video);
    int rate = stream.media->clock_rate > 0 ? stream.media->clock_rate : stream.format->default_clock_rate;
    reception.reset(static_cast<uint32_t>(rate));
    return 0;
}

int TRtpOverTcpStreamSession::Impl::connect_once() {
    close();
    failed = false;
    connection = std::make_unique<host_rtsp::RtspConnection>(host_rtsp::ConnectionSettings{
        settings.user, settings.password, settings.user_agent, "stream(" + std::to_string(settings.channel) + ")"});
    if (Failure f = connection->connect(settings.ip, settings.rtsp_port, settings.nic_dev, kExchangeTimeoutMs);
        f != Failure::kNone)
        return code_for_failure(f);
    RtspReply reply;
    // Some cameras do not answer OPTIONS properly; only a refused login or a
    // broken connection ends the attempt here.
    if (Failure f = connection->request("OPTIONS", settings.url, "", reply, kExchangeTimeoutMs); f != Failure::kNone)
        return code_for_failure(f);
    int r = code_for_status(reply.status);
    if (r == STREAM_SESSION_ERR_AUTH) return r;
    connection->take_public(reply);
    host_rtsp::SdpDescription sdp;
    Stream stream;
    if ((r = describe(sdp, stream)) != 0) return r;
    if ((r = setup(stream)) != 0) return r;
    play_url = stream.play_url;
    if ((r = exchange("PLAY", play_url, "Range: npt=0.000-\r\n", reply)) != 0) return r;
    streaming = true;
    described = false;
    video_held = false;
    long long now = now_us() / 1000;
    last_media_ms = now;
    next_keep_alive_ms = now + 1000LL * keep_alive_period_s();
    next_report_ms = now;
    report_ssrc = report_ssrc_at(now, settings.channel);
    report_cname = "nvr-" + std::to_string(settings.channel) + "@msbhost";
    return 0;
}

void TRtpOverTcpStreamSession::Impl::close() {
    // After a failure the connection is closed or out of step: no TEARDOWN.
    RtspReply unused;
    if (connection && !failed) connection->teardown(play_url.empty() ? settings.url : play_url, 0, unused);
    connection.reset();
    streaming = false;
}

// The caller's period, but never longer than the camera's time-out allows.
unsigned TRtpOverTcpStreamSession::Impl::keep_alive_period_s() const {
    unsigned period = settings.keep_alive_seconds;
    unsigned camera = static_cast<unsigned>(connection->keep_alive_interval_s());
    if (period > camera) period = camera;
    return period < kMinKeepAliveSeconds ? kMinKeepAliveSeconds : period;
}

void TRtpOverTcpStreamSession::Impl::keep_alive(long long now) {
    if (!settings.keep_alive || now < next_keep_alive_ms) return;
    const char* method = settings.keep_alive_get_parameter ? "GET_PARAMETER" : connection->keep_alive_method();
    // A full socket is tried again on the next read rather than waited for.
    if (connection->send_request(method, play_url) == Failure::kNone)
        next_keep_alive_ms = now + 1000LL * keep_alive_period_s();
}

// Receiver reports go out whether or not RTSP keep-alives were asked for:
// without either the camera ends the session after its time-out.
void TRtpOverTcpStreamSession::Impl::report(long long now) {
    if (now < next_report_ms) return;
    long long interval = 500LL * connection->session_timeout_s();
    if (interval > kMaxReportIntervalMs) interval = kMaxReportIntervalMs;
    uint8_t packet[host_stream::ReceptionReport::kMaxReportBytes];
    size_t n = reception.write(report_ssrc, report_cname, static_cast<uint64_t>(now) * 1000, packet, sizeof packet);
    if (connection->send_frame(rtcp_channel, packet, n) == Failure::kNone) next_report_ms = now + interval;
}

// Every RTP packet of the video channel passes here, in arrival order.
void TRtpOverTcpStreamSession::Impl::note_rtp(const host_stream::RtpView& rtp, long long arrival_us) {
    reception.on_rtp(rtp.ssrc, rtp.seq, rtp.timestamp, static_cast<uint64_t>(arrival_us));
    wire_sequence_seen(settings.channel, rtp.seq);
}

// Every reply taken between frames, in order: none hides another.
void TRtpOverTcpStreamSession::Impl::log_late_replies() {
    for (int reply; (reply = connection->take_late_status()) != 0;)
        if (reply != 200) log_Debug("stream(%d): keep-alive answered %d", settings.channel, reply);
}

// The packet at the front of the connection, depacketised. At the start of
// a session the depacketiser first hands its two parameter-set packets and
// the packet stays at the front meanwhile: it is counted once, when it
// arrives, and consumed once it was taken itself.
int TRtpOverTcpStreamSession::Impl::take_video(const host_stream::RtpView& rtp, long long arrival_us,
                                               unsigned char* buf, int len) {
    if (!video_held) note_rtp(rtp, arrival_us);
    int n = video.take(rtp, buf, static_cast<size_t>(len));
    video_held = video.holds_packet();
    if (!video_held) connection->consume_frame();
    return n;
}

int TRtpOverTcpStreamSession::Impl::read(unsigned char* buf, int len) {
    if (!streaming) return STREAM_SESSION_ERR_NOT_CONNECTED;
    if (!buf || len <= 0) return STREAM_SESSION_ERR_ARGUMENT;
    long long arrival_us = now_us();
    long long now = arrival_us / 1000;
    keep_alive(now);
    report(now);
    for (int i = 0; i < kMaxFramesPerRead; ++i) {
        host_stream::InterleavedFrame frame;
        ReadStatus status = connection->next_frame(frame);
        log_late_replies();
        switch (status) {
            case ReadStatus::kNone:
                if (now - last_media_ms > silence_limit_ms())
                    return fail(STREAM_SESSION_ERR_TIMEOUT, "no media from the camera");
                return 0;
            case ReadStatus::kClosed: return fail(STREAM_SESSION_ERR_CLOSED, "the camera closed the connection");
            case ReadStatus::kGarbled: return fail(STREAM_SESSION_ERR_PROTOCOL, "garbage in the media connection");
            case ReadStatus::kError: return fail(STREAM_SESSION_ERR_CLOSED, "the media connection failed");
            case ReadStatus::kFrame: break;
        }
        host_stream::RtpView rtp;
        if (frame.channel == rtcp_channel)
            reception.on_rtcp(frame.data, frame.length, static_cast<uint64_t>(arrival_us));
        if (frame.channel != rtp_channel || !host_stream::parse_rtp(frame.data, frame.length, rtp)) {
            connection->consume_frame();  // RTCP, or a broken packet: nothing for the recorder
            continue;
        }
        last_media_ms = now;
        int n = take_video(rtp, arrival_us, buf, len);
        if (n == host_stream::kTooBig) {
            // The caller's buffer is the recorder's packet size: a packet beyond it is lost, not truncated.
            log_Debug("stream(%d): packet %u too big for %d bytes", settings.channel, rtp.seq, len);
            continue;
        }
        if (n == 0) continue;
        described = true;
        return n;
    }
    return 0;
}

TRtpOverTcpStreamSession::TRtpOverTcpStreamSession() : impl_(new Impl) {}
TRtpOverTcpStreamSession::~TRtpOverTcpStreamSession() {
    impl_->close();
    delete impl_;
}

void TRtpOverTcpStreamSession::init(const std::string& ip, const std::string& url, const std::string& user,
                                    const std::string& password, TRTPProtocolType protocol, bool, int rtsp_port, int,
                                    int channel, std::string user_agent, std::string, int, std::string nic_dev,
                                    bool test_connection, bool, bool, bool, std::string) {
    impl_->close();
    Settings& s = impl_->settings;
    s.ip = ip;
    s.url = url;
    s.user = user;
    s.password = password;
    s.protocol = protocol;
    s.rtsp_port = rtsp_port;
    s.channel = channel;
    s.user_agent = user_agent;
    s.nic_dev = nic_dev;
    s.test_connection = test_connection;
    // Texts that go into request lines and headers: a CR or LF would start a header of their own.
    bool ua_ok =
        user_agent.empty() || (user_agent.size() >= 2 && user_agent.compare(user_agent.size() - 2, 2, "\r\n") == 0 &&
                               fits_one_line(user_agent.substr(0, user_agent.size() - 2)));
    impl_->initialised = ua_ok && fits_one_line(url) && fits_one_line(user) && fits_one_line(password) &&
                         url.compare(0, 7, "rtsp://") == 0;
    if (!impl_->initialised) log_Debug("stream(%d): unusable URL or header texts", channel);
}

void TRtpOverTcpStreamSession::set_keep_alive(bool enabled, unsigned int seconds, bool flag) {
    impl_->settings.keep_alive = enabled;
    impl_->settings.keep_alive_seconds = seconds;
    impl_->settings.keep_alive_get_parameter = flag;
}

int TRtpOverTcpStreamSession::CreateRtspConnection(int attempts, bool) {
    if (!impl_->initialised) return STREAM_SESSION_ERR_ARGUMENT;
    if (!use_speeder_preload) log_Debug("stream(%d): without the speeder's early data", impl_->settings.channel);
    int r = STREAM_SESSION_ERR_FAILED;
    for (int i = 0; i < (attempts > 1 ? attempts : 1) && i < 3; ++i) {
        r = impl_->connect_once();
        if (r == 0) break;
        impl_->close();
        // Wrong credentials, a missing stream or a mode nobody takes do not change with a retry.
        if (r == STREAM_SESSION_ERR_AUTH || r == STREAM_SESSION_ERR_NOT_FOUND || r == STREAM_SESSION_ERR_UNSUPPORTED)
            break;
    }
    if (r != 0) {
        log_Debug("stream(%d): no connection to %s:%d (%d)", impl_->settings.channel, impl_->settings.ip.c_str(),
                  impl_->settings.rtsp_port, r);
        return r;
    }
    // The availability test needs the answer to PLAY only.
    if (impl_->settings.test_connection) impl_->close();
    return 0;
}

int TRtpOverTcpStreamSession::CloseRtspConnection(int, bool) {
    impl_->close();
    return 0;
}

int TRtpOverTcpStreamSession::GetVideoData(unsigned char* buf, int len, int) { return impl_->read(buf, len); }

int TRtpOverTcpStreamSession::GetVideoInfo(TRtpVideoCodecType& codec, bool& key_frame, int& packet_index, int& width,
                                           int& height, unsigned short& rtp_seq, unsigned int* timestamp) {
    const host_stream::SessionDepacketiser& v = impl_->video;
    codec = v.codec() == host_stream::VideoCodec::kH264    ? RTP_VIDEO_H264
            : v.codec() == host_stream::VideoCodec::kMpeg4 ? RTP_VIDEO_MPEG4
                                                           : RTP_VIDEO_UNKNOWN;
    if (!impl_->described) return -1;
    const host_stream::PacketDescription& d = v.last();
    key_frame = d.key;
    packet_index = d.index;
    width = v.width();
    height = v.height();
    rtp_seq = d.seq;
    if (timestamp) *timestamp = d.timestamp;
    return 0;
}
