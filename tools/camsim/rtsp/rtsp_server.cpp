// The camera's RTSP face: accepts clients on the listening socket and serves
// each on its own thread, all streaming the clip given on the command line.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <list>
#include <thread>

#include "tools/camsim/rtsp/client_connection.h"
#include "tools/camsim/rtsp/clip.h"
#include "tools/camsim/rtsp/request_log.h"
#include "tools/camsim/services.h"

namespace camsim {
namespace {

// Enough for a load run of many channels against one camsim.
constexpr size_t kMaxConnections = 256;

}  // namespace

void serve_rtsp(int listen_fd, const Options& options, std::atomic<bool>& stop) {
    set_request_log(options.request_log);
    Clip clip;
    std::string error;
    bool have_clip = !options.clip.empty() && load_clip(options.clip, options.codec == "h264", clip, error);
    if (!options.clip.empty() && !have_clip) std::fprintf(stderr, "camsim: %s\n", error.c_str());
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<Worker> workers;
    while (!stop) {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->done) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
        pollfd p{listen_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (!have_clip || workers.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        workers.emplace_back();
        Worker& w = workers.back();
        w.thread = std::thread([fd, &options, &clip, &stop, &w] {
            serve_rtsp_connection(fd, options, clip, stop);
            w.done = true;
        });
    }
    for (Worker& w : workers) w.thread.join();
}

}  // namespace camsim
