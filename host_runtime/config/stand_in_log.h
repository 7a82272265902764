// The stand-in's log controls, for the runner and the tests. Lines go to
// stderr, or to the file named by MSB_LOG_FILE / log_set_file; log_Debug lines
// are kept only at LOG_LEVEL_DEBUG (the default; MSB_LOG_LEVEL overrides).
#pragma once

#include "host/log.h"

enum { LOG_LEVEL_CONSOLE = 0, LOG_LEVEL_DEBUG = 1 };

HOST_API void log_set_level(int level);
HOST_API int log_set_file(const char* path);  // null: back to stderr; 0 on success
// Every line (without its line feed) is also handed to sink, if set.
typedef void (*log_sink_fn)(int level, const char* line, void* context);
HOST_API void log_set_sink(log_sink_fn sink, void* context);
