// The RTSP client's parsers on their own: replies and their limits as
// bytes, and session descriptions from fixture files of camera habits.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host_runtime/rtsp/interleaved_reader.h"
#include "host_runtime/rtsp/rtsp_auth.h"
#include "host_runtime/rtsp/rtsp_headers.h"
#include "host_runtime/rtsp/rtsp_reply.h"
#include "host_runtime/rtsp/sdp_description.h"

namespace {

using host_rtsp::ReplyParse;

// One row of the reply table. Rows that expect kReply must carry status 200 and CSeq 1, because
// the test body checks those two values for all of them. In the other rows consumed is 0 and is
// not compared.
struct ReplyCase {
    const char* name;
    std::string bytes;
    ReplyParse expected;
    size_t consumed;  // of a whole reply
};

// Test output names a case by its name.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// Gives each header a different name, so a count of headers cannot shrink through merged
// duplicates. A line is 9 bytes while its index has one digit and 10 once it has two, so
// headers(63) is 10 * 9 + 53 * 10 = 620 bytes.
std::string headers(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "X-H" + std::to_string(i) + ": v\r\n";
    return s;
}

// Has to stand above kReplies, which copies it during start-up: globals in one source file are
// initialized in the order of their definition. The second reply differs in status and CSeq, so a
// parser that runs on past the first one fails on its fields as well as on the 28 bytes.
const std::string kTwoReplies = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\nRTSP/1.0 401 Unauthorized\r\nCSeq: 2\r\n\r\n";

const ReplyCase kReplies[] = {
    {"whole_reply_with_body", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 4\r\n\r\nv=0\n", ReplyParse::kReply, 51},
    // Header names in any case, as cameras write them.
    {"lower_case_names", "RTSP/1.0 200 OK\r\ncseq: 1\r\ncontent-length: 4\r\n\r\nv=0\n", ReplyParse::kReply, 51},
    {"upper_case_names", "RTSP/1.0 200 OK\r\nCSEQ: 1\r\nCONTENT-LENGTH: 4\r\n\r\nv=0\n", ReplyParse::kReply, 51},
    {"lower_case_content_length_over_the_limit", "RTSP/1.0 200 OK\r\ncontent-length: 70000\r\n\r\n",
     ReplyParse::kTooLong, 0},
    // The limits' last values and the first past them.
    {"body_of_64_kib", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 65536\r\n\r\n" + std::string(65536, 'b'),
     ReplyParse::kReply, 65587},
    {"body_of_64_kib_and_one", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 65537\r\n\r\n", ReplyParse::kTooLong, 0},
    {"64_headers", "RTSP/1.0 200 OK\r\n" + headers(63) + "CSeq: 1\r\n\r\n", ReplyParse::kReply, 648},
    {"four_blank_lines_before_the_status", "\r\n\r\n\r\n\r\nRTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", ReplyParse::kReply,
     36},
    {"five_blank_lines_before_the_status", "\r\n\r\n\r\n\r\n\r\nRTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n",
     ReplyParse::kGarbled, 0},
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
    {"folded_header_line", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nX-A: a,\r\n\tb\r\n\r\n", ReplyParse::kReply, 41},
    {"folded_line_before_any_header", "RTSP/1.0 200 OK\r\n b\r\n\r\n", ReplyParse::kGarbled, 0},
    {"a_request_is_no_reply", "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n", ReplyParse::kGarbled, 0},
};

class ReplyLimits : public ::testing::TestWithParam<ReplyCase> {};

// Runs once per row of kReplies, each time with a fresh reply and consumed, so nothing carries
// over from one row to the next.
TEST_P(ReplyLimits, ParseReplyAnswers) {
    const ReplyCase& c = GetParam();
    host_rtsp::RtspReply reply;
    size_t consumed = 0;
    // The length goes along with the pointer, so the parser has to stop at the given size; the
    // unfinished rows depend on that to get kNeedMore.
    EXPECT_EQ(host_rtsp::parse_reply(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), reply, consumed),
              c.expected);
    // The outputs are looked at only after a whole reply. For the other answers the test promises
    // nothing about what reply and consumed hold.
    if (c.expected == ReplyParse::kReply) {
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.cseq(), 1);
    }
}

// The row's name becomes the last part of the test's name, so googletest needs it to be unique in
// the table and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyLimits, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// Media a camera sent ahead of a reply stays, in order, in front of the
// reply's place; the reply is taken from behind it.
TEST(ReplySearch, FindsTheReplyBehindInterleavedFrames) {
    // An interleaved frame is '$', a channel byte and a 16-bit big-endian length, then the
    // payload: frame1 is channel 0 with 2 bytes, frame2 channel 1 with 1 byte. The explicit length
    // 4 is needed because a plain C string would end at the first zero byte. The payload is a
    // literal of its own since "\x02ab" would be read as one long hex escape.
    const std::string frame1 = std::string("$\x00\x00\x02", 4) + "ab", frame2 = std::string("$\x01\x00\x01", 4) + "c";
    const std::string reply = "RTSP/1.0 200 OK\r\nCSeq: 4\r\n\r\n";
    host_stream::InterleavedReader reader;
    std::string bytes = frame1 + reply + frame2;
    ASSERT_TRUE(reader.preload(bytes.data(), bytes.size()));
    host_rtsp::RtspReply got;
    // With true the search keeps the media it passes. The reply is cut out from between the two
    // frames, and both must still be readable afterwards.
    ASSERT_EQ(reader.find_reply(got, true), ReplyParse::kReply);
    EXPECT_EQ(got.cseq(), 4);
    EXPECT_EQ(reader.find_reply(got, true), ReplyParse::kNeedMore) << "taken once";
    host_stream::InterleavedFrame f;
    std::string order;
    // The payload is copied into order before consume() gives the frame up, so the test does not
    // lean on f.data staying valid after that call. The loop ends at the first status other than
    // kFrame.
    while (reader.next(-1, f) == host_stream::ReadStatus::kFrame) {
        order += std::string(reinterpret_cast<const char*>(f.data), f.length);
        reader.consume();
    }
    EXPECT_EQ(order, "abc");

    // The same bytes again, now with false: frame1 is dropped on the way to the reply, so the next
    // frame is frame2 on channel 1.
    ASSERT_TRUE(reader.preload(bytes.data(), bytes.size()));
    ASSERT_EQ(reader.find_reply(got, false), ReplyParse::kReply);
    ASSERT_EQ(reader.next(-1, f), host_stream::ReadStatus::kFrame) << "frames behind the reply stay";
    EXPECT_EQ(f.channel, 1) << "without keeping media, the frames before it go";

    // Three bytes of frame2 are '$', the channel and the high length byte. Without the low byte
    // the frame's end is unknown, so the search can neither skip it nor call the data garbled; it
    // has to ask for more.
    std::string cut = frame1 + frame2.substr(0, 3);
    ASSERT_TRUE(reader.preload(cut.data(), cut.size()));
    EXPECT_EQ(reader.find_reply(got, true), ReplyParse::kNeedMore) << "the reply comes behind the unfinished frame";
}

// Between frames: empty lines pass, the camera's requests and the replies
// queue in order, and half a reply waits rather than taking a whole one's place.
TEST(ReplySearch, MessagesBetweenFramesQueueInOrder) {
    const std::string frame = std::string("$\x00\x00\x01", 4) + "a";
    // The order is what matters here: frame, 454 reply, request with a 2-byte body, 200 reply,
    // frame, and a 401 reply that lacks its closing blank line. The request's body "x\n" must be
    // skipped by its Content-Length, or it would be taken for the start of the next message.
    const std::string bytes = "\r\n" + frame + "\r\n\r\n" + "RTSP/1.0 454 Session Not Found\r\nCSeq: 5\r\n\r\n" + "\n" +
                              "SET_PARAMETER rtsp://cam/ RTSP/1.0\r\nCSeq: 9\r\nContent-Length: 2\r\n\r\nx\n" +
                              "RTSP/1.0 200 OK\r\nCSeq: 5\r\n\r\n" + frame + "RTSP/1.0 401 Unauthorized\r\nCSeq: 6\r\n";
    host_stream::InterleavedReader reader;
    ASSERT_TRUE(reader.preload(bytes.data(), bytes.size()));
    host_stream::InterleavedFrame f;
    int frames = 0;
    // Reading on to the second frame is what queues the three messages between the two. The bound
    // of 4 lies above the 2 frames expected, so a surplus frame is still counted, while a reader
    // that never moves on ends the loop instead of hanging the test.
    for (int i = 0; i < 4 && reader.next(-1, f) == host_stream::ReadStatus::kFrame; ++i) {
        ++frames;
        reader.consume();
    }
    EXPECT_EQ(frames, 2);
    host_rtsp::RtspReply m;
    std::vector<std::string> seen;
    // Replies and requests come out of one queue and are told apart by their fields: a reply has
    // an empty method, a request has status 0. Hence "/454/5" for a reply and "SET_PARAMETER/0/9"
    // for the request.
    while (reader.take_message(m))
        seen.push_back(m.method + "/" + std::to_string(m.status) + "/" + std::to_string(m.cseq()));
    // Two replies share CSeq 5, so their statuses show the order. The unfinished 401 must not
    // appear.
    EXPECT_EQ(seen, (std::vector<std::string>{"/454/5", "SET_PARAMETER/0/9", "/200/5"}));

    std::string many;
    // The <= makes kMaxQueued + 1 replies, one more than the queue takes. No frame is among them,
    // so next() has to work through them all and meets the bound.
    for (size_t i = 0; i <= host_stream::InterleavedReader::kMaxQueued; ++i)
        many += "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
    ASSERT_TRUE(reader.preload(many.data(), many.size()));
    EXPECT_EQ(reader.next(-1, f), host_stream::ReadStatus::kGarbled) << "a flood of replies is bounded";
}

// The exchange's search passes over empty lines and takes the camera's
// requests out of the way, for the connection to answer.
TEST(ReplySearch, FindsTheReplyBehindACameraRequest) {
    // The request has CSeq 3 and the reply CSeq 4, so the numbers show which of the two each call
    // handed out.
    const std::string bytes = "\r\nOPTIONS * RTSP/1.0\r\nCSeq: 3\r\n\r\n\r\nRTSP/1.0 200 OK\r\nCSeq: 4\r\n\r\n";
    host_stream::InterleavedReader reader;
    ASSERT_TRUE(reader.preload(bytes.data(), bytes.size()));
    host_rtsp::RtspReply got;
    ASSERT_EQ(reader.find_reply(got, false), ReplyParse::kReply);
    EXPECT_EQ(got.cseq(), 4);
    // The request was set aside by find_reply and is fetched separately. The same object is used
    // again, so method and CSeq must both be overwritten from the reply it held before.
    ASSERT_TRUE(reader.take_message(got));
    EXPECT_EQ(got.method, "OPTIONS");
    EXPECT_EQ(got.cseq(), 3);
}

TEST(Headers, SessionTransportAndPublic) {
    // A time-out of 0 means that the header gave none that can be used. That covers a missing
    // parameter as well as the values 0 and 99999, and none of these makes the header itself fail.
    // The parameter's name matches in any case, and blanks after the id are cut off.
    struct SessionCase {
        const char* value;
        const char* id;
        int timeout;
    } sessions[] = {
        {"1234", "1234", 0},
        {"1234;timeout=10", "1234", 10},
        {"AbC9 ; timeout = 30", "AbC9", 0},  // blanks inside the parameter: unreadable, the default holds
        {"77;timeout=0", "77", 0},
        {"77;timeout=99999", "77", 0},
        {"abc;Timeout=45;x=1", "abc", 45},
    };
    for (const SessionCase& c : sessions) {
        host_rtsp::SessionHeader h;
        ASSERT_TRUE(host_rtsp::parse_session_header(c.value, h)) << c.value;
        EXPECT_EQ(h.id, c.id) << c.value;
        EXPECT_EQ(h.timeout_s, c.timeout) << c.value;
    }
    // A header without an id is refused as a whole, even though its time-out could be read.
    host_rtsp::SessionHeader none;
    EXPECT_FALSE(host_rtsp::parse_session_header(" ; timeout=5", none));

    // In the numeric columns -1 stands for absent or unusable. A single channel implies its
    // neighbour for RTCP, so interleaved=4 gives 4 and 5. Both must fit the one channel byte of a
    // frame: 254-255 is the last pair taken, and 255 alone is refused.
    struct TransportCase {
        const char* value;
        bool tcp;
        int rtp, rtcp, server_port;
    } transports[] = {
        {"RTP/AVP/TCP;unicast;interleaved=0-1", true, 0, 1, -1},
        {"RTP/AVP/TCP;unicast;interleaved=2-3;ssrc=1234ABCD;mode=\"PLAY\"", true, 2, 3, -1},
        {"RTP/AVP/TCP;interleaved=4", true, 4, 5, -1},
        {"RTP/AVP/TCP;unicast;interleaved=256-257", true, -1, -1, -1},
        {"RTP/AVP/TCP;unicast;interleaved=x", true, -1, -1, -1},
        {"RTP/AVP;unicast;client_port=16000-16001;server_port=6970-6971", false, -1, -1, 6970},
        {"RTP/AVP;unicast;server_port=0-1", false, -1, -1, -1},
        {"RTP/AVP/TCP;interleaved=6-7,RTP/AVP;server_port=9000", true, 6, 7, -1},  // the first of a list counts
        {"RTP/AVP/TCP;unicast;interleaved=254-255", true, 254, 255, -1},
        {"RTP/AVP/TCP;unicast;interleaved=255", true, -1, -1, -1},  // its RTCP id would be 256
        {"RTP/AVP;unicast;interleaved=0-1", true, 0, 1, -1},        // channels only TCP has
    };
    for (const TransportCase& c : transports) {
        host_rtsp::TransportHeader t = host_rtsp::parse_transport_header(c.value);
        EXPECT_EQ(t.tcp, c.tcp) << c.value;
        EXPECT_EQ(t.interleaved_rtp, c.rtp) << c.value;
        EXPECT_EQ(t.interleaved_rtcp, c.rtcp) << c.value;
        EXPECT_EQ(t.server_port, c.server_port) << c.value;
        // The expected flag is derived from the row: it is set when the value names interleaved=
        // but no channel came out of it. "interleaved=255" sets it, while a UDP answer with only
        // server_port also has rtp -1 and leaves it clear. This keeps "named but unusable" apart
        // from "not named".
        EXPECT_EQ(t.interleaved_refused, std::string(c.value).find("interleaved=") != std::string::npos && c.rtp < 0)
            << c.value;
    }
    // Method names must match as whole list entries, with or without a blank after the comma. A
    // plain substring search would find GET_PARAMETER inside GET_PARAMETERS and fail the second
    // check.
    EXPECT_TRUE(host_rtsp::lists_method("OPTIONS, DESCRIBE,GET_PARAMETER", "GET_PARAMETER"));
    EXPECT_FALSE(host_rtsp::lists_method("OPTIONS, SET_PARAMETER, GET_PARAMETERS", "GET_PARAMETER"));
}

// RFC 2617 section 3.5, the example exchange.
TEST(Digest, TheRfcExample) {
    // The fields are filled by position: user, password, realm, nonce, method, URI, client nonce,
    // body, qop, nonce count. Most are strings, so two swapped ones still compile and only the
    // digest shows it. The client nonce is an input here, which is what makes the response
    // repeatable. The MD5-sess flag is left out and keeps its default.
    host_rtsp::DigestInput in{"Mufasa",
                              "Circle Of Life",
                              "testrealm@host.com",
                              "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                              "GET",
                              "/dir/index.html",
                              "0a4f113b",
                              "",
                              host_rtsp::Qop::kAuth,
                              1};
    EXPECT_EQ(host_rtsp::digest_response(in), "6629fae49393a05397450978507c4ef1");
}

// The same exchange with algorithm=MD5-sess (RFC 2617 section 3.2.2.2); the
// response was computed apart from this code with md5sum:
//   h0=$(printf '%s' 'Mufasa:testrealm@host.com:Circle Of Life' | md5sum)        939e7578...
//   ha1=$(printf '%s' "$h0:dcd98b7102dd2f0e8b11d0f600bfb0c093:0a4f113b" | md5sum) 5edb191b...
//   ha2=$(printf '%s' 'GET:/dir/index.html' | md5sum)                             39aff3a2...
//   printf '%s' "$ha1:dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:0a4f113b:auth:$ha2" | md5sum
TEST(Digest, TheRfcExampleWithMd5Sess) {
    // Differs from the example above only in the last field, true, which selects MD5-sess. HA1
    // then also covers the nonce and the client nonce, so the response changes although every
    // other input is the same.
    host_rtsp::DigestInput in{"Mufasa",
                              "Circle Of Life",
                              "testrealm@host.com",
                              "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                              "GET",
                              "/dir/index.html",
                              "0a4f113b",
                              "",
                              host_rtsp::Qop::kAuth,
                              1,
                              true};
    EXPECT_EQ(host_rtsp::digest_response(in), "8e3825c57e897f5a0dec6c2d4e5059d0");
}

// Quoted values go out escaped: a '"' in a user name stays inside its parameter.
TEST(Digest, QuotedValuesGoOutEscaped) {
    host_rtsp::Authenticator auth("ad\"min", "pw");
    // The realm arrives escaped, as a\"b on the wire. Parsing removes the backslash and the header
    // puts it back, so a value that skipped one of the two steps would come out with too few or
    // too many.
    std::string value = "Digest realm=\"a\\\"b\", nonce=\"n\"";
    auth.set_challenge(host_rtsp::parse_challenges({&value}));
    std::string h = auth.header("OPTIONS", "rtsp://cam/");
    // rfind with position 0 is a prefix test. It pins the order and quoting of the first three
    // parameters and leaves the rest of the header open.
    EXPECT_EQ(h.rfind("Authorization: Digest username=\"ad\\\"min\", realm=\"a\\\"b\", nonce=\"n\", ", 0), 0u) << h;
}

// Answers worked out by hand when this table was written, e.g.
//   HA1 = printf '%s' 'admin:camsim:s3cret' | md5sum
//   HA2 = printf '%s' 'DESCRIBE:rtsp://127.0.0.1/stream1' | md5sum
//   printf '%s' "$HA1:n1:00000001:0a4f113b:auth:$HA2" | md5sum
// and for auth-int HA2 over "method:uri:" and the body's MD5.
TEST(Digest, AnswersOfEachQop) {
    // The nonce count enters the hash as eight hex digits, so 16 is hashed as 00000010; printed in
    // decimal it would be 00000016 and give another response. Without a qop neither the count nor
    // the client nonce is hashed. An empty body under auth-int still contributes the MD5 of zero
    // bytes, which is why that row differs from plain auth.
    struct Case {
        const char* name;
        const char* method;
        host_rtsp::Qop qop;
        unsigned nonce_count;
        const char* body;
        const char* response;
    } cases[] = {
        {"no_qop", "DESCRIBE", host_rtsp::Qop::kNone, 0, "", "c8941769fe227ba399413bfd900a9ce6"},
        {"auth", "DESCRIBE", host_rtsp::Qop::kAuth, 1, "", "1b5830f653a0d743267de703d1a7129c"},
        {"auth_count_in_hex", "DESCRIBE", host_rtsp::Qop::kAuth, 16, "", "ad484bbb059c63444a0f19e9e3492160"},
        {"auth_int_empty_body", "DESCRIBE", host_rtsp::Qop::kAuthInt, 1, "", "57528bf7e34eee4b6278b4776c273e6f"},
        {"auth_int_with_body", "SET_PARAMETER", host_rtsp::Qop::kAuthInt, 2, "v=0\r\n",
         "1b2129ed976604829d0aadfebc3c2dd7"},
    };
    for (const auto& c : cases) {
        host_rtsp::DigestInput in{"admin",    "s3cret", "camsim", "n1",         c.method, "rtsp://127.0.0.1/stream1",
                                  "0a4f113b", c.body,   c.qop,    c.nonce_count};
        EXPECT_EQ(host_rtsp::digest_response(in), c.response) << c.name;
    }
}

TEST(Digest, ChallengesPickWhatCanBeAnswered) {
    // Realm and nonce default to "r" and "n", so a row names them only where they differ. When a
    // challenge offers both qops, auth wins over auth-int. An unknown qop leaves the scheme at
    // Digest with no qop, but an unknown algorithm such as SHA-256 drops the challenge to kNone.
    struct Case {
        const char* challenge;
        host_rtsp::Challenge::Scheme scheme;
        host_rtsp::Qop qop;
        bool stale;
        const char* realm = "r";
        const char* nonce = "n";
    } cases[] = {
        {"Digest realm=\"a\\\"b\", nonce=\"n\"", host_rtsp::Challenge::Scheme::kDigest, host_rtsp::Qop::kNone, false,
         "a\"b"},
        {"Digest realm = \"r\" , nonce= \"n\",qop =auth , stale=true ,", host_rtsp::Challenge::Scheme::kDigest,
         host_rtsp::Qop::kAuth, true},
        {"Digest realm=\"r, with a comma\", nonce=n2, algorithm=MD5-sess", host_rtsp::Challenge::Scheme::kDigest,
         host_rtsp::Qop::kNone, false, "r, with a comma", "n2"},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth,auth-int\"", host_rtsp::Challenge::Scheme::kDigest,
         host_rtsp::Qop::kAuth, false},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", host_rtsp::Challenge::Scheme::kDigest,
         host_rtsp::Qop::kAuthInt, false},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-conf\"", host_rtsp::Challenge::Scheme::kDigest,
         host_rtsp::Qop::kNone, false},
        {"Digest realm=\"r\", nonce=\"n\", stale=TRUE", host_rtsp::Challenge::Scheme::kDigest, host_rtsp::Qop::kNone,
         true},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256", host_rtsp::Challenge::Scheme::kNone,
         host_rtsp::Qop::kNone, false},
        // MD5-sess is answered with its own HA1 (RFC 2617 3.2.2.2), whatever the case of its name.
        {"Digest realm=\"r\", nonce=\"n\", algorithm=md5-SESS", host_rtsp::Challenge::Scheme::kDigest,
         host_rtsp::Qop::kNone, false},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=md5", host_rtsp::Challenge::Scheme::kDigest, host_rtsp::Qop::kNone,
         false},
        {"Basic realm=\"r\"", host_rtsp::Challenge::Scheme::kBasic, host_rtsp::Qop::kNone, false},
    };
    for (const Case& c : cases) {
        // parse_challenges takes pointers to strings, so the text needs a named string that lives
        // through the call.
        std::string value = c.challenge;
        host_rtsp::Challenge got = host_rtsp::parse_challenges({&value});
        EXPECT_EQ(got.scheme, c.scheme) << c.challenge;
        EXPECT_EQ(got.qop, c.qop) << c.challenge;
        EXPECT_EQ(got.stale, c.stale) << c.challenge;
        // Realm and nonce are compared for Digest only. The Basic and SHA-256 rows still carry the
        // defaults "r" and "n", which say nothing about what the parser leaves there.
        if (c.scheme == host_rtsp::Challenge::Scheme::kDigest) {
            EXPECT_EQ(got.realm, c.realm) << c.challenge;
            EXPECT_EQ(got.nonce, c.nonce) << c.challenge;
        }
    }
}

// Returns the file's whole text. A file that cannot be opened gives an empty string and no error
// here, so a wrong name or directory shows up later, in the caller's checks on the description.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(RTSP_FIXTURE_DIR) + "/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SessionDescription, AbsoluteControlsAndSpacedParameters) {
    host_rtsp::SdpDescription sdp;
    ASSERT_TRUE(host_rtsp::parse_sdp(fixture("absolute_controls_no_content_base.sdp"), sdp));
    // An ASSERT, not an EXPECT: media[1] below would read past the end if a section were missing.
    ASSERT_EQ(sdp.media.size(), 2u);
    const host_rtsp::SdpMedia& video = sdp.media[1];
    EXPECT_EQ(video.type, "video");
    EXPECT_EQ(video.encoding, "H264");
    // The value itself contains '=' as base64 padding and a comma between the two sets, so the
    // parameter may be split from its name at the first '=' only.
    EXPECT_EQ(video.fmtp_param("sprop-parameter-sets"), "Z01AH5ZSAoAt0IAAAAMAgAAAHkI=,aO48gA==");
    // An absolute control replaces the base entirely; nothing of /stream1 remains. The session's
    // own control follows the same rule.
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://10.0.0.5/stream1", video.control), "rtsp://10.0.0.5/live/video");
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://10.0.0.5/stream1", sdp.control), "rtsp://10.0.0.5/live/");
}

TEST(SessionDescription, RelativeControlsJoinTheBase) {
    host_rtsp::SdpDescription sdp;
    ASSERT_TRUE(host_rtsp::parse_sdp(fixture("relative_controls_mpeg4.sdp"), sdp));
    ASSERT_EQ(sdp.media.size(), 1u);
    EXPECT_EQ(sdp.media[0].encoding, "MP4V-ES");
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://cam/stream1/", sdp.media[0].control), "rtsp://cam/stream1/trackID=1");
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://cam/stream1", sdp.media[0].control), "rtsp://cam/stream1/trackID=1");
    // This session's control resolves to the base unchanged, with no slash added.
    EXPECT_EQ(host_rtsp::resolve_control("rtsp://cam/stream1", sdp.control), "rtsp://cam/stream1");
    EXPECT_FALSE(host_rtsp::parse_sdp("RTSP/1.0 200 OK\r\n", sdp)) << "no v= line";
}

TEST(Base64, DecodesWithinTheBoundOnly) {
    // Eight bytes lie between the two sizes tested: "aO48gA" holds 36 bits, which is 4 whole
    // bytes, while twelve characters make 9. The result is the number of bytes written, or -1 for
    // failure.
    unsigned char out[8];
    EXPECT_EQ(host_rtsp::base64_decode("aO48gA==", out, sizeof out), 4);
    EXPECT_EQ(host_rtsp::base64_decode("aO48gA", out, sizeof out), 4) << "padding may be left out";
    EXPECT_EQ(host_rtsp::base64_decode("aO48gAaO48gA", out, sizeof out), -1) << "9 bytes do not fit 8";
    EXPECT_EQ(host_rtsp::base64_decode("a*b?", out, sizeof out), -1);
    // Empty input counts as a failure and gives -1, not a length of 0, so a caller can tell
    // success by a positive result.
    EXPECT_EQ(host_rtsp::base64_decode("", out, sizeof out), -1);
}

}  // namespace
