// Frames of RTP interleaved in an RTSP connection ("$", channel, 16-bit
// length, packet; RFC 2326 section 10.12), read from a non-blocking socket
// into one buffer that is allocated once. RTSP replies between the frames
// (answers to keep-alives) are skipped whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host_stream {

struct InterleavedFrame {
    uint8_t channel = 0;
    const uint8_t* data = nullptr;  // valid until consume() or the next next()
    size_t length = 0;
};

enum class ReadStatus { kFrame, kNone, kClosed, kGarbled, kError };

class InterleavedReader {
public:
    // Room for the largest frame (4 + 65535 bytes) and the longest skipped reply.
    static constexpr size_t kCapacity = 4 + 65535 + 16384;
    // Longest RTSP reply head and body skipped between frames.
    static constexpr size_t kMaxReplyHead = 8192;
    static constexpr size_t kMaxReplyBody = 8192;

    InterleavedReader() : buffer_(kCapacity) {}

    void reset() { begin_ = end_ = 0; }
    // Bytes that arrived with the last RTSP reply before streaming; false when they do not fit.
    bool preload(const char* data, size_t length);
    // The next whole frame, reading what fd holds without waiting. The frame
    // stays at the front until consume(), so next() answers it again.
    ReadStatus next(int fd, InterleavedFrame& frame);
    void consume();
    // Status code of the last reply skipped, 0 when none since the last call.
    int take_reply_status();

private:
    enum class Parse { kFrame, kNeedMore, kGarbled };
    Parse parse(InterleavedFrame& frame);
    Parse skip_reply();
    ReadStatus fill(int fd);

    std::vector<uint8_t> buffer_;
    size_t begin_ = 0, end_ = 0;
    size_t frame_bytes_ = 0;  // whole size of the frame answered last, 0 none
    int reply_status_ = 0;
};

}  // namespace host_stream
