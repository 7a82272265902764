// Channels feed their makers on threads of their own while one recorder
// thread releases the frames they hand out: the shared pool must neither lose
// nor share a block between them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/shared_memory.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"
#include "tests/support/packet_factory.h"

// Four feeder threads build frames from packets filled with one letter per channel and queue them
// for a single recorder thread, which checks each frame and releases it. A frame's reference
// travels with its pointer through the mutex-guarded queue, so a feeder doesn't touch a frame
// after take(). The feeders are joined before finish(), and the recorder after it, so nothing is
// queued late and the final counts are read when no thread is running.
void* create_media_frame_maker(int channel);
void delete_media_frame_maker(void* maker);
int feed_maker(void* maker, unsigned long long stream, TSharedObject* packet, TSharedObject** out, int n);

namespace {

constexpr int kChannels = 4;
constexpr int kFramesPerChannel = 2000;
constexpr int kPacketsPerFrame = 5;

class Recorder {
public:
    void take(TSharedObject* frame) {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
        ready_.notify_one();
    }
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        ready_.notify_one();
    }
    // Releases frames until finish(); each frame's payload must be its channel's letter only.
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // The predicate also covers a frame or a finish() that arrived before the wait began,
            // whose notification nobody heard.
            ready_.wait(lock, [&] { return done_ || !frames_.empty(); });
            // done_ alone does not end the loop: frames still queued at finish() are released
            // first.
            if (frames_.empty() && done_) return;
            TSharedObject* frame = frames_.front();
            frames_.pop_front();
            // The frame is read and released without the lock, so feeders can queue and use the
            // pool at the same time.
            lock.unlock();
            const fgtest::FrameValue v = fgtest::read_frame(frame);
            // 5 packets of 100 bytes make 500. The size is tested first, so payload[0] is not
            // reached on an empty payload.
            if (v.payload.size() != kPacketsPerFrame * 100 ||
                v.payload.find_first_not_of(v.payload[0]) != std::string::npos)
                mixed_.fetch_add(1);
            frame->release();
            released_.fetch_add(1);
            lock.lock();
        }
    }
    int released() const { return released_.load(); }
    int mixed() const { return mixed_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TSharedObject*> frames_;
    bool done_ = false;
    std::atomic<int> released_{0};
    std::atomic<int> mixed_{0};
};

TEST(ManyChannels, FeedersAndRecorderShareThePool) {
    const long long blocks_before = smd_stats().blocks_in_use;
    Recorder recorder;
    std::thread recording([&] { recorder.run(); });
    std::vector<std::thread> feeders;
    for (int channel = 0; channel < kChannels; ++channel) {
        feeders.emplace_back([&recorder, channel] {
            void* maker = create_media_frame_maker(channel);
            MediaFrameHeader h = fgtest::camera_header(2 + channel, "q264", 1);
            const std::string payload(100, static_cast<char>('a' + channel));
            for (int i = 0; i < kFramesPerChannel * kPacketsPerFrame; ++i) {
                h.rtp_seq = static_cast<uint16_t>(i);
                h.packet_index = i % kPacketsPerFrame;
                h.key_frame = 1;
                fgtest::Shared packet = fgtest::make_packet(h, payload);
                TSharedObject* frame = nullptr;
                feed_maker(maker, 1, packet.get(), &frame, 0);
                if (frame) recorder.take(frame);
            }
            delete_media_frame_maker(maker);  // the last frame goes with it
        });
    }
    for (std::thread& t : feeders) t.join();
    recorder.finish();
    recording.join();
    // The last frame of each channel stays in its maker, so 4 * 1999 = 7996 are expected here.
    EXPECT_EQ(recorder.released(), kChannels * (kFramesPerChannel - 1));
    EXPECT_EQ(recorder.mixed(), 0);
    EXPECT_EQ(smd_stats().blocks_in_use, blocks_before);
}

}  // namespace
