// TPelcoMediaSource: one object per camera. The host makes it through the
// callback table and reaches it only through the virtual slots of its host
// base; everything else here is the driver's own.
#pragma once

#include <cstdint>
#include <string>

#include "host/media_frame_header.h"
#include "host/media_source.h"
#include "host/media_source_event_info.h"
#include "host/msbinf.h"
#include "host/rtp_over_tcp_stream_session.h"
#include "host/rtsp_session.h"
#include "pelco/camera_model.h"
#include "pelco/source/unit_continuity.h"

namespace jrtplib {
class RTPSession;
}
using jrtplib::RTPSession;

// Generated SOAP client types (camera_soap/).
class StreamConfiguration;
class ns1__StreamIDSettingsList;

constexpr int PELCO_RTP_BUFFER_SIZE = 2048;

class TPelcoMediaSource : public TIpCameraSource {
public:
    TPelcoMediaSource();
    TPelcoMediaSource(unsigned long long umsid, void** config);
    TPelcoMediaSource(TMediaSourceInfo* source_info, TMediaStreamInfo* stream_info);
    ~TPelcoMediaSource() override;
    TPelcoMediaSource(const TPelcoMediaSource&) = delete;
    TPelcoMediaSource& operator=(const TPelcoMediaSource&) = delete;

    // Host slots the driver fills, in slot order.
    int GetStreamCapabilities() override;
    int Control(void** command) override;
    int StartEvent() override;
    int StopEvent() override;
    int GetEventType() override;
    char* GetIpAaddress() override;
    int PtzGetExecterType() override;
    int PtzStart(unsigned long long umsid, void** config, int, int, char*) override;
    int max_quality(unsigned long long umsid) override;
    int min_quality(unsigned long long umsid) override;
    std::string GetHomeUrl() override;
    ptz_table_st* get_ptz_table() override;
    int PtzGetCapabilities(unsigned long long) override;
    int PtzGetPresetTable(unsigned long long, char*, int) override;
    int __OpenChannel(unsigned long long stream) override;
    int __CloseChannel(unsigned long long stream) override;
    int __ReadStreamData(unsigned long long stream, unsigned char* buf, int len) override;
    std::string GetSnapshotUrl(unsigned long long) override;
    int get_channel_name(char* buf) override;

    // Model lookup and description, shared by every source of the process.
    static void Initialize();
    static unsigned long long find_umsid(int vendor, char* model_name);
    static unsigned long long* get_supported_umsids(int* count);
    // The parsed driver description, loading it on first use; null when unavailable.
    static msb_conf_st* load_description();

    // Events (the host's own SetEvent(int, void**) slot keeps its default).
    using TMediaSource::SetEvent;
    int SetEvent(int a, int b, int c, void** config);

    // Model of this source: 0..6, or -1 for an identifier that is none of ours.
    int model_index() const;
    bool is_model(int m) const;
    // Whether this model streams through the host's session (pelco/camera_model.h).
    bool uses_stream_session() const;
    int check_model(unsigned long long umsid);

    // Channel open, close and availability test.
    int create_media_connection(bool test);
    // Not the host's TestAvailability(void**) slot, which keeps its default.
    using TMediaSource::TestAvailability;
    int TestAvailability(unsigned long long umsid, void** config);
    // Own RTSP and RTP connection (models 0 and 1).
    int create_rtp_connection();
    // Host stream session (models 2 to 6).
    int createRTSPconnection();

    // Read path: one packet of the own RTP path, and its two depacketisers.
    // These take the packet's sequence number from frame_header.rtp_seq.
    int read_rtp_stream(bool video, unsigned char* out, int cap);
    bool drops_key_packet(bool key, int index);
    int process_h264_packet(unsigned char* in, int n, unsigned char* out, int cap);
    int process_mpeg4_packet(unsigned char* in, int n, unsigned char* out, int cap);

    // Stream settings push.
    int set_video_config();
    int get_old_setting(StreamConfiguration& client, bool& changed);
    ns1__StreamIDSettingsList* new_StreamIDSettingsList();
    void delete_StreamIDSettingsList(ns1__StreamIDSettingsList* list);

    // Camera actions and presets.
    int PanTiltAction(bool up, bool down, bool left, bool right);
    int StopPanTilt();
    int ZoomAction(int in_out);
    int StopZoomAction();
    int FocusAction(int near_far);
    int GoToPreset(int preset);
    int get_pelco_preset_info(char* answer);
    int send_ptz_cmd(int command, char* arg, char* answer);

    // Fields, in declaration order.
    int32_t video_size = 0;
    int32_t video_quality = 0;
    MediaFrameHeader frame_header{};
    int32_t frame_rate = 0;
    TMediaSourceEventInfo event_info;
    bool audio_enabled = false;
    int32_t rec_file_fmt = REC_FMT_H264;
    TRTSPSession* media_rtsp_sess = nullptr;
    RTPSession* video_rtp_sess = nullptr;
    RTPSession* audio_rtp_sess = nullptr;
    bool audio_iterating = false;
    uint8_t rtp_buf[PELCO_RTP_BUFFER_SIZE] = {0};
    uint64_t umsid = 0;
    bool test_connection = false;
    int32_t key_drop_count = 0;
    // Sized for the longest parameter set the host's RTSP client hands out.
    uint8_t sps[RTSP_MAX_PARAMETER_SET_SIZE] = {0};
    uint8_t pps[RTSP_MAX_PARAMETER_SET_SIZE] = {0};
    int32_t sps_len = 0;
    int32_t pps_len = 0;
    int32_t mpeg4_width = 0;
    int32_t mpeg4_height = 0;
    int32_t vol_width = 0;
    int32_t vol_height = 0;
    int32_t max_bitrate = 0;
    int32_t min_bitrate = 0;
    int32_t max_gop = 0;
    int32_t min_gop = 0;
    TRtpOverTcpStreamSession stream_session;
    bool reconnect = false;
    bool rtsp_speeder_started = false;
    std::string nic_dev;
    // Depacketiser state beside frame_header.packet_index; reset() with each
    // new own RTP connection.
    UnitContinuity continuity;

private:
    void init(void** config, unsigned long long umsid);
    void read_connection_settings(void** config);
    void read_video_codes(void** config, msb_conf_st* conf);
    void prepare_frame_header();
};
