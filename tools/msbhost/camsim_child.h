// A simulated camera started by the demo: camsim as a child process on
// 127.0.0.1 with OS-picked ports, stopped (SIGTERM, then SIGKILL after a
// bounded wait) when the object goes away.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CamsimChild {
public:
    CamsimChild() = default;
    ~CamsimChild() { stop(); }
    CamsimChild(const CamsimChild&) = delete;
    CamsimChild& operator=(const CamsimChild&) = delete;

    // Starts program with args and reads its ports from the first stdout line.
    bool start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    void stop();
    int http_port() const { return http_port_; }
    int rtsp_port() const { return rtsp_port_; }

private:
    pid_t pid_ = -1;
    int http_port_ = 0;
    int rtsp_port_ = 0;
};

// The camsim built beside this runner, used when --camsim is not given.
const char* default_camsim_path();
