// Collects the host log's lines while it lives, for tests that check what the
// driver wrote.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "host/log.h"

class LogCapture {
public:
    LogCapture() {
        log_set_level(LOG_LEVEL_DEBUG);
        log_set_sink(&LogCapture::take, this);
    }
    ~LogCapture() { log_set_sink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool has(const std::string& line) const {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    std::string text() const {
        std::string out;
        for (const auto& l : lines()) out += l + "\n";
        return out;
    }

private:
    static void take(int, const char* line, void* self) {
        auto* capture = static_cast<LogCapture*>(self);
        std::lock_guard<std::mutex> lock(capture->mutex_);
        capture->lines_.emplace_back(line);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
