/*
 * Plays one scripted RTSP connection on a loopback port. The constructor binds, listens and starts
 * a thread that runs serve; that loop accepts one client, cuts its bytes into interleaved frames
 * and requests, and passes the requests to handle, which picks an answer by the request's first
 * word once any Digest login is accepted. Between reads the loop also sends paced media and
 * delayed answers. The recorded bytes, requests and client frames are shared with the test's
 * thread under mutex_, the two counters and the stop flag are atomic, and the remaining state is
 * left to the serving thread once it runs.
 */
#include "tests/host_runtime/stream/scripted_camera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>

namespace sstest {

namespace {

using Clock = std::chrono::steady_clock;

// handle appends the a=fmtp line behind this text, so the video section has to stay last. Payload
// type 96 is the one rtp_packet writes, and on the 90000 Hz clock the 3000 ticks between two
// frames of next_media are 1/30 s.
constexpr char kSdpHead[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=scripted\r\nt=0 0\r\na=control:*\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";

// A quoted-string's inside: '"' and '\\' as quoted-pairs (RFC 2616 section 2.2).
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Searching goes on behind the inserted text, so a replacement that contains the search text is
// not replaced again. The search text must not be empty: it would be found at every position and
// the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The camera's own MD5 and request-digest (RFC 2617 section 3.2.2.1, MD5-sess
// as 3.2.2.2 writes it), written here rather than taken from the client, so
// that a fault in the client's formula cannot agree with itself.
std::string md5_hex(const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < n; ++i) {
        // Two digits with a leading zero, since a digest is compared as text: byte 0x0A has to
        // give "0a", not "a".
        std::snprintf(two, sizeof two, "%02x", d[i]);
        hex += two;
    }
    return hex;
}

// Computes the response the client should have sent, from the parameters of its own header and the
// camera's password. The client's values go in unchecked, so authorised compares user name, realm
// and nonce itself.
std::string expected_digest(const std::string& authorization, const std::string& request, const char* password) {
    const std::string method = request.substr(0, request.find(' '));
    const std::string qop = auth_param(authorization, "qop");
    const std::string nonce = auth_param(authorization, "nonce");
    const std::string cnonce = auth_param(authorization, "cnonce");
    const size_t head_end = request.find("\r\n\r\n");
    // serve cuts a request right behind its blank line, so this is empty for the requests it
    // passes on, and auth-int then hashes an empty text.
    const std::string body = head_end == std::string::npos ? "" : request.substr(head_end + 4);
    std::string ha1 =
        md5_hex(auth_param(authorization, "username") + ":" + auth_param(authorization, "realm") + ":" + password);
    if (strcasecmp(auth_param(authorization, "algorithm").c_str(), "MD5-sess") == 0)
        ha1 = md5_hex(ha1 + ":" + nonce + ":" + cnonce);
    std::string a2 = method + ":" + auth_param(authorization, "uri");
    if (qop == "auth-int") a2 += ":" + md5_hex(body);
    const std::string ha2 = md5_hex(a2);
    // Without qop the digest has the older, shorter form, in which nc and cnonce take no part.
    if (qop.empty()) return md5_hex(ha1 + ":" + nonce + ":" + ha2);
    return md5_hex(ha1 + ":" + nonce + ":" + auth_param(authorization, "nc") + ":" + cnonce + ":" + qop + ":" + ha2);
}

// The "0" for a request without CSeq still gives a well-formed answer, and a number for the PLAY
// branch to count down from.
std::string cseq_of(const std::string& request) {
    size_t at = request.find("CSeq: ");
    if (at == std::string::npos) return "0";
    return request.substr(at + 6, request.find("\r\n", at) - at - 6);
}

// The line break in front of the name ties the match to the start of a header line, so the same
// text in the request line or inside a value is not taken. The name has to match in case and be
// followed by a colon and one space.
std::string header_of(const std::string& request, const char* name) {
    std::string key = std::string("\r\n") + name + ": ";
    size_t at = request.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return request.substr(at, request.find("\r\n", at) - at);
}

bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only a part, so the loop goes on from what was taken. MSG_NOSIGNAL turns a
        // connection closed by the client into an error return; without it SIGPIPE could end the
        // whole test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

Script old_style(std::string after_play, bool close_after) {
    Script s;
    s.after_play = std::move(after_play);
    s.close_after = close_after;
    return s;
}

}  // namespace

std::string interleaved(uint8_t channel, const std::string& data) {
    std::string f = "$";
    f += static_cast<char>(channel);
    // The length is two bytes, high byte first: 300 bytes of data give 0x01 0x2C. Data must not be
    // longer than 65535 bytes, as higher bits of the size are dropped.
    f += static_cast<char>(data.size() >> 8);
    f += static_cast<char>(data.size() & 0xFF);
    return f + data;
}

std::string rtp_packet(uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload, uint32_t ssrc) {
    std::string p(12, '\0');
    p[0] = static_cast<char>(0x80);
    // The marker is the top bit above the payload type: 0xE0 with it, 0x60 without. The loops
    // below write time stamp and SSRC high byte first, by shifts of 24, 16, 8 and 0.
    p[1] = static_cast<char>((marker ? 0x80 : 0) | 96);
    p[2] = static_cast<char>(seq >> 8);
    p[3] = static_cast<char>(seq);
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<char>(timestamp >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) p[8 + i] = static_cast<char>(ssrc >> (24 - 8 * i));
    return p + payload;
}

std::string auth_param(const std::string& header, const std::string& name) {
    for (size_t at = 0; (at = header.find(name + "=", at)) != std::string::npos; ++at) {
        // The name counts only at the start of a parameter. A search for "nonce" also hits the
        // inside of "cnonce=", where the character before is 'c', and moves on.
        if (at > 0 && header[at - 1] != ' ' && header[at - 1] != ',') continue;
        size_t v = at + name.size() + 1;
        // An unquoted value runs to the next comma or space, or to the end of the header.
        if (v >= header.size() || header[v] != '"') return header.substr(v, header.find_first_of(", ", v) - v);
        std::string out;
        for (size_t i = v + 1; i < header.size() && header[i] != '"'; ++i) {
            // A backslash makes the next character literal, so an escaped quote becomes part of
            // the value instead of ending it.
            if (header[i] == '\\' && i + 1 < header.size()) ++i;
            out += header[i];
        }
        return out;
    }
    return "";
}

ScriptedCamera::ScriptedCamera(std::string after_play, bool close_after)
    : ScriptedCamera(old_style(std::move(after_play), close_after)) {}

ScriptedCamera::ScriptedCamera(Script script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is still 0, which lets the kernel pick a free one, and getsockname
    // reads it back. When a call fails, port_ stays 0 and no thread is started; the destructor
    // allows for that with joinable. As the socket listens before the constructor returns, a
    // client can connect at once.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread(&ScriptedCamera::serve, this);
}

ScriptedCamera::~ScriptedCamera() {
    // The flag goes first, or join would wait for the client to leave or the lifetime to run out.
    // The listening socket is closed after the join because serve polls it and accepts from it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::string ScriptedCamera::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<SeenRequest> ScriptedCamera::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::pair<int, std::string>> ScriptedCamera::client_frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return client_frames_;
}

int ScriptedCamera::media_channel() const {
    size_t at = script_.transport.find("interleaved=");
    // atoi stops at the dash, so "interleaved=2-3" gives channel 2; 12 is the length of
    // "interleaved=".
    return at == std::string::npos ? 0 : std::atoi(script_.transport.c_str() + at + 12);
}

// The next frame of the camera's media: one IDR slice per packet, so every
// packet is a unit of its own and none waits for another.
std::string ScriptedCamera::next_media() {
    // Counting before use numbers the frames from 1. Frame 2 has sequence number 2, time stamp
    // 6000 and a slice ending in byte 2, so a test can tell from the bytes which frame arrived;
    // that last byte repeats after 256 frames.
    int n = ++media_sent_;
    std::string slice("\x65\x88\x84", 3);
    slice += static_cast<char>(n);
    return interleaved(static_cast<uint8_t>(media_channel()),
                       rtp_packet(static_cast<uint16_t>(n), 3000u * static_cast<uint32_t>(n), true, slice, kSsrc));
}

bool ScriptedCamera::authorised(const std::string& request) {
    if (script_.challenge.empty()) return true;
    std::string a = header_of(request, "Authorization");
    // A request without Digest credentials is turned away without being counted, so the normal
    // first 401 does not show up in refused_logins.
    if (strncasecmp(a.c_str(), "Digest ", 7) != 0) return false;
    std::string qop = auth_param(a, "qop");
    bool offered = qop.empty();
    std::string offers = auth_param(script_.challenge, "qop");
    // The client's qop has to equal one whole item of the offered list: with "auth,auth-int" both
    // items are compared in turn, and "auth" does not pass as a part of "auth-int". A missing qop
    // is accepted.
    for (size_t at = 0; !offered && at <= offers.size();) {
        size_t comma = offers.find(',', at);
        offered = offers.substr(at, comma == std::string::npos ? std::string::npos : comma - at) == qop;
        at = comma == std::string::npos ? offers.size() + 1 : comma + 1;
    }
    bool ok = auth_param(a, "username") == kUser && auth_param(a, "realm") == script_.realm &&
              auth_param(a, "nonce") == nonce_ && offered &&
              auth_param(a, "response") == expected_digest(a, request, kPassword);
    if (!ok) ++refused_;
    return ok;
}

// Records the request, then sends or queues its answer. False means that sending failed, and serve
// then ends the connection.
bool ScriptedCamera::handle(int fd, const std::string& request, long long at_ms) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({at_ms, request});
    }
    if (request.rfind("RTSP/", 0) == 0) return true;  // the client answering the camera's own request
    std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + cseq_of(request) + "\r\n";
    if (!script_.challenge.empty()) {
        bool ok = authorised(request);
        // With stale_after 1 the first authorised request passes and the second gets a 401 with
        // nonce "n2", although its login was right; refused_ does not count it. stale_sent_ makes
        // this happen once, so the retry with the new nonce passes.
        if (ok && script_.stale_after >= 0 && ++authorised_count_ > script_.stale_after && !stale_sent_) {
            stale_sent_ = true;
            nonce_ = "n2";
            ok = false;
        }
        if (!ok) {
            std::string stale = stale_sent_ && nonce_ == "n2" && authorised_count_ > 0 ? script_.stale_text : "";
            return send_all(fd, "RTSP/1.0 401 Unauthorized\r\nCSeq: " + cseq_of(request) +
                                    "\r\nWWW-Authenticate: Digest realm=\"" + escaped(script_.realm) + "\"," +
                                    (script_.fold_challenge ? "\r\n\t" : " ") + "nonce=\"" + nonce_ + "\", " +
                                    script_.challenge + stale + "\r\n\r\n");
        }
    }
    if (!script_.oversized_answer_to.empty() && request.rfind(script_.oversized_answer_to + " ", 0) == 0)
        return send_all(fd, head + "X-Filler: " + std::string(3000, 'x') + "\r\n\r\n");
    if (request.rfind("DESCRIBE", 0) == 0) {
        std::string sdp = kSdpHead;
        if (!script_.fmtp.empty()) sdp += "a=fmtp:96 " + script_.fmtp + "\r\n";
        return send_all(fd, head + "Content-Base: rtsp://127.0.0.1/stream1/\r\nContent-Length: " +
                                std::to_string(sdp.size()) + "\r\n\r\n" + sdp);
    }
    if (request.rfind("SETUP", 0) == 0)
        return send_all(fd, head + "Transport: " + script_.transport + "\r\nSession: " + script_.session + "\r\n\r\n");
    if (request.rfind("PLAY", 0) == 0) {
        std::string ahead;
        for (int i = 0; i < script_.media_before_play_reply; ++i) ahead += next_media();
        // For a PLAY with CSeq 4 this puts an answer with CSeq 3 in front, which the client must
        // not take for the PLAY answer.
        if (script_.stale_reply_before_play)
            ahead += "RTSP/1.0 200 OK\r\nCSeq: " + std::to_string(std::atoi(cseq_of(request).c_str()) - 1) + "\r\n\r\n";
        playing_ = true;
        return send_all(fd, ahead + head + "Session: 1234\r\n\r\n" + script_.after_play);
    }
    if (request.rfind("OPTIONS", 0) == 0 || request.rfind("GET_PARAMETER", 0) == 0) {
        std::string ahead;
        if (playing_)
            for (int i = 0; i < script_.media_before_keep_alive_reply; ++i) ahead += next_media();
        std::string answer = head + "Public: " + script_.public_methods + "\r\n\r\n";
        if (playing_ && !script_.keep_alive_answer.empty() && !keep_alive_answered_) {
            keep_alive_answered_ = true;
            answer = replaced(script_.keep_alive_answer, "{cseq}", cseq_of(request));
            // The rest waits here until serve sends another paced frame, so the script needs media
            // left to send after the keep-alive.
            answer_rest_ = script_.keep_alive_answer_rest;
            if (std::string n = auth_param(answer, "nonce"); !n.empty()) nonce_ = n;
        }
        // Queueing instead of sleeping keeps serve reading and sending media while the answer is
        // late. The delay counts from the arrival of the request.
        if (playing_ && script_.keep_alive_answer_delay_ms > 0) {
            delayed_.emplace_back(at_ms + script_.keep_alive_answer_delay_ms, ahead + answer);
            return true;
        }
        return send_all(fd, ahead + answer);
    }
    return send_all(fd, head + "\r\n");
}

void ScriptedCamera::serve() {
    // Times and lifetime count from the start of this thread, so the wait for a client uses up
    // lifetime_ms too.
    auto start = Clock::now();
    auto deadline = start + std::chrono::milliseconds(script_.lifetime_ms);
    auto expired = [&] { return stop_ || Clock::now() > deadline; };
    auto elapsed_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    pollfd lp{listen_fd_, POLLIN, 0};
    // The short timeout is there so that stop_ and the deadline are noticed even if no client ever
    // connects.
    while (!expired() && ::poll(&lp, 1, 20) <= 0) {}
    if (expired()) return;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::string in;
    int after_play_sent = 0;
    auto next_media_at = Clock::now();
    bool done = false;
    while (!expired() && !done) {
        if (playing_ && after_play_sent < script_.media_after_play && Clock::now() >= next_media_at) {
            if (media_sent_ == script_.stall_before)
                next_media_at = Clock::now() + std::chrono::milliseconds(script_.stall_ms);
            if (Clock::now() >= next_media_at) {
                // The held rest of the keep-alive answer and the frame go out in one piece, so
                // nothing else gets between them.
                std::string frame = answer_rest_ + next_media();
                answer_rest_.clear();
                if (media_sent_ == script_.between_after) frame += script_.between_frames;
                if (!send_all(fd, frame)) break;
                ++after_play_sent;
                next_media_at = Clock::now() + std::chrono::milliseconds(script_.media_interval_ms);
            }
            if (media_sent_ == script_.stall_before) script_.stall_before = -1;
        }
        // Erasing an entry moves the next one to the same index, so the index advances only past
        // entries that are not due yet.
        for (size_t i = 0; i < delayed_.size();) {
            if (delayed_[i].first > elapsed_ms()) {
                ++i;
                continue;
            }
            if (!send_all(fd, delayed_[i].second)) done = true;
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        }
        pollfd p{fd, POLLIN, 0};
        // The 5 ms also set how finely media and delayed answers are timed while the client is
        // quiet.
        if (::poll(&p, 1, 5) <= 0) continue;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        in.append(chunk, static_cast<size_t>(n));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(chunk, static_cast<size_t>(n));
        }
        // One read can hold several messages or a part of one. Every complete message is taken
        // here, and an incomplete one stays in the buffer for the next read.
        for (;;) {
            if (!in.empty() && in[0] == '$') {
                if (in.size() < 4) break;
                // The bytes pass through uint8_t because char may be signed: a length byte of 0x80
                // or more would otherwise widen to a huge size.
                size_t length = (static_cast<size_t>(static_cast<uint8_t>(in[2])) << 8) | static_cast<uint8_t>(in[3]);
                if (in.size() < 4 + length) break;
                std::lock_guard<std::mutex> lock(mutex_);
                client_frames_.emplace_back(static_cast<uint8_t>(in[1]), in.substr(4, length));
                in.erase(0, 4 + length);
                continue;
            }
            size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) break;
            std::string request = in.substr(0, end + 4);
            in.erase(0, end + 4);
            bool was_playing = playing_;
            if (!handle(fd, request, elapsed_ms())) done = true;
            // Only the request that turned playing on closes the connection, so a PLAY that was
            // answered with a 401 leaves it open for the retry.
            if (!was_playing && playing_ && script_.close_after) done = true;
        }
    }
    ::close(fd);
}

}  // namespace sstest
