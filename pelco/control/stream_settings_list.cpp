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

ns1__Setting* named(const char* name) {
    ns1__Setting* s = fresh<ns1__Setting>();
    s->name = name;
    return s;
}

ns1__Setting* text_setting(const char* name, const char* value) {
    ns1__Setting* s = named(name);
    s->stringValue = new std::string(value);
    return s;
}

ns1__Setting* decimal_setting(const char* name, const char* value) {
    ns1__Setting* s = named(name);
    s->decimalValue = new std::string(value);
    return s;
}

ns1__Setting* int_setting(const char* name, int32_t value) {
    ns1__Setting* s = named(name);
    s->intValue = new unsigned int(static_cast<unsigned int>(value));
    return s;
}

ns1__Setting* bool_setting(const char* name, bool value) {
    ns1__Setting* s = named(name);
    s->booleanValue = new bool(value);
    return s;
}

ns1__Setting* resolution_setting(int32_t width, int32_t height) {
    ns1__Setting* s = named("resolution");
    s->resolutionValue = fresh<ns1__Resolution>();
    s->resolutionValue->width = width;
    s->resolutionValue->height = height;
    return s;
}

ns1__StreamIDSettings* stream_entry(int id) {
    auto* entry = fresh<ns1__StreamIDSettings>();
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
    list.push_back(text_setting("descriptiveName", "main"));
    const char* codec = nullptr;
    if (pelco_settings::codec_name(src.rec_file_fmt, codec)) list.push_back(text_setting("encoding", codec));
    else log_Debug("pelco(%d) codec code %d has no camera encoding, encoding left out", ch, src.rec_file_fmt);
    const char* rate = nullptr;
    if (pelco_settings::frame_rate_text(src.frame_rate, rate)) list.push_back(decimal_setting("framerate", rate));
    else log_Debug("pelco(%d) frame-rate code %d has no camera frame rate, framerate left out", ch, src.frame_rate);
    int32_t width = 0, height = 0;
    if (pelco_settings::resolution(src.video_size, width, height)) list.push_back(resolution_setting(width, height));
    else log_Debug("pelco(%d) resolution code %d has no camera resolution, resolution left out", ch, src.video_size);
    list.push_back(text_setting("imageProcessing", ""));
    list.push_back(bool_setting("sign", false));
    if (has_br) list.push_back(int_setting("bitrate", br));
    if (has_gop) list.push_back(int_setting("gop", gop));
    list.push_back(int_setting("dscp", 34));
    if (!h264_extras) return;
    list.push_back(text_setting("rateControl", "CBR"));
    const char* profile = nullptr;
    if (pelco_settings::h264_profile(src.video_size, profile)) list.push_back(text_setting("profile", profile));
    else log_Debug("pelco(%d) resolution code %d has no H.264 profile, profile left out", ch, src.video_size);
    list.push_back(text_setting("gopStructure", "IP"));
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
    if (model == 2 || model == 4) {
        ns1__StreamIDSettings* entry = stream_entry(0);
        entry->settings->setting.push_back(decimal_setting("framerate", kReducedFrameRate));
        list->streamIDSettings.push_back(entry);
        return list;
    }
    ns1__StreamIDSettings* main_stream = stream_entry(0);
    fill_main_stream(*this, *main_stream->settings, has_br, br, has_gop, gop, model == 1);
    list->streamIDSettings.push_back(main_stream);
    // A second stream holding only an empty name is how the camera drops it.
    ns1__StreamIDSettings* second = stream_entry(1);
    second->settings->setting.push_back(text_setting("descriptiveName", ""));
    list->streamIDSettings.push_back(second);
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
