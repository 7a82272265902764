// The RTSP client's parsers on their own: replies and their limits as
// bytes, and session descriptions from fixture files of camera habits.
#include <gtest/gtest.h>

#include <ostream>
#include <fstream>
#include <sstream>
#include <string>

#include "host_runtime/rtsp_auth.h"  // base64_decode
#include "host_runtime/rtsp_reply.h"
#include "host_runtime/sdp_description.h"

namespace {

using host_rtsp::ReplyParse;

// One row of the reply table. The consumed column is compared only when expected is kReply, so the
// other rows just carry 0 there.
struct ReplyCase {
    const char* name;
    std::string bytes;
    ReplyParse expected;
    size_t consumed;  // of a whole reply
};

// Test output names a case by its name.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// The numbering gives every line its own name, from X-H0 up, so the count of headers is the only
// unusual thing about the reply built from them.
std::string headers(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "X-H" + std::to_string(i) + ": v\r\n";
    return s;
}

// The second reply differs in status and CSeq, so a parser that read past the first blank line
// would show it in the checks for 200 and 1 as well as in the count.
const std::string kTwoReplies = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\nRTSP/1.0 401 Unauthorized\r\nCSeq: 2\r\n\r\n";

// A kReply row must have status 200 and CSeq 1, because the test compares with those two fixed
// values. The consumed count includes skipped blank lines, line ends and body: in the first row 17
// + 9 + 19 + 2 bytes of head and 4 of body make 51, and in the second 4 + 17 + 9 + 2 make 32.
const ReplyCase kReplies[] = {
    {"whole_reply_with_body", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 4\r\n\r\nv=0\n", ReplyParse::kReply, 51},
    {"blank_lines_before_the_status", "\r\n\r\nRTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", ReplyParse::kReply, 32},
    {"bare_line_feeds", "RTSP/1.0 200 OK\nCSeq: 1\n\n", ReplyParse::kReply, 25},
    {"first_of_two_replies", kTwoReplies, ReplyParse::kReply, 28},
    {"line_over_the_limit", "RTSP/1.0 200 OK\r\nX: " + std::string(3000, 'a') + "\r\n\r\n", ReplyParse::kTooLong, 0},
    {"too_many_headers", "RTSP/1.0 200 OK\r\n" + headers(65) + "\r\n", ReplyParse::kTooLong, 0},
    {"content_length_over_the_limit", "RTSP/1.0 200 OK\r\nContent-Length: 70000\r\n\r\n", ReplyParse::kTooLong, 0},
    {"content_length_not_a_number", "RTSP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\n", ReplyParse::kGarbled, 0},
    {"http_status_line", "HTTP/1.1 200 OK\r\n\r\n", ReplyParse::kGarbled, 0},
    {"status_not_three_digits", "RTSP/1.0 20 OK\r\n\r\n", ReplyParse::kGarbled, 0},
    {"header_without_colon", "RTSP/1.0 200 OK\r\nnonsense\r\n\r\n", ReplyParse::kGarbled, 0},
    {"body_still_coming", "RTSP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort", ReplyParse::kNeedMore, 0},
    {"head_still_coming", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n", ReplyParse::kNeedMore, 0},
    {"status_line_still_coming", "RTS", ReplyParse::kNeedMore, 0},
};

class ReplyLimits : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyLimits, ParseReplyAnswers) {
    const ReplyCase& c = GetParam();
    host_rtsp::RtspReply reply;
    size_t consumed = 0;
    EXPECT_EQ(host_rtsp::parse_reply(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), reply, consumed),
              c.expected);
    // For the other answers neither consumed nor the reply's fields are looked at, so the test
    // sets no rule for what they hold then.
    if (c.expected == ReplyParse::kReply) {
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.cseq(), 1);
    }
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyLimits, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives an empty string and no error here, so a wrong name or
// directory first shows in the caller's assertions.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(RTSP_FIXTURE_DIR) + "/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SessionDescription, AbsoluteControlsAndSpacedParameters) {
    host_rtsp::SdpDescription sdp;
    ASSERT_TRUE(host_rtsp::parse_sdp(fixture("absolute_controls_no_content_base.sdp"), sdp));
    // An ASSERT, because media[1] is indexed right after it.
    ASSERT_EQ(sdp.media.size(), 2u);
    const host_rtsp::SdpMedia& video = sdp.media[1];
    EXPECT_EQ(video.type, "video");
    EXPECT_EQ(video.encoding, "H264");
    EXPECT_EQ(video.fmtp_param("sprop-parameter-sets"), "Z01AH5ZSAoAt0IAAAAMAgAAAHkI=,aO48gA==");
    // An absolute control replaces the base completely: nothing of stream1 is left in the result.
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://10.0.0.5/stream1", video.control), "rtsp://10.0.0.5/live/video");
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://10.0.0.5/stream1", sdp.control), "rtsp://10.0.0.5/live/");
}

TEST(SessionDescription, RelativeControlsJoinTheBase) {
    host_rtsp::SdpDescription sdp;
    ASSERT_TRUE(host_rtsp::parse_sdp(fixture("relative_controls_mpeg4.sdp"), sdp));
    ASSERT_EQ(sdp.media.size(), 1u);
    EXPECT_EQ(sdp.media[0].encoding, "MP4V-ES");
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://cam/stream1/", sdp.media[0].control), "rtsp://cam/stream1/trackID=1");
    // The base above ends in a slash and this one does not, yet both give the same URL: the join
    // adds the slash only where it is missing.
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://cam/stream1", sdp.media[0].control), "rtsp://cam/stream1/trackID=1");
    // The session-level control resolves to the base itself, and no slash is added to it.
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://cam/stream1", sdp.control), "rtsp://cam/stream1");
    EXPECT_FALSE(host_rtsp::parse_sdp("RTSP/1.0 200 OK\r\n", sdp)) << "no v= line";
}

TEST(Base64, DecodesWithinTheBoundOnly) {
    unsigned char out[8];
    // Six characters carry 36 bits, which is 4 whole bytes with 4 bits left over; the two padding
    // characters add nothing.
    EXPECT_EQ(host_rtsp::base64_decode("aO48gA==", out, sizeof out), 4);
    EXPECT_EQ(host_rtsp::base64_decode("aO48gA", out, sizeof out), 4) << "padding may be left out";
    // Twelve characters without padding are 72 bits or 9 bytes, one more than out holds, so the
    // whole call fails and no shortened length is returned.
    EXPECT_EQ(host_rtsp::base64_decode("aO48gAaO48gA", out, sizeof out), -1) << "9 bytes do not fit 8";
    EXPECT_EQ(host_rtsp::base64_decode("a*b?", out, sizeof out), -1);
    EXPECT_EQ(host_rtsp::base64_decode("", out, sizeof out), -1);
}

}  // namespace
