// Collects the host logger's lines while it lives, for checking log texts.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "host/log.h"
#include "host_runtime/config/stand_in_log.h"

namespace testsupport {

// Registers itself as the host logger's sink on construction and stores each line the sink
// receives, dropping the integer that comes with it. The mutex guards lines_ between the sink and
// the readers. Captures do not nest: the destructor sets the sink to null and does not bring back
// an earlier one.
class LogCapture {
public:
    LogCapture() { log_set_sink(&LogCapture::sink, this); }
    ~LogCapture() { log_set_sink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& line) const {
        // lines() returns a copy and has released the lock by now; taking mutex_ here as well
        // would lock a non-recursive mutex twice.
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }
    bool contains_part(const std::string& part) const {
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    static void sink(int, const char* line, void* self) {
        auto* capture = static_cast<LogCapture*>(self);
        std::lock_guard<std::mutex> lock(capture->mutex_);
        capture->lines_.emplace_back(line);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport
