// What an operation handler of the simulated camera gets: the request element
// of the body, the camera's state and the faults to play; and what it gives
// back, a complete answer.
#pragma once

#include <pugixml.hpp>

#include <string>

#include "tools/camsim/soap/camera_state.h"
#include "tools/camsim/soap/fault_plan.h"

namespace camsim {

struct SoapAnswer {
    int status = 200;
    std::string body;     // the whole XML document
    std::string refusal;  // why the camera refused the request; empty when it did not
};

struct SoapCall {
    CameraState* state = nullptr;
    FaultPlan* faults = nullptr;
    std::string operation;
    int call = 0;            // 1 for the first call of this operation since start
    pugi::xml_node request;  // the body's request element, its children checked

    bool hits(const char* fault) const { return faults->hits(fault, operation, call); }
};

using OperationHandler = SoapAnswer (*)(SoapCall&);

}  // namespace camsim
