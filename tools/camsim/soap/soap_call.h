// What an operation handler of the simulated camera gets besides the request:
// the camera's state and the faults to play, reached through soap->user.
#pragma once

#include <string>

#include "tools/camsim/soap/camera_state.h"
#include "tools/camsim/soap/fault_plan.h"

#include "stdsoap2.h"

namespace camsim {

struct SoapCall {
    CameraState* state = nullptr;
    FaultPlan* faults = nullptr;
    std::string operation;
    int call = 0;  // 1 for the first call of this operation since start

    bool hits(const char* fault) const { return faults->hits(fault, operation, call); }
};

inline SoapCall& soap_call_of(struct soap* soap) { return *static_cast<SoapCall*>(soap->user); }

}  // namespace camsim
