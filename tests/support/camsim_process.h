// Starts the simulated camera as a child process on 127.0.0.1 with ports the
// OS picks, and stops it (SIGTERM, then SIGKILL after a bounded wait) when the
// object goes away.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class CamsimProcess {
public:
    // args are camsim's own arguments (--clip, --codec, --fault, ...).
    explicit CamsimProcess(const std::vector<std::string>& args);
    ~CamsimProcess();
    CamsimProcess(const CamsimProcess&) = delete;
    CamsimProcess& operator=(const CamsimProcess&) = delete;

    bool running() const { return pid_ > 0; }
    int http_port() const { return http_port_; }
    int rtsp_port() const { return rtsp_port_; }
    pid_t pid() const { return pid_; }
    // Stops the process now; returns its exit status (or -1).
    int stop();

private:
    pid_t pid_ = -1;
    int http_port_ = 0;
    int rtsp_port_ = 0;
};

// Path of a file under tests/data.
std::string test_data(const std::string& name);

}  // namespace testsupport
