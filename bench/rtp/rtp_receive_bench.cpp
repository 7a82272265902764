// The RTP session's receive path (socket -> parsed packet -> payload pointer)
// against the plainest receiver there is, a recv() loop that takes the
// payload at offset 12, on the same traffic in the same run. Each iteration
// drains one burst of camera-sized packets already waiting in the socket.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "bench/support/loopback_session.h"
#include "rtppacket.h"
#include "rtpsession.h"

namespace {

constexpr int kBurst = 64;              // fits the default socket buffer
constexpr size_t kPayloadBytes = 1400;  // camsim's MTU, as cameras send
// An RTP session conventionally takes an even port for RTP and the next one up for RTCP, so the
// plain receiver's port lies well clear of the pair 28000 and 28001.
constexpr uint16_t kSessionPort = 28000;
constexpr uint16_t kRecvPort = 28010;

class Camera {
public:
    // Only bytes 0, 1, 8 and 9 of the header are set here. The 0xAB fill stays in the timestamp
    // and the rest of the SSRC, so both are constant and a session sees one source.
    Camera() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)), packet_(12 + kPayloadBytes, 0xAB) {
        // Version 2 with no padding, extension or CSRC entries: this keeps the header at exactly
        // 12 bytes, which the plain loop's fixed offset relies on.
        packet_[0] = 0x80;
        packet_[1] = 96;
        packet_[8] = 0xCA;
        packet_[9] = 0xFE;
    }
    ~Camera() { ::close(fd_); }
    void burst(uint16_t port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The sequence number carries on across bursts and wraps to 0 after 65536 packets, that is
        // 1024 bursts. It is written high byte first, so 258 goes out as 1, 2.
        for (int i = 0; i < kBurst; ++i, ++seq_) {
            packet_[2] = static_cast<uint8_t>(seq_ >> 8);
            packet_[3] = static_cast<uint8_t>(seq_);
            ::sendto(fd_, packet_.data(), packet_.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    }

private:
    int fd_;
    uint16_t seq_ = 0;
    std::vector<uint8_t> packet_;
};

void BM_PlainRecvLoop(benchmark::State& state) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kRecvPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("cannot bind");
        return;
    }
    Camera camera;
    uint8_t buf[2048];
    int64_t packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        camera.burst(kRecvPort);
        state.ResumeTiming();
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            // An empty socket makes recv return -1, which also lands here and ends the burst.
            if (n < 12) break;
            const uint8_t* payload = buf + 12;
            benchmark::DoNotOptimize(payload);
            ++packets;
        }
    }
    // Counts packets actually received, so one dropped by the socket does not inflate the rate.
    state.SetItemsProcessed(packets);
    ::close(fd);
}

void BM_RtpSessionReceive(benchmark::State& state) {
    jrtplib::RTPSession session;
    if (bench::open_loopback_session(session, kSessionPort) != 0) {
        state.SkipWithError("cannot create the session");
        return;
    }
    Camera camera;
    int64_t packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        camera.burst(kSessionPort);
        state.ResumeTiming();
        session.Poll();
        // Source iteration and GetNextPacket must stay between BeginDataAccess and EndDataAccess.
        session.BeginDataAccess();
        if (session.GotoFirstSourceWithData()) {
            do {
                // The caller owns each packet returned; null means this source is drained.
                while (jrtplib::RTPPacket* p = session.GetNextPacket()) {
                    const uint8_t* payload = p->GetPayloadData();
                    benchmark::DoNotOptimize(payload);
                    // The payload pointer refers into the packet, so it is dead after this call.
                    session.DeletePacket(p);
                    ++packets;
                }
            } while (session.GotoNextSourceWithData());
        }
        session.EndDataAccess();
    }
    state.SetItemsProcessed(packets);
}

}  // namespace

BENCHMARK(BM_PlainRecvLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtpSessionReceive)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
