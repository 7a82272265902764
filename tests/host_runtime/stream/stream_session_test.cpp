// The host's stream session against camsim and a scripted camera: the
// exchange, what each packet becomes, and every way the camera can fail it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/rtp_over_tcp_stream_session.h"
#include "tests/host_runtime/stream/scripted_camera.h"
#include "tests/support/camsim_process.h"
#include "tests/support/recording_check.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// The tests here drive TRtpOverTcpStreamSession through its whole life against test cameras on
// loopback: init(), CreateRtspConnection(), polling GetVideoData(), then CloseRtspConnection(). A
// read answers a positive payload length, 0 when nothing has arrived yet, or a negative
// STREAM_SESSION_ERR code, so the loops sleep briefly on 0 and run against a steady-clock
// deadline. GetVideoInfo() describes the packet handed over last and is called straight after its
// read. record() wraps that polling for the tests that need a stream on disk or a list of packets.
// Camsim serves real clips and injects named faults, while ScriptedCamera sends exact bytes after
// PLAY.
constexpr int kBufferSize = 65536;
const char kUser[] = "admin";
const char kPassword[] = "s3cret";

// The URL carries no port, so the port argument alone decides which test camera is reached.
// RTP_PROTOCOL_UDP is passed here, yet the tests below feed interleaved frames and look for
// interleaved receiver reports on the RTSP connection. The User-Agent line is looked for in
// camsim's request log by CloseTearsDownOnceAndReopens.
void init(TRtpOverTcpStreamSession& s, int port, const std::string& user = "", const std::string& password = "") {
    s.init("127.0.0.1", "rtsp://127.0.0.1/stream1", user, password, RTP_PROTOCOL_UDP, true, port, 40000, 7,
           "User-Agent: NVR\r\n", "", 0, "auto", false, false, false, false, "");
}

struct Described {
    bool key;
    // Position of the packet within its unit: it restarts at 0 with a new unit and otherwise grows
    // by one.
    int index;
    unsigned short seq;
    int width, height;
    std::vector<uint8_t> head;  // first bytes of the payload
};

// Reads for the given time (the clip runs at real speed), writing payloads to path.
std::vector<Described> record(TRtpOverTcpStreamSession& s, int milliseconds, const std::string& path, int* failure) {
    std::vector<Described> out;
    std::ofstream file(path, std::ios::binary);
    std::vector<unsigned char> buf(kBufferSize);
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    *failure = 0;
    // Only the deadline or a negative read ends the loop, so a quiet camera costs the full time
    // and a failed one returns early.
    while (Clock::now() < deadline) {
        int n = s.GetVideoData(buf.data(), kBufferSize, 0);
        if (n < 0) {
            *failure = n;
            break;
        }
        // Zero means no packet yet, not the end of the stream; the short sleep keeps the poll from
        // spinning a core.
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        Described d{};
        TRtpVideoCodecType codec;
        // Must come before the next GetVideoData(), since the answer belongs to the packet just
        // read.
        EXPECT_EQ(s.GetVideoInfo(codec, d.key, d.index, d.width, d.height, d.seq), 0);
        // Bounded by n because buf is reused: a 10-byte payload gives a 10-byte head, not 22
        // further bytes left from an earlier packet.
        d.head.assign(buf.begin(), buf.begin() + std::min(n, 32));
        out.push_back(d);
        // Payloads are appended with nothing between them, so the file is a plain elementary
        // stream that a probe can decode.
        file.write(reinterpret_cast<const char*>(buf.data()), n);
    }
    // The file is closed as the function returns, so a caller may open path at once.
    return out;
}

struct ClipCase {
    const char* name;
    const char* clip;
    // Used three ways: as camsim's --codec value, as the extension of the recorded file and as the
    // codec name the probe must report.
    const char* codec;
    bool h264;
    const char* faults;  // camsim's, "" none
};

class SessionClips : public ::testing::TestWithParam<ClipCase> {
protected:
    testsupport::TempDir dir_;
};

TEST_P(SessionClips, PayloadsDecodePictureForPicture) {
    const ClipCase& c = GetParam();
    std::vector<std::string> args{"--clip", testsupport::test_data(c.clip), "--codec", c.codec};
    // An empty faults string adds no --fault option at all.
    if (*c.faults) args.insert(args.end(), {"--fault", c.faults});
    testsupport::CamsimProcess camsim(args);
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port());
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    std::string path = dir_.file(std::string("out.") + c.codec);
    int failure = 0;
    std::vector<Described> got = record(s, 2200, path, &failure);
    s.CloseRtspConnection(0, false);
    EXPECT_EQ(failure, 0);
    // Fatal, because the checks below index got[0] and would read past an empty vector.
    ASSERT_GT(got.size(), 60u);
    EXPECT_TRUE(got[0].key && got[0].index == 0) << "the camera starts with a key unit";
    int keys = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const Described& d = got[i];
        // Size from the session description, or from the parameter sets that lead the first unit.
        EXPECT_EQ(d.width, 352) << i;
        EXPECT_EQ(d.height, 288) << i;
        if (i > 0) {
            // A run such as 0, 1, 2, 0, 1 passes; 0, 2 fails, as it would mean a packet went
            // missing inside a unit.
            EXPECT_TRUE(d.index == 0 || d.index == got[i - 1].index + 1) << "indexes count up in a unit " << i;
        }
        // Behind the session's two parameter sets, key 0 and 1, only a unit's first packet is key.
        EXPECT_TRUE(!d.key || d.index == 0 || (i == 1 && d.index == 1)) << "only a unit's first packet is key " << i;
        if (d.key) ++keys;
    }
    EXPECT_GE(keys, 2);
    sstest::Probe p = sstest::probe(path, c.h264);
    EXPECT_EQ(p.codec, c.codec);
    EXPECT_EQ(p.width, 352);
    EXPECT_EQ(p.height, 288);
    EXPECT_EQ(p.errors, "");
    EXPECT_GE(p.frames, 60);
    // Compares the pictures present in the file with those the decoder gave back, so a damaged
    // slice shows even when the frame count is still above 60.
    EXPECT_EQ(p.frames, sstest::count_pictures(path, c.h264)) << "every picture handed over decodes";
}

INSTANTIATE_TEST_SUITE_P(Clips, SessionClips,
                         ::testing::Values(ClipCase{"h264", "clip_h264.264", "h264", true, ""},
                                           ClipCase{"mpeg4", "clip_mpeg4.m4v", "mpeg4", false, ""},
                                           // Sets unreadable in the description: only those in band count.
                                           ClipCase{"h264_sets_in_band_only", "clip_h264.264", "h264", true,
                                                    "bad-sprop"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AuthCase {
    const char* name;
    const char* auth;
    // What the session logs in with; camsim is always started with kUser and kPassword, so a
    // refusal comes from a difference here.
    const char* user;
    const char* password;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes, pointers included.
void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.name; }

class SessionAuth : public ::testing::TestWithParam<AuthCase> {};

TEST_P(SessionAuth, LoginAsTheCameraAsks) {
    const AuthCase& c = GetParam();
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--auth", c.auth, "--user",
                                       kUser, "--password", kPassword});
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port(), c.user, c.password);
    ASSERT_EQ(s.CreateRtspConnection(1, false), c.expected);
    // A refused login has no stream to read, so the expected code is the whole test.
    if (c.expected != 0) return;
    std::vector<unsigned char> buf(kBufferSize);
    int n = 0;
    // Ends on the first non-zero answer, errors included, so a failing session is reported at once
    // instead of after three seconds.
    for (auto end = Clock::now() + std::chrono::seconds(3); n == 0 && Clock::now() < end;) {
        n = s.GetVideoData(buf.data(), kBufferSize, 0);
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(n, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Auth, SessionAuth,
    ::testing::Values(AuthCase{"none", "none", "", "", 0}, AuthCase{"basic", "basic", kUser, kPassword, 0},
                      AuthCase{"digest", "digest", kUser, kPassword, 0},
                      AuthCase{"digest_wrong_password", "digest", kUser, "nope", STREAM_SESSION_ERR_AUTH},
                      AuthCase{"basic_no_credentials", "basic", "", "", STREAM_SESSION_ERR_AUTH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Session, RefusedExchangesAnswerTheirCode) {
    struct Case {
        const char* name;
        const char* fault;
        int expected;
    };
    const Case cases[] = {
        {"DESCRIBE 404", "status-describe=404", STREAM_SESSION_ERR_NOT_FOUND},
        {"SETUP 461", "status-setup=461", STREAM_SESSION_ERR_TRANSPORT},
        {"PLAY 500", "status-play=500", STREAM_SESSION_ERR_PROTOCOL},
        {"garbled DESCRIBE answer", "garble=DESCRIBE", STREAM_SESSION_ERR_PROTOCOL},
        {"no video media", "no-video", STREAM_SESSION_ERR_NOT_FOUND},
        {"camera vanishes at PLAY", "vanish=PLAY", STREAM_SESSION_ERR_CLOSED},
    };
    for (const Case& c : cases) {
        testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--fault", c.fault});
        ASSERT_TRUE(camsim.running()) << c.name;
        TRtpOverTcpStreamSession s;
        init(s, camsim.rtsp_port());
        EXPECT_EQ(s.CreateRtspConnection(1, false), c.expected) << c.name;
        unsigned char buf[64];
        // Once the exchange has failed, a read answers NOT_CONNECTED and does not repeat the code
        // that CreateRtspConnection() gave.
        EXPECT_EQ(s.GetVideoData(buf, sizeof buf, 0), STREAM_SESSION_ERR_NOT_CONNECTED) << c.name;
    }
}

TEST(Session, UnusableSettingsAnswerWithoutConnecting) {
    TRtpOverTcpStreamSession s;
    // Must stay ahead of the first init() call, as it checks a session that has no settings yet.
    EXPECT_EQ(s.CreateRtspConnection(1, false), STREAM_SESSION_ERR_ARGUMENT) << "no init";
    init(s, 0);
    EXPECT_EQ(s.CreateRtspConnection(1, false), STREAM_SESSION_ERR_ARGUMENT) << "port 0";
    // Copied into a request line, the CR LF would end that line early and turn "X: y" into a
    // header of its own, so the URL has to be refused before anything is sent.
    s.init("127.0.0.1", "rtsp://127.0.0.1/stream1\r\nX: y", "", "", RTP_PROTOCOL_UDP, true, 554, 0, 7, "", "", 0, "",
           false, false, false, false, "");
    EXPECT_EQ(s.CreateRtspConnection(1, false), STREAM_SESSION_ERR_ARGUMENT) << "a URL that would add a header";
    // Starting camsim and stopping it again yields a port number that was just in use and now has
    // no listener.
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264")});
    int port = camsim.rtsp_port();
    camsim.stop();
    init(s, port);
    EXPECT_EQ(s.CreateRtspConnection(2, false), STREAM_SESSION_ERR_CONNECT) << "nobody listens";
}

TEST(Session, CameraClosingMidStreamFailsTheRead) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264")});
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port());
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    testsupport::TempDir dir;
    int failure = 0;
    // Shows that packets were flowing before the stop, so the failure checked later comes from the
    // camera closing.
    EXPECT_FALSE(record(s, 300, dir.file("a.264"), &failure).empty());
    camsim.stop();
    // The 3000 ms are an upper limit: record() returns as soon as a read fails, after any packets
    // still waiting have been handed over.
    std::vector<Described> after = record(s, 3000, dir.file("b.264"), &failure);
    EXPECT_EQ(failure, STREAM_SESSION_ERR_CLOSED);
    unsigned char buf[64];
    EXPECT_EQ(s.GetVideoData(buf, sizeof buf, 0), STREAM_SESSION_ERR_NOT_CONNECTED) << "stays failed until reopened";
    // Closing a failed session succeeds, and so does closing it a second time.
    EXPECT_EQ(s.CloseRtspConnection(0, false), 0);
    EXPECT_EQ(s.CloseRtspConnection(0, false), 0);
}

TEST(Session, CloseTearsDownOnceAndReopens) {
    // Declared before camsim, so it is destroyed after it and the directory outlives the process
    // that writes its log there.
    testsupport::TempDir dir;
    testsupport::CamsimProcess camsim(
        {"--clip", testsupport::test_data("clip_h264.264"), "--request-log", dir.file("requests.log")});
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port());
    // Both rounds use the same session and the same camera, so the second one proves that a closed
    // session can be opened again without another init().
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(s.CreateRtspConnection(1, false), 0) << round;
        int failure = 0;
        EXPECT_FALSE(record(s, 300, dir.file("out.264"), &failure).empty()) << round;
        EXPECT_EQ(failure, 0);
        EXPECT_EQ(s.CloseRtspConnection(0, false), 0);
        // Has to send nothing: four closes over the two rounds must leave exactly two TEARDOWN
        // lines in the log.
        EXPECT_EQ(s.CloseRtspConnection(0, false), 0);
    }
    std::string log;
    // The camera writes its log in its own time, so this polls for up to about a second. The log
    // starts empty and counts 0, so the file is read at least once.
    for (int i = 0; i < 100 && testsupport::count_of(log, "TEARDOWN") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = testsupport::read_text_file(dir.file("requests.log"));
    }
    EXPECT_EQ(testsupport::count_of(log, "TEARDOWN"), 2);
    EXPECT_EQ(testsupport::count_of(log, "PLAY"), 2);
    EXPECT_NE(log.find("User-Agent: NVR"), std::string::npos);
}

struct KeepAliveCase {
    const char* name;
    bool enabled;
    // With false the session may still send GET_PARAMETER when the camera's Public header lists
    // it, as the second case expects.
    bool get_parameter;
    const char* method;
    int extra;  // requests of that method beyond the exchange's own
};

class SessionKeepAlive : public ::testing::TestWithParam<KeepAliveCase> {};

TEST_P(SessionKeepAlive, OnlyWhenAskedFor) {
    const KeepAliveCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::CamsimProcess camsim(
        {"--clip", testsupport::test_data("clip_h264.264"), "--request-log", dir.file("requests.log")});
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port());
    // Set before connecting; the "off" case never calls it and so tests the session's default.
    if (c.enabled) s.set_keep_alive(true, 1, c.get_parameter);
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    int failure = 0;
    // With an interval of 1, 2300 ms leave room for the two requests the enabled cases demand.
    record(s, 2300, dir.file("out.264"), &failure);
    EXPECT_EQ(failure, 0) << "the keep-alive answers between the frames are skipped";
    s.CloseRtspConnection(0, false);
    std::string log = testsupport::read_text_file(dir.file("requests.log"));
    // The exchange sends one OPTIONS itself. "off" therefore expects exactly 1, while the
    // GET_PARAMETER cases expect at least 0 + 2.
    int own = std::string(c.method) == "OPTIONS" ? 1 : 0;
    if (c.extra == 0) {
        EXPECT_EQ(testsupport::count_of(log, c.method), own);
    } else {
        EXPECT_GE(testsupport::count_of(log, c.method), own + c.extra);
    }
}

INSTANTIATE_TEST_SUITE_P(
    KeepAlive, SessionKeepAlive,
    ::testing::Values(KeepAliveCase{"off", false, false, "OPTIONS", 0},
                      // camsim's Public lists GET_PARAMETER; a camera without it: camera_habits_test.
                      KeepAliveCase{"public_lists_get_parameter", true, false, "GET_PARAMETER", 2},
                      KeepAliveCase{"get_parameter", true, true, "GET_PARAMETER", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The transport without RTSP keep-alives: the camera, whose session times
// out after 2 s of hearing nothing, keeps streaming on the receiver reports.
TEST(Session, ReceiverReportsHoldTheSessionPastItsTimeOut) {
    testsupport::TempDir dir;
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--fault",
                                       "session-timeout=2", "--request-log", dir.file("requests.log")});
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port());
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    int failure = 0;
    // Runs past the camera's 2 s limit, so packets in the following 500 ms can only come from a
    // session the camera kept alive.
    record(s, 3000, dir.file("early.264"), &failure);
    std::vector<Described> late = record(s, 500, dir.file("late.264"), &failure);
    EXPECT_EQ(failure, 0);
    EXPECT_GT(late.size(), 10u) << "still streaming after the camera's time-out";
    s.CloseRtspConnection(0, false);
    std::string log = testsupport::read_text_file(dir.file("requests.log"));
    EXPECT_EQ(testsupport::count_of(log, "SESSION TIMEOUT"), 0);
    EXPECT_GE(testsupport::count_of(log, "RTCP RR (interleaved)"), 3);
}

TEST(Session, TooSmallBufferLosesThePacketAndWritesNothingPastIt) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264")});
    ASSERT_TRUE(camsim.running());
    TRtpOverTcpStreamSession s;
    init(s, camsim.rtsp_port());
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    constexpr int kLen = 200;
    // The session is told only kLen bytes; the 64 bytes behind them hold 0xEE, so a write past the
    // limit changes the pattern.
    std::vector<unsigned char> buf(kLen + 64, 0xEE);
    int small = 0;
    for (auto end = Clock::now() + std::chrono::milliseconds(700); Clock::now() < end;) {
        int n = s.GetVideoData(buf.data(), kLen, 0);
        // A packet that does not fit must not end the stream, so a negative answer is a failure
        // here.
        ASSERT_GE(n, 0);
        ASSERT_LE(n, kLen);
        if (n > 0) ++small;
        else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = kLen; i < kLen + 64; ++i) ASSERT_EQ(buf[static_cast<size_t>(i)], 0xEE) << i;
    EXPECT_GT(small, 0) << "the parameter sets and small slices still fit";
}

// What camsim never sends: bytes that are no frame, frames cut off, and
// replies and RTCP between the frames.
TEST(Session, ScriptedCameraStreams) {
    // A three-byte slice unit. The session puts the start code 0, 0, 0, 1 in front, which makes
    // the seven bytes compared in the loop below.
    const std::string slice = sstest::rtp_packet(5, 90, true, std::string("\x41\x9A\x01", 3));
    struct Case {
        const char* name;
        std::string after_play;
        bool close_after;
        int packets;  // handed over before the end
        int end;      // what the read answers then (0: still streaming)
    };
    // Interleaved frames start with a four-byte header, so the frame cut to 9 bytes ends 5 bytes
    // into its packet. The RTCP literal needs its explicit length 8, as it contains zero bytes;
    // its length field of 1 stands for (1 + 1) * 4 = 8 bytes. The reply's body "abc" must be
    // skipped by its Content-Length or the next frame would not line up. "\x40short" has RTP
    // version 1 in its top two bits and is shorter than an RTP header, so only that packet is
    // dropped.
    const Case cases[] = {
        {"garbage after PLAY", "GARBAGE!", false, 0, STREAM_SESSION_ERR_PROTOCOL},
        {"frame then garbage", sstest::interleaved(0, slice) + "\x01\x02\x03", false, 1, STREAM_SESSION_ERR_PROTOCOL},
        {"frame cut off by the close", sstest::interleaved(0, slice).substr(0, 9), true, 0, STREAM_SESSION_ERR_CLOSED},
        {"RTCP and a reply between frames",
         sstest::interleaved(1, std::string("\x80\xC8\x00\x01\x00\x00\x00\x00", 8)) +
             "RTSP/1.0 200 OK\r\nCSeq: 9\r\nContent-Length: 3\r\n\r\nabc" + sstest::interleaved(0, slice),
         false, 1, 0},
        {"reply with an endless body", "RTSP/1.0 200 OK\r\nContent-Length: 99999999\r\n\r\n", false, 0,
         STREAM_SESSION_ERR_PROTOCOL},
        {"broken RTP inside a good frame", sstest::interleaved(0, "\x40short") + sstest::interleaved(0, slice), false,
         1, 0},
    };
    for (const Case& c : cases) {
        sstest::ScriptedCamera camera(c.after_play, c.close_after);
        ASSERT_GT(camera.port(), 0);
        TRtpOverTcpStreamSession s;
        init(s, camera.port());
        ASSERT_EQ(s.CreateRtspConnection(1, false), 0) << c.name;
        std::vector<unsigned char> buf(kBufferSize);
        int packets = 0, last = 0, opening = 0;
        for (auto end = Clock::now() + std::chrono::milliseconds(500); Clock::now() < end;) {
            last = s.GetVideoData(buf.data(), kBufferSize, 0);
            if (last < 0) break;
            // These two reads are left out of the count, so c.packets covers only what the script
            // sent.
            if (last > 0 && opening < 2) {  // the session's two parameter sets come first
                ++opening;
                continue;
            }
            if (last > 0) {
                ++packets;
                EXPECT_EQ(std::vector<unsigned char>(buf.begin(), buf.begin() + last),
                          (std::vector<unsigned char>{0, 0, 0, 1, 0x41, 0x9A, 0x01}))
                    << c.name;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        EXPECT_EQ(packets, c.packets) << c.name;
        // The last read before the deadline may be 0 or a length; both mean still streaming and
        // are compared as 0.
        EXPECT_EQ(last < 0 ? last : 0, c.end) << c.name;
        s.CloseRtspConnection(0, false);
    }
}

}  // namespace

namespace {

TEST(Session, SilentCameraTimesOut) {
    // Answers the exchange, then sends nothing and keeps the connection open, so the read can only
    // end by time-out, not by a close.
    sstest::ScriptedCamera camera("", false);
    ASSERT_GT(camera.port(), 0);
    TRtpOverTcpStreamSession s;
    init(s, camera.port());
    ASSERT_EQ(s.CreateRtspConnection(1, false), 0);
    unsigned char buf[256];
    int r = 0;
    // Taken after the exchange, so connecting does not count towards the silence measured.
    auto start = Clock::now();
    // Any non-zero answer ends the loop, so even a parameter set handed over during the silence
    // would fail the test. The 5 s limit keeps a session that never times out from hanging it.
    while (r == 0 && Clock::now() - start < std::chrono::seconds(5)) {
        r = s.GetVideoData(buf, sizeof buf, 0);
        if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(r, STREAM_SESSION_ERR_TIMEOUT);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900)) << "not before the camera's own time-out";
}

}  // namespace
