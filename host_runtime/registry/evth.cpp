// The host's event handler: a record log per channel under <MSB_ROOT>/log,
// the stop-record switch, and the trigger method each channel published.
#include "host/evth.h"

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "host/msbinf.h"

namespace {

// One mutex covers the stop set, the trigger map and the log appends, so a slow log write also
// holds up the queries of other channels.
struct EventHandler {
    std::mutex mutex;
    std::set<int> stopped;
    std::map<int, std::pair<int, int>> triggers;
};

EventHandler& handler() {
    // Built on the first call, which C++ makes thread-safe, so no start-up order has to be kept.
    static EventHandler instance;
    return instance;
}

}  // namespace

int evth_check_stop_record(int channel, int) {
    std::lock_guard<std::mutex> lock(handler().mutex);
    return handler().stopped.count(channel) ? 1 : 0;
}

void evth_set_stop_record(int channel, bool stop) {
    std::lock_guard<std::mutex> lock(handler().mutex);
    if (stop) handler().stopped.insert(channel);
    else handler().stopped.erase(channel);
}

// Answers -1 for a null line, -2 when the file cannot be opened and -3 when the write fails. The
// text goes out as given: a line break has to come with it.
int evth_write_log(int channel, char* line, int) {
    if (!line) return -1;
    char dir[512], path[600];
    msb_path("/usr/msb/log", dir, sizeof dir);
    ::mkdir(dir, 0755);
    std::snprintf(path, sizeof path, "%s/record_ch%d.log", dir, channel);
    // Held from the open to the close, so lines of concurrent callers do not mix.
    std::lock_guard<std::mutex> lock(handler().mutex);
    FILE* f = std::fopen(path, "a");
    if (!f) return -2;
    int ok = std::fputs(line, f);
    std::fclose(f);
    return ok < 0 ? -3 : 0;
}

int evth_set_trigger_method(int channel, int event_type, int trigger_method) {
    std::lock_guard<std::mutex> lock(handler().mutex);
    handler().triggers[channel] = {event_type, trigger_method};
    return 0;
}

int evth_get_trigger_method(int channel, int& event_type, int& trigger_method) {
    std::lock_guard<std::mutex> lock(handler().mutex);
    auto it = handler().triggers.find(channel);
    // An unknown channel leaves both outputs untouched.
    if (it == handler().triggers.end()) return -1;
    event_type = it->second.first;
    trigger_method = it->second.second;
    return 0;
}
