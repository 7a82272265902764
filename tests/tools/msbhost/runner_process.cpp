/*
 * Starts the binary in a forked child whose stdout and stderr go to two files, polls until it
 * exits or the deadline passes, then loads both files into the result. Since the output goes to
 * files and not pipes, the child can print a lot without blocking on a reader. The JSON readers
 * are plain text searches over a string such as last_line(), not a parser.
 */
#include "tests/tools/msbhost/runner_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace runnertest {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string RunResult::last_line() const {
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // For "a\nb\n" the loop above leaves "a\nb", rfind gives 1 and the result is "b"; text without
    // a line break is returned whole.
    const size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

RunResult run_msbhost(const std::vector<std::string>& args, int timeout_s) {
    testsupport::TempDir dir;
    const std::string out_path = dir.file("stdout"), err_path = dir.file("stderr");
    RunResult result;
    pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a crashed test leaves no runner behind
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // execv wants mutable pointers and a null at the end; the strings still belong to args. If
        // exec fails, _exit(127) makes 127 the exit_code.
        std::vector<char*> argv{const_cast<char*>(MSBHOST_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MSBHOST_PATH, argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    int status = 0;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        done = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child killed here or ended by a signal leaves exit_code at -1; what it wrote until then is
    // still read below.
    if (!done) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    }
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

long long json_number(const std::string& json, const std::string& key, long long fallback) {
    // The opening quote keeps key "port" from matching inside "http_port"; the colon must follow
    // the key directly.
    const std::string pattern = "\"" + key + "\":";
    const size_t at = json.find(pattern);
    if (at == std::string::npos) return fallback;
    return std::strtoll(json.c_str() + at + pattern.size(), nullptr, 10);
}

double json_real(const std::string& json, const std::string& key, double fallback) {
    const std::string pattern = "\"" + key + "\":";
    const size_t at = json.find(pattern);
    if (at == std::string::npos) return fallback;
    return std::strtod(json.c_str() + at + pattern.size(), nullptr);
}

std::string json_text(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":\"";
    const size_t at = json.find(pattern);
    if (at == std::string::npos) return "";
    std::string text;
    for (size_t i = at + pattern.size(); i < json.size() && json[i] != '"'; ++i) {
        // A backslash is copied together with the character after it, so an escaped quote does not
        // end the text.
        if (json[i] == '\\' && i + 1 < json.size()) text += json[i++];
        text += json[i];
    }
    return text;
}

}  // namespace runnertest
