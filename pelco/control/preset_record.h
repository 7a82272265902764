// What the driver knows of each channel's presets. Control commands arrive on
// temporary sources, so the record lives here, one per host channel, shared
// by every source of that channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pelco/control/frame_rate_gate.h"

constexpr int PELCO_MAX_PRESETS = 20;
// Longest name kept: the table's length field must stay two digits.
constexpr size_t PELCO_PRESET_NAME_MAX = 99;
// The host's answer buffer for the preset table, NUL included.
constexpr size_t PELCO_PRESET_TABLE_SIZE = 512;

// Names are held in place, not on the heap: another thread may be rendering
// the record while a query rewrites it.
struct PtzChannelInfo {
    int32_t preset_count;
    int32_t preset_id[PELCO_MAX_PRESETS];
    char preset_name[PELCO_MAX_PRESETS][PELCO_PRESET_NAME_MAX + 1];
};

extern PtzChannelInfo __Pelco_ptz_info[PELCO_MAX_CHANNELS];

struct PresetName {
    const char* text;  // may be null: no description
    size_t length;
};

// Replaces the first count positions of channel's record (count > 0).
void store_presets(int channel, const PresetName* names, int count);

// Renders channel's record into out (at most size - 1 characters and a NUL):
// "%03d" count, then per preset "%02d" name length and the name in hex.
// Presets that no longer fit are left out whole and not counted.
// Returns the number of presets in the text.
int make_preset_table(int channel, char* out, size_t size);

// True for a channel that has a record.
bool has_preset_record(int channel);
