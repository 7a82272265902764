/*
 * Fills an event record in one call: set() moves the address in, stores the rest and returns 0.
 */
#include "host/media_source_event_info.h"

#include <utility>

TMediaSourceEventInfo::TMediaSourceEventInfo() = default;

int TMediaSourceEventInfo::set(std::string camera_address, int a, int b, int c, void** tree) {
    address = std::move(camera_address);
    event_type = a;
    trigger_method = b;
    duration = c;
    config = tree;
    return 0;
}
