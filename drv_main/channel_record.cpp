#include "drv_main/channel_record.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/evth.h"
#include "host/log.h"

namespace {

constexpr int kRecordBufferSize = 128;
constexpr const char* kOpenLabel = "->  OpenCH : ";
constexpr const char* kCloseLabel = "-> CloseCH : ";

// "[YYYY-MM-DD hh:mm:ss.uuuuuu" and a line feed in place of the closing bracket.
// Second and microseconds come from one reading: two clocks read apart show a
// second too early whenever the second turns between them.
void format_time(const timespec& now, char* out, int size) {
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    long micros = now.tv_nsec / 1000;
    int n = std::snprintf(out, static_cast<size_t>(size), "[%02d-%02d-%02d %02d:%02d:%02d.%06ld]", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, micros);
    if (n > 0 && n < size) out[n - 1] = '\n';
}

}  // namespace

void record_stream_kind(unsigned long long stream, bool user_streaming, char* out, int size) {
    int s = static_cast<int>(static_cast<unsigned int>(stream & 0xFFFFFFFFu));  // only the low half counts
    size_t cap = static_cast<size_t>(size);
    if (s > 5) std::snprintf(out, cap, "Unknown      ");
    else if (s == 0) std::snprintf(out, cap, "Audio        ");
    else if (user_streaming) std::snprintf(out, cap, "MultiStream_%d", s);
    else if (s == 1) std::snprintf(out, cap, "MainStream   ");
    else std::snprintf(out, cap, "SubStream_%lld  ", static_cast<long long>(s) - 1);  // s may be INT_MIN
}

int record_open_closechannel_time(int channel, unsigned long long stream, int flag) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) now = timespec{};
    char time_text[kRecordBufferSize];
    char line[kRecordBufferSize];
    std::memset(time_text, 0, sizeof time_text);
    std::memset(line, 0, sizeof line);
    if (evth_check_stop_record(channel, 1) & 1) return 0;

    char kind[32];
    record_stream_kind(stream, (flag & RECORD_FLAG_USER_STREAMING) != 0, kind, sizeof kind);
    format_time(now, time_text, sizeof time_text);
    int action = flag & ~RECORD_FLAG_USER_STREAMING;
    if (action == RECORD_FLAG_OPEN || action == 0) {
        int n = std::snprintf(line, sizeof line, "%s%s                         %s",
                              action == RECORD_FLAG_OPEN ? kOpenLabel : kCloseLabel, kind, time_text);
        if (n >= kRecordBufferSize) line[kRecordBufferSize - 2] = '\n';  // bounded, still one whole line
    }

    int r = evth_write_log(channel, line, 1);
    if (r < 0) {
        log_Debug("Write log file fail!!");
        return r;
    }
    return 0;
}
