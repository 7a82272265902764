// Placeholder of the host's RTSP client until it is built: it never connects.
#include "host/rtsp_session.h"

struct TRTSPSession::Impl {};

TTCPSession::TTCPSession() = default;
TTCPSession::~TTCPSession() = default;
char* TTCPSession::get_ip_address() { return ip_text; }

TRTSPSession::TRTSPSession(char*, int, char*, char*, char*, char*, char*, char*, bool, char*, char*, bool, bool,
                           bool, int, char*, int, int, bool, bool, bool) {}
TRTSPSession::~TRTSPSession() { delete impl_; }
int TRTSPSession::options() { return -1; }
int TRTSPSession::describe() { return -1; }
int TRTSPSession::setup(char*, char*, int, bool) { return -1; }
int TRTSPSession::getServerPort() { return -1; }
int TRTSPSession::play(char*) { return -1; }
int TRTSPSession::teardown() { return -1; }
int TRTSPSession::getH264_SPS(char*) { return 0; }
int TRTSPSession::getH264_PPS(char*) { return 0; }
