// The settings list a push saves: built on the plain heap (no SOAP context
// owns it) and freed right after the save.
#include "camera_soap/camera_client.h"
#include "host/log.h"
#include "pelco/control/bit_rate_band.h"
#include "pelco/control/video_setting_tables.h"
#include "pelco/source/pelco_media_source.h"

namespace {

constexpr int kH264Codec = 1;
// The two models that save only their frame rate always save this one.
constexpr const char* kReducedFrameRate = "10";

template <class T>
T* fresh() {
    T* object = new T;
    object->soap_default(nullptr);
    return object;
}

using SettingList = std::vector<ns1__Setting*>;

// Each builder puts its object into its owner before it fills it, so an
// allocation that fails half-way leaves nothing that the list's own delete
// does not reach.
ns1__Setting* named(SettingList& list, const char* name) {
    list.push_back(nullptr);
    list.back() = fresh<ns1__Setting>();
    list.back()->name = name;
    return list.back();
}

void text_setting(SettingList& list, const char* name, const char* value) {
    named(list, name)->stringValue = new std::string(value);
}

void decimal_setting(SettingList& list, const char* name, const char* value) {
    named(list, name)->decimalValue = new std::string(value);
}

void int_setting(SettingList& list, const char* name, int32_t value) {
    named(list, name)->intValue = new unsigned int(static_cast<unsigned int>(value));
}

void bool_setting(SettingList& list, const char* name, bool value) {
    named(list, name)->booleanValue = new bool(value);
}

void resolution_setting(SettingList& list, int32_t width, int32_t height) {
    ns1__Setting* s = named(list, "resolution");
    s->resolutionValue = fresh<ns1__Resolution>();
    s->resolutionValue->width = width;
    s->resolutionValue->height = height;
}

ns1__StreamIDSettings* stream_entry(ns1__StreamIDSettingsList& list, int id) {
    list.streamIDSettings.push_back(nullptr);
    auto* entry = list.streamIDSettings.back() = fresh<ns1__StreamIDSettings>();
    entry->stream = fresh<ns1__StreamID>();
    entry->stream->type = "video";
    entry->stream->id = id;
    entry->settings = fresh<ns1__StreamSettings>();
    return entry;
}

bool fixed_bit_rate_model(int model) { return model == 3 || model == 5 || model == 6; }

// The bit rate to save; false (with a line) when there is none to give.
bool bit_rate_to_save(const TPelcoMediaSource& src, int model, int32_t& br) {
    int ch = src.nvr_channel_id;
    if (fixed_bit_rate_model(model)) {
        if (pelco_settings::fixed_bit_rate(src.video_quality, br)) return true;
        log_Debug("pelco(%d) quality code %d has no fixed bit rate, bitrate left out", ch, src.video_quality);
        return false;
    }
    BitRateBand band = bit_rate_band(src.min_bitrate, src.max_bitrate, src.video_quality);
    if (band.usable) {
        br = band.middle;
        return true;
    }
    log_Debug("pelco(%d) camera bit-rate range %d ~ %d unusable, bitrate left out", ch, src.min_bitrate,
              src.max_bitrate);
    return false;
}

// Entry 1 of the full list; settings whose code has no table entry are left out.
void fill_main_stream(const TPelcoMediaSource& src, ns1__StreamSettings& out, bool has_br, int32_t br, bool has_gop,
                      int32_t gop, bool h264_extras) {
    int ch = src.nvr_channel_id;
    auto& list = out.setting;
    text_setting(list, "descriptiveName", "main");
    const char* codec = nullptr;
    if (pelco_settings::codec_name(src.rec_file_fmt, codec)) text_setting(list, "encoding", codec);
    else log_Debug("pelco(%d) codec code %d has no camera encoding, encoding left out", ch, src.rec_file_fmt);
    const char* rate = nullptr;
    if (pelco_settings::frame_rate_text(src.frame_rate, rate)) decimal_setting(list, "framerate", rate);
    else log_Debug("pelco(%d) frame-rate code %d has no camera frame rate, framerate left out", ch, src.frame_rate);
    int32_t width = 0, height = 0;
    if (pelco_settings::resolution(src.video_size, width, height)) resolution_setting(list, width, height);
    else log_Debug("pelco(%d) resolution code %d has no camera resolution, resolution left out", ch, src.video_size);
    text_setting(list, "imageProcessing", "");
    bool_setting(list, "sign", false);
    if (has_br) int_setting(list, "bitrate", br);
    if (has_gop) int_setting(list, "gop", gop);
    int_setting(list, "dscp", 34);
    if (!h264_extras) return;
    text_setting(list, "rateControl", "CBR");
    const char* profile = nullptr;
    if (pelco_settings::h264_profile(src.video_size, profile)) text_setting(list, "profile", profile);
    else log_Debug("pelco(%d) resolution code %d has no H.264 profile, profile left out", ch, src.video_size);
    text_setting(list, "gopStructure", "IP");
}

// The two models that save only their frame rate save one entry; the others
// the main stream and a second stream holding only an empty name, which is
// how the camera drops it.
void fill_settings_list(const TPelcoMediaSource& src, ns1__StreamIDSettingsList& list, int model, bool has_br,
                        int32_t br, bool has_gop, int32_t gop) {
    if (model == 2 || model == 4) {
        decimal_setting(stream_entry(list, 0)->settings->setting, "framerate", kReducedFrameRate);
        return;
    }
    ns1__StreamIDSettings* main_stream = stream_entry(list, 0);
    fill_main_stream(src, *main_stream->settings, has_br, br, has_gop, gop, model == 1);
    text_setting(stream_entry(list, 1)->settings->setting, "descriptiveName", "");
}

void delete_setting(ns1__Setting* s) {
    if (!s) return;
    delete s->decimalValue;
    delete s->stringValue;
    delete s->resolutionValue;
    delete s->intValue;
    delete s->booleanValue;
    delete s;
}

}  // namespace

ns1__StreamIDSettingsList* TPelcoMediaSource::new_StreamIDSettingsList() {
    const int model = model_index();
    if (model < 0) return nullptr;
    if (model == 1 && rec_file_fmt != kH264Codec) {
        log_Debug("pelco(%d) new_StreamIDSettingsList, rec_file_fmt=%d", nvr_channel_id, rec_file_fmt);
        return nullptr;
    }
    int32_t br = 0, gop = 0;
    bool has_br = bit_rate_to_save(*this, model, br);
    if (has_br) log_Debug("pelco(%d) new_br = %d", nvr_channel_id, br);
    bool has_gop = pelco_settings::gop_length(frame_rate, gop);
    if (has_gop) log_Debug("pelco(%d) new_gop = %d", nvr_channel_id, gop);
    else log_Debug("pelco(%d) frame-rate code %d has no GOP length, gop left out", nvr_channel_id, frame_rate);

    auto* list = new ns1__StreamIDSettingsList;
    list->soap_default(nullptr);
    try {
        fill_settings_list(*this, *list, model, has_br, br, has_gop, gop);
    } catch (...) {
        delete_StreamIDSettingsList(list);
        throw;
    }
    return list;
}

void TPelcoMediaSource::delete_StreamIDSettingsList(ns1__StreamIDSettingsList* list) {
    if (!list) return;
    for (ns1__StreamIDSettings* entry : list->streamIDSettings) {
        if (!entry) continue;
        if (entry->settings) {
            for (ns1__Setting* s : entry->settings->setting) delete_setting(s);
        }
        delete entry->settings;
        delete entry->stream;
        delete entry;
    }
    delete list;
}
