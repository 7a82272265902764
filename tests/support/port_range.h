// A block of UDP ports that no other test on this machine holds, for the RTP
// client ports a test configures (they follow from a port base, so they cannot
// be left to the OS). Blocks lie below the OS's ephemeral range, so no
// OS-picked port lands in one. A block of 100 is ours while a lock file for it
// under /tmp is flock()ed by this object; every test run on the machine, from any
// build tree or clone, takes its blocks through the same lock files, and the
// kernel drops a lock when its holder exits, however it exits. Each port of a
// block is also bound once before the block is handed out, so a block some
// other program is using is passed over.
#pragma once

#include <vector>

namespace testsupport {

// True when a UDP socket can take the port, as the RTP library would bind it.
bool udp_port_free(int port);

class PortRange {
public:
    static constexpr int kBlock = 100;  // ports a lock file stands for
    // Room for the client ports of channels 0 to 15 (base + 24 x ch + 4..7).
    static constexpr int kDefaultSize = 400;

    // Takes size ports (rounded up to whole blocks), waiting a bounded time
    // for them; base() is 0 if none came free.
    explicit PortRange(int size = kDefaultSize);
    ~PortRange();
    PortRange(const PortRange&) = delete;
    PortRange& operator=(const PortRange&) = delete;

    bool ok() const { return base_ != 0; }
    // First port of the block; always even.
    int base() const { return base_; }
    // A port inside the range; offset from 0 to below the size asked for.
    int at(int offset) const { return base_ + offset; }

private:
    bool take(int first_block, int blocks);
    void release();

    int base_ = 0;
    std::vector<int> lock_fds_;
};

}  // namespace testsupport
