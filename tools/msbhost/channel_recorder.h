// One camera channel recorded as the host does it: a media source made
// through the driver's exports, stream 1 opened, every delivered buffer put
// in a shared-memory block and fed to the channel's frame-group maker, and
// the packed frames that come out written by the host's packed-frame writer.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_runtime/framegroup/packed_frame_writer.h"
#include "tools/msbhost/driver_library.h"

struct RecordSettings {
    unsigned long long umsid = 0;
    int channel = 0;
    void** config = nullptr;
    double seconds = 5;
    std::string out;     // video file; empty: frames are counted, not written
    std::string frames;  // frame log (JSON lines); empty: none
    std::string label;   // names the channel in progress lines
};

struct RecordStats {
    long long packets = 0;
    long long frames = 0;
    long long key_frames = 0;
    long long bytes = 0;        // video bytes the packed frames carried
    long long wire_losses = 0;  // packets missing on the wire, as the receive helper or stream session saw them
    long long maker_seq_gaps =
        0;                     // sequence jumps among the packets fed to the maker that the driver did not make itself
    long long reconnects = 0;  // channel closed and opened again after a failed read or a stall
    long long read_errors = 0;
    long long receive_drops = 0;  // dropped by the host's receive helper (queue full, oversized, other sender)
    int width = 0;
    int height = 0;
    double driver_cpu_seconds = 0;  // thread CPU time spent inside the driver's read and feed entries
};

class ChannelRecorder {
public:
    ChannelRecorder(const DriverExports& driver, RecordSettings settings);
    ~ChannelRecorder();
    ChannelRecorder(const ChannelRecorder&) = delete;
    ChannelRecorder& operator=(const ChannelRecorder&) = delete;

    // Makes the source and opens stream 1. False with the driver's answer in
    // error when either fails (models without a stream path of this host answer here).
    bool open(std::string& error);
    // Reads until the time is up or stop is set; false when the output could not be written.
    bool run(const std::atomic<bool>& stop, std::string& error);
    const RecordStats& stats() const { return stats_; }

private:
    void handle_packet(int length);
    void write_frame(TSharedObject* frame);
    void count_sequence(unsigned int seq, bool unit_start);
    void wait_for_data();
    bool reopen();
    bool reopen_due(double now) const;
    void note_good_read(double now);
    void close();

    const DriverExports& driver_;
    RecordSettings settings_;
    int source_id_ = -1;
    bool opened_ = false;
    std::vector<unsigned char> buffer_;
    std::unique_ptr<TPackedFrameWriter> writer_;
    FILE* frame_log_ = nullptr;
    bool frame_log_failed_ = false;
    double started_ms_ = 0;
    int last_seq_ = -1;
    // Reopens back off while they keep failing: the wait before the next one,
    // and since when reads have gone well.
    double backoff_ms_ = 0;
    double reopened_ms_ = 0;
    double good_since_ms_ = -1;
    RecordStats stats_;
};
