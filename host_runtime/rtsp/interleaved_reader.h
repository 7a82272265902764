// The bytes of one RTSP connection, read from a non-blocking socket into one
// buffer that is allocated once: frames of RTP interleaved in it ("$",
// channel, 16-bit length, packet; RFC 2326 section 10.12) and RTSP replies.
// Cameras send frames at any point after SETUP, also before a reply and
// between replies: a reply is found behind the frames, which stay in order.
// Between messages they also send empty lines (CRLF keep-alives), passed
// over, and requests of their own, kept for the connection to answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host_runtime/rtsp/bounded_queue.h"
#include "host_runtime/rtsp/rtsp_reply.h"

namespace host_stream {

struct InterleavedFrame {
    uint8_t channel = 0;
    const uint8_t* data = nullptr;  // valid until consume() or the next next()
    size_t length = 0;
};

enum class ReadStatus { kFrame, kNone, kClosed, kGarbled, kError };

class InterleavedReader {
public:
    static constexpr size_t kMaxFrameBytes = 4 + 65535;
    // Room for a whole reply behind two of the largest frames; media that
    // a camera sends ahead of a reply beyond this ends the exchange.
    static constexpr size_t kCapacity = 2 * kMaxFrameBytes + host_rtsp::kMaxHeadBytes + host_rtsp::kMaxBodyBytes;
    // Replies and camera requests taken between frames and not yet taken
    // out with take_message(); one more is no camera's habit, but a flood.
    static constexpr size_t kMaxQueued = 8;

    InterleavedReader() : buffer_(kCapacity) {}

    void reset() {
        begin_ = end_ = frame_bytes_ = 0;
        queued_.clear();
    }
    // Bytes to parse as if received; false when they do not fit.
    bool preload(const char* data, size_t length);

    // One read of what fd holds now, without waiting: kFrame when bytes came
    // in, kNone when none were there, kGarbled when the buffer is full.
    ReadStatus fill(int fd);
    bool full() const { return begin_ == 0 && end_ == buffer_.size(); }

    // The next whole frame at the front, reading what fd holds without
    // waiting. Replies and requests at the front are taken out and queued
    // for take_message(). The frame stays at the front until consume(), so
    // next() answers it again.
    ReadStatus next(int fd, InterleavedFrame& frame);
    void consume();
    // The oldest queued message (a reply, or a request with its method set);
    // false when none is queued.
    bool take_message(host_rtsp::RtspReply& message);

    // The first whole reply in the buffer, behind whole frames. With
    // keep_frames the frames in front of it stay for next(); without, they
    // are dropped. Requests of the camera's on the way are queued.
    // kNeedMore: no whole reply is buffered yet.
    host_rtsp::ReplyParse find_reply(host_rtsp::RtspReply& reply, bool keep_frames);

private:
    enum class Parse { kFrame, kNeedMore, kGarbled };
    Parse parse(InterleavedFrame& frame);
    // Length of the whole frame at `at`, 0 while it is incomplete.
    size_t frame_at(size_t at) const;
    // Past the empty lines at `at`.
    size_t past_blank_lines(size_t at) const;

    std::vector<uint8_t> buffer_;
    size_t begin_ = 0, end_ = 0;
    size_t frame_bytes_ = 0;       // whole size of the frame answered last, 0 none
    host_rtsp::RtspReply parsed_;  // a partial message never reaches the queue
    host_rtsp::BoundedQueue<host_rtsp::RtspReply, kMaxQueued> queued_;
};

}  // namespace host_stream
