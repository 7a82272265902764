// Wall-clock time and durations with microsecond resolution.
#pragma once

#include "rtptypes.h"

namespace jrtplib {

class RTPTime {
public:
    static RTPTime CurrentTime();
    static void Wait(const RTPTime& delay);

    RTPTime(double t);
    RTPTime(int64_t seconds, uint32_t microseconds);

    int64_t GetSeconds() const { return sec; }
    uint32_t GetMicroSeconds() const { return microsec; }
    double GetDouble() const { return static_cast<double>(sec) + static_cast<double>(microsec) / 1e6; }

    RTPTime& operator-=(const RTPTime& t);
    RTPTime& operator+=(const RTPTime& t);
    bool operator<(const RTPTime& t) const;
    bool operator>(const RTPTime& t) const { return t < *this; }
    bool operator<=(const RTPTime& t) const { return !(t < *this); }
    bool operator>=(const RTPTime& t) const { return !(*this < t); }

private:
    int64_t sec;
    uint32_t microsec;
};

}  // namespace jrtplib
