// The preset query: the camera's scripts become the channel's preset record,
// rendered as the preset table text the host shows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "camera_soap/camera_client.h"
#include "host/log.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "pelco/control/preset_record.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

// The first min(maxEntries, 20, scripts) descriptions; none when the answer
// names no positive maxEntries or carries no script.
std::vector<PresetName> presets_of(const ns8__ScriptList* list) {
    std::vector<PresetName> names;
    if (!list || !list->maxEntries || *list->maxEntries <= 0 || !list->scripts) return names;
    const auto& scripts = list->scripts->script;
    size_t k = std::min<size_t>({static_cast<size_t>(*list->maxEntries), PELCO_MAX_PRESETS, scripts.size()});
    for (size_t i = 0; i < k; ++i) {
        const ns8__Script* s = scripts[i];
        if (s && s->description) names.push_back({s->description->data(), s->description->size()});
        else names.push_back({nullptr, 0});
    }
    return names;
}

}  // namespace

int TPelcoMediaSource::get_pelco_preset_info(char* answer) {
    if (!has_preset_record(nvr_channel_id)) {
        log_Debug("pelco(%d) get_pelco_preset_info: channel outside 0..%d has no preset record", nvr_channel_id,
                  PELCO_MAX_CHANNELS - 1);
        make_preset_table(nvr_channel_id, answer, PELCO_PRESET_TABLE_SIZE);
        return 0;
    }
    ScriptControl client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    prepare_soap_client(client, endpoint, PELCO_ENDPOINT_SCRIPT_CONTROL, *this);
    ns8__ScriptQuery query;
    query.soap_default(nullptr);
    _ns8__QueryScripts request;
    request.soap_default(nullptr);
    request.scriptQuery = &query;
    _ns8__QueryScriptsResponse response;
    response.soap_default(nullptr);
    int rc = client.soap
                 ? soap_call___ns8__QueryScripts(client.soap, client.soap_endpoint_url, nullptr, &request, &response)
                 : SOAP_EOM;
    if (rc != SOAP_OK) {
        log_Debug("pelco(%d) get_pelco_preset_info: _ns8__QueryScripts fail", nvr_channel_id);
        return ERR_FAILED;
    }
    std::vector<PresetName> names = presets_of(response.scriptList);
    store_presets(nvr_channel_id, names.data(), static_cast<int>(names.size()));
    make_preset_table(nvr_channel_id, answer, PELCO_PRESET_TABLE_SIZE);
    return 0;
}
