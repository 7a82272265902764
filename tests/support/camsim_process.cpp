/*
 * Starts camsim as a child and learns its ports from the one line it prints on standard output.
 * The constructor forks, sends the child's output into a pipe and reads that line with a time
 * limit; a missing port ends in stop(). The destructor calls stop() too, and pid_ above zero marks
 * a child not yet reaped.
 */
#include "tests/support/camsim_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

// Reads one line from fd within timeout_ms; false on time-out or EOF.
bool read_line(int fd, std::string& line, int timeout_ms) {
    // One deadline covers the whole line, so a child that trickles out bytes cannot stretch the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char c;
    while (line.size() < 512) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        if (::read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

// A missing key gives 0, which the constructor takes as a failed start. atoi stops at the first
// non-digit, so "http_port":8080, gives 8080.
int json_int(const std::string& json, const char* key) {
    std::string pattern = std::string("\"") + key + "\":";
    auto at = json.find(pattern);
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + pattern.size());
}

}  // namespace

CamsimProcess::CamsimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    if (pid == 0) {
        // A test that crashes must not leave its camera running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(CAMSIM_PATH));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CAMSIM_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Set before the read, since stop() needs it to end a child that reported no ports.
    pid_ = pid;
    std::string line;
    if (read_line(out[0], line, 10000)) {
        http_port_ = json_int(line, "http_port");
        rtsp_port_ = json_int(line, "rtsp_port");
    }
    ::close(out[0]);
    if (http_port_ == 0 || rtsp_port_ == 0) {
        std::fprintf(stderr, "camsim did not start: '%s'\n", line.c_str());
        stop();
    }
}

CamsimProcess::~CamsimProcess() { stop(); }

// Returns the raw waitpid status, so exit code 1 comes back as 256. The guard makes a second call
// harmless and keeps kill() from getting -1, which would signal every process it may.
int CamsimProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {  // at most 5 s, then force it
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::string test_data(const std::string& name) { return std::string(PELCO_TEST_DATA_DIR) + "/" + name; }

}  // namespace testsupport
