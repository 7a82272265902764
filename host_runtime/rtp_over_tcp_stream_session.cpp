// The host's stream session. This stand-in does not carry RTP over TCP yet:
// every connection attempt answers HOST_ERR_NOT_SUPPORTED.
#include "host/rtp_over_tcp_stream_session.h"

#include "host/host_types.h"

struct TRtpOverTcpStreamSession::Impl {};

TRtpOverTcpStreamSession::TRtpOverTcpStreamSession() = default;
TRtpOverTcpStreamSession::~TRtpOverTcpStreamSession() { delete impl_; }

void TRtpOverTcpStreamSession::init(const std::string&, const std::string&, const std::string&,
                                    const std::string&, TRTPProtocolType, bool, int, int, int, std::string,
                                    std::string, int, std::string, bool, bool, bool, bool, std::string) {}
void TRtpOverTcpStreamSession::set_keep_alive(bool, unsigned int, bool) {}
int TRtpOverTcpStreamSession::CreateRtspConnection(int, bool) { return HOST_ERR_NOT_SUPPORTED; }
int TRtpOverTcpStreamSession::CloseRtspConnection(int, bool) { return 0; }
int TRtpOverTcpStreamSession::GetVideoData(unsigned char*, int, int) { return -1; }
int TRtpOverTcpStreamSession::GetVideoInfo(TRtpVideoCodecType& codec, bool& key_frame, int& packet_index, int&,
                                           int&, unsigned short&, unsigned int*) {
    codec = RTP_VIDEO_UNKNOWN;
    key_frame = false;
    packet_index = 0;
    return -1;
}
