/*
 * Takes a snapshot of the process's CPU time and resident memory, where a figure that cannot be
 * read stays 0.
 */
#include "tools/msbhost/process_usage.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double resident_kib() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(f);
    return kib;
}

}  // namespace

ProcessUsage process_usage() {
    ProcessUsage u;
    rusage r{};
    if (::getrusage(RUSAGE_SELF, &r) == 0) u.cpu_seconds = seconds(r.ru_utime) + seconds(r.ru_stime);
    u.rss_kib = resident_kib();
    return u;
}
