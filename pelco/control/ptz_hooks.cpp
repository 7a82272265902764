// The host framework's PTZ hooks of the camera object.
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/control/ptz_cgi_table.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

// Capability bits the host reads for the two models with a CGI PTZ path.
constexpr int kModel3PtzCapabilities = 271;  // bits 0-3 and 8
constexpr int kModel6PtzCapabilities = 287;  // bits 0-4 and 8

}  // namespace

int TPelcoMediaSource::PtzGetExecterType() { return 1; }

int TPelcoMediaSource::PtzStart(unsigned long long id, void** config, int a, int b, char* text) {
    nvr_channel_id = xmltree_get_int(config, -1, "src_property_list", "nvr_channel_id", nullptr);
    umsid = id;
    return TNetMediaSource::PtzStart(id, config, a, b, text);
}

ptz_table_st* TPelcoMediaSource::get_ptz_table() {
    if (umsid == make_long_long(PELCO_VENDOR, 3) || umsid == make_long_long(PELCO_VENDOR, 6)) return &__ptz_table;
    return nullptr;
}

int TPelcoMediaSource::PtzGetCapabilities(unsigned long long) {
    int capabilities = 0;
    if (umsid == make_long_long(PELCO_VENDOR, 3)) capabilities = kModel3PtzCapabilities;
    else if (umsid == make_long_long(PELCO_VENDOR, 6)) capabilities = kModel6PtzCapabilities;
    ptz_capabilities = capabilities;
    return capabilities;
}

// The preset table reaches the host through PTZ command 15 only.
int TPelcoMediaSource::PtzGetPresetTable(unsigned long long, char*, int) { return ERR_FAILED; }
