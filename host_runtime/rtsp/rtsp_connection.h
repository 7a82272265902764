// The host's one RTSP 1.0 client connection (RFC 2326) over TCP: connect
// with a time-out, requests and their replies matched by CSeq, Basic and
// Digest authentication, the Session and its time-out, the keep-alive
// method and interval, and RTP interleaved on the same socket. The two
// faces, TRTSPSession and the stream session, map its failures to their
// own answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_runtime/rtsp/interleaved_reader.h"
#include "host_runtime/rtsp/rtsp_auth.h"
#include "host_runtime/rtsp/rtsp_reply.h"

namespace host_rtsp {

enum class Failure {
    kNone,
    kArgument,      // unusable address, port or request text
    kConnect,       // the camera cannot be reached
    kNotConnected,  // no connection (never made, or closed)
    kTimeout,       // no whole matching reply within the exchange's time limit
    kClosed,        // the camera closed the connection, or sending failed
    kTooLong,       // a reply beyond the limits of rtsp_reply.h, or media filling the buffer before it
    kGarbled,       // bytes that are no RTSP reply or interleaved frame
    kBusy,          // the socket took nothing now: try again later
};
const char* failure_text(Failure f);

struct ConnectionSettings {
    std::string user, password;
    std::string fixed_headers;  // whole lines sent with every request (User-Agent, extras)
    std::string log_tag;        // "rtsp(3)", "stream(3)"
};

class RtspConnection {
public:
    // Replies with an earlier CSeq skipped within one exchange (late keep-alive
    // answers), beyond which the exchange fails as garbled.
    static constexpr int kMaxStaleReplies = 8;
    // Taken off the camera's session time-out so a keep-alive arrives in time.
    static constexpr int kKeepAliveMarginSeconds = 5;

    explicit RtspConnection(ConnectionSettings settings);
    ~RtspConnection();
    RtspConnection(const RtspConnection&) = delete;
    RtspConnection& operator=(const RtspConnection&) = delete;

    // host: dotted IPv4 or a name; nic_dev "" or "auto" binds no interface.
    Failure connect(const std::string& host, int port, const std::string& nic_dev, int timeout_ms);
    void close();
    int fd() const { return fd_; }

    // One request and its reply (also 4xx/5xx: see reply.status) within
    // timeout_ms. A 401 is answered once with the credentials, and once more
    // when the camera says the nonce was stale. Interleaved frames that come
    // before the reply stay for next_frame() when keep_media is set. A reply
    // over the limits or garbled, or a failed send, ends the connection:
    // nothing later reads what is left of it.
    Failure request(const char* method, const std::string& uri, const std::string& headers, RtspReply& reply,
                    int timeout_ms);
    // Sends without waiting for the reply, which next_frame() passes over.
    // kBusy when the socket took nothing; a request sent in part ends the
    // connection rather than being sent again.
    Failure send_request(const char* method, const std::string& uri);
    // TEARDOWN of the session, when there is one, then close. timeout_ms 0
    // sends without waiting for the answer (reply stays empty); kNone also
    // when there was no session.
    Failure teardown(const std::string& uri, int timeout_ms, RtspReply& reply);
    // One interleaved frame ("$", channel, length, data) of at most 65535
    // bytes; kBusy and partial sends as send_request().
    Failure send_frame(uint8_t channel, const uint8_t* data, size_t length);

    // Keep interleaved frames that arrive during an exchange (after SETUP of
    // interleaved transport), rather than drop them.
    void set_keep_media(bool keep) { keep_media_ = keep; }
    // The next interleaved frame, without waiting. Replies between frames are
    // taken here: their statuses queue for take_late_status(), a stale nonce
    // is noted. Requests of the camera's are answered: 200 for OPTIONS and
    // GET_PARAMETER, 501 for the rest.
    host_stream::ReadStatus next_frame(host_stream::InterleavedFrame& frame);
    void consume_frame() { reader_.consume(); }
    // Status of the oldest reply taken between frames and not yet taken
    // here, 0 when none; beyond kMaxLateStatuses the oldest are dropped.
    int take_late_status();
    static constexpr int kMaxLateStatuses = 8;

    // Session header and the Public list of a reply, kept for later requests.
    void take_session(const RtspReply& reply);
    void take_public(const RtspReply& reply);
    const std::string& session() const { return session_; }
    void clear_session() { session_.clear(); }
    // The camera's session time-out (60 s when it named none).
    int session_timeout_s() const { return session_timeout_s_; }
    // GET_PARAMETER when the camera's Public lists it, else OPTIONS.
    const char* keep_alive_method() const { return get_parameter_ ? "GET_PARAMETER" : "OPTIONS"; }
    // The session time-out less a margin, at least 1 s.
    int keep_alive_interval_s() const;

    // For the fuzz target: parse these bytes as if the camera had sent them.
    host_stream::InterleavedReader& reader() { return reader_; }

private:
    std::string build(const char* method, const std::string& uri, const std::string& headers);
    Failure send_text(const std::string& text, int timeout_ms);
    Failure read_reply(RtspReply& reply, long long deadline_ms);
    Failure read_matching_reply(RtspReply& reply, long long deadline_ms);
    bool answer_challenge(const RtspReply& reply, bool& answered, bool& stale_answered);
    // Whole or not at all: kBusy when nothing went out, and the connection
    // ends when only a part did.
    Failure send_now(const char* data, size_t length);
    // Answers the camera's requests and notes the replies queued between
    // frames; false when an answer could not go out (the connection ended).
    bool take_between();
    bool answer_camera(const RtspReply& request);
    void note_late_reply(const RtspReply& reply);

    ConnectionSettings settings_;
    Authenticator auth_;
    host_stream::InterleavedReader reader_;
    int fd_ = -1;
    unsigned cseq_ = 0;
    std::string session_;
    int session_timeout_s_;
    bool get_parameter_ = false;
    bool keep_media_ = false;
    BoundedQueue<int, kMaxLateStatuses> late_statuses_;
};

}  // namespace host_rtsp
