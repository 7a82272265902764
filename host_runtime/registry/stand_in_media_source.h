// The stand-in's media-source switch, for the runner and the tests.
#pragma once

#include "host/host_api.h"
#include "host/media_source.h"

// Whether this host offers user streaming mode, as
// TMediaSource::__UserStreamingModeSupported answers it. Off unless switched on.
HOST_API void host_set_user_streaming_mode_supported(bool supported);

// What the host's PushSetEvent last received, so a test can see the
// arguments a driver hands it; calls counts every call.
struct HostPushSetEventCall {
    int calls = 0;
    const TIpCameraSource* source = nullptr;
    int first = 0;
    int second = 0;
    void** config = nullptr;
};
HOST_API HostPushSetEventCall host_last_push_set_event();
