// The own read path on packet sequences cut from the committed clips: the
// depacketisers with the header written in front (single NAL units, FU-A
// fragments, MPEG-4), and a full read from the receive helper's queue into
// the caller's buffer, each beside a memcpy of the same payload bytes in the
// same run. The goal: depacketising and the header cost at most 1.5 x the
// memcpy plus 40 ns a packet, and a read allocates nothing.
//   build/bench/source/read_path_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/loopback_session.h"
#include "host/log.h"
#include "host/rtp_speeder.h"
#include "host_runtime/config/stand_in_log.h"
#include "host_runtime/rtp_receive/stand_in_rtp_speeder.h"
#include "media/h264_nal.h"
#include "media/mpeg4_start_codes.h"
#include "pelco/pelco.h"
#include "rtpsession.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int kHeader = static_cast<int>(sizeof(MediaFrameHeader));
constexpr int kReadBuffer = 64 * 1024;
constexpr int kChannel = 7;
constexpr uint16_t kSessionPort = 28100;  // apart from bench/rtp's ports
constexpr size_t kBurst = 64;             // packets a full-read iteration drains; fits the socket buffer

Bytes read_clip(const char* name) {
    std::ifstream in(std::string(PELCO_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Clip264 {
    std::vector<Bytes> units;  // NAL units, header byte first
    Bytes sps, pps;
};

const Clip264& clip_h264() {
    static const Clip264 clip = [] {
        Clip264 c;
        Bytes data = read_clip("clip_h264.264");
        media::h264::AnnexBReader reader(data.data(), data.size());
        const uint8_t* nal = nullptr;
        size_t length = 0;
        while (reader.next(nal, length)) {
            uint8_t type = media::h264::nal_type(nal[0]);
            if (type == media::h264::kNalSps && c.sps.empty()) c.sps.assign(nal, nal + length);
            else if (type == media::h264::kNalPps && c.pps.empty()) c.pps.assign(nal, nal + length);
            else if (type == media::h264::kNalSlice || type == media::h264::kNalIdr)
                c.units.emplace_back(nal, nal + length);
        }
        return c;
    }();
    return clip;
}

// The clip's slices that fit one packet, each as a single NAL unit packet.
std::vector<Bytes> single_nal_packets(size_t mtu) {
    std::vector<Bytes> out;
    for (const Bytes& u : clip_h264().units)
        if (u.size() <= mtu) out.push_back(u);
    return out;
}

// The clip's slices that do not fit, cut into FU-A fragments of at most mtu bytes.
std::vector<Bytes> fu_a_packets(size_t mtu) {
    std::vector<Bytes> out;
    const size_t chunk = mtu - 2;
    for (const Bytes& u : clip_h264().units) {
        if (u.size() <= mtu) continue;
        for (size_t at = 1; at < u.size(); at += chunk) {
            size_t n = std::min(chunk, u.size() - at);
            Bytes p = {media::h264::fu_indicator(u[0]), media::h264::fu_header(u[0], at == 1, at + n == u.size())};
            p.insert(p.end(), u.begin() + static_cast<long>(at), u.begin() + static_cast<long>(at + n));
            out.push_back(std::move(p));
        }
    }
    return out;
}

// The MPEG-4 clip's pictures (with the headers in front of key pictures) cut at mtu.
std::vector<Bytes> mpeg4_packets(size_t mtu) {
    Bytes data = read_clip("clip_mpeg4.m4v");
    using namespace media::mpeg4;
    std::vector<size_t> starts;
    bool in_headers = false;  // a VOP right behind the sequence headers is their picture
    for (size_t i = 0; i + 4 <= data.size(); ++i) {
        if (begins_with(data.data() + i, data.size() - i, kVisualObjectSequenceStart)) {
            starts.push_back(i);
            in_headers = true;
        } else if (begins_with(data.data() + i, data.size() - i, kVopStart)) {
            if (!in_headers) starts.push_back(i);
            in_headers = false;
        }
    }
    starts.push_back(data.size());
    std::vector<Bytes> out;
    for (size_t s = 0; s + 1 < starts.size(); ++s)
        for (size_t at = starts[s]; at < starts[s + 1]; at += mtu)
            out.emplace_back(data.begin() + static_cast<long>(at),
                             data.begin() + static_cast<long>(std::min(at + mtu, starts[s + 1])));
    return out;
}

size_t payload_bytes(const std::vector<Bytes>& packets) {
    size_t n = 0;
    for (const Bytes& p : packets) n += p.size();
    return n;
}

std::unique_ptr<TPelcoMediaSource> own_path_source(int rec_file_fmt) {
    auto s = std::make_unique<TPelcoMediaSource>();
    s->nvr_channel_id = kChannel;
    s->rec_file_fmt = rec_file_fmt;
    const Clip264& clip = clip_h264();
    std::memcpy(s->sps, clip.sps.data(), clip.sps.size());
    std::memcpy(s->pps, clip.pps.data(), clip.pps.size());
    s->sps_len = static_cast<int>(clip.sps.size());
    s->pps_len = static_cast<int>(clip.pps.size());
    return s;
}

// pass handles every packet once; it runs once outside the timing, so the
// allocations counted are the read path's and none of the framework's.
template <typename Pass>
void measure(benchmark::State& state, const std::vector<Bytes>& packets, Pass pass) {
    const long long before = bench::allocations_so_far();
    pass();
    const long long allocated = bench::allocations_so_far() - before;
    for (auto _ : state) pass();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload_bytes(packets)));
    state.counters["packets"] = static_cast<double>(packets.size());
    state.counters["allocs_per_packet"] = static_cast<double>(allocated) / static_cast<double>(packets.size());
}

// The baseline: each packet's payload copied whole into the read buffer.
void copy_each(benchmark::State& state, const std::vector<Bytes>& packets) {
    std::vector<unsigned char> buf(kReadBuffer);
    measure(state, packets, [&] {
        for (const Bytes& p : packets) {
            std::memcpy(buf.data() + kHeader, p.data(), p.size());
            benchmark::DoNotOptimize(buf.data());
            benchmark::ClobberMemory();
        }
    });
}

// What __ReadStreamData does for a packet the receive helper handed over:
// the sequence number into the header, the depacketiser into the payload
// area, then the header in front.
void depacketise_each(benchmark::State& state, const std::vector<Bytes>& packets, int rec_file_fmt) {
    auto s = own_path_source(rec_file_fmt);
    std::vector<Bytes> in = packets;  // the depacketisers take writable payloads
    std::vector<unsigned char> buf(kReadBuffer);
    const int cap = kReadBuffer - kHeader;
    uint16_t seq = 0;
    measure(state, packets, [&] {
        for (Bytes& p : in) {
            s->frame_header.rtp_seq = seq++;
            int n = rec_file_fmt == REC_FMT_H264
                        ? s->process_h264_packet(p.data(), static_cast<int>(p.size()), buf.data() + kHeader, cap)
                        : s->process_mpeg4_packet(p.data(), static_cast<int>(p.size()), buf.data() + kHeader, cap);
            std::memcpy(buf.data(), &s->frame_header, sizeof s->frame_header);
            benchmark::DoNotOptimize(n);
            benchmark::ClobberMemory();
        }
    });
}

void BM_memcpy_single_nal(benchmark::State& state) {
    copy_each(state, single_nal_packets(static_cast<size_t>(state.range(0))));
}
void BM_depacketise_single_nal(benchmark::State& state) {
    depacketise_each(state, single_nal_packets(static_cast<size_t>(state.range(0))), REC_FMT_H264);
}
void BM_memcpy_fu_a(benchmark::State& state) { copy_each(state, fu_a_packets(static_cast<size_t>(state.range(0)))); }
void BM_depacketise_fu_a(benchmark::State& state) {
    depacketise_each(state, fu_a_packets(static_cast<size_t>(state.range(0))), REC_FMT_H264);
}
void BM_memcpy_mpeg4(benchmark::State& state) { copy_each(state, mpeg4_packets(static_cast<size_t>(state.range(0)))); }
void BM_depacketise_mpeg4(benchmark::State& state) {
    depacketise_each(state, mpeg4_packets(static_cast<size_t>(state.range(0))), REC_FMT_MPEG4);
}

// ---- A full read: socket, receive helper, queue, read hook ----

// Sends the burst's packets (RTP header in front of each payload) to the session.
class Camera {
public:
    Camera() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~Camera() { ::close(fd_); }
    void send(const std::vector<Bytes>& payloads, size_t first, size_t count) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kSessionPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (size_t i = 0; i < count; ++i, ++seq_) {
            const Bytes& p = payloads[(first + i) % payloads.size()];
            packet_.assign(12, 0);
            packet_[0] = 0x80;
            packet_[1] = 96;
            packet_[2] = static_cast<uint8_t>(seq_ >> 8);
            packet_[3] = static_cast<uint8_t>(seq_);
            packet_[8] = 0xCA;
            packet_[9] = 0xFE;
            packet_.insert(packet_.end(), p.begin(), p.end());
            ::sendto(fd_, packet_.data(), packet_.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    }

private:
    int fd_;
    uint16_t seq_ = 0;
    Bytes packet_;
};

// Waits (bounded) until the channel's queue has taken `expected` payloads in all.
bool wait_queued(unsigned long long expected) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    rtp_speeder_stats_st st{};
    while (std::chrono::steady_clock::now() < deadline) {
        if (rtp_speeder_get_stats(kChannel, &st) == 0 && st.queued >= expected) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The burst's payloads copied out as plainly as can be: the baseline of a full read.
void BM_memcpy_full_read(benchmark::State& state) {
    const std::vector<Bytes> fragments = fu_a_packets(static_cast<size_t>(state.range(0)));
    std::vector<Bytes> burst;
    for (size_t i = 0; i < kBurst; ++i) burst.push_back(fragments[i % fragments.size()]);
    copy_each(state, burst);
}

void BM_full_read(benchmark::State& state) {
    const std::vector<Bytes> packets = fu_a_packets(static_cast<size_t>(state.range(0)));
    jrtplib::RTPSession session;
    if (bench::open_loopback_session(session, kSessionPort) != 0 || rtp_speeder_init(kChannel) != 0 ||
        rtp_speeder_register(kChannel, &session, 0) != 0) {
        state.SkipWithError("cannot set up the receive helper");
        return;
    }
    auto s = own_path_source(REC_FMT_H264);
    s->video_rtp_sess = &session;
    Camera camera;
    std::vector<unsigned char> buf(kReadBuffer);
    unsigned long long sent = 0;
    size_t next = 0;
    long long reads = 0, read_allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        camera.send(packets, next, kBurst);
        next = (next + kBurst) % packets.size();
        sent += kBurst;
        if (!wait_queued(sent)) {
            state.SkipWithError("the receive helper queued too few packets");
            break;
        }
        const long long before = bench::allocations_so_far();
        state.ResumeTiming();
        for (size_t i = 0; i < kBurst; ++i) {
            int n = s->__ReadStreamData(1, buf.data(), kReadBuffer);
            benchmark::DoNotOptimize(n);
        }
        state.PauseTiming();
        read_allocations += bench::allocations_so_far() - before;
        reads += kBurst;
        state.ResumeTiming();
    }
    s->video_rtp_sess = nullptr;
    rtp_speeder_unregister(kChannel, &session, 0);
    state.SetItemsProcessed(reads);
    state.counters["packets"] = static_cast<double>(kBurst);
    state.counters["allocs_per_packet"] =
        reads ? static_cast<double>(read_allocations) / static_cast<double>(reads) : 0;
}

}  // namespace

BENCHMARK(BM_memcpy_single_nal)->Arg(1200)->Arg(1400);
BENCHMARK(BM_depacketise_single_nal)->Arg(1200)->Arg(1400);
BENCHMARK(BM_memcpy_fu_a)->Arg(1200)->Arg(1400);
BENCHMARK(BM_depacketise_fu_a)->Arg(1200)->Arg(1400);
BENCHMARK(BM_memcpy_mpeg4)->Arg(1200)->Arg(1400);
BENCHMARK(BM_depacketise_mpeg4)->Arg(1200)->Arg(1400);
BENCHMARK(BM_memcpy_full_read)->Arg(1200)->Arg(1400);
BENCHMARK(BM_full_read)->Arg(1200)->Arg(1400);

int main(int argc, char** argv) {
    log_set_level(-1);  // the read path's debug lines are not what is measured
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
