#include "pelco/control/preset_record.h"

#include <cstdio>
#include <cstring>
#include <mutex>

PtzChannelInfo __Pelco_ptz_info[PELCO_MAX_CHANNELS] = {};

namespace {

// Held while a record is written or rendered, so a reader never sees half a name.
std::mutex g_record_mutex;

constexpr size_t kCountChars = 3;

size_t preset_chars(size_t name_length) { return 2 + 2 * name_length; }

}  // namespace

bool has_preset_record(int channel) { return channel >= 0 && channel < PELCO_MAX_CHANNELS; }

void store_presets(int channel, const PresetName* names, int count) {
    if (!has_preset_record(channel) || count <= 0) return;
    if (count > PELCO_MAX_PRESETS) count = PELCO_MAX_PRESETS;
    std::lock_guard<std::mutex> lock(g_record_mutex);
    PtzChannelInfo& record = __Pelco_ptz_info[channel];
    for (int i = 0; i < count; ++i) {
        record.preset_id[i] = i;
        record.preset_count = i + 1;
        size_t n = names[i].text ? names[i].length : 0;
        if (n > PELCO_PRESET_NAME_MAX) n = PELCO_PRESET_NAME_MAX;
        if (n) std::memcpy(record.preset_name[i], names[i].text, n);
        record.preset_name[i][n] = '\0';
    }
}

int make_preset_table(int channel, char* out, size_t size) {
    if (!out || size <= kCountChars) return 0;
    PtzChannelInfo empty{};
    std::lock_guard<std::mutex> lock(g_record_mutex);
    const PtzChannelInfo& record = has_preset_record(channel) ? __Pelco_ptz_info[channel] : empty;
    int count = record.preset_count;
    if (count < 0) count = 0;
    if (count > PELCO_MAX_PRESETS) count = PELCO_MAX_PRESETS;
    // How many whole presets fit after the count.
    size_t used = kCountChars;
    int fit = 0;
    for (; fit < count; ++fit) {
        size_t need = preset_chars(std::strlen(record.preset_name[fit]));
        if (used + need > size - 1) break;
        used += need;
    }
    size_t at = static_cast<size_t>(std::snprintf(out, size, "%03d", fit));
    for (int i = 0; i < fit; ++i) {
        const char* name = record.preset_name[i];
        size_t length = std::strlen(name);
        at += static_cast<size_t>(std::snprintf(out + at, size - at, "%02d", static_cast<int>(length)));
        for (size_t b = 0; b < length; ++b)
            at += static_cast<size_t>(std::snprintf(out + at, size - at, "%02X", static_cast<unsigned char>(name[b])));
    }
    return fit;
}
