// Positioning, lens and script services: each request moves the simulated
// camera's state, and the scripts it lists are its presets.
#include <cstdio>
#include <string>

#include "camsim_soapH.h"
#include "tools/camsim/soap/soap_call.h"

using namespace camsim_soap;

namespace {

bool faulted(struct soap* soap) { return camsim::soap_call_of(soap).hits("soap-fault"); }

int fault(struct soap* soap, const char* op) { return soap_receiver_fault(soap, "simulated fault", op); }

template <class T>
T* soap_value(struct soap* soap, T value) {
    T* p = static_cast<T*>(soap_malloc(soap, sizeof(T)));
    if (p) *p = value;
    return p;
}

ns8__Script* script_of(struct soap* soap, const std::string& name, const std::string* description, int id) {
    ns8__Script* s = soap_new_ns8__Script(soap);
    s->name = name;
    s->id = id;
    s->owner = "system";
    if (description) {
        s->description = soap_new_std__string(soap);
        *s->description = *description;
    }
    return s;
}

}  // namespace

int camsim_soap::__ns5__SetVelocity(struct soap* soap, _ns5__SetVelocity* request, _ns5__SetVelocityResponse*) {
    if (faulted(soap)) return fault(soap, "SetVelocity");
    const ns5__Xyz* r = (request && request->velocity) ? request->velocity->rotation : nullptr;
    camsim::soap_call_of(soap).state->set_velocity(r && r->x ? *r->x : 0, r && r->y ? *r->y : 0);
    return SOAP_OK;
}

int camsim_soap::__ns7__Zoom(struct soap* soap, _ns7__Zoom* request, _ns7__ZoomResponse*) {
    if (faulted(soap)) return fault(soap, "Zoom");
    camsim::soap_call_of(soap).state->set_zoom(request ? request->inOut : 0);
    return SOAP_OK;
}

int camsim_soap::__ns7__Focus(struct soap* soap, _ns7__Focus* request, _ns7__FocusResponse*) {
    if (faulted(soap)) return fault(soap, "Focus");
    camsim::soap_call_of(soap).state->set_focus(request ? request->nearFar : 0);
    return SOAP_OK;
}

int camsim_soap::__ns8__ExecuteScript(struct soap* soap, _ns8__ExecuteScript* request,
                                      _ns8__ExecuteScriptResponse* response) {
    if (faulted(soap)) return fault(soap, "ExecuteScript");
    if (!request || !camsim::soap_call_of(soap).state->execute_script(request->scriptName))
        return soap_sender_fault(soap, "no such script", nullptr);
    response->pid = 1;
    return SOAP_OK;
}

int camsim_soap::__ns8__QueryScripts(struct soap* soap, _ns8__QueryScripts*, _ns8__QueryScriptsResponse* response) {
    camsim::SoapCall& call = camsim::soap_call_of(soap);
    if (call.hits("soap-fault")) return fault(soap, "QueryScripts");
    auto* list = soap_new_ns8__ScriptList(soap);
    list->scripts = soap_new_ns8__Scripts(soap);
    const int long_names = call.faults->long_names();
    const std::string long_name(long_names > 0 ? static_cast<size_t>(long_names) : 0, 'n');
    int count = 0;
    if (int many = call.faults->many_scripts(); many > 0) {
        for (int i = 0; i < many; ++i) {
            char name[32], description[32];
            std::snprintf(name, sizeof name, "PRESET%d", i + 1);
            std::snprintf(description, sizeof description, "preset %d", i + 1);
            std::string text = long_names > 0 ? long_name : description;
            list->scripts->script.push_back(script_of(soap, name, &text, i));
        }
        count = many;
    } else {
        for (const auto& s : call.state->scripts()) {
            const std::string* text = s.has_description ? (long_names > 0 ? &long_name : &s.description) : nullptr;
            list->scripts->script.push_back(script_of(soap, s.name, text, count++));
        }
        count = call.state->max_entries();
    }
    list->maxEntries = soap_value(soap, count);
    list->totalEntries = soap_value(soap, count);
    response->scriptList = list;
    return SOAP_OK;
}
