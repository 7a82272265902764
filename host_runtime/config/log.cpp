// The host's logger: one line per call, to stderr or a file, with a level,
// and an optional sink that sees every line (the tests capture with it).
#include "host/log.h"
#include "host_runtime/config/stand_in_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct Logger {
    std::mutex mutex;
    FILE* file = nullptr;  // null: stderr
    int level = LOG_LEVEL_DEBUG;
    log_sink_fn sink = nullptr;
    void* sink_context = nullptr;

    Logger() {
        if (const char* lvl = std::getenv("MSB_LOG_LEVEL")) level = std::atoi(lvl);
        if (const char* path = std::getenv("MSB_LOG_FILE")) file = std::fopen(path, "a");
    }
};

Logger& logger() {
    static Logger instance;
    return instance;
}

void emit(int level, const char* format, va_list args) {
    Logger& log = logger();
    char line[2048];
    std::vsnprintf(line, sizeof line, format, args);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.sink) log.sink(level, line, log.sink_context);
    if (level > log.level) return;
    FILE* out = log.file ? log.file : stderr;
    std::fprintf(out, "%s\n", line);
    std::fflush(out);
}

}  // namespace

void log_Debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LOG_LEVEL_DEBUG, format, args);
    va_end(args);
}

void log_Console(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LOG_LEVEL_CONSOLE, format, args);
    va_end(args);
}

void log_set_level(int level) {
    std::lock_guard<std::mutex> lock(logger().mutex);
    logger().level = level;
}

int log_set_file(const char* path) {
    Logger& log = logger();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
    if (!path) return 0;
    log.file = std::fopen(path, "a");
    return log.file ? 0 : -1;
}

void log_set_sink(log_sink_fn sink, void* context) {
    std::lock_guard<std::mutex> lock(logger().mutex);
    logger().sink = sink;
    logger().sink_context = context;
}
