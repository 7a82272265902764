// A camera's event settings, as the host keeps them.
#pragma once

#include <string>

#include "host/host_api.h"
#include "host/object.h"

class HOST_API TMediaSourceEventInfo : public TObject {
public:
    TMediaSourceEventInfo();
    // Inline on purpose: the driver holds one as a member and destroys it itself.
    ~TMediaSourceEventInfo() override = default;

    // Stores the event settings of a camera at address: a is the event type,
    // b the trigger method, c the event's duration in seconds.
    int set(std::string address, int a, int b, int c, void** config);

    int event_type = 0;
    int trigger_method = 0;
    int duration = 0;
    void** config = nullptr;
    std::string address;
};
