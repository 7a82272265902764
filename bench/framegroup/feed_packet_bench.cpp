// One delivered packet through feed_maker (maker, builder, the copy into the
// packed frame) beside a memcpy of the same payload. The goal: a feed costs at
// most 2 x the memcpy plus 60 ns, and a warm maker allocates nothing.
//   build/bench/framegroup/framegroup_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "host/delivered_packet.h"
#include "host/media_helpers.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "pelco/media_frame_header.h"

void* create_media_frame_maker(int channel);
void delete_media_frame_maker(void* maker);
int feed_maker(void* maker, unsigned long long stream, TSharedObject* packet, TSharedObject** out, int n);

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Every allocation of the process, the host's and the driver's included.
// gcc takes the free() in the replaced delete for a mismatch with new once
// both are inlined into the standard allocator; they are a matching pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kPacketsPerFrame = 8;

TSharedObject* delivered(int model, int payload_bytes, int packet_index) {
    MediaFrameHeader h = {};
    h.umsid = make_long_long(41, model);
    std::memcpy(h.fcc, "q264", 4);
    h.rec_file_fmt = 1;
    h.width = 1920;
    h.height = 1080;
    h.key_frame = 1;
    h.packet_index = packet_index;
    h.nal_start = packet_index == 0;
    std::vector<unsigned char> read(sizeof h + static_cast<size_t>(payload_bytes), 0x5A);
    std::memcpy(read.data(), &h, sizeof h);
    return TSharedObject::from_read(read.data(), static_cast<int>(read.size()));
}

// The payload copy a feed makes, between the same places: from behind a
// packet's header in one block into a packed frame's payload in another,
// both blocks 64-byte aligned and far apart.
void BM_memcpy(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    constexpr size_t kBlock = 1 << 20;
    auto* src = static_cast<unsigned char*>(std::aligned_alloc(64, kBlock));
    auto* dst = static_cast<unsigned char*>(std::aligned_alloc(64, kBlock));
    std::memset(src, 0x5A, kBlock);
    std::memset(dst, 0, kBlock);
    for (auto _ : state) {
        std::memcpy(dst + PACKED_FRAME_PAYLOAD_OFFSET, src + MEDIA_PAYLOAD_OFFSET, n);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    std::free(src);
    std::free(dst);
}

// One packet a feed; every eighth begins a unit and hands over the frame
// before it, which the loop releases as the recorder would. The packets come
// from a ring whose sequence numbers are set a whole ring ahead, as a reader
// fills a block long before the recorder feeds it.
void feed_packets(benchmark::State& state, int model) {
    constexpr int kRing = 2 * kPacketsPerFrame;
    const int n = static_cast<int>(state.range(0));
    void* maker = create_media_frame_maker(1);
    struct Slot {
        TSharedObject* packet;
        unsigned char* seq;  // the rtp_seq field inside the packet's block
    };
    std::vector<Slot> ring;
    for (int i = 0; i < kRing; ++i) {
        TSharedObject* packet = delivered(model, n, i % kPacketsPerFrame == 0 ? 0 : 1);
        auto* block = static_cast<unsigned char*>(smd_get(packet->smd_handle()));
        ring.push_back({packet, block + SMD_PREFIX_BYTES + offsetof(MediaFrameHeader, rtp_seq)});
    }
    uint16_t next_seq = 0;
    auto feed_one = [&](long i) {
        Slot& slot = ring[static_cast<size_t>(i % kRing)];
        TSharedObject* frame = nullptr;
        feed_maker(maker, 1, slot.packet, &frame, 0);
        if (frame) frame->release();
        const uint16_t seq = static_cast<uint16_t>(next_seq + kRing);
        std::memcpy(slot.seq, &seq, sizeof seq);
        ++next_seq;
    };
    for (int i = 0; i < kRing; ++i) std::memcpy(ring[static_cast<size_t>(i)].seq, &i, sizeof next_seq);
    long i = 0;
    for (; i < 4 * kRing; ++i) feed_one(i);  // warm the pool

    const long long blocks_before = smd_stats().blocks_created;
    const long long allocations_before = allocations.load();
    for (auto _ : state) feed_one(i++);
    state.counters["allocs_per_packet"] =
        static_cast<double>(allocations.load() - allocations_before) / static_cast<double>(state.iterations());
    state.counters["new_blocks"] = static_cast<double>(smd_stats().blocks_created - blocks_before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));

    for (Slot& slot : ring) {
        smd_put(slot.packet->smd_handle(), slot.seq - SMD_PREFIX_BYTES - offsetof(MediaFrameHeader, rtp_seq));
        slot.packet->release();
    }
    delete_media_frame_maker(maker);
}

// Models 2 to 6 go through the stream-session builder, models 0 and 1 through the RTP one.
void BM_feed_maker_rtsp(benchmark::State& state) { feed_packets(state, 2); }
void BM_feed_maker_rtp(benchmark::State& state) { feed_packets(state, 0); }

#define PAYLOAD_SIZES Arg(64)->Arg(512)->Arg(1400)->Arg(2048)->Arg(8192)->Arg(65536)
BENCHMARK(BM_memcpy)->PAYLOAD_SIZES;
BENCHMARK(BM_feed_maker_rtsp)->PAYLOAD_SIZES;
BENCHMARK(BM_feed_maker_rtp)->PAYLOAD_SIZES;

}  // namespace

BENCHMARK_MAIN();
