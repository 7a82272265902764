// The host's stream session: OPTIONS, DESCRIBE, SETUP with RTP interleaved
// in the RTSP connection, PLAY; then the video packets are read from that
// connection without waiting, depacketised and described one per call.
#include "host_runtime/wire_sequence_gaps.h"
#include "host/rtp_over_tcp_stream_session.h"

#include <strings.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "host/log.h"
#include "host_runtime/interleaved_reader.h"
#include "host_runtime/rtsp_auth.h"
#include "host_runtime/sdp_description.h"
#include "host_runtime/session_depacketiser.h"
#include "host_runtime/stream_session_control.h"

namespace {

using host_stream::ReadStatus;

// Given separately to the connect and to each of the four requests, so it limits a step and not
// the whole attempt.
constexpr int kExchangeTimeoutMs = 5000;
// A camera that sends no video for this long (or for its own session
// time-out, when shorter) is taken for gone, whatever else it still sends;
// its frame rate is far above this.
constexpr long long kSilenceTimeoutMs = 10000;
// Floor for cameras that announce a very short session time-out, so a brief pause in the video
// does not end the stream.
constexpr long long kMinSilenceTimeoutMs = 2000;
constexpr int kMaxFramesPerRead = 64;  // RTCP and skipped packets handled in one call
constexpr unsigned kMinKeepAliveSeconds = 1;
// This and the RTCP channel below must agree with "interleaved=0-1" in kTransport: read() takes
// video from the first, report() sends on the second.
constexpr uint8_t kVideoChannel = 0;
constexpr uint8_t kVideoRtcpChannel = 1;
constexpr long long kMaxReportIntervalMs = 5000;
constexpr char kTransport[] = "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n";

// The steady clock does not follow changes of the system time, so setting the clock can neither
// fire nor delay a time-out. The values are good for differences only.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool fits_one_line(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

// "config=" of an MPEG-4 fmtp: the headers as hexadecimal text.
size_t decode_hex(const std::string& text, uint8_t* out, size_t capacity) {
    // An odd number of digits or a text beyond the capacity is refused as a whole. 0 stands for
    // refused and for empty alike, and the caller then sets no configuration.
    if (text.size() % 2 || text.size() / 2 > capacity) return 0;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        // Folds upper case into lower: 'B' (0x42) becomes 'b' (0x62) and yields 11. Digits have
        // already returned above.
        c = static_cast<char>(c | 0x20);
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        // Bytes before the bad digit are already in out, so only the returned length tells whether
        // they count.
        if (hi < 0 || lo < 0) return 0;
        out[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return text.size() / 2;
}

// Outlives each connection, so a retry uses the same values. init() does not touch the three
// keep-alive fields, so set_keep_alive() may come before or after it.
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

}  // namespace

// The session's state. connect_once() builds control, runs the handshake and sets streaming;
// read() then takes frames through reader from control's socket and has video turn them into
// packets; close() drops the connection but keeps the settings. There is no lock here, so calls on
// one session must not overlap.
struct TRtpOverTcpStreamSession::Impl {
    Settings settings;
    bool initialised = false;
    std::unique_ptr<host_stream::RtspControl> control;
    host_stream::InterleavedReader reader;
    host_stream::SessionDepacketiser video;
    std::string play_url;
    bool streaming = false;
    bool failed = false;
    bool described = false;  // a packet was handed over since the connection
    long long last_media_ms = 0;
    long long next_keep_alive_ms = 0;
    long long next_report_ms = 0;
    uint32_t report_ssrc = 0;
    int session_timeout_s = 60;

    int connect_once();
    int describe(std::string& track_url);
    void take_session(const host_rtsp::RtspReply& reply);
    void take_media(const host_rtsp::SdpMedia& media);
    void close();
    int fail(int code, const char* why);
    void keep_alive(long long now);
    void report(long long now);
    unsigned keep_alive_period_s() const;
    // The camera's time-out in milliseconds, held between 2000 and 10000: 60 s gives 10000, 5 s
    // gives 5000 and 1 s gives 2000.
    long long silence_limit_ms() const {
        long long limit = 1000LL * session_timeout_s;
        if (limit > kSilenceTimeoutMs) limit = kSilenceTimeoutMs;
        return limit < kMinSilenceTimeoutMs ? kMinSilenceTimeoutMs : limit;
    }
    int read(unsigned char* buf, int len);
};

// Ends the stream after a broken connection. Later reads answer "not connected", and the failed
// flag keeps close() from sending a TEARDOWN into it. The socket itself stays until close() or the
// next connect.
int TRtpOverTcpStreamSession::Impl::fail(int code, const char* why) {
    log_Debug("stream(%d): %s", settings.channel, why);
    failed = true;
    streaming = false;
    return code;
}

void TRtpOverTcpStreamSession::Impl::take_session(const host_rtsp::RtspReply& reply) {
    const std::string* s = reply.header("Session");
    if (!s) return;
    // "abc;timeout=30" gives the session id "abc" and 30 seconds; without a semicolon the whole
    // value is the id.
    size_t semi = s->find(';');
    control->set_session(s->substr(0, semi));
    size_t t = semi == std::string::npos ? std::string::npos : s->find("timeout=", semi);
    if (t == std::string::npos) return;
    // 8 is the length of "timeout=". Text that is not a number reads as 0, which the range check
    // below drops, leaving the present time-out in force.
    long v = std::strtol(s->c_str() + t + 8, nullptr, 10);
    if (v > 0 && v <= 3600) session_timeout_s = static_cast<int>(v);
}

void TRtpOverTcpStreamSession::Impl::take_media(const host_rtsp::SdpMedia& media) {
    bool h264 = strcasecmp(media.encoding.c_str(), "H264") == 0;
    // Anything but H264 is taken as MPEG-4, which holds because describe() lets no other encoding
    // through.
    video.reset(h264 ? host_stream::VideoCodec::kH264 : host_stream::VideoCodec::kMpeg4);
    uint8_t bytes[host_stream::SessionDepacketiser::kMaxParameterSet];
    if (!h264) {
        size_t n = decode_hex(media.fmtp_param("config"), bytes, sizeof bytes);
        if (n) video.set_mpeg4_config(bytes, n);
        return;
    }
    std::string sets = media.fmtp_param("sprop-parameter-sets");
    // Walks the comma-separated list: in "Zw==,aA==" the first piece ends at 4 and the second
    // starts at 5. A piece that does not decode is skipped and the rest still count.
    for (size_t at = 0; at <= sets.size();) {
        size_t comma = sets.find(',', at);
        std::string one = sets.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int n = host_rtsp::base64_decode(one, bytes, sizeof bytes);
        if (n > 0) {
            video.set_sps(bytes, static_cast<size_t>(n));  // each setter keeps only its own NAL type
            video.set_pps(bytes, static_cast<size_t>(n));
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
}

// DESCRIBE; the first video media becomes the stream. Answers 0 with the
// track's URL, or the failure code.
int TRtpOverTcpStreamSession::Impl::describe(std::string& track_url) {
    host_rtsp::RtspReply reply;
    int status = control->request("DESCRIBE", settings.url, "Accept: application/sdp\r\n", reply, kExchangeTimeoutMs);
    // Negative values are already session error codes and pass through; positive ones are RTSP
    // status codes and need translating.
    if (status < 0) return status;
    if (status != 200) return host_stream::error_for_status(status);
    host_rtsp::SdpDescription sdp;
    if (!host_rtsp::parse_sdp(reply.body, sdp)) return STREAM_SESSION_ERR_PROTOCOL;
    // The track addresses in the description may be relative. They are resolved against
    // Content-Base, then Content-Location, then the URL that was asked for.
    const std::string* base = reply.header("Content-Base");
    if (!base) base = reply.header("Content-Location");
    std::string content_base = base ? *base : settings.url;
    for (const host_rtsp::SdpMedia& m : sdp.media) {
        bool h264 = strcasecmp(m.encoding.c_str(), "H264") == 0;
        bool mpeg4 = strcasecmp(m.encoding.c_str(), "MP4V-ES") == 0;
        // Audio and unknown video encodings are passed over. If nothing remains, the "not found"
        // below also stops CreateRtspConnection from retrying.
        if (m.type != "video" || (!h264 && !mpeg4)) continue;
        take_media(m);
        track_url = host_rtsp::resolve_control(content_base, m.control);
        play_url = host_rtsp::resolve_control(content_base, sdp.control);
        // Both URLs come from the camera's answer and go into later request lines, so one with a
        // line break ends the attempt.
        return fits_one_line(track_url) && fits_one_line(play_url) ? 0 : STREAM_SESSION_ERR_PROTOCOL;
    }
    return STREAM_SESSION_ERR_NOT_FOUND;
}

int TRtpOverTcpStreamSession::Impl::connect_once() {
    // Must come before failed is cleared: close() reads the old flag to decide whether the
    // previous connection can still take a TEARDOWN.
    close();
    failed = false;
    control = std::make_unique<host_stream::RtspControl>(settings.user, settings.password, settings.user_agent,
                                                         settings.channel);
    int r = control->connect(settings.ip, settings.rtsp_port, settings.nic_dev, kExchangeTimeoutMs);
    if (r != 0) return r;
    host_rtsp::RtspReply reply;
    // Some cameras do not answer OPTIONS properly; only a refused login or a
    // broken connection ends the attempt here.
    int status = control->request("OPTIONS", settings.url, "", reply, kExchangeTimeoutMs);
    if (status < 0) return status;
    if (status == 401 || status == 403) return STREAM_SESSION_ERR_AUTH;
    std::string track_url;
    if ((r = describe(track_url)) != 0) return r;
    status = control->request("SETUP", track_url, kTransport, reply, kExchangeTimeoutMs);
    if (status < 0) return status;
    if (status != 200) return host_stream::error_for_status(status);
    const std::string* transport = reply.header("Transport");
    // The camera has to confirm channel 0. With another number read() would discard every video
    // packet as foreign and the stream would look silent.
    if (!transport || transport->find("interleaved=0") == std::string::npos) return STREAM_SESSION_ERR_TRANSPORT;
    // Done before PLAY, so control knows the session id by then, and before the keep-alive time is
    // worked out from the camera's time-out.
    take_session(reply);
    status = control->request("PLAY", play_url, "Range: npt=0.000-\r\n", reply, kExchangeTimeoutMs);
    if (status < 0) return status;
    if (status != 200) return host_stream::error_for_status(status);
    // Media can arrive right behind the answer to PLAY and be read along with it. Those bytes go
    // to the reader before it touches the socket; dropping them would make it start in the middle
    // of a frame.
    if (!reader.preload(control->pending().data(), control->pending().size())) return STREAM_SESSION_ERR_PROTOCOL;
    control->pending().clear();
    streaming = true;
    described = false;
    last_media_ms = now_ms();
    next_keep_alive_ms = last_media_ms + 1000LL * keep_alive_period_s();
    // Due at once, so the first read already sends a receiver report.
    next_report_ms = last_media_ms;
    // Mixes the clock with the channel, so sessions of different channels that start in the same
    // millisecond still get different identifiers.
    report_ssrc = static_cast<uint32_t>(last_media_ms * 2654435761u) ^ static_cast<uint32_t>(settings.channel);
    return 0;
}

void TRtpOverTcpStreamSession::Impl::close() {
    // TEARDOWN is sent only over a working connection with a session, and its answer is not waited
    // for. Calling close() again is harmless, since control is then null. The described flag is
    // left alone, so the last packet can still be asked about.
    if (control && control->fd() >= 0 && !control->session().empty() && !failed)
        control->send_only("TEARDOWN", play_url.empty() ? settings.url : play_url);
    control.reset();
    reader.reset();
    streaming = false;
}

// At most half the camera's session time-out, so a slow answer still comes in time.
unsigned TRtpOverTcpStreamSession::Impl::keep_alive_period_s() const {
    // With 30 s asked for, a 60 s time-out keeps 30 and a 20 s one gives 10; a setting of 0 is
    // raised to 1.
    unsigned period = settings.keep_alive_seconds;
    if (session_timeout_s > 2 && period > static_cast<unsigned>(session_timeout_s / 2)) period = session_timeout_s / 2;
    return period < kMinKeepAliveSeconds ? kMinKeepAliveSeconds : period;
}

void TRtpOverTcpStreamSession::Impl::keep_alive(long long now) {
    if (!settings.keep_alive || now < next_keep_alive_ms) return;
    // A full socket is tried again on the next read rather than waited for.
    if (control->send_only(settings.keep_alive_get_parameter ? "GET_PARAMETER" : "OPTIONS", play_url))
        next_keep_alive_ms = now + 1000LL * keep_alive_period_s();
}

// Receiver reports go out whether or not RTSP keep-alives were asked for:
// without either the camera ends the session after its time-out.
void TRtpOverTcpStreamSession::Impl::report(long long now) {
    if (now < next_report_ms) return;
    // Half the session time-out in milliseconds, capped: 4 s gives 2000, while 60 s would give
    // 30000 and becomes 5000.
    long long interval = 500LL * session_timeout_s;
    if (interval > kMaxReportIntervalMs) interval = kMaxReportIntervalMs;
    // A report that could not be sent leaves the due time as it is, so the next read tries again.
    if (control->send_receiver_report(kVideoRtcpChannel, report_ssrc)) next_report_ms = now + interval;
}

// Returns the size of one packet written to buf, 0 when there is nothing to hand over now, or a
// negative error code. No thread runs behind it: keep-alives, reports and the silence check happen
// only when the caller polls, so long gaps between calls can cost the session.
int TRtpOverTcpStreamSession::Impl::read(unsigned char* buf, int len) {
    if (!streaming) return STREAM_SESSION_ERR_NOT_CONNECTED;
    if (!buf || len <= 0) return STREAM_SESSION_ERR_ARGUMENT;
    long long now = now_ms();
    keep_alive(now);
    report(now);
    for (int i = 0; i < kMaxFramesPerRead; ++i) {
        host_stream::InterleavedFrame frame;
        ReadStatus status = reader.next(control->fd(), frame);
        // Checked whatever the status, since an answer may come in without a media frame. A
        // refused keep-alive is only logged; the stream goes on as long as video arrives.
        if (int reply = reader.take_reply_status(); reply != 0 && reply != 200)
            log_Debug("stream(%d): keep-alive answered %d", settings.channel, reply);
        switch (status) {
            case ReadStatus::kNone:
                // Looked at only once nothing is left to read, so a caller that polls late still
                // gets the waiting packets first instead of a time-out.
                if (now - last_media_ms > silence_limit_ms()) return fail(STREAM_SESSION_ERR_TIMEOUT, "no media from the camera");
                return 0;
            case ReadStatus::kClosed: return fail(STREAM_SESSION_ERR_CLOSED, "the camera closed the connection");
            case ReadStatus::kGarbled: return fail(STREAM_SESSION_ERR_PROTOCOL, "garbage in the media connection");
            case ReadStatus::kError: return fail(STREAM_SESSION_ERR_CLOSED, "the media connection failed");
            case ReadStatus::kFrame: break;
        }
        host_stream::RtpView rtp;
        // Such packets do not renew last_media_ms, so a camera that sends RTCP but no video still
        // runs into the silence limit.
        if (frame.channel != kVideoChannel || !host_stream::parse_rtp(frame.data, frame.length, rtp)) {
            reader.consume();  // RTCP, or a broken packet: nothing for the recorder
            continue;
        }
        last_media_ms = now;
        wire_sequence_seen(settings.channel, rtp.seq);
        int n = video.take(rtp, buf, static_cast<size_t>(len));
        // Only after take() has finished with the frame's bytes, and on every path from here on,
        // or the reader would not move to the next frame.
        reader.consume();
        if (n == host_stream::kTooBig) {
            // The caller's buffer is the recorder's packet size: a packet beyond it is lost, not truncated.
            log_Debug("stream(%d): packet %u too big for %d bytes", settings.channel, rtp.seq, len);
            continue;
        }
        // This packet gave nothing to hand over. Returning 0 would tell the caller that the
        // connection is idle, so the next frame is tried.
        if (n == 0) continue;
        described = true;
        return n;
    }
    // The frame limit was reached without a packet. The caller sees the same 0 as for an idle
    // connection, and the next call carries on from here.
    return 0;
}

TRtpOverTcpStreamSession::TRtpOverTcpStreamSession() : impl_(new Impl) {}
TRtpOverTcpStreamSession::~TRtpOverTcpStreamSession() {
    // Comes before the delete, so a live session still gets its TEARDOWN.
    impl_->close();
    delete impl_;
}

void TRtpOverTcpStreamSession::init(const std::string& ip, const std::string& url, const std::string& user,
                                    const std::string& password, TRTPProtocolType protocol, bool, int rtsp_port,
                                    int, int channel, std::string user_agent, std::string, int,
                                    std::string nic_dev, bool test_connection, bool, bool, bool, std::string) {
    // Ends any running session while the old settings are still there, because the TEARDOWN may
    // need the old URL.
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
    bool ua_ok = user_agent.empty() ||
                 (user_agent.size() >= 2 && user_agent.compare(user_agent.size() - 2, 2, "\r\n") == 0 &&
                  fits_one_line(user_agent.substr(0, user_agent.size() - 2)));
    // The agent text is empty or a single line with its own line end: "A: b\r\n" passes, while "A:
    // b" and "A: b\r\nC: d\r\n" do not. init() returns nothing, so a refusal shows only in the log
    // and as the argument error of CreateRtspConnection.
    impl_->initialised = ua_ok && fits_one_line(url) && fits_one_line(user) && fits_one_line(password) &&
                         url.compare(0, 7, "rtsp://") == 0;
    if (!impl_->initialised) log_Debug("stream(%d): unusable URL or header texts", channel);
}

// On a running stream a new period counts from the next keep-alive sent, as the due time already
// set is not moved. The last argument chooses GET_PARAMETER over OPTIONS.
void TRtpOverTcpStreamSession::set_keep_alive(bool enabled, unsigned int seconds, bool flag) {
    impl_->settings.keep_alive = enabled;
    impl_->settings.keep_alive_seconds = seconds;
    impl_->settings.keep_alive_get_parameter = flag;
}

int TRtpOverTcpStreamSession::CreateRtspConnection(int attempts, bool) {
    if (!impl_->initialised) return STREAM_SESSION_ERR_ARGUMENT;
    if (!use_speeder_preload) log_Debug("stream(%d): without the speeder's early data", impl_->settings.channel);
    int r = STREAM_SESSION_ERR_FAILED;
    // Makes one to three attempts: 0 or -1 gives one, 2 gives two and 10 gives three. They follow
    // each other without a pause.
    for (int i = 0; i < (attempts > 1 ? attempts : 1) && i < 3; ++i) {
        r = impl_->connect_once();
        if (r == 0) break;
        // Clears a half-made connection. If SETUP had opened a session and only PLAY failed, this
        // also tells the camera to end it.
        impl_->close();
        // Wrong credentials or a missing stream do not change with a retry.
        if (r == STREAM_SESSION_ERR_AUTH || r == STREAM_SESSION_ERR_NOT_FOUND) break;
    }
    if (r != 0) {
        log_Debug("stream(%d): no connection to %s:%d (%d)", impl_->settings.channel, impl_->settings.ip.c_str(),
                  impl_->settings.rtsp_port, r);
        return r;
    }
    // The availability test needs the answer to PLAY only.
    if (impl_->settings.test_connection) impl_->close();
    // After a connection test the session is closed again, so 0 means that the camera answered,
    // and GetVideoData then reports "not connected".
    return 0;
}

int TRtpOverTcpStreamSession::CloseRtspConnection(int, bool) {
    impl_->close();
    return 0;
}

int TRtpOverTcpStreamSession::GetVideoData(unsigned char* buf, int len, int) { return impl_->read(buf, len); }

// Describes the packet handed over last, so call it after GetVideoData has returned a positive
// size and before reading on.
int TRtpOverTcpStreamSession::GetVideoInfo(TRtpVideoCodecType& codec, bool& key_frame, int& packet_index, int& width,
                                           int& height, unsigned short& rtp_seq, unsigned int* timestamp) {
    const host_stream::SessionDepacketiser& v = impl_->video;
    codec = v.codec() == host_stream::VideoCodec::kH264    ? RTP_VIDEO_H264
            : v.codec() == host_stream::VideoCodec::kMpeg4 ? RTP_VIDEO_MPEG4
                                                             : RTP_VIDEO_UNKNOWN;
    // Until a first packet has been handed over only codec is set; the other outputs keep the
    // caller's values.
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
