// The host's logger. Each call is one line, formatted like printf. Where the
// lines go and which are kept is the host's business (host_runtime/config/stand_in_log.h).
#pragma once

#include "host/host_api.h"

HOST_API void log_Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
HOST_API void log_Console(const char* format, ...) __attribute__((format(printf, 1, 2)));
