// The host's event handler: per-channel record log and event trigger methods.
// Record lines go to <MSB_ROOT>/log/record_ch<channel>.log.
#pragma once

#include "host/host_api.h"

// Bit 0 of the result set: the host wants no record for this channel now.
HOST_API int evth_check_stop_record(int channel, int kind);
// Appends line to the channel's record log. Negative when it was not written.
HOST_API int evth_write_log(int channel, char* line, int kind);
HOST_API int evth_set_trigger_method(int channel, int event_type, int trigger_method);

// Host controls: stop or resume recording a channel; read back a trigger method.
HOST_API void evth_set_stop_record(int channel, bool stop);
HOST_API int evth_get_trigger_method(int channel, int& event_type, int& trigger_method);
