// Keeps the camera's first video stream equal to the host's configuration:
// read, compare, save a complete settings list, wait, verify once.
#include <cstring>

#include "camera_soap/camera_client.h"
#include "host/log.h"
#include "pelco/camera_link/current_configuration_query.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "pelco/control/bit_rate_band.h"
#include "pelco/control/frame_rate_gate.h"
#include "pelco/control/settle_wait.h"
#include "pelco/control/video_setting_tables.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

enum class Verdict { NotCompared, Same, Differs };

// Models 2 and 4 get a reduced push: frame rate only, one pass, no read-back.
bool frame_rate_only_model(int model) { return model == 2 || model == 4; }
// Models 3, 5 and 6 save a fixed bit rate, so that is what they compare with.
bool fixed_bit_rate_model(int model) { return model == 3 || model == 5 || model == 6; }

Verdict compare_encoding(const TPelcoMediaSource& src, const ns1__Setting& s, int) {
    if (!s.stringValue) return Verdict::NotCompared;
    int ch = src.nvr_channel_id;
    log_Debug("pelco(%d) old codec = %s", ch, s.stringValue->c_str());
    const char* want = nullptr;
    if (!pelco_settings::codec_name(src.rec_file_fmt, want)) {
        log_Debug("pelco(%d) codec code %d has no camera encoding, not compared", ch, src.rec_file_fmt);
        return Verdict::NotCompared;
    }
    if (*s.stringValue == want) return Verdict::Same;
    log_Debug("pelco(%d) change codec to %s", ch, want);
    return Verdict::Differs;
}

Verdict compare_frame_rate(const TPelcoMediaSource& src, const ns1__Setting& s, int) {
    if (!s.decimalValue) return Verdict::NotCompared;
    int ch = src.nvr_channel_id;
    log_Debug("pelco(%d) old frame rate=%s", ch, s.decimalValue->c_str());
    const char* want = nullptr;
    if (!pelco_settings::frame_rate_text(src.frame_rate, want)) {
        log_Debug("pelco(%d) frame-rate code %d has no camera frame rate, not compared", ch, src.frame_rate);
        return Verdict::NotCompared;
    }
    // Texts, not numbers: "10.0" is not the camera's "10".
    if (*s.decimalValue == want) return Verdict::Same;
    log_Debug("pelco(%d) change frame rate to %s", ch, want);
    return Verdict::Differs;
}

Verdict compare_resolution(const TPelcoMediaSource& src, const ns1__Setting& s, int) {
    if (!s.resolutionValue) return Verdict::NotCompared;
    int ch = src.nvr_channel_id;
    log_Debug("pelco(%d) old resolution = %dx%d", ch, s.resolutionValue->width, s.resolutionValue->height);
    int32_t width = 0, height = 0;
    if (!pelco_settings::resolution(src.video_size, width, height)) {
        log_Debug("pelco(%d) resolution code %d has no camera resolution, not compared", ch, src.video_size);
        return Verdict::NotCompared;
    }
    if (s.resolutionValue->width == width && s.resolutionValue->height == height) return Verdict::Same;
    log_Debug("pelco(%d) change resolution to %dx%d", ch, width, height);
    return Verdict::Differs;
}

Verdict compare_bit_rate(const TPelcoMediaSource& src, const ns1__Setting& s, int model) {
    if (!s.intValue) return Verdict::NotCompared;
    int ch = src.nvr_channel_id;
    const int32_t old = static_cast<int32_t>(*s.intValue);
    int32_t lower = 0, upper = 0;
    if (fixed_bit_rate_model(model)) {
        if (!pelco_settings::fixed_bit_rate(src.video_quality, lower)) {
            log_Debug("pelco(%d) old bitrate = %d, quality code %d has no fixed bit rate, not compared", ch, old,
                      src.video_quality);
            return Verdict::NotCompared;
        }
        upper = lower;
    } else {
        BitRateBand band = bit_rate_band(src.min_bitrate, src.max_bitrate, src.video_quality);
        if (!band.usable) {
            log_Debug("pelco(%d) old bitrate = %d, camera range %d ~ %d unusable, not compared", ch, old,
                      src.min_bitrate, src.max_bitrate);
            return Verdict::NotCompared;
        }
        lower = band.lower;
        upper = band.upper;
    }
    log_Debug("pelco(%d) old bitrate = %d, range is %d ~ %d", ch, old, lower, upper);
    if (old >= lower && old <= upper) return Verdict::Same;
    log_Debug("pelco(%d) change bitrate", ch);
    return Verdict::Differs;
}

Verdict compare_gop(const TPelcoMediaSource& src, const ns1__Setting& s, int) {
    if (!s.intValue) return Verdict::NotCompared;
    int ch = src.nvr_channel_id;
    const int32_t old = static_cast<int32_t>(*s.intValue);
    log_Debug("pelco(%d) old gop = %d", ch, old);
    int32_t want = 0;
    if (!pelco_settings::gop_length(src.frame_rate, want)) {
        log_Debug("pelco(%d) frame-rate code %d has no GOP length, not compared", ch, src.frame_rate);
        return Verdict::NotCompared;
    }
    if (old == want) return Verdict::Same;
    log_Debug("pelco(%d) change gop to %d", ch, want);
    return Verdict::Differs;
}

struct Comparison {
    const char* name;
    Verdict (*compare)(const TPelcoMediaSource&, const ns1__Setting&, int model);
};

// The camera settings the push keeps equal to the host's configuration.
constexpr Comparison kComparisons[] = {
    {"encoding", compare_encoding},
    {"framerate", compare_frame_rate},
    {"resolution", compare_resolution},
    {"bitrate", compare_bit_rate},
    {"gop", compare_gop},
};

Verdict compare_setting(const TPelcoMediaSource& src, const ns1__Setting& s, int model) {
    for (const auto& c : kComparisons)
        if (s.name == c.name) return c.compare(src, s, model);
    return Verdict::NotCompared;
}

void read_limits(TPelcoMediaSource& src, const ns1__QueryResult& result) {
    int ch = src.nvr_channel_id;
    log_Debug("pelco(%d) option_size = %d", ch, static_cast<int>(result.settingOptions.size()));
    for (const ns1__SettingOptions* option : result.settingOptions) {
        if (!option) continue;
        if (option->name == "bitrate") {
            log_Debug("pelco(%d) bitrate option:", ch);
            if (!option->intRange) continue;
            src.max_bitrate = option->intRange->maxValue;
            src.min_bitrate = option->intRange->minValue;
            log_Debug("pelco(%d) max bitrate=%d, min bitrate=%d", ch, src.max_bitrate, src.min_bitrate);
        } else if (option->name == "gop") {
            if (!option->intRange) continue;
            src.max_gop = option->intRange->maxValue;
            src.min_gop = option->intRange->minValue;
            log_Debug("pelco(%d) max gop=%d, min gop=%d", ch, src.max_gop, src.min_gop);
        }
    }
}

// Stream 0 differs from the host's configuration at its first differing setting.
bool first_stream_differs(TPelcoMediaSource& src, const ns1__QueryResult& result, int model) {
    read_limits(src, result);
    log_Debug("setting size = %d\n", static_cast<int>(result.setting.size()));
    for (const ns1__Setting* s : result.setting) {
        if (s && compare_setting(src, *s, model) == Verdict::Differs) return true;
    }
    return false;
}

// Asks the camera for stream id's configuration; false when the call failed.
bool query_stream(TPelcoMediaSource& src, StreamConfiguration& client, CurrentConfigurationQuery& query, int id) {
    if (query.run(client, id) != SOAP_OK) {
        log_Debug("pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=%d", src.nvr_channel_id, id);
        return false;
    }
    log_Debug("pelco(%d) __ns1__GetCurrentConfiguration succ, id=%d", src.nvr_channel_id, id);
    return true;
}

}  // namespace

int TPelcoMediaSource::get_old_setting(StreamConfiguration& client, bool& changed) {
    changed = false;
    const int model = model_index();
    CurrentConfigurationQuery query;
    const _ns1__GetCurrentConfigurationResponse& response = query.response;

    if (!query_stream(*this, client, query, 0)) return ERR_FAILED;
    if (!response.result) {
        log_Debug("TPelcoMediaSource::get_old_setting setting_size fail");
    } else if (first_stream_differs(*this, *response.result, model)) {
        changed = true;
        return 0;
    }

    if (!query_stream(*this, client, query, 1)) return ERR_FAILED;
    // The camera's second stream is empty when it holds just its (empty) name.
    if (!response.result || response.result->setting.size() != 1) {
        log_Debug("pelco(%d) change stream 2 to empty", nvr_channel_id);
        changed = true;
    }
    return 0;
}

int TPelcoMediaSource::set_video_config() {
    const int model = model_index();
    const bool reduced = frame_rate_only_model(model);
    if (reduced && frame_rate_already_pushed(nvr_channel_id, frame_rate)) return 0;

    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE] = {0};
    prepare_soap_client(client, endpoint, PELCO_ENDPOINT_STREAM_CONFIGURATION, *this);

    _ns1__SaveAllSettings save;
    save.soap_default(nullptr);
    save.streamType = "video";
    _ns1__SaveAllSettingsResponse saved;
    saved.soap_default(nullptr);

    const int passes = reduced ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        if (get_old_setting(client, changed) != 0) return ERR_FAILED;
        if (!changed) return 0;
        ns1__StreamIDSettingsList* list = new_StreamIDSettingsList();
        if (!list) {
            log_Debug("pelco(%d) new_StreamIDSettingsList fail", nvr_channel_id);
            return ERR_FAILED;
        }
        save.streamSettingsList = list;
        int rc = client.soap
                     ? soap_call___ns1__SaveAllSettings(client.soap, client.soap_endpoint_url, nullptr, &save, &saved)
                     : SOAP_EOM;
        save.streamSettingsList = nullptr;
        delete_StreamIDSettingsList(list);
        if (rc != SOAP_OK) {
            log_Debug("pelco(%d) set_video_config fail", nvr_channel_id);
            return ERR_FAILED;
        }
        log_Debug("pelco(%d) set_video_config: __ns1__SaveAllSettings()  succ", nvr_channel_id);
        settle_after_save();
    }
    return 0;
}
