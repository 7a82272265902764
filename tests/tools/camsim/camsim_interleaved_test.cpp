// camsim's RTP interleaved in the RTSP connection, read by a bare client: the
// stream the host's stream session will consume. Frames are "$", channel,
// 16-bit length, one RTP packet (RFC 2326 section 10.12).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/camera_fixture.h"

namespace {

// A blocking TCP client that parses nothing on arrival: text replies and binary frames pile up in
// buffer in the order received, and whoever consumes a piece erases it from the front.
class BareClient {
public:
    explicit BareClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            // Marks the failed connection for ok() and keeps the destructor from closing the
            // descriptor twice.
            fd_ = -1;
        }
    }
    ~BareClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool send(const std::string& text) { return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) > 0; }
    // Reads until the buffer holds want bytes or 2 s pass.
    bool fill(size_t want) {
        // A round that delivers data uses up one of the 200 as well. Bytes beyond want stay in
        // buffer for the next reader.
        for (int i = 0; i < 200 && buffer.size() < want; ++i) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char chunk[8192];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        return buffer.size() >= want;
    }
    // The next text reply, skipping interleaved frames before it.
    std::string reply() {
        for (int i = 0; i < 10000; ++i) {
            skip_frames();
            size_t end = buffer.find("\r\n\r\n");
            // A frame still incomplete may hold a blank line among its binary bytes, so a match
            // counts only when the buffer starts with text.
            if (end != std::string::npos && buffer[0] != '$') {
                std::string r = buffer.substr(0, end);
                buffer.erase(0, end + 4);
                return r;
            }
            if (!fill(buffer.size() + 1)) return "";
        }
        return "";
    }
    void skip_frames() {
        while (buffer.size() >= 4 && buffer[0] == '$') {
            // The casts stop bytes above 0x7F from being sign-extended: 0x05 0x78 gives 1400.
            size_t n = (static_cast<uint8_t>(buffer[2]) << 8) | static_cast<uint8_t>(buffer[3]);
            // A frame that does not arrive in full is left in place, header included, so a later
            // call can start on it again.
            if (!fill(4 + n)) return;
            buffer.erase(0, 4 + n);
        }
    }
    bool ok() const { return fd_ >= 0; }
    std::string buffer;

private:
    int fd_ = -1;
};

std::string session_of(const std::string& reply) {
    size_t at = reply.find("Session: ");
    if (at == std::string::npos) return "";
    // 9 is the length of "Session: ", so "Session: 12;timeout=60" gives "12". If the header ends
    // the reply, end is npos and substr takes all that remains.
    size_t end = reply.find_first_of(";\r", at + 9);
    return reply.substr(at + 9, end - at - 9);
}

TEST(CamsimInterleaved, StreamsRtpFramesOnTheRtspConnection) {
    rtsptest::Camera camera({});
    BareClient c(camera.rtsp_port());
    ASSERT_TRUE(c.ok());
    c.send(
        "SETUP rtsp://127.0.0.1/stream1/track1 RTSP/1.0\r\nCSeq: 1\r\n"
        "Transport: RTP/AVP/TCP;unicast;interleaved=4-5\r\n\r\n");
    std::string setup = c.reply();
    ASSERT_NE(setup.find("RTSP/1.0 200"), std::string::npos) << setup;
    EXPECT_NE(setup.find("interleaved=4-5"), std::string::npos);
    std::string session = session_of(setup);
    ASSERT_FALSE(session.empty());
    c.send("PLAY rtsp://127.0.0.1/channel1/ RTSP/1.0\r\nCSeq: 2\r\nSession: " + session + "\r\n\r\n");
    ASSERT_NE(c.reply().find("RTSP/1.0 200"), std::string::npos);

    int frames = 0;
    uint16_t last_seq = 0;
    for (; frames < 30; ++frames) {
        ASSERT_TRUE(c.fill(4));
        ASSERT_EQ(c.buffer[0], '$');
        EXPECT_EQ(c.buffer[1], 4) << "the channel SETUP asked for";
        size_t n = (static_cast<uint8_t>(c.buffer[2]) << 8) | static_cast<uint8_t>(c.buffer[3]);
        ASSERT_TRUE(c.fill(4 + n));
        // The 12 bytes of a fixed RTP header and at least one byte of payload.
        ASSERT_GE(n, 13u);
        EXPECT_EQ(static_cast<uint8_t>(c.buffer[4]) >> 6, 2) << "RTP version 2";
        uint16_t seq =
            static_cast<uint16_t>((static_cast<uint8_t>(c.buffer[6]) << 8) | static_cast<uint8_t>(c.buffer[7]));
        // The cast makes the number after 65535 equal to 0.
        if (frames > 0) { EXPECT_EQ(seq, static_cast<uint16_t>(last_seq + 1)); }
        last_seq = seq;
        c.buffer.erase(0, 4 + n);
    }
    // An RTCP report from the client on the odd channel is taken, not parsed as a request.
    std::string rr("$\x05\x00\x08\x81\xC9\x00\x01\x00\x00\x00\x01", 12);
    // The frame and the request leave in one send, so camsim must find the request right behind
    // the 4 + 8 bytes of the report. The explicit length 12 keeps the zero bytes in the string.
    c.send(rr + "TEARDOWN rtsp://127.0.0.1/channel1/ RTSP/1.0\r\nCSeq: 3\r\nSession: " + session + "\r\n\r\n");
    std::string teardown = c.reply();
    EXPECT_NE(teardown.find("RTSP/1.0 200"), std::string::npos) << teardown;
    EXPECT_NE(teardown.find("CSeq: 3"), std::string::npos);
    EXPECT_EQ(camera.count("RTCP RR (interleaved)"), 1);
}

}  // namespace
