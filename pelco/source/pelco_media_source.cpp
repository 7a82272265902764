// The camera object: construction, configuration from the host's tree and the
// driver description, and the small host slots that need no connection.
#include "pelco/source/pelco_media_source.h"

#include <cstring>

#include "host/evth.h"
#include "host/log.h"
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/result_codes.h"

namespace {

constexpr int kTextBufferSize = 1024;

// Reads one text key of "src_property_list"; the buffer bounds it to 1023 bytes.
std::string read_text(void** config, const char* key, const char* def) {
    char buffer[kTextBufferSize] = {0};
    xmltree_get_str(config, def, buffer, kTextBufferSize, "src_property_list", key, nullptr);
    buffer[kTextBufferSize - 1] = '\0';
    size_t length = std::strlen(buffer);
    if (length == kTextBufferSize - 1) {
        // A full buffer holds either a text of exactly 1023 bytes or the cut
        // front of a longer one; one byte more of room tells them apart.
        char probe[kTextBufferSize + 1] = {0};
        xmltree_get_str(config, def, probe, kTextBufferSize + 1, "src_property_list", key, nullptr);
        if (std::strlen(probe) > length) log_Debug("pelco: configuration key %s is cut to %zu bytes", key, length);
    }
    return std::string(buffer, length);
}

int read_int(void** config, const char* key, int def) {
    return xmltree_get_int(config, def, "src_property_list", key, nullptr);
}

const char* fcc_for(int rec_file_fmt) {
    if (rec_file_fmt == REC_FMT_MPEG4) return FCC_MPEG4;
    if (rec_file_fmt == REC_FMT_H264) return FCC_H264;
    return FCC_JPEG;
}

}  // namespace

TPelcoMediaSource::TPelcoMediaSource() : TIpCameraSource() { init(nullptr, 0); }

TPelcoMediaSource::TPelcoMediaSource(unsigned long long id, void** config) : TIpCameraSource(id, config) {
    init(config, id);
}

TPelcoMediaSource::TPelcoMediaSource(TMediaSourceInfo* source_info, TMediaStreamInfo* stream_info)
    : TIpCameraSource(source_info, stream_info) {
    init(source_info ? source_info->config : nullptr, source_info ? source_info->umsid : 0);
}

void TPelcoMediaSource::init(void** config, unsigned long long id) {
    umsid = id;
    msb_conf_st* conf = load_description();
    std::memset(&frame_header, 0, sizeof frame_header);
    sps_len = pps_len = 0;
    mpeg4_width = mpeg4_height = vol_width = vol_height = 0;
    max_bitrate = min_bitrate = max_gop = min_gop = 0;
    // Defined starting codes for the path below that may be skipped.
    video_size = 0;
    video_quality = 0;
    frame_rate = 0;
    rec_file_fmt = REC_FMT_H264;

    read_connection_settings(config);
    if (!ip_address.empty() && umsid != 0 && conf) read_video_codes(config, conf);

    audio_enabled = false;  // the source offers video only
    has_audio = false;
    if (frame_rate == 0) frame_rate = 30;
    prepare_frame_header();

    media_rtsp_sess = nullptr;
    video_rtp_sess = nullptr;
    audio_rtp_sess = nullptr;
    audio_iterating = false;
    reconnect = false;
    rtsp_speeder_started = false;
    test_connection = false;
    key_drop_count = 0;
}

void TPelcoMediaSource::read_connection_settings(void** config) {
    ip_address = read_text(config, "ip_address", "");
    user_name = read_text(config, "user_name", "");
    password = read_text(config, "password", "");
    port = read_int(config, "port", 80);
    rtsp_port = read_int(config, "rtsp_port", 554);
    rtp_port_base = read_int(config, "rtp_port_base", 40000);
    stream_profiles = read_int(config, "stream_profiles", 1);
    audio_enabled = read_int(config, "audio_enabled", 0) != 0;
    nic_dev = read_text(config, "nic_dev", "auto");
}

void TPelcoMediaSource::read_video_codes(void** config, msb_conf_st* conf) {
    int size_default = 0, quality_default = 0, rate_default = 0;
    cmsf_get_enum_default_value(conf, umsid, "video_size", size_default);
    cmsf_get_enum_default_value(conf, umsid, "video_quality", quality_default);
    cmsf_get_enum_default_value(conf, umsid, "frame_rate", rate_default);
    video_size = read_int(config, "video_size", size_default);
    video_quality = read_int(config, "video_quality", quality_default);
    frame_rate = read_int(config, "frame_rate", rate_default);
    int fmt_default = REC_FMT_H264;  // a model without a default records H.264
    cmsf_get_enum_default_value(conf, umsid, "rec_file_fmt", fmt_default);
    rec_file_fmt = read_int(config, "rec_file_fmt", fmt_default);
    frame_header.video_size = video_size;
    nstrcpy(frame_header.nvr_channel_info, nvr_channel_info, sizeof frame_header.nvr_channel_info);
}

void TPelcoMediaSource::prepare_frame_header() {
    frame_header.video_fps = 30;
    frame_header.frame_rate = frame_rate;
    frame_header.rec_file_fmt = rec_file_fmt;
    frame_header.umsid = umsid;
    frame_header.nvr_channel_id = nvr_channel_id;
    frame_header.audio_type = 5;
    frame_header.audio_enabled = 0;
    frame_header.audio_channels = 1;
    frame_header.bits_per_sample = 8;
    std::memset(frame_header.fcc, 0, sizeof frame_header.fcc);
    std::memcpy(frame_header.fcc, fcc_for(rec_file_fmt), 4);
}

bool TPelcoMediaSource::is_model(int m) const { return umsid == make_long_long(PELCO_VENDOR, m); }

int TPelcoMediaSource::model_index() const { return pelco_model_index(umsid); }

bool TPelcoMediaSource::uses_stream_session() const { return streams_through_host_session(model_index()); }

int TPelcoMediaSource::check_model(unsigned long long) { return 0; }

int TPelcoMediaSource::GetStreamCapabilities() { return 2 + (has_audio ? 1 : 0); }

int TPelcoMediaSource::get_channel_name(char*) { return -1; }

std::string TPelcoMediaSource::GetHomeUrl() { return std::string(); }

std::string TPelcoMediaSource::GetSnapshotUrl(unsigned long long) { return std::string(); }

char* TPelcoMediaSource::GetIpAaddress() { return media_rtsp_sess ? media_rtsp_sess->get_ip_address() : nullptr; }

int TPelcoMediaSource::SetEvent(int a, int b, int c, void** config) {
    event_info.set(ip_address, a, b, c, config);
    return 0;
}

int TPelcoMediaSource::GetEventType() {
    int type = event_info.event_type;
    evth_set_trigger_method(nvr_channel_id, type, event_info.trigger_method);
    return type;
}

int TPelcoMediaSource::StartEvent() { return ip_address.empty() ? ERR_NO_ADDRESS : 0; }

int TPelcoMediaSource::StopEvent() { return ip_address.empty() ? ERR_NO_ADDRESS : 0; }
