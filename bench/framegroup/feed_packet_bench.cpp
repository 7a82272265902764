// One delivered packet through feed_maker (maker, builder, the copy into the
// packed frame) beside a memcpy of the same payload. The goal: a feed costs at
// most 2 x the memcpy plus 60 ns, and a warm maker allocates nothing.
//   build/bench/framegroup/framegroup_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "host/delivered_packet.h"
#include "host/media_frame_header.h"
#include "host/media_helpers.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"

void* create_media_frame_maker(int channel);
void delete_media_frame_maker(void* maker);
int feed_maker(void* maker, unsigned long long stream, TSharedObject* packet, TSharedObject** out, int n);

namespace {

constexpr int kPacketsPerFrame = 8;
// Packets in flight: the feed takes them from a ring of this many.
constexpr int kRing = 4;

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

// The payload copy a feed makes, between the same places: from behind the
// header of one of the ring's packets into the next place of a packed frame,
// the frames alternating between two blocks as the feed's do. Blocks are
// 64-byte aligned and apart.
void BM_memcpy(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const size_t packet_bytes = MEDIA_PAYLOAD_OFFSET + n;
    const size_t frame_bytes = PACKED_FRAME_PAYLOAD_OFFSET + kPacketsPerFrame * n;
    std::vector<unsigned char*> packets, frames;
    for (int i = 0; i < kRing; ++i) {
        packets.push_back(static_cast<unsigned char*>(std::aligned_alloc(64, (packet_bytes + 63) / 64 * 64)));
        std::memset(packets.back(), 0x5A, packet_bytes);
    }
    for (int i = 0; i < 2; ++i) {
        frames.push_back(static_cast<unsigned char*>(std::aligned_alloc(64, (frame_bytes + 63) / 64 * 64)));
        std::memset(frames.back(), 0, frame_bytes);
    }
    long feed = 0;
    for (auto _ : state) {
        unsigned char* frame = frames[static_cast<size_t>(feed / kPacketsPerFrame % 2)];
        const size_t place = PACKED_FRAME_PAYLOAD_OFFSET + static_cast<size_t>(feed % kPacketsPerFrame) * n;
        std::memcpy(frame + place, packets[static_cast<size_t>(feed % kRing)] + MEDIA_PAYLOAD_OFFSET, n);
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
        ++feed;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    for (unsigned char* p : packets) std::free(p);
    for (unsigned char* p : frames) std::free(p);
}

// One packet a feed; every eighth begins a unit and hands over the frame
// before it, which the loop releases as the recorder would. The packets come
// from a small ring whose header fields are written a few feeds ahead, as a
// reader fills a block well before the recorder feeds it.
void feed_packets(benchmark::State& state, int model) {
    const int n = static_cast<int>(state.range(0));
    void* maker = create_media_frame_maker(1);
    std::vector<TSharedObject*> ring;
    std::vector<unsigned char*> headers;  // the media frame header inside each packet's block
    for (int i = 0; i < kRing; ++i) {
        ring.push_back(delivered(model, n, 0));
        headers.push_back(static_cast<unsigned char*>(smd_get(ring.back()->smd_handle())) + SMD_PREFIX_BYTES);
    }
    auto prepare = [&](long feed) {
        unsigned char* h = headers[static_cast<size_t>(feed % kRing)];
        const uint16_t seq = static_cast<uint16_t>(feed);
        const int32_t index = static_cast<int32_t>(feed % kPacketsPerFrame);
        const uint8_t nal_start = index == 0;
        std::memcpy(h + offsetof(MediaFrameHeader, rtp_seq), &seq, sizeof seq);
        std::memcpy(h + offsetof(MediaFrameHeader, packet_index), &index, sizeof index);
        std::memcpy(h + offsetof(MediaFrameHeader, nal_start), &nal_start, sizeof nal_start);
    };
    auto feed_one = [&](long feed) {
        TSharedObject* frame = nullptr;
        feed_maker(maker, 1, ring[static_cast<size_t>(feed % kRing)], &frame, 0);
        if (frame) frame->release();
        prepare(feed + kRing);
    };
    for (long i = 0; i < kRing; ++i) prepare(i);
    long feed = 0;
    for (; feed < 4 * kPacketsPerFrame; ++feed) feed_one(feed);  // warm the pool

    const long long blocks_before = smd_stats().blocks_created;
    const long long allocations_before = bench::allocations_so_far();
    for (auto _ : state) feed_one(feed++);
    state.counters["allocs_per_packet"] =
        static_cast<double>(bench::allocations_so_far() - allocations_before) / static_cast<double>(state.iterations());
    state.counters["new_blocks"] = static_cast<double>(smd_stats().blocks_created - blocks_before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));

    for (int i = 0; i < kRing; ++i) {
        smd_put(ring[static_cast<size_t>(i)]->smd_handle(), headers[static_cast<size_t>(i)] - SMD_PREFIX_BYTES);
        ring[static_cast<size_t>(i)]->release();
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
