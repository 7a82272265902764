// Every byte here comes from the camera: lengths are checked against the
// buffer before use, and anything that is neither a frame nor a reply ends
// the stream rather than being searched for the next "$".
#include "host_runtime/interleaved_reader.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace host_stream {

namespace {

constexpr uint8_t kFrameMark = '$';
constexpr char kReplyMark[] = "RTSP/1.0 ";

// Offset of "\r\n\r\n" within [data, data + length), or length.
size_t find_head_end(const uint8_t* data, size_t length) {
    for (size_t i = 0; i + 4 <= length; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n') return i;
    return length;
}

// Content-Length of a reply head, 0 when absent, -1 when unreadable.
long content_length(const char* head, size_t length) {
    static const char kName[] = "\r\nContent-Length:";
    const size_t name_length = sizeof kName - 1;
    for (size_t i = 0; i + name_length <= length; ++i) {
        if (strncasecmp(head + i, kName, name_length) != 0) continue;
        size_t at = i + name_length;
        while (at < length && head[at] == ' ') ++at;
        long value = 0;
        size_t digits = 0;
        for (; at < length && head[at] >= '0' && head[at] <= '9' && digits < 9; ++at, ++digits)
            value = value * 10 + (head[at] - '0');
        return digits ? value : -1;
    }
    return 0;
}

}  // namespace

bool InterleavedReader::preload(const char* data, size_t length) {
    reset();
    if (length > buffer_.size()) return false;
    std::memcpy(buffer_.data(), data, length);
    end_ = length;
    return true;
}

InterleavedReader::Parse InterleavedReader::skip_reply() {
    const uint8_t* at = buffer_.data() + begin_;
    size_t available = end_ - begin_;
    size_t head_end = find_head_end(at, available < kMaxReplyHead ? available : kMaxReplyHead);
    if (head_end == (available < kMaxReplyHead ? available : kMaxReplyHead))
        return available >= kMaxReplyHead ? Parse::kGarbled : Parse::kNeedMore;
    long body = content_length(reinterpret_cast<const char*>(at), head_end);
    if (body < 0 || static_cast<size_t>(body) > kMaxReplyBody) return Parse::kGarbled;
    size_t whole = head_end + 4 + static_cast<size_t>(body);
    if (available < whole) return Parse::kNeedMore;
    reply_status_ = std::atoi(reinterpret_cast<const char*>(at) + sizeof kReplyMark - 1);
    begin_ += whole;
    return Parse::kFrame;
}

InterleavedReader::Parse InterleavedReader::parse(InterleavedFrame& frame) {
    for (;;) {
        size_t available = end_ - begin_;
        if (available == 0) return Parse::kNeedMore;
        const uint8_t* at = buffer_.data() + begin_;
        if (at[0] == kFrameMark) {
            if (available < 4) return Parse::kNeedMore;
            size_t length = (static_cast<size_t>(at[2]) << 8) | at[3];
            if (available < 4 + length) return Parse::kNeedMore;
            frame.channel = at[1];
            frame.data = at + 4;
            frame.length = length;
            frame_bytes_ = 4 + length;
            return Parse::kFrame;
        }
        size_t mark = sizeof kReplyMark - 1;
        size_t compare = available < mark ? available : mark;
        if (std::memcmp(at, kReplyMark, compare) != 0) return Parse::kGarbled;
        if (available < mark) return Parse::kNeedMore;
        Parse skipped = skip_reply();
        if (skipped != Parse::kFrame) return skipped;
    }
}

ReadStatus InterleavedReader::fill(int fd) {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) return ReadStatus::kGarbled;  // a frame never fits: cannot happen by kCapacity
    ssize_t n = ::recv(fd, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
    if (n > 0) {
        end_ += static_cast<size_t>(n);
        return ReadStatus::kFrame;
    }
    if (n == 0) return ReadStatus::kClosed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return ReadStatus::kNone;
    return errno == ECONNRESET || errno == EPIPE ? ReadStatus::kClosed : ReadStatus::kError;
}

ReadStatus InterleavedReader::next(int fd, InterleavedFrame& frame) {
    frame_bytes_ = 0;
    // One parse of what is buffered, and at most two reads: a frame split
    // across the end of the buffer needs the move and a second read.
    for (int round = 0; round < 3; ++round) {
        Parse p = parse(frame);
        if (p == Parse::kFrame) return ReadStatus::kFrame;
        if (p == Parse::kGarbled) return ReadStatus::kGarbled;
        if (round == 2) break;
        ReadStatus r = fill(fd);
        if (r != ReadStatus::kFrame) return r;
    }
    return ReadStatus::kNone;
}

void InterleavedReader::consume() {
    begin_ += frame_bytes_;
    frame_bytes_ = 0;
    if (begin_ == end_) begin_ = end_ = 0;
}

int InterleavedReader::take_reply_status() {
    int s = reply_status_;
    reply_status_ = 0;
    return s;
}

}  // namespace host_stream
