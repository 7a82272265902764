#include "tools/msbhost/channel_recorder.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/drvcom.h"
#include "host/host_types.h"
#include "host/media_frame_header.h"
#include "host/packed_frame.h"
#include "host/rtp_speeder.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "host_runtime/rtp_receive/stand_in_rtp_speeder.h"
#include "host_runtime/rtp_receive/wire_sequence_gaps.h"
#include "rtp/shared/sequence.h"
#include "tools/msbhost/json_line.h"

namespace {

constexpr int kVideoStream = 1;
// Room for one packet and the parameter sets put in front of a key picture.
constexpr int kReadBufferBytes = 64 * 1024;
// Longest sleep on the receive helper between reads, so the deadline is kept.
constexpr int kWaitMs = 100;
constexpr int kUnservedWaitMs = 5;
// A channel that delivers nothing for this long is closed and opened again.
constexpr double kStallMs = 3000;
// A camera whose every read fails would be reopened at once on each: the
// wait before a reopen starts at the first and doubles up to the last, and
// a second of good reads takes it back to none.
constexpr double kFirstBackoffMs = 250;
constexpr double kLongestBackoffMs = 8000;
constexpr double kGoodReadsMs = 1000;
// The read path holds back up to this many packets in front of a unit (SEI,
// and the parameter sets it puts in front of the next key picture), so a jump
// of up to this many more at a unit's first packet is its own doing, not a loss.
constexpr int kHeldPacketsPerUnit = 3;

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Adds the calling thread's CPU time between construction and destruction to total.
class DriverCpu {
public:
    explicit DriverCpu(double& total) : total_(total), start_(thread_cpu_seconds()) {}
    ~DriverCpu() { total_ += thread_cpu_seconds() - start_; }
    DriverCpu(const DriverCpu&) = delete;
    DriverCpu& operator=(const DriverCpu&) = delete;

private:
    double& total_;
    double start_;
};

}  // namespace

ChannelRecorder::ChannelRecorder(const DriverExports& driver, RecordSettings settings)
    : driver_(driver), settings_(std::move(settings)), buffer_(kReadBufferBytes) {}

ChannelRecorder::~ChannelRecorder() {
    close();
    if (source_id_ >= 0) driver_.destroy_media_source_base(source_id_);
    if (frame_log_) std::fclose(frame_log_);
}

bool ChannelRecorder::open(std::string& error) {
    TMsbInfo info;
    info.source.umsid = settings_.umsid;
    info.source.config = settings_.config;
    info.source.nvr_channel_id = settings_.channel;
    std::snprintf(info.source.nvr_channel_info, sizeof info.source.nvr_channel_info, "msbhost channel %d",
                  settings_.channel);
    source_id_ = driver_.create_media_source_base(&info);
    if (source_id_ < 0) {
        error = "the driver made no media source (answer " + std::to_string(source_id_) + ")";
        return false;
    }
    wire_sequence_restart(settings_.channel);
    int r = driver_.open_channel(source_id_, kVideoStream);
    if (r != 0) {
        error = "opening stream 1 failed: the driver answered " + std::to_string(r);
        return false;
    }
    opened_ = true;
    if (!settings_.out.empty()) {
        writer_ = std::make_unique<TPackedFrameWriter>(settings_.out.c_str());
        if (!writer_->is_open()) {
            error = "cannot write " + settings_.out;
            return false;
        }
    }
    if (!settings_.frames.empty()) {
        frame_log_ = std::fopen(settings_.frames.c_str(), "w");
        if (!frame_log_) {
            error = "cannot write " + settings_.frames;
            return false;
        }
    }
    return true;
}

bool ChannelRecorder::run(const std::atomic<bool>& stop, std::string& error) {
    started_ms_ = now_ms();
    const double deadline = started_ms_ + settings_.seconds * 1000.0;
    double last_packet_ms = started_ms_;
    double next_progress_ms = started_ms_ + 1000.0;
    while (!stop.load(std::memory_order_relaxed)) {
        double now = now_ms();
        if (now >= deadline) break;
        if (now >= next_progress_ms) {
            std::fprintf(stderr, "msbhost: %s: %.0f s, %lld packets, %lld frames\n", settings_.label.c_str(),
                         (now - started_ms_) / 1000.0, stats_.packets, stats_.frames);
            next_progress_ms += 1000.0;
        }
        if (!opened_) {
            // A channel that would not open again is retried once a second.
            if (now - last_packet_ms > 1000.0 && reopen_due(now)) {
                reopen();
                last_packet_ms = now_ms();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
            }
            continue;
        }
        int n = 0;
        {
            DriverCpu cpu(stats_.driver_cpu_seconds);
            n = driver_.read_stream_data(source_id_, kVideoStream, buffer_.data(), static_cast<int>(buffer_.size()));
        }
        if (n > 0) {
            handle_packet(n);
            note_good_read(now);
            last_packet_ms = now;
            continue;
        }
        if (n < 0) ++stats_.read_errors;
        if (n < 0 || now - last_packet_ms > kStallMs) {
            good_since_ms_ = -1;
            if (!reopen_due(now)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kUnservedWaitMs));
                continue;
            }
            reopen();
            last_packet_ms = now_ms();
            continue;
        }
        wait_for_data();
    }
    rtp_speeder_stats_st receive{};
    if (rtp_speeder_get_stats(settings_.channel, &receive) == 0)
        stats_.receive_drops = static_cast<long long>(receive.overflowed + receive.oversized + receive.foreign_ssrc);
    stats_.wire_losses = wire_sequence_gaps(settings_.channel);
    close();
    if (writer_ && !writer_->close()) {
        error = "writing " + settings_.out + " failed";
        return false;
    }
    if (frame_log_failed_) {
        error = "writing " + settings_.frames + " failed";
        return false;
    }
    return true;
}

void ChannelRecorder::handle_packet(int length) {
    ++stats_.packets;
    MediaFrameHeader header;
    if (length >= static_cast<int>(sizeof header)) {
        std::memcpy(&header, buffer_.data(), sizeof header);
        if (header.width > 0 && header.height > 0) {
            stats_.width = header.width;
            stats_.height = header.height;
        }
        count_sequence(header.rtp_seq, header.packet_index == 0);
    }
    // The host keeps every delivered buffer in a shared-memory block; the maker reads it there.
    TSharedObject* packet = TSharedObject::from_read(buffer_.data(), length);
    if (!packet) {
        ++stats_.read_errors;
        return;
    }
    TSharedObject* frame = nullptr;
    {
        DriverCpu cpu(stats_.driver_cpu_seconds);
        driver_.feed_data_to_frame_group_maker(source_id_, kVideoStream, reinterpret_cast<long long*>(packet),
                                               reinterpret_cast<long long*>(&frame), 0);
    }
    packet->release();
    if (frame) write_frame(frame);
}

void ChannelRecorder::write_frame(TSharedObject* frame) {
    PackedFrameHeader header{};
    bool known = false;
    if (void* block = smd_get(frame->smd_handle())) {
        known = packed_frame_header_of(block, smd_mapped_length(block), &header);
        smd_put(frame->smd_handle(), block);
    }
    if (known) {
        ++stats_.frames;
        if (header.frame_type == PACKED_FRAME_KEY) ++stats_.key_frames;
        stats_.bytes += header.payload_bytes;
    }
    if (writer_) writer_->write(frame);
    if (frame_log_ && known) {
        char fcc[sizeof header.fcc + 1] = {0};
        std::memcpy(fcc, header.fcc, sizeof header.fcc);
        JsonLine line;
        line.add("frame", stats_.frames - 1)
            .add("t_ms", now_ms() - started_ms_)
            .add("key", header.frame_type == PACKED_FRAME_KEY)
            .add("packets", header.packet_count)
            .add("bytes", header.payload_bytes)
            .add("fcc", std::string(fcc));
        if (std::fprintf(frame_log_, "%s\n", line.str().c_str()) < 0) frame_log_failed_ = true;
    }
    frame->release();
}

void ChannelRecorder::count_sequence(unsigned int seq, bool unit_start) {
    if (last_seq_ >= 0) {
        int step = rtp_shared::seq_distance(static_cast<uint16_t>(last_seq_), static_cast<uint16_t>(seq));
        bool held_back = unit_start && step > 1 && step <= 1 + kHeldPacketsPerUnit;
        if (step != 1 && !held_back) ++stats_.maker_seq_gaps;
    }
    last_seq_ = static_cast<int>(seq & 0xFFFF);
}

void ChannelRecorder::wait_for_data() {
    // Sleeps until the receive helper queues a packet for the channel; a
    // channel it does not serve gets a short sleep instead of a spin.
    if (rtp_speeder_wait(settings_.channel, kWaitMs) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(kUnservedWaitMs));
}

bool ChannelRecorder::reopen_due(double now) const { return now - reopened_ms_ >= backoff_ms_; }

void ChannelRecorder::note_good_read(double now) {
    if (good_since_ms_ < 0) good_since_ms_ = now;
    if (now - good_since_ms_ >= kGoodReadsMs) backoff_ms_ = 0;
}

bool ChannelRecorder::reopen() {
    std::fprintf(stderr, "msbhost: %s: no data, opening the channel again\n", settings_.label.c_str());
    reopened_ms_ = now_ms();
    backoff_ms_ = backoff_ms_ == 0 ? kFirstBackoffMs : std::min(2 * backoff_ms_, kLongestBackoffMs);
    close();
    ++stats_.reconnects;
    last_seq_ = -1;
    wire_sequence_restart(settings_.channel);
    opened_ = driver_.open_channel(source_id_, kVideoStream) == 0;
    return opened_;
}

void ChannelRecorder::close() {
    if (!opened_) return;
    // The frame still being grouped is handed over too: nothing read is dropped.
    TSharedObject* frame = nullptr;
    drvcom_flush_frame_group_maker(drvcom_driver_of(driver_.table), source_id_, kVideoStream,
                                   reinterpret_cast<long long*>(&frame));
    if (frame) write_frame(frame);
    driver_.close_channel(source_id_, kVideoStream);
    opened_ = false;
}
