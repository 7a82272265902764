// The host's complete RTSP stream session, which carries the video of the
// models the driver does not connect itself.
//
// This stand-in runs the RTSP exchange itself and takes the RTP packets
// interleaved in the RTSP connection (RFC 2326 section 10.12) for both
// transport types the driver asks for. In the recorder, RTP_PROTOCOL_UDP
// selects RTP over UDP on ports from rtp_port_base, and RTP_PROTOCOL_RTSP_TCP
// hands the connection to the host's RTSP speeder, which relays RTP over the
// RTSP TCP connection; here both read the same interleaved stream.
//
// The interleaved channel ids are the camera's, from its Transport reply.
// While streaming it sends RTCP receiver reports (RR and SDES CNAME) on the
// interleaved RTCP channel, and RTSP keep-alives when set_keep_alive asked
// for them: GET_PARAMETER when the camera's Public lists it, else OPTIONS.
//
// One thread at a time: the reader's thread polls GetVideoData, and the same
// thread (or one that has stopped the reader) opens and closes.
#pragma once

#include <string>

#include "host/host_api.h"

enum TRTPProtocolType { RTP_PROTOCOL_UDP = 1, RTP_PROTOCOL_TCP = 2, RTP_PROTOCOL_RTSP_TCP = 3 };
enum TRtpVideoCodecType { RTP_VIDEO_UNKNOWN = 0, RTP_VIDEO_H264 = 1, RTP_VIDEO_MPEG4 = 2, RTP_VIDEO_JPEG = 3 };

// Answers of CreateRtspConnection and GetVideoData on failure. They lie in
// their own range, -1001 to -1099, apart from every result code of the
// drivers, which pass them on unchanged: a host can tell from the number
// alone that the stream session failed, and why. 0 is connected.
constexpr int STREAM_SESSION_ERR_BASE = -1000;
// not initialised, or no video in the stream
constexpr int STREAM_SESSION_ERR_FAILED = STREAM_SESSION_ERR_BASE - 1;
// the camera cannot be reached
constexpr int STREAM_SESSION_ERR_CONNECT = STREAM_SESSION_ERR_BASE - 2;
// 401 or 403, also with credentials
constexpr int STREAM_SESSION_ERR_AUTH = STREAM_SESSION_ERR_BASE - 3;
// 404: no such stream or track
constexpr int STREAM_SESSION_ERR_NOT_FOUND = STREAM_SESSION_ERR_BASE - 4;
// the camera refused interleaved transport, or answered none usable
constexpr int STREAM_SESSION_ERR_TRANSPORT = STREAM_SESSION_ERR_BASE - 5;
// another status, or bytes that are no RTSP/RTP
constexpr int STREAM_SESSION_ERR_PROTOCOL = STREAM_SESSION_ERR_BASE - 6;
// no answer, or no media for too long
constexpr int STREAM_SESSION_ERR_TIMEOUT = STREAM_SESSION_ERR_BASE - 7;
// the camera closed the connection
constexpr int STREAM_SESSION_ERR_CLOSED = STREAM_SESSION_ERR_BASE - 8;
// read before a connection, or after a failure
constexpr int STREAM_SESSION_ERR_NOT_CONNECTED = STREAM_SESSION_ERR_BASE - 9;
// unusable address, URL or buffer
constexpr int STREAM_SESSION_ERR_ARGUMENT = STREAM_SESSION_ERR_BASE - 10;
// a payload mode nothing here takes (H.264 packetization-mode=2), refused before SETUP
constexpr int STREAM_SESSION_ERR_UNSUPPORTED = STREAM_SESSION_ERR_BASE - 11;
// lowest code of the range
constexpr int STREAM_SESSION_ERR_LAST = STREAM_SESSION_ERR_BASE - 99;

class HOST_API TRtpOverTcpStreamSession {
public:
    TRtpOverTcpStreamSession();
    virtual ~TRtpOverTcpStreamSession();
    TRtpOverTcpStreamSession(const TRtpOverTcpStreamSession&) = delete;
    TRtpOverTcpStreamSession& operator=(const TRtpOverTcpStreamSession&) = delete;

    // Keeps the camera and the settings for the next CreateRtspConnection; an
    // open connection is closed first. The arguments, in order:
    //  ip             camera address (dotted IPv4 or a host name)
    //  url            RTSP URL of the stream; it carries no port
    //  user/password  RTSP credentials, for Basic or Digest as the camera asks
    //  protocol       transport type (see above)
    //  flag6          video wanted; carried, this stand-in always takes video
    //  rtsp_port      camera RTSP port (1..65535)
    //  rtp_port_base  base of the local RTP ports, for the UDP transport only
    //  channel        host channel, tags the log lines
    //  user_agent     one whole header line sent with every request ("" none)
    //  text11, int12  carried for the host's other drivers, not used
    //  nic_dev        interface to bind ("" or "auto": any)
    //  test_connection true for the availability test: the session stops
    //                 after PLAY answered, without waiting for media
    //  flag15, multi_streaming, flag17, text18  carried, not used
    void init(const std::string& ip, const std::string& url, const std::string& user, const std::string& password,
              TRTPProtocolType protocol, bool flag6, int rtsp_port, int rtp_port_base, int channel,
              std::string user_agent, std::string text11, int int12, std::string nic_dev, bool test_connection,
              bool flag15, bool multi_streaming, bool flag17, std::string text18);
    // enabled: send a keep-alive request while streaming, every `seconds`
    // (at most the camera's session time-out less a margin); flag:
    // GET_PARAMETER even when the camera's Public does not list it. Off
    // until called; init leaves it as it was.
    void set_keep_alive(bool enabled, unsigned int seconds, bool flag);
    // attempts: connection tries (below 1 counts as 1, at most 3; a refused
    // login or a missing stream is not tried again); the bool is carried
    // for the host's other drivers. 0: connected; otherwise a negative
    // STREAM_SESSION_ERR_* below.
    int CreateRtspConnection(int attempts, bool);
    // TEARDOWN and close; idempotent. Always 0.
    int CloseRtspConnection(int, bool);
    // Payload of the next video packet (at most len bytes) in the Annex B form
    // the recorder stores for H.264, unchanged for MPEG-4; 0 none ready (never
    // waits), negative failed (closed, garbage, time-out, not connected). A
    // packet larger than len is lost whole, never cut. An IDR picture whose
    // unit did not carry the parameter sets in band gets the latest ones (from
    // the stream or the SDP) in front.
    int GetVideoData(unsigned char* buf, int len, int);
    // Describes the packet GetVideoData returned last: key (the packet begins
    // a key unit: parameter sets or IDR, VOS/VOL or intra VOP; the unit's
    // later packets are not key), index within its access unit (0 first),
    // picture size (0 x 0 before any is known), RTP sequence number and
    // time stamp. 0, or -1 before the first packet.
    int GetVideoInfo(TRtpVideoCodecType& codec, bool& key_frame, int& packet_index, int& width, int& height,
                     unsigned short& rtp_seq, unsigned int* timestamp = nullptr);

    // Cleared by the driver after init for the models whose cameras must not be
    // asked for the RTSP speeder's early data path. This stand-in has no early
    // data path: the flag is recorded and only shown in the log.
    bool use_speeder_preload = true;

private:
    struct Impl;
    Impl* impl_ = nullptr;
};
