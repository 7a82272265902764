#include "rtptimeutilities.h"

#include <time.h>

#include <cerrno>

namespace jrtplib {

RTPTime::RTPTime(double t) {
    if (t < 0) t = 0;
    sec = static_cast<int64_t>(t);
    microsec = static_cast<uint32_t>((t - static_cast<double>(sec)) * 1e6);
    if (microsec >= 1000000) microsec = 999999;
}

RTPTime::RTPTime(int64_t seconds, uint32_t microseconds)
    : sec(seconds + microseconds / 1000000), microsec(microseconds % 1000000) {}

RTPTime RTPTime::CurrentTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return RTPTime(static_cast<int64_t>(ts.tv_sec), static_cast<uint32_t>(ts.tv_nsec / 1000));
}

void RTPTime::Wait(const RTPTime& delay) {
    if (delay.sec < 0) return;
    timespec req{static_cast<time_t>(delay.sec), static_cast<long>(delay.microsec) * 1000};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

RTPTime& RTPTime::operator-=(const RTPTime& t) {
    sec -= t.sec;
    if (microsec >= t.microsec) {
        microsec -= t.microsec;
    } else {
        --sec;
        microsec = microsec + 1000000 - t.microsec;
    }
    return *this;
}

RTPTime& RTPTime::operator+=(const RTPTime& t) {
    sec += t.sec;
    microsec += t.microsec;
    if (microsec >= 1000000) {
        ++sec;
        microsec -= 1000000;
    }
    return *this;
}

bool RTPTime::operator<(const RTPTime& t) const { return sec < t.sec || (sec == t.sec && microsec < t.microsec); }

}  // namespace jrtplib
