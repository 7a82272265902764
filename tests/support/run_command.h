// Runs a shell command and answers what it wrote to standard output (ffprobe
// checks of what the driver delivered, the runner's own output).
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

inline std::string run_command(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    return out;
}

}  // namespace testsupport
