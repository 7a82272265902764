// Control command entry and PTZ hooks of the camera object. Until the camera
// control exists, commands do nothing and the source offers no PTZ.
#include "host/xmltree.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

int TPelcoMediaSource::Control(void**) { return 0; }

int TPelcoMediaSource::PtzGetExecterType() { return 1; }

int TPelcoMediaSource::PtzStart(unsigned long long id, void** config, int a, int b, char* text) {
    nvr_channel_id = xmltree_get_int(config, -1, "src_property_list", "nvr_channel_id", nullptr);
    umsid = id;
    return TNetMediaSource::PtzStart(id, config, a, b, text);
}

ptz_table_st* TPelcoMediaSource::get_ptz_table() { return nullptr; }

int TPelcoMediaSource::PtzGetCapabilities(unsigned long long) { return 0; }

int TPelcoMediaSource::PtzGetPresetTable(unsigned long long, char*, int) { return ERR_FAILED; }
