// Positioning, lens and script services: accepted and answered; the motion
// they ask for is not simulated yet.
#include "camsim_soapH.h"
#include "tools/camsim/soap/soap_call.h"

using namespace camsim_soap;

namespace {

int answer(struct soap* soap, const char* op) {
    return camsim::soap_call_of(soap).hits("soap-fault") ? soap_receiver_fault(soap, "simulated fault", op) : SOAP_OK;
}

}  // namespace

int camsim_soap::__ns5__SetVelocity(struct soap* soap, _ns5__SetVelocity*, _ns5__SetVelocityResponse*) {
    return answer(soap, "SetVelocity");
}

int camsim_soap::__ns7__Zoom(struct soap* soap, _ns7__Zoom*, _ns7__ZoomResponse*) { return answer(soap, "Zoom"); }

int camsim_soap::__ns7__Focus(struct soap* soap, _ns7__Focus*, _ns7__FocusResponse*) { return answer(soap, "Focus"); }

int camsim_soap::__ns8__ExecuteScript(struct soap* soap, _ns8__ExecuteScript*, _ns8__ExecuteScriptResponse* response) {
    response->pid = 1;
    return answer(soap, "ExecuteScript");
}

int camsim_soap::__ns8__QueryScripts(struct soap* soap, _ns8__QueryScripts*, _ns8__QueryScriptsResponse* response) {
    response->scriptList = soap_new_ns8__ScriptList(soap);
    return answer(soap, "QueryScripts");
}
