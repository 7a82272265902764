// Every byte here comes from the camera: lengths are checked against the
// buffer before use, and anything that is neither a frame nor a reply ends
// the stream rather than being searched for the next "$".
#include "host_runtime/rtsp/interleaved_reader.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace host_stream {

namespace {
constexpr uint8_t kFrameMark = '$';
}  // namespace

bool InterleavedReader::preload(const char* data, size_t length) {
    // Reset first, so a refused preload leaves an empty reader.
    reset();
    if (length > buffer_.size()) return false;
    std::memcpy(buffer_.data(), data, length);
    end_ = length;
    return true;
}

// The two length bytes are big-endian and exclude the 4-byte header: 05 DC means 1500, so whole is
// 1504. A whole frame is at least 4 bytes, which leaves 0 free to mean incomplete.
size_t InterleavedReader::frame_at(size_t at) const {
    size_t available = end_ - at;
    if (available < 4) return 0;
    const uint8_t* p = buffer_.data() + at;
    size_t whole = 4 + ((static_cast<size_t>(p[2]) << 8) | p[3]);
    return available < whole ? 0 : whole;
}

// A '\r' that is the last byte buffered is left in place, as its '\n' may still be on the way.
size_t InterleavedReader::past_blank_lines(size_t at) const {
    while (at < end_) {
        uint8_t c = buffer_[at];
        if (c == '\n') ++at;
        else if (c == '\r' && at + 1 < end_ && buffer_[at + 1] == '\n') at += 2;
        else break;
    }
    return at;
}

InterleavedReader::Parse InterleavedReader::parse(InterleavedFrame& frame) {
    for (;;) {
        begin_ = past_blank_lines(begin_);
        if (end_ == begin_) return Parse::kNeedMore;
        const uint8_t* at = buffer_.data() + begin_;
        if (at[0] == kFrameMark) {
            size_t whole = frame_at(begin_);
            if (whole == 0) return Parse::kNeedMore;
            frame.channel = at[1];
            // Points into buffer_, so the move in fill() makes it stale. begin_ stays put until
            // consume().
            frame.data = at + 4;
            frame.length = whole - 4;
            frame_bytes_ = whole;
            return Parse::kFrame;
        }
        size_t used = 0;
        host_rtsp::ReplyParse r = host_rtsp::parse_message(at, end_ - begin_, parsed_, used);
        if (r == host_rtsp::ReplyParse::kNeedMore) return Parse::kNeedMore;
        // A ninth message waiting to be taken also ends the stream.
        if (r != host_rtsp::ReplyParse::kReply || !queued_.push(std::move(parsed_))) return Parse::kGarbled;
        begin_ += used;
    }
}

ReadStatus InterleavedReader::fill(int fd) {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // The buffer is full even after the move. Reading on would ask recv for 0 bytes, and its 0
    // would pass for a closed connection.
    if (end_ == buffer_.size()) return ReadStatus::kGarbled;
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
        // The third parse is the last: what is still incomplete stays buffered for the next call.
        if (round == 2) break;
        ReadStatus r = fill(fd);
        if (r != ReadStatus::kFrame) return r;
    }
    return ReadStatus::kNone;
}

void InterleavedReader::consume() {
    begin_ += frame_bytes_;
    frame_bytes_ = 0;
    // Starting again at 0 spares fill() a move.
    if (begin_ == end_) begin_ = end_ = 0;
}

bool InterleavedReader::take_message(host_rtsp::RtspReply& message) { return queued_.pop(message); }

host_rtsp::ReplyParse InterleavedReader::find_reply(host_rtsp::RtspReply& reply, bool keep_frames) {
    // Cancels the frame that next() answered, since the buffer may shift here and a consume()
    // would then skip the wrong bytes.
    frame_bytes_ = 0;
    size_t at = begin_;
    while ((at = past_blank_lines(at)) < end_) {
        if (!keep_frames) begin_ = at;
        uint8_t* p = buffer_.data() + at;
        if (p[0] == kFrameMark) {
            size_t whole = frame_at(at);
            if (whole == 0) return host_rtsp::ReplyParse::kNeedMore;
            if (!keep_frames) begin_ += whole;
            at += whole;
            continue;
        }
        size_t used = 0;
        host_rtsp::ReplyParse r = host_rtsp::parse_message(p, end_ - at, reply, used);
        if (r != host_rtsp::ReplyParse::kReply) return r;
        bool request = !reply.method.empty();
        if (request && !queued_.push(std::move(reply))) return host_rtsp::ReplyParse::kGarbled;
        // Closes the gap the message leaves, so the bytes behind it join the frames kept in front.
        // With a 60-byte reply at 104 and end_ at 300, 136 bytes move and end_ becomes 240; at is
        // unchanged and now names what followed.
        std::memmove(p, p + used, end_ - at - used);
        end_ -= used;
        if (begin_ == end_) begin_ = end_ = 0;
        if (!request) return r;
    }
    // Only whole frames and empty lines were left, so dropping them empties the buffer.
    if (!keep_frames) begin_ = end_;
    if (begin_ == end_) begin_ = end_ = 0;
    return host_rtsp::ReplyParse::kNeedMore;
}

}  // namespace host_stream
