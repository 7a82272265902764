/*
 * Serves one RTSP client on an accepted socket until the peer leaves, a request cannot be read, a
 * reply fails, a fault drops the connection or the stop flag is seen. run() cuts a request out of
 * buffer_, logs it and hands it to answer(), which applies fault switches and authorization before
 * the method's own handler. SETUP picks UDP or interleaved transport and makes the session id,
 * PLAY checks that id and starts stream_, and TEARDOWN ends both. Replies and interleaved packets
 * leave through send_bytes().
 */
#include "tools/camsim/rtsp/client_connection.h"

#include <openssl/evp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "tools/camsim/rtsp/request_log.h"
#include "tools/camsim/rtsp/rtp_stream.h"
#include "tools/camsim/rtsp/rtsp_auth_check.h"

namespace camsim {
namespace {

// Compared with the buffer before each read of up to 4096 bytes, so the buffer can reach 20480
// bytes before an unfinished request is given up.
constexpr size_t kMaxRequestBytes = 16 * 1024;
constexpr int kDefaultSessionTimeout = 60;

// text is the request head without its closing blank line, kept for the log. header() gives "" for
// a missing header, which callers cannot tell from an empty one.
struct Request {
    std::string method, url, text;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string header(const std::string& lower_name) const {
        auto it = headers.find(lower_name);
        return it == headers.end() ? "" : it->second;
    }
};

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast to unsigned.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Path of an rtsp:// URL ("/stream1"), "" when there is none.
std::string url_path(const std::string& url) {
    size_t scheme = url.find("://");
    // The search starts behind "://", or the slashes of the scheme itself would be taken for the
    // path. "*" has no slash and gives "".
    size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "" : url.substr(slash);
}

std::string base64(const std::vector<uint8_t>& bytes) {
    // Each 3 bytes, or part of 3, become 4 characters, and EVP_EncodeBlock adds a terminating
    // zero: 5 bytes need 8 + 1. The resize drops that zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string sprop(const Clip& clip, const Options& options) {
    if (options.has_fault("bad-sprop")) return "!!not*base64!!,%%%";
    // Works on a copy because the clip is const. The resize pads or cuts the set to 300 bytes,
    // which encode to 400 characters.
    std::vector<uint8_t> sps = clip.sps;
    // A set longer than any getter holds: what a camera with a long VUI might send.
    if (options.has_fault("oversize-sps")) sps.resize(300, 0xA5);
    return base64(sps) + "," + base64(clip.pps);
}

std::string sdp(const Clip& clip, const Options& options) {
    std::string s = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=camsim\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\na=control:*\r\n";
    if (options.has_fault("no-video")) return s + "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:track2\r\n";
    s += "m=video 0 RTP/AVP 96\r\n";
    if (clip.h264) {
        char profile[8] = "42001e";
        // Byte 0 is the NAL header and the next three are profile, constraints and level, so 42 00
        // 1E prints as "42001e". A shorter set keeps the default above.
        if (clip.sps.size() >= 4)
            std::snprintf(profile, sizeof profile, "%02x%02x%02x", clip.sps[1], clip.sps[2], clip.sps[3]);
        s += "a=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1;profile-level-id=" + std::string(profile) +
             ";sprop-parameter-sets=" + sprop(clip, options) + "\r\n";
    } else {
        s += "a=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 profile-level-id=1;config=" + hex(clip.mpeg4_config) + "\r\n";
    }
    return s + "a=control:track1\r\n";
}

class Connection {
public:
    // Keeps references to options, clip and stop, so these must outlive the connection. A
    // session-timeout that is absent or not a number becomes 60.
    Connection(int fd, const Options& options, const Clip& clip, std::atomic<bool>& stop)
        : fd_(fd),
          options_(options),
          clip_(clip),
          stop_(stop),
          auth_(options),
          timeout_s_(static_cast<int>(options.fault_number("session-timeout", kDefaultSessionTimeout))) {}

    void run() {
        Request r;
        while (read_request(r)) {
            log_request(r.text);
            // Each request counts as a sign of life for the stream, as interleaved frames do
            // below.
            stream_.activity();
            if (!answer(r)) break;
        }
        // Reached on each way out of the loop, so no stream goes on after its client has been
        // dropped.
        stream_.stop();
    }

private:
    // Interleaved frames from the client ($, channel, 16-bit length): its RTCP.
    bool skip_interleaved() {
        while (!buffer_.empty() && buffer_[0] == '$') {
            // False means the frame is still incomplete; the caller must then read more and not
            // search its binary bytes for the end of a request.
            if (buffer_.size() < 4) return false;
            // The length is big-endian and leaves out the 4-byte prefix: bytes 01 2C mean 300, so
            // 304 bytes are removed.
            size_t length = (static_cast<uint8_t>(buffer_[2]) << 8) | static_cast<uint8_t>(buffer_[3]);
            if (buffer_.size() < 4 + length) return false;
            // Index 5 is the second byte of the RTCP packet, its type; 201 is a receiver report.
            if (length >= 2 && static_cast<uint8_t>(buffer_[5]) == 201) log_request("RTCP RR (interleaved)");
            stream_.activity();
            buffer_.erase(0, 4 + length);
        }
        return true;
    }

    bool read_request(Request& r) {
        size_t end = std::string::npos;
        // Frames are removed first, since they may stand between requests. Bytes that already hold
        // a whole request are used without another read, so pipelined requests are answered in
        // order.
        while (!skip_interleaved() || (end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (buffer_.size() > kMaxRequestBytes || stop_) return false;
            pollfd p{fd_, POLLIN, 0};
            // The 100 ms limit lets an idle connection notice the stop flag.
            int ready = ::poll(&p, 1, 100);
            if (ready < 0) return false;
            if (ready == 0) continue;
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        r = Request();
        r.text = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        size_t line_end = r.text.find("\r\n");
        std::string first = r.text.substr(0, line_end);
        size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        if (sp1 == std::string::npos || sp2 <= sp1) return false;
        r.method = first.substr(0, sp1);
        r.url = first.substr(sp1 + 1, sp2 - sp1 - 1);
        // at points to the line break in front of a header, hence the + 2. Lines without a colon
        // are skipped, and a repeated header keeps its last value.
        for (size_t at = line_end; at != std::string::npos && at + 2 < r.text.size();) {
            size_t next = r.text.find("\r\n", at + 2);
            std::string h = r.text.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            size_t colon = h.find(':');
            if (colon != std::string::npos) {
                size_t v = h.find_first_not_of(' ', colon + 1);
                r.headers[lower(h.substr(0, colon))] = v == std::string::npos ? "" : h.substr(v);
            }
            at = next;
        }
        return true;
    }

    // Replies and interleaved packets share the socket: one writer at a time,
    // and a client that stops reading stalls no thread for long.
    bool send_bytes(const void* data, size_t length) {
        std::lock_guard<std::mutex> lock(send_mutex_);
        const char* p = static_cast<const char*>(data);
        // send may take only part of the data, so the loop goes on from sent. A socket that
        // accepts nothing for one second makes the call fail.
        for (size_t sent = 0; sent < length;) {
            pollfd w{fd_, POLLOUT, 0};
            if (::poll(&w, 1, 1000) <= 0) return false;
            ssize_t n = ::send(fd_, p + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    bool send_text(const std::string& text) { return send_bytes(text.data(), text.size()); }

    void send_interleaved(const uint8_t* packet, size_t length) {
        // Prefix and packet are joined in one buffer and sent by one call, so that no reply can
        // slip in between them. Packets over 2048 bytes are dropped.
        uint8_t frame[4 + 2048];
        if (length > 2048) return;
        frame[0] = '$';
        frame[1] = interleaved_channel_;
        frame[2] = static_cast<uint8_t>(length >> 8);
        frame[3] = static_cast<uint8_t>(length);
        std::memcpy(frame + 4, packet, length);
        send_bytes(frame, 4 + length);
    }

    // The headers argument must end each line with its own line break, as the blank line follows
    // directly. The result tells whether the send worked; a 404 that was sent is still true and
    // keeps the connection open.
    bool reply(const Request& r, int status, const char* reason, const std::string& headers = "",
               const std::string& body = "") {
        std::string text =
            "RTSP/1.0 " + std::to_string(status) + " " + reason + "\r\nCSeq: " + r.header("cseq") + "\r\n" + headers;
        if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return send_text(text + "\r\n" + body);
    }

    // Fault switches that name a method: vanish=, garble=, huge-reply=, status-<method>=.
    bool fault_for(const char* name, const Request& r) const {
        return options_.has_fault(name) && strcasecmp(options_.fault_value(name).c_str(), r.method.c_str()) == 0;
    }

    // The order matters: the faults come before the authorization check, so they also hit clients
    // without credentials, and a forced status skips the handler, leaving session and stream
    // untouched.
    bool answer(const Request& r) {
        if (fault_for("vanish", r)) return false;
        int slow = static_cast<int>(options_.fault_number("slow", 0));
        // Waits in steps of 10 ms so that a stop cuts it short; slow=25 takes three steps, about
        // 30 ms.
        for (int waited = 0; waited < slow && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fault_for("garble", r)) return send_text("\x01\x02garbage from the camera\r\n\r\n");
        if (fault_for("huge-reply", r))
            return send_text("RTSP/1.0 200 OK\r\nCSeq: " + r.header("cseq") + "\r\nContent-Length: 99999999\r\n\r\n");
        std::string forced = options_.fault_value("status-" + lower(r.method));
        if (!forced.empty()) return reply(r, std::atoi(forced.c_str()), "Forced");
        if (auth_.required() && !auth_.accepts(r.header("authorization"), r.method))
            return reply(r, 401, "Unauthorized", auth_.challenge());
        if (r.method == "OPTIONS" || r.method == "GET_PARAMETER")
            return reply(r, 200, "OK", "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n");
        if (r.method == "DESCRIBE") return describe(r);
        if (r.method == "SETUP") return setup(r);
        if (r.method == "PLAY") return play(r);
        if (r.method == "TEARDOWN") {
            stream_.stop();
            // Without an id a later PLAY gets 454, and the next SETUP makes a new one.
            session_.clear();
            return reply(r, 200, "OK");
        }
        return reply(r, 501, "Not Implemented");
    }

    bool describe(const Request& r) {
        std::string path = url_path(r.url);
        if (path != "/stream1" && path != "/stream1/") return reply(r, 404, "Not Found");
        // The closing slash lets the relative control name track1 resolve to /stream1/track1,
        // which setup() recognizes by its ending.
        std::string base = "rtsp://127.0.0.1:" + std::to_string(options_.rtsp_port) + "/stream1/";
        return reply(r, 200, "OK", "Content-Base: " + base + "\r\nContent-Type: application/sdp\r\n",
                     sdp(clip_, options_));
    }

    bool setup(const Request& r) {
        std::string path = url_path(r.url);
        bool video = path.size() >= 6 && path.compare(path.size() - 6, 6, "track1") == 0;
        if (!video || options_.has_fault("no-video")) return reply(r, 404, "Not Found");
        std::string transport = r.header("transport");
        if (transport.find("RTP/AVP/TCP") != std::string::npos) return setup_interleaved(r, transport);
        size_t cp = transport.find("client_port=");
        if (cp == std::string::npos) return reply(r, 461, "Unsupported Transport");
        long port = std::strtol(transport.c_str() + cp + 12, nullptr, 10);
        // 65535 is refused because the reply also names port + 1. From "5000-5001" strtol reads
        // 5000.
        if (port <= 0 || port >= 65535) return reply(r, 461, "Unsupported Transport");
        // Opened before anything is stored, so a failure leaves the session and transport as they
        // were; the reply below also needs the stream's server port.
        if (!stream_.open()) return reply(r, 500, "Internal Server Error");
        client_port_ = static_cast<uint16_t>(port);
        new_session();
        interleaved_ = false;
        std::string answer =
            "Transport: RTP/AVP;unicast;client_port=" + std::to_string(port) + "-" + std::to_string(port + 1);
        if (!options_.has_fault("no-server-port"))
            answer += ";server_port=" + std::to_string(stream_.server_port()) + "-" +
                      std::to_string(stream_.server_port() + 1);
        char ssrc[16];
        std::snprintf(ssrc, sizeof ssrc, "%08X", stream_.ssrc());
        answer += ";ssrc=" + std::string(ssrc) + "\r\nSession: " + session_ + ";timeout=" + std::to_string(timeout_s_) +
                  "\r\n";
        return reply(r, 200, "OK", answer);
    }

    bool setup_interleaved(const Request& r, const std::string& transport) {
        size_t at = transport.find("interleaved=");
        long channel = at == std::string::npos ? 0 : std::strtol(transport.c_str() + at + 12, nullptr, 10);
        // The limit of 254 keeps channel + 1 within one byte. A transport without "interleaved="
        // gets channel 0.
        if (channel < 0 || channel > 254) return reply(r, 461, "Unsupported Transport");
        interleaved_ = true;
        interleaved_channel_ = static_cast<uint8_t>(channel);
        new_session();
        char ssrc[16];
        std::snprintf(ssrc, sizeof ssrc, "%08X", stream_.ssrc());
        return reply(r, 200, "OK",
                     "Transport: RTP/AVP/TCP;unicast;interleaved=" + std::to_string(channel) + "-" +
                         std::to_string(channel + 1) + "\r\nSession: " + session_ +
                         ";timeout=" + std::to_string(timeout_s_) + "\r\n");
    }

    void new_session() {
        // A further SETUP on this connection keeps the id the client already has.
        if (!session_.empty()) return;
        std::random_device rd;
        char id[16];
        std::snprintf(id, sizeof id, "%08X", rd());
        session_ = id;
    }

    bool play(const Request& r) {
        std::string path = url_path(r.url);
        // The camera plays its aggregate under /channel1/ as well as under the
        // URL it was described by.
        if (path != "/channel1/" && path != "/channel1" && path != "/stream1" && path != "/stream1/")
            return reply(r, 404, "Not Found");
        std::string session = r.header("session");
        // The header may carry parameters, so it is compared up to the first ';'. The test for an
        // empty id is needed because a missing header would otherwise equal it.
        if (session_.empty() || session.substr(0, session.find(';')) != session_)
            return reply(r, 454, "Session Not Found");
        // The reply goes out before the first packet, as a camera sends them.
        if (!reply(r, 200, "OK", "Session: " + session_ + "\r\nRange: npt=0.000-\r\n")) return false;
        if (interleaved_) {
            // The callback uses this connection's socket, channel and mutex, so the stream must
            // not call it once the connection is gone.
            stream_.play_interleaved([this](const uint8_t* p, size_t n) { send_interleaved(p, n); }, clip_, options_,
                                     timeout_s_);
        } else {
            stream_.play(client_port_, clip_, options_, timeout_s_);
        }
        return true;
    }

    int fd_;
    const Options& options_;
    const Clip& clip_;
    std::atomic<bool>& stop_;
    AuthCheck auth_;
    int timeout_s_;
    std::string buffer_;
    std::string session_;
    uint16_t client_port_ = 0;
    bool interleaved_ = false;
    uint8_t interleaved_channel_ = 0;
    std::mutex send_mutex_;
    // Declared last and so destroyed first, while the mutex and the other members its callback
    // uses still exist.
    RtpStream stream_;
};

}  // namespace

void serve_rtsp_connection(int fd, const Options& options, const Clip& clip, std::atomic<bool>& stop) {
    {
        // The inner block destroys the connection and its stream before fd is closed, so no late
        // packet can go to a reused descriptor.
        Connection c(fd, options, clip, stop);
        c.run();
    }
    ::close(fd);
}

}  // namespace camsim
