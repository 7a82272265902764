#include "tools/camsim/soap/soap_services.h"

namespace camsim {

namespace {

const SoapOperation kStreamConfiguration[] = {
    {"GetCurrentConfiguration", get_current_configuration},
    {"SaveAllSettings", save_all_settings},
};
const SoapOperation kPositioningControl[] = {{"SetVelocity", set_velocity}};
const SoapOperation kLensControl[] = {{"Zoom", zoom}, {"Focus", focus}};
const SoapOperation kScriptControl[] = {{"QueryScripts", query_scripts}, {"ExecuteScript", execute_script}};

template <int N>
constexpr int count(const SoapOperation (&)[N]) {
    return N;
}

const SoapService kServices[] = {
    {"/control/StreamConfiguration-1", "urn:schemas-pelco-com:service:StreamConfiguration:1", "ns1",
     kStreamConfiguration, count(kStreamConfiguration)},
    {"/control/MotionDetection-1", "urn:schemas-pelco-com:service:MotionDetection:1", "ns2", nullptr, 0},
    {"/control/CameraConfiguration-1", "urn:schemas-pelco-com:service:CameraConfiguration:1", "ns3", nullptr, 0},
    {"/control/PelcoConfiguration-1", "urn:schemas-pelco-com:service:PelcoConfiguration:1", "ns4", nullptr, 0},
    {"/control/PositioningControl-1", "urn:schemas-pelco-com:service:PositioningControl:1", "ns5", kPositioningControl,
     count(kPositioningControl)},
    {"/control/LensControl-1", "urn:schemas-pelco-com:service:LensControl:1", "ns7", kLensControl, count(kLensControl)},
    {"/control/ScriptControl-1", "urn:schemas-pelco-com:service:ScriptControl:1", "ns8", kScriptControl,
     count(kScriptControl)},
};

}  // namespace

const SoapService* service_at(const std::string& path) {
    for (const SoapService& s : kServices)
        if (path == s.path) return &s;
    return nullptr;
}

OperationHandler handler_of(const SoapService& service, const std::string& op) {
    for (int i = 0; i < service.operation_count; ++i)
        if (op == service.operations[i].name) return service.operations[i].handler;
    return nullptr;
}

}  // namespace camsim
