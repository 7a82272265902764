// The camera's seven SOAP services: where each listens, its namespace, and the
// operations this camera carries out. Every other operation of a service is
// answered with a SOAP Fault, as a camera without that function would.
#pragma once

#include <string>

#include "tools/camsim/soap/soap_call.h"

namespace camsim {

struct SoapOperation {
    const char* name;
    OperationHandler handler;
};

struct SoapService {
    const char* path;    // "/control/<Service>-1"
    const char* space;   // the service's namespace, which its SOAPActions start with
    const char* prefix;  // how the camera's answers name that namespace
    const SoapOperation* operations;
    int operation_count;
};

// The service at path, null when the camera has none there.
const SoapService* service_at(const std::string& path);

// The handler of op in service, null for an operation the camera does not carry out.
OperationHandler handler_of(const SoapService& service, const std::string& op);

// Handlers, one a file by service.
SoapAnswer get_current_configuration(SoapCall& call);
SoapAnswer save_all_settings(SoapCall& call);
SoapAnswer set_velocity(SoapCall& call);
SoapAnswer zoom(SoapCall& call);
SoapAnswer focus(SoapCall& call);
SoapAnswer execute_script(SoapCall& call);
SoapAnswer query_scripts(SoapCall& call);

}  // namespace camsim
