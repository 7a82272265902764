// The Host header of a camera on the HTTP default port carries the address
// alone. Tests may not listen on port 80, so this binary's connect() takes a
// connection to 127.0.0.1:80 to the simulated camera's own port instead: the
// driver's client still believes it talks to port 80.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstring>

#include "pelco/source/pelco_media_source.h"
#include "tests/support/soap_camera.h"

namespace {

int g_camera_port = 0;

}  // namespace

extern "C" int connect(int fd, const struct sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const struct sockaddr*, socklen_t);
    static Connect real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    sockaddr_in to{};
    if (g_camera_port && address->sa_family == AF_INET && length >= sizeof to) {
        std::memcpy(&to, address, sizeof to);
        if (ntohs(to.sin_port) == 80 && to.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
            to.sin_port = htons(static_cast<uint16_t>(g_camera_port));
            return real(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
    return real(fd, address, length);
}

namespace {

TEST(HostHeader, DefaultPortLeavesThePortOut) {
    soaptest::Camera camera;
    ASSERT_TRUE(camera.camsim.running());
    g_camera_port = camera.camsim.http_port();
    TPelcoMediaSource src;
    src.ip_address = "127.0.0.1";
    src.port = 80;
    src.nvr_channel_id = 9;
    src.ZoomAction(2);
    g_camera_port = 0;
    auto log = camera.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].request_line, "POST /control/LensControl-1 HTTP/1.1");
    EXPECT_EQ(log[0].header("Host"), "127.0.0.1");
    EXPECT_EQ(log[0].refusal, "");
}

}  // namespace
