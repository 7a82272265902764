/*
 * Starts a command-line tool without a shell, collects its output through a pipe and waits for it
 * under one deadline. The still and probe helpers are thin callers that pass fixed ffmpeg and
 * ffprobe arguments.
 */
#include "tools/msbhost/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace {

// Longest a still or a probe of a demo recording may take.
constexpr int kToolSeconds = 60;

}  // namespace

bool run_tool(const std::vector<std::string>& args, int seconds, std::string& output) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies on 1 and 2 lose close-on-exec, so the tool keeps them while both original pipe
    // ends close in it.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    // The pointers lead into args, which has to stay unchanged until the spawn is done.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        output = args[0] + ": cannot start";
        return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        // Waking every 100 ms lets the loop check the deadline even when the tool prints nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        // End of file comes only when every write end is closed, which is why this process closed
        // its own right after the spawn.
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    pid_t done = 0;
    // The tool may close its output before it exits. This wait uses what is left of the same
    // deadline: with 60 s allowed and 45 spent reading, 15 remain.
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        ::usleep(10 * 1000);
    // Zero means the tool is still running; the second waitpid blocks until the killed child is
    // reaped, so no zombie stays behind.
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool save_still(const std::string& video, const std::string& png, std::string& error) {
    std::string output;
    if (run_tool({"ffmpeg", "-v", "error", "-y", "-i", video, "-frames:v", "1", png}, kToolSeconds, output))
        return true;
    error = "ffmpeg could not make " + png + ": " + output;
    return false;
}

std::string probe_video(const std::string& video) {
    std::string output;
    // The result is not looked at, so after a failure the returned text is whatever the tool
    // printed, error messages included.
    run_tool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
              "stream=codec_name,profile,width,height,nb_read_frames", "-of", "compact=p=0", video},
             kToolSeconds, output);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}
