// The stand-in's media-source switch, for the runner and the tests.
#pragma once

#include "host/host_api.h"

// Whether this host offers user streaming mode, as
// TMediaSource::__UserStreamingModeSupported answers it. Off unless switched on.
HOST_API void host_set_user_streaming_mode_supported(bool supported);
