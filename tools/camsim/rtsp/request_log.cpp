/*
 * Appends each text as a line of its own to one shared file, opened and closed per call under a
 * mutex so lines from different threads do not mix; an empty path turns logging off.
 */
#include "tools/camsim/rtsp/request_log.h"

#include <cstdio>
#include <mutex>

namespace camsim {
namespace {

std::mutex g_mutex;
std::string g_path;

}  // namespace

void set_request_log(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_path = path;
}

void log_request(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_path.empty()) return;
    if (FILE* f = std::fopen(g_path.c_str(), "a")) {
        std::fwrite(text.data(), 1, text.size(), f);
        if (text.empty() || text.back() != '\n') std::fputc('\n', f);
        std::fclose(f);
    }
}

}  // namespace camsim
