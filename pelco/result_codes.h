// Result codes the driver answers the host with.
#pragma once

constexpr int ERR_FAILED = -1;             // failure; also a null object
constexpr int ERR_RTP_SESSION = -2;        // the RTP session could not be created
constexpr int ERR_NO_ADDRESS = -3;         // the camera has no address
constexpr int ERR_SOAP_PROBE = -4;         // the availability test's SOAP probe failed
constexpr int ERR_RTSP_CONNECT = -13;      // RTSP stage, server port or client port failed
constexpr int ERR_RTP_DATA_PAUSE = -17;    // the host refused to pause the channel's RTP data
constexpr int ERR_NOT_SUPPORTED = -16384;  // not supported; also a read of a stream other than 0 and 1
constexpr int ERR_NO_STREAM = -16385;      // an open of a stream other than 0 and 1
constexpr int ERR_NO_FRAME = -49152;       // no complete frame yet
constexpr int CODEC_UNKNOWN = -999;        // codec answered when the driver knows none
