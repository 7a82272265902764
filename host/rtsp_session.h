// The host's RTSP client. A TRTSPSession connects to the camera's RTSP port
// while it is constructed and then runs one exchange per call (RFC 2326).
#pragma once

#include "host/host_api.h"

// Most bytes a parameter-set getter writes. Cameras with VUI or scaling lists
// send SPS longer than 64 bytes; a longer set than this answers 0.
constexpr int RTSP_MAX_PARAMETER_SET_SIZE = 256;

// Base of the host's TCP clients. The driver tests `fd` (negative: not
// connected) and `peer` (null: not connected) right after construction.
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
    // Connects to ip:port. The texts are copied; see host_runtime for the
    // meaning of each flag (most are carried for the host's other drivers).
    TRTSPSession(char* ip, int port, char* user, char* password, char* url, char* user_agent,
                 char* extra_header1, char* extra_header2, bool flag9, char* describe_url,
                 char* setup_base_url, bool flag12, bool flag13, bool flag14, int timeout_s,
                 char* nic_dev, int channel, int int18, bool flag19, bool flag20, bool flag21);
    ~TRTSPSession() override;

    int options();
    int describe();
    int setup(char* track, char* transport, int client_port, bool interleaved);
    int getServerPort();
    int play(char* url);
    int teardown();
    // Write the parameter set (NAL header byte first), at most
    // RTSP_MAX_PARAMETER_SET_SIZE bytes; answer its length, 0 when there is none.
    int getH264_SPS(char* out);
    int getH264_PPS(char* out);

private:
    struct Impl;
    Impl* impl_ = nullptr;
};
