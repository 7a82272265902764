#include "tests/support/port_range.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testsupport {
namespace {

constexpr int kFirstPort = 10000;
constexpr int kEndPort = 32768;  // the OS's ephemeral range starts here
constexpr int kBlockCount = (kEndPort - kFirstPort) / PortRange::kBlock;
constexpr const char* kLockDir = "/tmp/pelco-test-ports";
constexpr auto kWaitLimit = std::chrono::seconds(60);

int block_port(int block) { return kFirstPort + PortRange::kBlock * block; }

// The lock directory is shared by every user's runs, so it is world-writable
// and sticky like /tmp itself. Only its creator widens its mode, and a path
// that is not a plain directory (a planted link) is not used at all.
bool lock_dir_usable() {
    if (::mkdir(kLockDir, 0700) == 0) ::chmod(kLockDir, 01777);
    struct stat st {};
    return ::lstat(kLockDir, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// Locks the block's file; returns its descriptor, or -1 if someone holds it.
int lock_block(int block) {
    const std::string path = std::string(kLockDir) + "/" + std::to_string(block_port(block)) + ".lock";
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Where this process starts looking: apart from other processes, so that
// runs side by side rarely try the same block first.
int first_block() {
    static std::atomic<unsigned> calls{0};
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + calls++ * 7u;
    return static_cast<int>(seed % kBlockCount);
}

}  // namespace

bool udp_port_free(int port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);  // where the RTP library binds
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

PortRange::PortRange(int size) {
    const int blocks = (size + kBlock - 1) / kBlock;
    if (blocks < 1 || blocks > kBlockCount) return;
    if (!lock_dir_usable()) return;
    const int choices = kBlockCount - blocks + 1;
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    const int start = first_block() % choices;
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < choices; ++i)
            if (take((start + i) % choices, blocks)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PortRange::~PortRange() { release(); }

bool PortRange::take(int first_block, int blocks) {
    for (int b = first_block; b < first_block + blocks; ++b) {
        int fd = lock_block(b);
        if (fd < 0) {
            release();
            return false;
        }
        lock_fds_.push_back(fd);
    }
    // Locked: now make sure no program outside the tests sits on a port.
    for (int p = block_port(first_block); p < block_port(first_block + blocks); ++p) {
        if (!udp_port_free(p)) {
            release();
            return false;
        }
    }
    base_ = block_port(first_block);
    return true;
}

void PortRange::release() {
    for (int fd : lock_fds_) ::close(fd);
    lock_fds_.clear();
    base_ = 0;
}

}  // namespace testsupport
