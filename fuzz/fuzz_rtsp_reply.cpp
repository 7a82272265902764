// Bytes on the RTSP connection: the reply reader and its limits.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_runtime/rtsp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;  // more than the socket pair buffers
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    int buffer = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ssize_t written = write(fds[1], data, size);
    close(fds[1]);
    std::string pending;
    host_rtsp::RtspReply reply;
    for (int i = 0; written >= 0 && i < 16; ++i)
        if (host_rtsp::read_reply(fds[0], pending, 5, reply) != host_rtsp::ReadResult::kOk) break;
    close(fds[0]);
    return 0;
}
