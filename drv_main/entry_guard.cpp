#include "drv_main/entry_guard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "host/log.h"

void log_escaped_exception(const char* entry, const char* what) { log_Console("drv_main::%s failed: %s", entry, what); }

namespace export_calls {
namespace {

std::atomic<int> g_in_flight{0};
std::atomic<bool> g_closed{false};
std::mutex g_mutex;
std::condition_variable g_idle;

}  // namespace

// The count goes up before closed is read, and close sets closed before it
// reads the count: an export that the drain did not see has seen closed.
bool enter() {
    ++g_in_flight;
    if (!g_closed) return true;
    leave();
    return false;
}

void leave() {
    if (--g_in_flight != 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_idle.notify_all();
}

void open() { g_closed = false; }

bool close_and_drain(int seconds) {
    g_closed = true;
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_idle.wait_for(lock, std::chrono::seconds(seconds), [] { return g_in_flight == 0; });
}

}  // namespace export_calls
