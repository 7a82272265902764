// The host's RTSP client face for the driver's own RTP path: each exchange
// answers 0 or -1 with errno, over the one RTSP connection class; RTP goes
// over UDP, so interleaved bytes on this connection are not kept.
#include "host/rtsp_session.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "host/log.h"
#include "host_runtime/rtsp/rtsp_connection.h"
#include "host_runtime/rtsp/rtsp_headers.h"
#include "host_runtime/rtsp/sdp_description.h"
#include "host_runtime/stream/video_formats.h"

namespace {

using host_rtsp::Failure;
using host_rtsp::fits_one_line;
using host_rtsp::RtspReply;

constexpr int kDefaultTimeoutSeconds = 5;
constexpr int kMaxTimeoutSeconds = 60;

static_assert(RTSP_MAX_PARAMETER_SET_SIZE >= static_cast<int>(host_stream::SessionDepacketiser::kMaxParameterSet),
              "every parameter set the description yields fits the getters' bound");

std::string text_or_empty(const char* s) { return s ? std::string(s) : std::string(); }

// errno for the driver's log lines, by what went wrong.
int errno_for_status(int status) {
    switch (status) {
        case 401:
        case 403: return EACCES;
        case 404: return ENOENT;
        case 454: return ENOTCONN;
        case 461: return EPROTONOSUPPORT;
        default: return status >= 500 ? EIO : EPROTO;
    }
}

int errno_for_failure(Failure f) {
    switch (f) {
        case Failure::kNone: return 0;
        case Failure::kArgument: return EINVAL;
        case Failure::kConnect: return ECONNREFUSED;
        case Failure::kNotConnected: return ENOTCONN;
        case Failure::kTimeout: return ETIMEDOUT;
        case Failure::kClosed: return ECONNRESET;
        case Failure::kTooLong: return EMSGSIZE;
        case Failure::kGarbled: return EPROTO;
        case Failure::kBusy: return EAGAIN;
    }
    return EPROTO;
}

}  // namespace

struct TRTSPSession::Impl {
    host_rtsp::RtspConnection connection;
    std::string url, base_url;
    bool texts_valid = true;
    int timeout_ms = kDefaultTimeoutSeconds * 1000;
    int channel = 0;
    bool keep_alive = true;
    host_rtsp::SdpDescription sdp;
    std::string content_base;
    int setup_media = -1;
    int server_port = -1;
    std::string play_url;

    std::mutex exchange_mutex;  // one request at a time: the keep-alive thread shares the socket
    std::mutex wake_mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread keep_alive_thread;

    explicit Impl(host_rtsp::ConnectionSettings s) : connection(std::move(s)) {}

    // One request and its reply: 0 for a 200, else -1 with errno set.
    int exchange(const char* method, const std::string& uri, const std::string& headers, RtspReply& reply) {
        std::lock_guard<std::mutex> lock(exchange_mutex);
        if (!texts_valid || !fits_one_line(uri)) {
            errno = EINVAL;
            return -1;
        }
        Failure f = connection.request(method, uri, headers, reply, timeout_ms);
        if (f != Failure::kNone) {
            errno = errno_for_failure(f);
            return -1;
        }
        if (reply.status != 200) {
            errno = errno_for_status(reply.status);
            return -1;
        }
        return 0;
    }

    // The media a track name stands for: its control attribute, else the
    // n-th media of the matching kind ("track1" video, "track2" audio).
    int find_media(const char* track) const {
        std::string name = text_or_empty(track);
        for (size_t i = 0; i < sdp.media.size(); ++i) {
            const std::string& c = sdp.media[i].control;
            if (c == name || (c.size() > name.size() && c.compare(c.size() - name.size(), name.size(), name) == 0 &&
                              c[c.size() - name.size() - 1] == '/'))
                return static_cast<int>(i);
        }
        const char* kind = name == "track2" ? "audio" : (name == "track1" ? "video" : nullptr);
        if (!kind) return -1;
        for (size_t i = 0; i < sdp.media.size(); ++i)
            if (sdp.media[i].type == kind) return static_cast<int>(i);
        return -1;
    }

    void start_keep_alive() {
        if (!keep_alive || keep_alive_thread.joinable()) return;
        keep_alive_thread = std::thread([this] {
            auto period = std::chrono::seconds(connection.keep_alive_interval_s());
            auto next = std::chrono::steady_clock::now() + period;
            std::unique_lock<std::mutex> lock(wake_mutex);
            while (!wake.wait_until(lock, next, [this] { return stopping; })) {
                // From this sending: an answer that comes late (or never)
                // must not push the next keep-alive past the session's time-out.
                next = std::chrono::steady_clock::now() + period;
                lock.unlock();
                RtspReply reply;
                exchange(connection.keep_alive_method(), url, "", reply);
                lock.lock();
            }
        });
    }

    // A failure that ended the connection leaves the face unconnected too.
    int settled(int result, TRTSPSession& face) {
        if (connection.fd() < 0) {
            face.fd = -1;
            face.peer = nullptr;
        }
        return result;
    }

    void stop_keep_alive() {
        {
            std::lock_guard<std::mutex> lock(wake_mutex);
            stopping = true;
        }
        wake.notify_all();
        if (keep_alive_thread.joinable()) keep_alive_thread.join();
    }
};

TTCPSession::TTCPSession() = default;
TTCPSession::~TTCPSession() = default;
char* TTCPSession::get_ip_address() { return ip_text; }

TRTSPSession::TRTSPSession(char* ip, int port, char* user, char* password, char* url, char* user_agent,
                           char* extra_header1, char* extra_header2, bool, char* describe_url, char* setup_base_url,
                           bool keep_alive, bool, bool, int timeout_s, char* nic_dev, int channel, int, bool, bool,
                           bool) {
    host_rtsp::ConnectionSettings settings{
        text_or_empty(user), text_or_empty(password),
        text_or_empty(user_agent) + text_or_empty(extra_header1) + text_or_empty(extra_header2),
        "rtsp(" + std::to_string(channel) + ")"};
    impl_ = new Impl(std::move(settings));
    impl_->url = text_or_empty(describe_url && *describe_url ? describe_url : url);
    impl_->base_url = text_or_empty(setup_base_url && *setup_base_url ? setup_base_url : url);
    impl_->keep_alive = keep_alive;
    impl_->channel = channel;
    impl_->texts_valid = fits_one_line(impl_->url) && fits_one_line(impl_->base_url) &&
                         fits_one_line(text_or_empty(user)) && fits_one_line(text_or_empty(password));
    int t = timeout_s > 0 && timeout_s <= kMaxTimeoutSeconds ? timeout_s : kDefaultTimeoutSeconds;
    impl_->timeout_ms = t * 1000;
    if (!ip || std::strlen(ip) >= sizeof ip_text) return;
    std::snprintf(ip_text, sizeof ip_text, "%s", ip);
    Failure f = impl_->connection.connect(ip_text, port, text_or_empty(nic_dev), impl_->timeout_ms);
    if (f == Failure::kNone) {
        fd = impl_->connection.fd();
        peer = ip_text;
    } else {
        log_Debug("rtsp(%d): cannot connect to %s:%d (%s)", channel, ip_text, port, host_rtsp::failure_text(f));
    }
}

TRTSPSession::~TRTSPSession() {
    impl_->stop_keep_alive();
    delete impl_;  // the connection closes the socket that fd names
    fd = -1;
}

int TRTSPSession::options() {
    RtspReply reply;
    if (impl_->settled(impl_->exchange("OPTIONS", impl_->url, "", reply), *this) != 0) return -1;
    impl_->connection.take_public(reply);
    return 0;
}

int TRTSPSession::describe() {
    RtspReply reply;
    if (impl_->settled(impl_->exchange("DESCRIBE", impl_->url, "Accept: application/sdp\r\n", reply), *this) != 0)
        return -1;
    if (!host_rtsp::parse_sdp(reply.body, impl_->sdp)) {
        log_Debug("rtsp(%d): DESCRIBE answer is no session description", impl_->channel);
        errno = EPROTO;
        return -1;
    }
    const std::string* base = reply.header("Content-Base");
    if (!base) base = reply.header("Content-Location");
    impl_->content_base = base ? *base : impl_->base_url;
    return 0;
}

int TRTSPSession::setup(char* track, char* transport, int client_port, bool interleaved) {
    impl_->server_port = -1;
    int media = impl_->find_media(track);
    if (media < 0) {
        log_Debug("rtsp(%d): no media for %s in the session description", impl_->channel, track ? track : "(null)");
        errno = ENOENT;
        return -1;
    }
    if (interleaved || client_port <= 0 || client_port >= 65535) {
        errno = EINVAL;
        return -1;
    }
    const host_rtsp::SdpMedia& m = impl_->sdp.media[static_cast<size_t>(media)];
    const host_stream::VideoFormat* format = host_stream::find_video_format(m.encoding);
    if (const char* why = format ? format->refusal(m) : nullptr) {
        log_Debug("rtsp(%d): %s", impl_->channel, why);
        errno = ENOTSUP;
        return -1;
    }
    std::string transport_header = text_or_empty(transport);
    if (transport_header.empty()) transport_header = "RTP/AVP;unicast;";
    if (transport_header.back() != ';') transport_header += ';';
    transport_header += "client_port=" + std::to_string(client_port) + "-" + std::to_string(client_port + 1);
    std::string uri = host_rtsp::resolve_control(impl_->content_base, m.control);
    RtspReply reply;
    if (impl_->settled(impl_->exchange("SETUP", uri, "Transport: " + transport_header + "\r\n", reply), *this) != 0)
        return -1;
    impl_->connection.take_session(reply);
    impl_->setup_media = media;
    if (const std::string* t = reply.header("Transport"))
        impl_->server_port = host_rtsp::parse_transport_header(*t).server_port;
    return 0;
}

int TRTSPSession::getServerPort() { return impl_->server_port; }

int TRTSPSession::play(char* url) {
    impl_->play_url = url && *url ? url : host_rtsp::resolve_control(impl_->content_base, impl_->sdp.control);
    RtspReply reply;
    if (impl_->settled(impl_->exchange("PLAY", impl_->play_url, "Range: npt=0.000-\r\n", reply), *this) != 0) return -1;
    impl_->start_keep_alive();
    return 0;
}

int TRTSPSession::teardown() {
    impl_->stop_keep_alive();  // nothing else uses the connection from here on
    if (fd < 0 || impl_->connection.session().empty() || impl_->connection.fd() < 0) {
        errno = ENOTCONN;
        return -1;
    }
    std::string uri = impl_->play_url.empty() ? impl_->url : impl_->play_url;
    RtspReply reply;
    Failure f = impl_->connection.teardown(uri, impl_->timeout_ms, reply);
    fd = -1;
    peer = nullptr;
    if (f != Failure::kNone || reply.status != 200) {
        errno = f != Failure::kNone ? errno_for_failure(f) : errno_for_status(reply.status);
        return -1;
    }
    return 0;
}

namespace {

// The parameter set of the given NAL type from the set-up video media, else
// from the first H.264 media of the description.
int parameter_set(const host_rtsp::SdpDescription& sdp, int media, uint8_t nal_type, char* out) {
    if (!out) return 0;
    const host_rtsp::SdpMedia* m = nullptr;
    if (media >= 0 && static_cast<size_t>(media) < sdp.media.size()) m = &sdp.media[static_cast<size_t>(media)];
    for (size_t i = 0; !m && i < sdp.media.size(); ++i) {
        const host_stream::VideoFormat* f = host_stream::find_video_format(sdp.media[i].encoding);
        if (f && f->codec == host_stream::VideoCodec::kH264) m = &sdp.media[i];
    }
    if (!m) return 0;
    for (const std::string& set : host_stream::parameter_sets(*m)) {
        if ((static_cast<uint8_t>(set[0]) & 0x1F) != nal_type) continue;
        std::memcpy(out, set.data(), set.size());
        return static_cast<int>(set.size());
    }
    return 0;
}

}  // namespace

int TRTSPSession::getH264_SPS(char* out) { return parameter_set(impl_->sdp, impl_->setup_media, 7, out); }
int TRTSPSession::getH264_PPS(char* out) { return parameter_set(impl_->sdp, impl_->setup_media, 8, out); }
