// The host's complete RTSP stream session, which carries the video of the
// models the driver does not connect itself.
#pragma once

#include <string>

#include "host/host_api.h"

enum TRTPProtocolType { RTP_PROTOCOL_UDP = 1, RTP_PROTOCOL_TCP = 2, RTP_PROTOCOL_RTSP_TCP = 3 };
enum TRtpVideoCodecType { RTP_VIDEO_UNKNOWN = 0, RTP_VIDEO_H264 = 1, RTP_VIDEO_MPEG4 = 2, RTP_VIDEO_JPEG = 3 };

class HOST_API TRtpOverTcpStreamSession {
public:
    TRtpOverTcpStreamSession();
    virtual ~TRtpOverTcpStreamSession();
    TRtpOverTcpStreamSession(const TRtpOverTcpStreamSession&) = delete;
    TRtpOverTcpStreamSession& operator=(const TRtpOverTcpStreamSession&) = delete;

    void init(const std::string& ip, const std::string& url, const std::string& user,
              const std::string& password, TRTPProtocolType protocol, bool flag6, int rtsp_port,
              int rtp_port_base, int channel, std::string user_agent, std::string text11, int int12,
              std::string nic_dev, bool test_connection, bool flag15, bool multi_streaming,
              bool flag17, std::string text18);
    void set_keep_alive(bool enabled, unsigned int seconds, bool flag);
    // 0: connected.
    int CreateRtspConnection(int, bool);
    int CloseRtspConnection(int, bool);
    // Payload of the next video packet (at most len bytes); 0 none ready, negative failed.
    int GetVideoData(unsigned char* buf, int len, int);
    // Describes the packet GetVideoData returned last.
    int GetVideoInfo(TRtpVideoCodecType& codec, bool& key_frame, int& packet_index, int& width,
                     int& height, unsigned short& rtp_seq, unsigned int* timestamp = nullptr);

    // Cleared by the driver after init for the models whose cameras must not be
    // asked for the RTSP speeder's early data path.
    bool use_speeder_preload = true;

private:
    struct Impl;
    Impl* impl_ = nullptr;
};
