// camsim: a simulated Pelco camera on 127.0.0.1 for tests, benchmarks and the demo.
// Prints {"http_port":..,"rtsp_port":..,"pid":..} as its first stdout line and
// runs until SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/camsim/fault_switches.h"
#include "tools/camsim/options.h"
#include "tools/camsim/services.h"

namespace {

// Set by the signal handler and watched by main() and, through references, by both server threads.
std::atomic<bool> g_stop{false};

void on_signal(int) { g_stop = true; }

// Binds a TCP listener on 127.0.0.1:port (0 = ephemeral); returns the fd, or -1.
int listen_loopback(int port, int& bound_port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    // getsockname has overwritten addr with the real address, so a request for port 0 yields the
    // port the OS chose.
    bound_port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    camsim::Options options;
    std::string error;
    // A bad command line exits with 2, a failure to listen with 1.
    if (!camsim::parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "camsim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        camsim::print_usage(stdout);
        return 0;
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Writing to a socket whose peer has gone then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    int http_port = 0, rtsp_port = 0;
    int http_fd = listen_loopback(options.http_port, http_port);
    int rtsp_fd = listen_loopback(options.rtsp_port, rtsp_port);
    if (http_fd < 0 || rtsp_fd < 0) {
        std::fprintf(stderr, "camsim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    // The real ports must be in options before the threads start: DESCRIBE builds its Content-Base
    // from rtsp_port.
    options.http_port = http_port;
    options.rtsp_port = rtsp_port;
    std::printf("{\"http_port\":%d,\"rtsp_port\":%d,\"pid\":%d}\n", http_port, rtsp_port, static_cast<int>(getpid()));
    // Stdout to a pipe is block-buffered, so without the flush a parent waiting for this line
    // would hang. Both sockets already listen, so it may connect at once.
    std::fflush(stdout);
    std::fprintf(stderr, "camsim: SOAP on 127.0.0.1:%d, RTSP on 127.0.0.1:%d\n", http_port, rtsp_port);

    // Both threads borrow options and the descriptors from this frame.
    std::thread soap([&] { camsim::serve_soap(http_fd, options, g_stop); });
    std::thread rtsp([&] { camsim::serve_rtsp(rtsp_fd, options, g_stop); });
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The joins come before the closes so that neither thread uses a closed or reused descriptor.
    soap.join();
    rtsp.join();
    ::close(http_fd);
    ::close(rtsp_fd);
    std::fprintf(stderr, "camsim: stopped\n");
    return 0;
}
