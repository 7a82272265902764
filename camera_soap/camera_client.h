// The driver's face of the camera's SOAP API: the client classes of the four
// services it calls, and the request/response types of its operations.
#pragma once

#include "cameraSoapLensControlProxy.h"
#include "cameraSoapPositioningControlProxy.h"
#include "cameraSoapScriptControlProxy.h"
#include "cameraSoapStreamConfigurationProxy.h"
