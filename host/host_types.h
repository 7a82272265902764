// Host records that cross the driver boundary. Most are only passed through by
// the driver; their insides are the host's, so they stay incomplete here, and
// the few the host stand-in fills are the smallest types that work.
#pragma once

#include <list>
#include <string>

#include "host/host_api.h"

struct umsid_info_st;
struct TMediaSourceDeviceInfo;
struct TMediaSourceDevInfo;
struct media_channel_info_st;
struct media_channel_stream_ctrl_st;
struct media_channel_stream_status_info_st;
struct TRecorder;
struct date_st;
struct TEdgeSettingInfo;
struct msb_conf_st;   // parsed driver description (host/msbinf.h)
class TSharedObject;  // shared packet and frame object (host frame-group headers)

// The standard library's list of strings, as the host's interface spells it.
using string_list = std::list<std::string>;

// Creation record of a camera object. The host fills it from its channel table;
// the driver reads umsid and config, and the host base classes take the rest.
struct TMediaSourceInfo {
    unsigned long long umsid = 0;
    void** config = nullptr;  // the camera's configuration tree
    int nvr_channel_id = -1;  // the host's channel number of the camera
    char nvr_channel_info[64] = {0};
    int push_mode = 0;             // 1: events go to the host's push methods
    int streaming_mode = 0;        // 0 auto, 1 user streaming mode
    int multi_streaming_mode = 0;  // 1: multi-streaming
};

// Per-stream record handed to the constructor; the driver passes it to the base only.
struct TMediaStreamInfo {
    int stream_count = 2;
};

// Record of msbdrv_create_media_source_base: everything the host needs to make
// a camera object through the registered driver.
struct TMsbInfo {
    TMediaSourceInfo source;
    TMediaStreamInfo stream;
};

// The HTTP CGI PTZ table a source may hand the host: a version and a pointer
// to the leading text followed by pairs of (start, stop) request formats.
struct ptz_table_st {
    int version;
    const char* const* cmd_tab;
};

// Result the host answers for services it does not offer (snapshots, CGI PTZ,
// push-mode clients, camera discovery).
constexpr int HOST_ERR_NOT_SUPPORTED = -16384;
