/*
 * Runs the simulated camera as a child process and learns its ports from one line of JSON that the
 * child prints to a pipe. The start counts as good once both ports are above zero; any other
 * outcome stops the child again. pid_ tells whether there is a child to stop, which makes stop()
 * harmless to repeat.
 */
#include "tools/msbhost/camsim_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopPolls = 100;  // 50 ms each, then SIGKILL
constexpr size_t kMaxLine = 512;

// The deadline covers the whole line, so a child that trickles bytes cannot stretch the wait. End
// of file, a timeout and 512 bytes without a line feed give false, with the partial text left in
// line.
bool read_line(int fd, std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    char c = 0;
    while (line.size() < kMaxLine) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

// Expects no space before the value: {"http_port":8080} gives 8080. A missing key gives 0, which
// start() takes as failure.
int json_int(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    const size_t at = json.find(pattern);
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + pattern.size());
}

}  // namespace

bool CamsimChild::start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int out[2];
    if (::pipe(out) != 0) {
        error = "no pipe for camsim";
        return false;
    }
    // The pointers borrow from program and args, which outlive the exec.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A runner that dies must not leave its cameras running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        error = "cannot start camsim";
        return false;
    }
    pid_ = pid;
    std::string line;
    // The result can be ignored: without a full line the ports normally stay 0, and the partial
    // text goes into the error.
    read_line(out[0], line);
    ::close(out[0]);
    http_port_ = json_int(line, "http_port");
    rtsp_port_ = json_int(line, "rtsp_port");
    if (http_port_ > 0 && rtsp_port_ > 0) return true;
    error = "camsim (" + program + ") did not start: '" + line + "'";
    stop();
    return false;
}

void CamsimChild::stop() {
    // Besides repeats, this keeps kill() from getting -1, which would signal every process the
    // user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // 100 polls of 50 ms give the child about 5 s to exit.
    for (int i = 0; i < kStopPolls; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

const char* default_camsim_path() { return MSBHOST_DEFAULT_CAMSIM; }
