// What this process uses: CPU time of all its threads and resident memory.
#pragma once

struct ProcessUsage {
    double cpu_seconds = 0;  // user and system time of every thread
    double rss_kib = 0;      // resident set size
};

ProcessUsage process_usage();
