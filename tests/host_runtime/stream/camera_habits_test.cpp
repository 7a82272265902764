// The stream session against a scripted camera that behaves as real ones
// do: media where a reply is expected, stale replies, its own interleaved
// channel ids, Digest variants, a short Public list, a session time-out
// shorter than the caller's keep-alive period and a stall. Each case checks
// the bytes the camera received and that every media frame reached the
// reader, in order.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

#include "host/rtp_over_tcp_stream_session.h"
#include "tests/host_runtime/stream/scripted_camera.h"

namespace {

using Clock = std::chrono::steady_clock;
using sstest::ScriptedCamera;
using sstest::SeenRequest;

// What the reader got from one session. Entry i of seqs and entry i of payloads belong to the same
// frame, and the two opening parameter sets are in neither.
struct Outcome {
    int connect = 0;
    int failure = 0;
    std::vector<unsigned short> seqs;
    std::vector<std::vector<unsigned char>> payloads;
};

// One scripted habit and how to read it. keep_alive_seconds counts only when keep_alive is set,
// and read_ms must outlast the script's media, because the test expects everything the camera
// sent. check runs after the session is closed.
struct HabitCase {
    const char* name;
    sstest::Script script;
    bool login;
    bool keep_alive;
    unsigned keep_alive_seconds;
    int read_ms;
    void (*check)(const ScriptedCamera& camera);
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const HabitCase& c, std::ostream* os) { *os << c.name; }

// Searching backwards from position 0 can match only at the very start, and the added blank keeps
// a method from matching a longer one that begins the same way.
bool is(const SeenRequest& r, const char* method) { return r.text.rfind(std::string(method) + " ", 0) == 0; }

int count(const std::vector<SeenRequest>& seen, const char* method) {
    int n = 0;
    for (const SeenRequest& r : seen) n += is(r, method) ? 1 : 0;
    return n;
}

// Times of the requests of that method after PLAY.
std::vector<long long> after_play(const std::vector<SeenRequest>& seen, const char* method, long long* play_ms) {
    // Requests before PLAY belong to the opening and are left out, so an OPTIONS sent there does
    // not pass for a keep-alive. Without a PLAY the list stays empty and *play_ms is not written.
    std::vector<long long> out;
    bool playing = false;
    for (const SeenRequest& r : seen) {
        if (is(r, "PLAY")) {
            playing = true;
            *play_ms = r.at_ms;
        } else if (playing && is(r, method)) {
            out.push_back(r.at_ms);
        }
    }
    return out;
}

std::string authorization(const SeenRequest& r) {
    size_t at = r.text.find("\r\nAuthorization: ");
    // 17 is the length of the searched text: 2 for CRLF, 14 for the name with its colon, 1 for the
    // blank. The value ends before the next CRLF, and a request without the header gives an empty
    // string.
    return at == std::string::npos ? "" : r.text.substr(at + 17, r.text.find("\r\n", at + 17) - at - 17);
}

uint32_t be32(const std::string& s, size_t at) {
    // Each char goes through uint8_t first, since a signed char such as 0x81 would otherwise
    // spread its sign over the higher bytes. The caller makes sure that four bytes are there.
    return (uint32_t{static_cast<uint8_t>(s[at])} << 24) | (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | static_cast<uint8_t>(s[at + 3]);
}

// A second PLAY would mean that the session took the media or the stale reply in front of the real
// one for a failure.
void play_sent_once(const ScriptedCamera& camera) { EXPECT_EQ(count(camera.requests(), "PLAY"), 1); }

void keep_alive_around_media(const ScriptedCamera& camera) {
    long long play = 0;
    EXPECT_GE(after_play(camera.requests(), "GET_PARAMETER", &play).size(), 1u) << "Public lists GET_PARAMETER";
}

// The camera's channel ids carry everything: the reports go on its RTCP
// channel, name its sender and are compound RR + SDES.
void reports_on_the_cameras_channel(const ScriptedCamera& camera) {
    auto frames = camera.client_frames();
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames) {
        EXPECT_EQ(f.first, 3) << "RTCP on the camera's channel";
        ASSERT_GE(f.second.size(), 8u);
        EXPECT_EQ(static_cast<uint8_t>(f.second[1]), 201) << "RR first";
    }
    const std::string& last = frames.back().second;
    // A report with one block is 8 bytes of header and sender plus 24 of block, so the SDES can
    // begin at 32 at the earliest; 8 more bytes are its header and source.
    ASSERT_GE(last.size(), 32u + 8u) << "a report block and an SDES";
    // 0x81 is RTP version 2 with a count of one report block. That block starts at offset 8 with
    // the SSRC it reports on.
    EXPECT_EQ(static_cast<uint8_t>(last[0]), 0x81);
    EXPECT_EQ(be32(last, 8), ScriptedCamera::kSsrc);
    // The RTCP length field counts 32-bit words less one: a length of 7 gives 4 * (1 + 7) = 32,
    // the offset of the next packet in the compound.
    size_t sdes = 4 * (1 + ((static_cast<size_t>(static_cast<uint8_t>(last[2])) << 8) | static_cast<uint8_t>(last[3])));
    ASSERT_LT(sdes + 9, last.size());
    EXPECT_EQ(static_cast<uint8_t>(last[sdes + 1]), 202);
    EXPECT_EQ(static_cast<uint8_t>(last[sdes + 8]), 1) << "CNAME";
}

// Digest as offered: one qop of the challenge's, a count that goes up.
void digest_answers(const ScriptedCamera& camera, const char* qop) {
    EXPECT_EQ(camera.refused_logins(), 0);
    unsigned expected_nc = 0;
    int answered = 0;
    for (const SeenRequest& r : camera.requests()) {
        std::string a = authorization(r);
        // Requests without a login, such as the one that draws the challenge, do not take part in
        // the count.
        if (a.empty()) continue;
        ++answered;
        EXPECT_EQ(sstest::auth_param(a, "qop"), qop) << r.text;
        // nc is hexadecimal, so the tenth login reads 0000000a. The expected count rises only with
        // logins, so a skipped or repeated number fails at the request where it happens.
        EXPECT_EQ(std::strtoul(sstest::auth_param(a, "nc").c_str(), nullptr, 16), ++expected_nc) << r.text;
    }
    EXPECT_GE(answered, 3) << "DESCRIBE, SETUP, PLAY at least";
}

void digest_auth(const ScriptedCamera& camera) { digest_answers(camera, "auth"); }
void digest_auth_int(const ScriptedCamera& camera) { digest_answers(camera, "auth-int"); }

// The first answer to the login is called stale: one more try with the new
// nonce, counting from 1 again, and nothing is refused.
void new_nonce_after_stale(const ScriptedCamera& camera) {
    EXPECT_EQ(camera.refused_logins(), 0);
    std::vector<std::string> seen;
    for (const SeenRequest& r : camera.requests()) {
        std::string a = authorization(r);
        // Nonce and count are joined so that one comparison shows both that the nonce changed and
        // that its count began anew.
        if (!a.empty()) seen.push_back(sstest::auth_param(a, "nonce") + "/" + sstest::auth_param(a, "nc"));
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "n1/00000001") << "the request answered stale";
    EXPECT_EQ(seen[1], "n2/00000001") << "retried with the new nonce";
    EXPECT_EQ(seen[2], "n2/00000002");
    EXPECT_EQ(seen.back().substr(0, 3), "n2/") << "and kept";
}

void options_keep_alives(const ScriptedCamera& camera) {
    long long play = 0;
    // At one keep-alive a second, the 2.6 s read leaves time for two. They must fall back to
    // OPTIONS, since the script's Public list offers no GET_PARAMETER.
    EXPECT_GE(after_play(camera.requests(), "OPTIONS", &play).size(), 2u);
    EXPECT_EQ(count(camera.requests(), "GET_PARAMETER"), 0) << "Public does not list it";
}

// A 2 s session time-out shortens the caller's 30 s to one keep-alive a
// second (the time-out less a margin): two or more in the 3 s read, where 30 s
// would send none and the time-out itself only one. How far apart they come
// under load is no rule of this test.
void keep_alives_before_the_time_out(const ScriptedCamera& camera) {
    long long play = 0;
    EXPECT_GE(after_play(camera.requests(), "GET_PARAMETER", &play).size(), 2u);
}

// What the client answered to the camera's own requests, byte for byte.
void answers_to_the_cameras_requests(const ScriptedCamera& camera) {
    std::vector<std::string> answers;
    // The camera records whatever the client sends, so its answers stand among the requests and
    // are told apart by starting with the protocol version instead of a method.
    for (const SeenRequest& r : camera.requests())
        if (r.text.rfind("RTSP/", 0) == 0) answers.push_back(r.text);
    EXPECT_EQ(answers,
              (std::vector<std::string>{"RTSP/1.0 501 Not Implemented\r\nCSeq: 1\r\n\r\n",
                                        "RTSP/1.0 200 OK\r\nCSeq: 2\r\n\r\n", "RTSP/1.0 200 OK\r\nCSeq: 3\r\n\r\n"}));
}

void reports_on_channel_255(const ScriptedCamera& camera) {
    auto frames = camera.client_frames();
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames) EXPECT_EQ(f.first, 255) << "RTCP on the camera's channel";
}

// A sender report: SSRC, NTP 0x11223344.55667788, RTP time, counts.
std::string sender_report() {
    // The lengths are given because the text contains zero bytes, at which a plain literal would
    // be cut off. The parts add up to 4 + 4 + 8 + 12 = 28 bytes, which matches the length field: 4
    // * (6 + 1).
    return std::string("\x80\xC8\x00\x06", 4) + std::string("\x5C\xA7\x7E\x00", 4) +
           std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8) + std::string(12, '\0');
}

// The middle 32 bits of its NTP time come back as LSR (RFC 3550 section 6.4.1).
void report_names_the_sender_report(const ScriptedCamera& camera) {
    auto frames = camera.client_frames();
    ASSERT_GE(frames.size(), 2u);
    const std::string& last = frames.back().second;
    ASSERT_GE(last.size(), 32u);
    // Dropping the first and last 16 bits of 0x11223344.55667788 leaves 0x33445566. In a report
    // with one block, LSR lies at offset 24 and DLSR at 28.
    EXPECT_EQ(be32(last, 24), 0x33445566u) << "LSR";
    EXPECT_GT(be32(last, 28), 0u) << "DLSR";
}

void keep_alives_go_on(const ScriptedCamera& camera) {
    long long play = 0;
    EXPECT_GE(after_play(camera.requests(), "GET_PARAMETER", &play).size(), 2u);
}

// The stale answer's nonce is taken although half of another reply came behind it.
void nonce_of_the_stale_keep_alive_answer(const ScriptedCamera& camera) {
    EXPECT_EQ(camera.refused_logins(), 0);
    std::vector<std::string> nonces;
    bool playing = false;
    for (const SeenRequest& r : camera.requests()) {
        playing = playing || is(r, "PLAY");
        // Only keep-alives after PLAY are collected: the first still carries the old nonce, and
        // the last must carry the one from the stale answer.
        if (playing && is(r, "GET_PARAMETER")) nonces.push_back(sstest::auth_param(authorization(r), "nonce"));
    }
    ASSERT_GE(nonces.size(), 2u);
    EXPECT_EQ(nonces[0], "n1");
    EXPECT_EQ(nonces.back(), "n2");
}

// The realm goes back as the quoted-string it came as.
void realm_with_a_quote(const ScriptedCamera& camera) {
    digest_answers(camera, "auth");
    for (const SeenRequest& r : camera.requests()) {
        std::string a = authorization(r);
        // On the wire this is realm="a\"b". Without the backslash the quoted string would end
        // after the a.
        if (!a.empty()) { EXPECT_NE(a.find("realm=\"a\\\"b\""), std::string::npos) << a; }
    }
}

void md5_sess(const ScriptedCamera& camera) {
    digest_answers(camera, "auth");
    for (const SeenRequest& r : camera.requests()) {
        std::string a = authorization(r);
        if (!a.empty()) { EXPECT_EQ(sstest::auth_param(a, "algorithm"), "MD5-sess") << a; }
    }
}

// Reports go on through the stall, so the camera hears its receiver.
void reports_through_the_stall(const ScriptedCamera& camera) { EXPECT_GE(camera.client_frames().size(), 2u); }

// Starts from the default script and applies one edit, so a table entry names only what differs.
// The lambdas capture nothing, which lets them pass as plain function pointers.
sstest::Script script(void (*edit)(sstest::Script&)) {
    sstest::Script s;
    edit(s);
    return s;
}

// Each entry gives the name, the script, login, keep-alive and its period in seconds, the reading
// time in milliseconds and the check.
const HabitCase kHabits[] = {
    {"rtp_before_the_play_reply", script([](sstest::Script& s) {
         s.media_before_play_reply = 3;
         s.media_after_play = 5;
     }),
     false, false, 0, 1200, play_sent_once},
    {"rtp_between_a_keep_alive_and_its_reply", script([](sstest::Script& s) {
         // The media has to go on long enough for a keep-alive to fall into it; two more packets
         // then come before the reply, and the session must hand them to the reader while it
         // waits.
         s.media_after_play = 80;
         s.media_before_keep_alive_reply = 2;
     }),
     false, true, 1, 2600, keep_alive_around_media},
    {"reply_with_a_stale_cseq", script([](sstest::Script& s) {
         s.stale_reply_before_play = true;
         s.media_after_play = 5;
     }),
     false, false, 0, 1200, play_sent_once},
    {"interleaved_ids_2_3", script([](sstest::Script& s) {
         s.transport = "RTP/AVP/TCP;unicast;interleaved=2-3";
         s.media_after_play = 40;
     }),
     false, false, 0, 1500, reports_on_the_cameras_channel},
    {"digest_offering_auth_and_auth_int", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth,auth-int\"";
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, digest_auth},
    {"digest_offering_only_auth_int", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth-int\"";
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, digest_auth_int},
    {"digest_stale_nonce", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth\"";
         // Zero makes the very first login come back as stale, which is what the check expects of
         // its first entry.
         s.stale_after = 0;
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, new_nonce_after_stale},
    {"public_without_get_parameter", script([](sstest::Script& s) {
         s.public_methods = "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN";
         s.media_after_play = 100;
     }),
     false, true, 1, 2600, options_keep_alives},
    {"session_time_out_of_2_s", script([](sstest::Script& s) {
         s.session = "1234;timeout=2";
         s.media_after_play = 25;
         // 25 packets at 100 ms take about 2.5 s, so media spans the 2 s time-out and still ends
         // within the 3 s read.
         s.media_interval_ms = 100;
     }),
     // As the driver asks: every 30 s, which the camera's time-out shortens.
     false, true, 30, 3000, keep_alives_before_the_time_out},
    {"crlf_after_play_and_between_frames", script([](sstest::Script& s) {
         s.after_play = "\r\n";
         // The last line feed stands alone, so skipping whole CRLF pairs would not be enough to
         // find the next frame.
         s.between_frames = "\r\n\r\n\n";
         s.between_after = 3;
         s.media_after_play = 10;
     }),
     false, false, 0, 1000, play_sent_once},
    {"camera_requests_between_frames", script([](sstest::Script& s) {
         // The first request's body, "barparam" and CRLF, is exactly the 10 bytes announced. The
         // next request follows at once, so a body that was not consumed would be read as the
         // start of that request.
         s.between_frames =
             "SET_PARAMETER rtsp://127.0.0.1/stream1 RTSP/1.0\r\nCSeq: 1\r\nContent-Type: text/parameters\r\n"
             "Content-Length: 10\r\n\r\nbarparam\r\n"
             "OPTIONS * RTSP/1.0\r\nCSeq: 2\r\n\r\n"
             "GET_PARAMETER rtsp://127.0.0.1/stream1 RTSP/1.0\r\nCSeq: 3\r\nSession: 1234\r\n\r\n";
         s.between_after = 3;
         s.media_after_play = 10;
     }),
     false, false, 0, 1000, answers_to_the_cameras_requests},
    {"interleaved_ids_254_255", script([](sstest::Script& s) {
         // An interleaved channel id is one byte, so 255 is the highest that RTCP can get.
         s.transport = "RTP/AVP/TCP;unicast;interleaved=254-255";
         s.media_after_play = 40;
     }),
     false, false, 0, 1500, reports_on_channel_255},
    {"sender_report_before_the_first_rtp", script([](sstest::Script& s) {
         // The report goes out on channel 1 ahead of any media, so the session has to keep it
         // before it has seen an RTP packet from that sender.
         s.after_play = sstest::interleaved(1, sender_report());
         s.media_after_play = 100;
     }),
     false, false, 0, 2600, report_names_the_sender_report},
    {"two_replies_back_to_back_between_frames", script([](sstest::Script& s) {
         // One keep-alive draws two complete replies with the same CSeq, the first an error.
         // Neither may upset the media behind them or stop later keep-alives.
         s.keep_alive_answer =
             "RTSP/1.0 454 Session Not Found\r\nCSeq: {cseq}\r\n\r\n"
             "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n\r\n";
         s.media_after_play = 100;
     }),
     false, true, 1, 2600, keep_alives_go_on},
    {"stale_401_then_half_a_200_between_frames", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth\"";
         // The 401 is complete, but the 200 behind it breaks off before the blank line that ends
         // its header. The rest follows separately, so the session must act on the first reply
         // while the second is still partial.
         s.keep_alive_answer =
             "RTSP/1.0 401 Unauthorized\r\nCSeq: {cseq}\r\nWWW-Authenticate: Digest "
             "realm=\"scripted\", nonce=\"n2\", qop=\"auth\", stale=true\r\n\r\n"
             "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n";
         s.keep_alive_answer_rest = "Public: OPTIONS, GET_PARAMETER\r\n\r\n";
         s.media_after_play = 120;
     }),
     true, true, 1, 2800, nonce_of_the_stale_keep_alive_answer},
    {"digest_realm_with_a_quoted_pair", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth\"";
         s.realm = "a\"b";
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, realm_with_a_quote},
    {"digest_stale_with_a_blank_before_the_comma", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth\"";
         s.stale_after = 0;
         // The blank behind the value must not become part of it, or "true " would not count as
         // true and the login would look refused.
         s.stale_text = ", stale=true ,";
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, new_nonce_after_stale},
    {"digest_folded_www_authenticate", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth\"";
         // A folded header goes on in the next line, so the challenge's parameters are complete
         // only when the lines are joined.
         s.fold_challenge = true;
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, digest_auth},
    {"digest_md5_sess", script([](sstest::Script& s) {
         s.challenge = "qop=\"auth\", algorithm=MD5-sess";
         s.media_after_play = 5;
     }),
     true, false, 0, 1000, md5_sess},
    {"stall_of_5_s", script([](sstest::Script& s) {
         s.session = "1234;timeout=60";
         s.media_after_play = 20;
         s.stall_before = 10;
         // The silence comes after 10 of the 20 packets. The 6.5 s read leaves 1.5 s for the
         // others, and with keep-alives off the reports are what the camera hears meanwhile.
         s.stall_ms = 5000;
     }),
     false, false, 0, 6500, reports_through_the_stall},
};

class CameraHabits : public ::testing::TestWithParam<HabitCase> {};

TEST_P(CameraHabits, EveryFrameReachesTheReaderInOrder) {
    const HabitCase& c = GetParam();
    ScriptedCamera camera(c.script);
    ASSERT_GT(camera.port(), 0);
    TRtpOverTcpStreamSession s;
    s.init("127.0.0.1", "rtsp://127.0.0.1/stream1", c.login ? ScriptedCamera::kUser : "",
           c.login ? ScriptedCamera::kPassword : "", RTP_PROTOCOL_UDP, true, camera.port(), 0, 7, "User-Agent: NVR\r\n",
           "", 0, "auto", false, false, false, false, "");
    if (c.keep_alive) s.set_keep_alive(true, c.keep_alive_seconds, false);
    // Without a connection the reading below would mean nothing, so the case ends here.
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    Outcome out;
    unsigned char buf[2048];
    int opening = 0;
    // The loop runs until its time is up, not until a number of frames has come, so a frame too
    // many is noticed as well.
    for (auto end = Clock::now() + std::chrono::milliseconds(c.read_ms); Clock::now() < end;) {
        int n = s.GetVideoData(buf, sizeof buf, 0);
        if (n < 0) {
            // The error is kept and checked after the close, so the session is shut down in order
            // even when reading fails.
            out.failure = n;
            break;
        }
        if (n == 0) {
            // Zero means that nothing is ready yet; the short sleep keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        TRtpVideoCodecType codec;
        bool key = false;
        int index = 0, width = 0, height = 0;
        unsigned short seq = 0;
        ASSERT_EQ(s.GetVideoInfo(codec, key, index, width, height, seq), 0);
        // The first two reads must be key units with index 0 and 1. They are not media packets of
        // the camera, so counting them would spoil the comparison with media_sent().
        if (opening < 2) {  // the session's two parameter sets, in front of the first frame
            EXPECT_TRUE(key && index == opening) << opening;
            ++opening;
            continue;
        }
        out.seqs.push_back(seq);
        out.payloads.emplace_back(buf, buf + n);
    }
    s.CloseRtspConnection(0, false);
    EXPECT_EQ(out.failure, 0);
    int sent = camera.media_sent();
    EXPECT_GT(sent, 0);
    // This has to stop the test on a mismatch, because the loop below indexes both lists up to
    // sent.
    ASSERT_EQ(out.seqs.size(), static_cast<size_t>(sent)) << "none dropped, none made up";
    for (int i = 0; i < sent; ++i) {
        // Numbers start at 1, and the last payload byte carries the same number: for i = 4 both
        // are 5. A sequence number paired with another frame's bytes would therefore show.
        EXPECT_EQ(out.seqs[static_cast<size_t>(i)], i + 1) << "in order";
        // Each IDR picture with the description's parameter sets in front.
        EXPECT_EQ(out.payloads[static_cast<size_t>(i)],
                  (std::vector<unsigned char>{0,    0,
                                              0,    1,
                                              0x67, 0x42,
                                              0x00, 0x1E,
                                              0x95, 0xA8,
                                              0,    0,
                                              0,    1,
                                              0x68, 0xCE,
                                              0x3C, 0x80,
                                              0,    0,
                                              0,    1,
                                              0x65, 0x88,
                                              0x84, static_cast<unsigned char>(i + 1)}));
    }
    // Runs after the close, so the check sees the whole exchange, including what the client sent
    // last.
    c.check(camera);
}

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripted, CameraHabits, ::testing::ValuesIn(kHabits),
                         [](const auto& info) { return std::string(info.param.name); });

// Cameras whose answers the session cannot stream from: the open answers why,
// and nothing is tried again.
struct RefusedCase {
    const char* name;
    sstest::Script script;
    int stream;
    int result;
    int setups;  // SETUP requests the camera saw
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// setups tells how far the open got: the packetization mode is already refused from the
// description, so no SETUP goes out, while a transport can be judged only by the reply to one.
// With 255 for RTP, RTCP would need 256, which does not fit the one-byte channel id.
const RefusedCase kRefused[] = {
    {"interleaved_packetization_before_setup",
     script([](sstest::Script& s) { s.fmtp = "packetization-mode=2;sprop-parameter-sets=Z0IAHpWoLQSZ,aM48gA=="; }), 3,
     STREAM_SESSION_ERR_UNSUPPORTED, 0},
    {"transport_without_interleaved_ids",
     script([](sstest::Script& s) { s.transport = "RTP/AVP;unicast;client_port=16000-16001;server_port=6970-6971"; }),
     1, STREAM_SESSION_ERR_TRANSPORT, 1},
    // An RTCP id past 255 has no channel to go on.
    {"interleaved_id_without_room_for_rtcp",
     script([](sstest::Script& s) { s.transport = "RTP/AVP/TCP;unicast;interleaved=255"; }), 1,
     STREAM_SESSION_ERR_TRANSPORT, 1},
};

class CameraHabitsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CameraHabitsRefused, OpenAnswersWhyOnce) {
    const RefusedCase& c = GetParam();
    ScriptedCamera camera(c.script);
    TRtpOverTcpStreamSession session;
    session.init("127.0.0.1", "rtsp://127.0.0.1/stream1", "", "", RTP_PROTOCOL_UDP, true, camera.port(), 0, 7, "", "",
                 0, "auto", false, false, false, false, "");
    // The exact error is compared, so a refusal for a different reason fails the case too.
    EXPECT_EQ(session.CreateRtspConnection(c.stream, false), c.result);
    EXPECT_EQ(count(camera.requests(), "SETUP"), c.setups);
    // A refused stream must not be started: the open has to give up before PLAY.
    EXPECT_EQ(count(camera.requests(), "PLAY"), 0);
    EXPECT_EQ(count(camera.requests(), "DESCRIBE"), 1) << "not tried again";
}

INSTANTIATE_TEST_SUITE_P(Scripted, CameraHabitsRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
