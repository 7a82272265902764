// The RTSP requests of the stream session on its one TCP connection:
// connect, one request and its reply within a time limit (with the one
// retry after a 401 that Basic and Digest need), and requests sent without
// waiting once media flows, whose replies then arrive between the frames.
#pragma once

#include <cstdint>
#include <string>

#include "host_runtime/rtsp_auth.h"
#include "host_runtime/rtsp_reply.h"

namespace host_stream {

class RtspControl {
public:
    RtspControl(std::string user, std::string password, std::string user_agent_line, int channel)
        : auth_(std::move(user), std::move(password)), user_agent_(std::move(user_agent_line)), channel_(channel) {}
    ~RtspControl() { close(); }
    RtspControl(const RtspControl&) = delete;
    RtspControl& operator=(const RtspControl&) = delete;

    // A STREAM_SESSION_ERR_* code, or 0.
    int connect(const std::string& host, int port, const std::string& nic_dev, int timeout_ms);
    // The reply's status (also for 4xx/5xx), or a negative STREAM_SESSION_ERR_*.
    int request(const char* method, const std::string& uri, const std::string& headers,
                host_rtsp::RtspReply& reply, int timeout_ms);
    // Sends without waiting for the reply; false when the socket takes nothing now.
    bool send_only(const char* method, const std::string& uri);
    // One RTCP receiver report on the interleaved channel: cameras end a
    // session that hears nothing from its receiver.
    bool send_receiver_report(uint8_t channel, uint32_t ssrc);
    void close();

    int fd() const { return fd_; }
    // Bytes that came in behind the last reply (the first media after PLAY).
    std::string& pending() { return pending_; }
    void set_session(const std::string& id) { session_ = id; }
    const std::string& session() const { return session_; }

private:
    std::string build(const char* method, const std::string& uri, const std::string& headers);

    host_rtsp::Authenticator auth_;
    std::string user_agent_;
    int channel_;
    int fd_ = -1;
    unsigned cseq_ = 0;
    std::string session_;
    std::string pending_;
};

// Status code to the session's answer.
int error_for_status(int status);

}  // namespace host_stream
