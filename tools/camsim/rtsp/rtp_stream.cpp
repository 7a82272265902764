/*
 * Streams a clip to one client from a background thread, paced at 30 frames a second, either over
 * a UDP port pair or through a caller's sink. play() and play_interleaved() end a running thread,
 * set up the destination and start a new one; run() packetizes each frame, adds RTP headers,
 * applies the random faults and reads RTCP. The thread uses the sink, the sequence number and the
 * sockets without a lock, so they may change only while it is stopped. The stop flag and the time
 * of last activity are atomic because other threads set them during the run.
 */
#include "tools/camsim/rtsp/rtp_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

#include "tools/camsim/rtsp/packetizer.h"
#include "tools/camsim/rtsp/request_log.h"

namespace camsim {
namespace {

constexpr uint8_t kPayloadType = 96;
// 90000 / 30 = 3000 ticks, the media-clock counterpart of the 33333 microseconds below.
constexpr uint32_t kTicksPerFrame = 90000 / 30;
constexpr auto kFrameInterval = std::chrono::microseconds(33333);

long long steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Port 0 lets the kernel choose a free port, which bound_port() then reads back. On failure the
// socket is closed and -1 returned.
int bind_udp(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int bound_port(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

struct Faults {
    double loss, reorder, duplicate;
    long drop_after;
    PacketizerFaults packetizer;
};

// Chances default to 0 and drop_after to -1, meaning no limit. An mtu outside 16..1400 is ignored:
// mtu=8 leaves the default of 1400.
Faults read_faults(const Options& o) {
    Faults f{};
    f.loss = o.fault_number("loss", 0);
    f.reorder = o.fault_number("reorder", 0);
    f.duplicate = o.fault_number("duplicate", 0);
    f.drop_after = static_cast<long>(o.fault_number("drop-after", -1));
    f.packetizer.stap_a = o.has_fault("stap-a");
    f.packetizer.unknown_nal = o.has_fault("unknown-nal");
    double mtu = o.fault_number("mtu", static_cast<double>(kRtpPayloadMtu));
    if (mtu >= static_cast<double>(kMinRtpPayloadMtu) && mtu <= static_cast<double>(kRtpPayloadMtu))
        f.packetizer.mtu = static_cast<size_t>(mtu);
    return f;
}

}  // namespace

// The thread has to end before the sockets are closed, as it may still be sending on them.
RtpStream::~RtpStream() {
    stop();
    if (rtp_fd_ >= 0) ::close(rtp_fd_);
    if (rtcp_fd_ >= 0) ::close(rtcp_fd_);
}

// RTP takes an even port and RTCP the next one up. If the kernel offers 40000 and 40001 is free,
// the pair is taken; an odd offer or a busy neighbour is closed and another try made, up to 32
// times. Members are set only on success.
bool RtpStream::open() {
    for (int attempt = 0; attempt < 32; ++attempt) {
        int fd = bind_udp(0);
        if (fd < 0) return false;
        int port = bound_port(fd);
        if (port % 2 == 0 && port < 65535) {
            int rtcp = bind_udp(static_cast<uint16_t>(port + 1));
            if (rtcp >= 0) {
                rtp_fd_ = fd;
                rtcp_fd_ = rtcp;
                rtp_port_ = port;
                std::random_device rd;
                ssrc_ = rd();
                seq_ = static_cast<uint16_t>(rd());
                return true;
            }
        }
        ::close(fd);
    }
    return false;
}

void RtpStream::activity() { last_activity_ms_ = steady_ms(); }

// The stream keeps pointers to clip and options, so both must outlive the run. stop() comes first
// because the old thread may be reading sink_.
void RtpStream::play(uint16_t client_port, const Clip& clip, const Options& options, int timeout_s) {
    stop();
    sink_ = nullptr;
    start(client_port, clip, options, timeout_s);
}

void RtpStream::play_interleaved(Sink sink, const Clip& clip, const Options& options, int timeout_s) {
    stop();
    // A zero SSRC means open() has not picked an identity, as interleaved streams need no ports,
    // so it is drawn here. A later call keeps the SSRC and lets the sequence numbers run on.
    if (!ssrc_) {
        std::random_device rd;
        ssrc_ = rd();
        seq_ = static_cast<uint16_t>(rd());
    }
    sink_ = std::move(sink);
    start(0, clip, options, timeout_s);
}

void RtpStream::start(uint16_t client_port, const Clip& clip, const Options& options, int timeout_s) {
    stop_ = false;
    // Must precede the thread: with the initial 0 or an old time, run() could report a time-out on
    // its first pass.
    activity();
    if (options.has_fault("seq-start")) seq_ = static_cast<uint16_t>(options.fault_number("seq-start", 0));
    thread_ = std::thread(&RtpStream::run, this, client_port, &clip, &options, timeout_s);
}

// Does nothing but set the flag when no thread runs. It must not be called from the sink, which
// runs on the stream's thread, since a thread cannot join itself.
void RtpStream::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

// Drains what has arrived without waiting; an empty socket makes recv return -1, which ends the
// loop. Each datagram of 8 bytes or more counts as activity and keeps the session alive.
// Interleaved streams without sockets return at once and depend on activity() being called from
// outside.
void RtpStream::read_rtcp() {
    if (rtcp_fd_ < 0) return;
    uint8_t buf[1500];
    for (;;) {
        ssize_t n = ::recv(rtcp_fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 8) return;
        activity();
        // Walk the compound and note each report type the camera cares about.
        for (ssize_t at = 0; at + 4 <= n;) {
            uint8_t type = buf[at + 1];
            if (type == 201) log_request("RTCP RR");
            if (type == 203) log_request("RTCP BYE");
            // The length field counts 32-bit words minus one: a value of 7 means 4 * 8 = 32 bytes
            // to the next report.
            at += 4 * (((buf[at + 2] << 8) | buf[at + 3]) + 1);
        }
    }
}

void RtpStream::run(uint16_t client_port, const Clip* clip, const Options* options, int timeout_s) {
    Faults faults = read_faults(*options);
    // A fixed default seed makes the same options lose, swap and repeat the same packets in each
    // run.
    std::mt19937 rng(static_cast<uint32_t>(options->fault_number("seed", 1)));
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(client_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto send_packet = [&](const std::vector<uint8_t>& p) {
        if (sink_) sink_(p.data(), p.size());
        else ::sendto(rtp_fd_, p.data(), p.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    std::vector<Payload> payloads;
    std::vector<uint8_t> packet, held;
    // Derived from the SSRC, so each play on this object starts at the same timestamp, while the
    // sequence number continues unless seq-start sets it.
    uint32_t timestamp = ssrc_ ^ 0x5A5A5A5Au;
    long sent = 0;
    auto next_frame = std::chrono::steady_clock::now();
    // The modulo loops the clip and needs at least one frame, which load_clip() guarantees.
    for (size_t frame = 0; !stop_; frame = (frame + 1) % clip->frames.size()) {
        if (steady_ms() - last_activity_ms_ > timeout_s * 1000LL) {
            log_request("SESSION TIMEOUT");
            return;
        }
        if (clip->h264) packetize_h264(clip->frames[frame], faults.packetizer, payloads);
        else packetize_mpeg4(clip->frames[frame], faults.packetizer.mtu, payloads);
        for (const Payload& pl : payloads) {
            // Leaves only the packet loop: the frame loop goes on silently, so RTCP is still read
            // and the time-out still applies.
            if (faults.drop_after >= 0 && sent >= faults.drop_after) break;
            packet.assign(12, 0);
            packet[0] = 0x80;
            // The marker is the top bit above the payload type: 0xE0 with it, 0x60 without.
            packet[1] = static_cast<uint8_t>((pl.marker ? 0x80 : 0) | kPayloadType);
            packet[2] = static_cast<uint8_t>(seq_ >> 8);
            packet[3] = static_cast<uint8_t>(seq_);
            for (int i = 0; i < 4; ++i) {
                packet[4 + i] = static_cast<uint8_t>(timestamp >> (24 - 8 * i));
                packet[8 + i] = static_cast<uint8_t>(ssrc_ >> (24 - 8 * i));
            }
            packet.insert(packet.end(), pl.bytes.begin(), pl.bytes.end());
            // Counted before the loss draw, so a lost packet leaves a gap in the sequence numbers
            // that the client can detect, and also counts towards drop-after.
            ++seq_;
            ++sent;
            if (chance(rng) < faults.loss) continue;
            // One packet at most is held back. If 10 is held, 11 goes out first and then 10; if 11
            // is lost, 10 waits for the next packet sent, even one of the next frame.
            if (held.empty() && chance(rng) < faults.reorder) {
                held = packet;  // goes out behind the next packet
                continue;
            }
            send_packet(packet);
            if (chance(rng) < faults.duplicate) send_packet(packet);
            if (!held.empty()) {
                send_packet(held);
                held.clear();
            }
        }
        timestamp += kTicksPerFrame;
        read_rtcp();
        // The deadline moves in fixed steps instead of from the current time, so sending time does
        // not add up to drift. The short sleeps let stop() take effect within a few milliseconds.
        next_frame += kFrameInterval;
        while (!stop_ && std::chrono::steady_clock::now() < next_frame)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    read_rtcp();  // a BYE sent just before the TEARDOWN is still waiting here
}

}  // namespace camsim
