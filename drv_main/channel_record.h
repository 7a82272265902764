// The channel record line: one line per channel open and close, handed to the
// host's event handler for the channel's record log.
#pragma once

#include "drv_main/export.h"

constexpr int RECORD_FLAG_OPEN = 1;
constexpr int RECORD_FLAG_USER_STREAMING = 128;

// flag: RECORD_FLAG_OPEN for an open (0 for a close), plus
// RECORD_FLAG_USER_STREAMING in user streaming mode. 0 when the line was
// written or the host wants no record now; else evth_write_log's negative answer.
MSBDRV_EXPORT int record_open_closechannel_time(int channel, unsigned long long stream, int flag);

// The stream kind text of the record line; out holds at least 32 bytes.
void record_stream_kind(unsigned long long stream, bool user_streaming, char* out, int size);
