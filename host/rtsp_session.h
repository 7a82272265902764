// The host's RTSP client. A TRTSPSession connects to the camera's RTSP port
// while it is constructed and then runs one exchange per call (RFC 2326).
#pragma once

#include "host/host_api.h"

// Most bytes a parameter-set getter writes. Cameras with VUI or scaling lists
// send SPS longer than 64 bytes; a longer set than this answers 0.
constexpr int RTSP_MAX_PARAMETER_SET_SIZE = 256;

// Base of the host's TCP clients. The driver tests `fd` (negative: not
// connected) and `peer` (null: not connected) right after construction.
// The derived client owns the socket that fd names and closes it.
class HOST_API TTCPSession {
public:
    TTCPSession();
    virtual ~TTCPSession();
    TTCPSession(const TTCPSession&) = delete;
    TTCPSession& operator=(const TTCPSession&) = delete;

    int fd = -1;                 // connected socket, negative when not connected
    const char* peer = nullptr;  // points to ip_text once connected

    // The camera address this session talks to.
    char* get_ip_address();

protected:
    char ip_text[64] = {0};
};

class HOST_API TRTSPSession : public TTCPSession {
public:
    // Connects to ip:port (dotted IPv4 or a host name), waiting at most
    // timeout_s. The texts are copied. url is the OPTIONS/DESCRIBE URL unless
    // describe_url is given; setup_base_url resolves relative track controls
    // when the DESCRIBE answer has no Content-Base. user_agent is a whole
    // header line ("User-Agent: ...\r\n"), extra_header1/2 further lines sent
    // with every request. keep_alive: after PLAY, a GET_PARAMETER (an
    // OPTIONS when the camera's Public does not list it) every session
    // time-out less a margin. timeout_s (1..60, else 5) bounds each connect, send
    // and whole reply. nic_dev names the interface to bind ("" or "auto": any).
    // channel tags the client's log lines. flag9, flag13, flag14, int18 and
    // flag19..21 are carried for the host's other drivers and not used here.
    TRTSPSession(char* ip, int port, char* user, char* password, char* url, char* user_agent, char* extra_header1,
                 char* extra_header2, bool flag9, char* describe_url, char* setup_base_url, bool keep_alive,
                 bool flag13, bool flag14, int timeout_s, char* nic_dev, int channel, int int18, bool flag19,
                 bool flag20, bool flag21);
    ~TRTSPSession() override;

    // Each exchange answers 0, or -1 with errno telling why: EACCES (401/403,
    // also after the one retry with credentials), ENOENT (404, or no such
    // track), EPROTONOSUPPORT (461), EIO (5xx), EPROTO (other status or a
    // garbled reply), ETIMEDOUT, ECONNRESET (the camera closed), EMSGSIZE
    // (reply beyond the limits of host_runtime/rtsp/rtsp_reply.h), ENOTSUP (SETUP
    // of a payload mode nothing here takes: H.264 packetization-mode=2).
    int options();
    int describe();
    // track: a control name of the SDP ("track1" falls back to the first
    // video media, "track2" to the first audio). transport gets
    // "client_port=P-P+1" appended; interleaved transport is refused.
    int setup(char* track, char* transport, int client_port, bool interleaved);
    // server_port of the last SETUP's Transport header; -1 when it had none.
    int getServerPort();
    // url: the aggregate URL; null or "" plays the SDP's session control.
    int play(char* url);
    // TEARDOWN on the played URL, then closes the connection.
    int teardown();
    // Write the parameter set (NAL header byte first), at most
    // RTSP_MAX_PARAMETER_SET_SIZE bytes; answer its length, 0 when there is none.
    int getH264_SPS(char* out);
    int getH264_PPS(char* out);

private:
    struct Impl;
    Impl* impl_ = nullptr;
};
