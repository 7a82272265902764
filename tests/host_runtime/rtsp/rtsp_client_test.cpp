// The host's RTSP client against camsim: which exchange fails for each camera
// habit or fault, with which errno, and what the camera saw.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <ostream>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "host/rtsp_session.h"
#include "tests/host_runtime/stream/scripted_camera.h"
#include "tests/support/camera_fixture.h"
#include "tests/support/port_range.h"

namespace {

using rtsptest::Camera;
using rtsptest::CameraSetup;

enum Step { kConnect, kOptions, kDescribe, kSetup, kPlay, kNone };

// The client ports that the scripted cameras' cases name in SETUP; nothing
// binds them, yet they are taken like every test's, for the whole process.
int scripted_client_port_base() {
    static const testsupport::PortRange ports;
    return ports.base();
}

std::unique_ptr<TRTSPSession> open_session(int port, const char* user, const char* password, int timeout_s,
                                           const char* host = "127.0.0.1") {
    char ip[64], u[64], p[64], url[256], agent[] = "User-Agent: test\r\n", empty[] = "", nic[] = "auto";
    std::snprintf(ip, sizeof ip, "%s", host);
    std::snprintf(u, sizeof u, "%s", user);
    std::snprintf(p, sizeof p, "%s", password);
    std::snprintf(url, sizeof url, "rtsp://%s/stream1", host);
    return std::make_unique<TRTSPSession>(ip, port, u, p, url, agent, empty, empty, false, url, url, true, false, false,
                                          timeout_s, nic, 0, 0, false, false, false);
}

// Runs the driver's exchange up to the first failure; answers that step.
Step run_exchange(TRTSPSession& s, int client_port, int& error) {
    error = 0;
    char track[] = "track1", transport[] = "RTP/AVP;unicast;", play_url[] = "rtsp://127.0.0.1/channel1/";
    if (s.fd < 0 || !s.peer) return kConnect;
    errno = 0;
    if (s.options() != 0) return error = errno, kOptions;
    if (s.describe() != 0) return error = errno, kDescribe;
    if (s.setup(track, transport, client_port, false) != 0) return error = errno, kSetup;
    if (s.play(play_url) != 0) return error = errno, kPlay;
    return kNone;
}

struct ExchangeCase {
    const char* name;
    CameraSetup camera;
    const char* user;
    const char* password;
    Step fails_at;
    int error;
};

// Test output names a case by its name.
void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

const ExchangeCase kExchanges[] = {
    {"no_auth_plays", {"h264", "none", ""}, "", "", kNone, 0},
    {"basic_auth_plays", {"h264", "basic", ""}, Camera::kUser, Camera::kPassword, kNone, 0},
    {"digest_auth_plays", {"h264", "digest", ""}, Camera::kUser, Camera::kPassword, kNone, 0},
    {"digest_wrong_password", {"h264", "digest", ""}, Camera::kUser, "wrong", kOptions, EACCES},
    {"basic_without_credentials", {"h264", "basic", ""}, "", "", kOptions, EACCES},
    {"describe_404", {"h264", "none", "status-describe=404"}, "", "", kDescribe, ENOENT},
    {"describe_garbled", {"h264", "none", "garble=DESCRIBE"}, "", "", kDescribe, EPROTO},
    {"describe_content_length_over_limit", {"h264", "none", "huge-reply=DESCRIBE"}, "", "", kDescribe, EMSGSIZE},
    {"camera_vanishes_at_describe", {"h264", "none", "vanish=DESCRIBE"}, "", "", kDescribe, ECONNRESET},
    {"no_video_track", {"h264", "none", "no-video"}, "", "", kSetup, ENOENT},
    {"setup_refused", {"h264", "none", "status-setup=461"}, "", "", kSetup, EPROTONOSUPPORT},
    {"play_server_error", {"h264", "none", "status-play=503"}, "", "", kPlay, EIO},
    {"reply_slower_than_the_time_out", {"h264", "none", "slow=2500"}, "", "", kOptions, ETIMEDOUT},
};

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Exchange, FailsAtTheRightStep) {
    const ExchangeCase& c = GetParam();
    Camera camera(c.camera);
    ASSERT_TRUE(camera.running());
    auto s = open_session(camera.rtsp_port(), c.user, c.password, 1);
    int error = 0;
    EXPECT_EQ(run_exchange(*s, 24004, error), c.fails_at);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    if (c.fails_at == kNone) {
        EXPECT_EQ(camera.count_line("Transport: RTP/AVP;unicast;client_port=24004-24005"), 1) << camera.requests();
        EXPECT_GT(s->getServerPort(), 1024);
        EXPECT_EQ(s->teardown(), 0);
        EXPECT_EQ(camera.count("TEARDOWN rtsp://127.0.0.1/channel1/ RTSP/1.0"), 1);
        EXPECT_EQ(s->fd, -1) << "the connection ends with the teardown";
    }
}

INSTANTIATE_TEST_SUITE_P(Camsim, Exchange, ::testing::ValuesIn(kExchanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A loopback port that nothing listens on: bound by the OS, then closed.
int unused_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(RtspConnect, NothingListeningLeavesTheSessionUnconnected) {
    auto s = open_session(unused_port(), "", "", 1);
    EXPECT_LT(s->fd, 0);
    EXPECT_EQ(s->peer, nullptr);
    int error = 0;
    EXPECT_EQ(run_exchange(*s, 24008, error), kConnect);
}

TEST(RtspConnect, CredentialsCannotInjectHeaders) {
    Camera camera({"h264", "basic", ""});
    auto s = open_session(camera.rtsp_port(), "admin\r\nX-Injected: 1", Camera::kPassword, 1);
    int error = 0;
    EXPECT_EQ(run_exchange(*s, 24060, error), kOptions);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(camera.requests().find("X-Injected"), std::string::npos);
}

TEST(RtspConnect, HostNamesAreResolved) {
    Camera camera({});
    auto s = open_session(camera.rtsp_port(), "", "", 1, "localhost");
    int error = 0;
    EXPECT_EQ(run_exchange(*s, 24012, error), kNone);
}

std::vector<unsigned char> clip_unit(uint8_t type) {
    std::ifstream in(testsupport::test_data("clip_h264.264"), std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i + 4 < d.size(); ++i) {
        if (d[i] || d[i + 1] || d[i + 2] != 1 || (d[i + 3] & 0x1F) != type) continue;
        size_t end = i + 3;
        while (end + 3 <= d.size() && !(d[end] == 0 && d[end + 1] == 0 && (d[end + 2] == 1 || d[end + 2] == 0))) ++end;
        if (end + 3 > d.size()) end = d.size();
        return std::vector<unsigned char>(d.begin() + static_cast<long>(i) + 3, d.begin() + static_cast<long>(end));
    }
    return {};
}

TEST(ParameterSets, ComeFromTheSessionDescriptionWithinTheirBound) {
    struct {
        const char* faults;
        bool sps, pps;
    } cases[] = {
        {"", true, true},
        {"oversize-sps", false, true},  // longer than the getters may write
        {"bad-sprop", false, false},
    };
    int port = 24016;
    for (const auto& c : cases) {
        Camera camera({"h264", "none", c.faults});
        auto s = open_session(camera.rtsp_port(), "", "", 1);
        int error = 0;
        ASSERT_EQ(run_exchange(*s, port += 4, error), kNone) << c.faults;
        char sps[RTSP_MAX_PARAMETER_SET_SIZE + 64], pps[RTSP_MAX_PARAMETER_SET_SIZE + 64];
        std::memset(sps, 0x5A, sizeof sps);
        int sps_len = s->getH264_SPS(sps), pps_len = s->getH264_PPS(pps);
        EXPECT_EQ(sps_len > 0, c.sps) << c.faults;
        EXPECT_EQ(pps_len > 0, c.pps) << c.faults;
        EXPECT_EQ(static_cast<unsigned char>(sps[RTSP_MAX_PARAMETER_SET_SIZE]), 0x5A) << "nothing past the bound";
        if (c.sps) {
            std::vector<unsigned char> expected = clip_unit(7);
            EXPECT_EQ(std::vector<unsigned char>(sps, sps + sps_len), expected);
        }
    }
}

TEST(KeepAlive, HoldsTheSessionPastItsTimeOut) {
    Camera camera({"h264", "none", "session-timeout=2"});
    auto s = open_session(camera.rtsp_port(), "", "", 1);
    int error = 0;
    ASSERT_EQ(run_exchange(*s, 24040, error), kNone);
    // Three keep-alives take the session past its 2 s time-out; the wait for
    // them is bounded, so a client that sends none fails here.
    for (int i = 0; i < 500 && camera.count("GET_PARAMETER ") < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(camera.count("OPTIONS "), 1);
    EXPECT_GE(camera.count("GET_PARAMETER "), 3) << "keep-alives by what the camera's Public lists";
    EXPECT_EQ(camera.count("SESSION TIMEOUT"), 0);
    EXPECT_EQ(s->teardown(), 0);
}

// What the client sent back to the camera's own requests, once it is at
// least `length` bytes or 2 s have passed.
std::string answers_seen(const sstest::ScriptedCamera& camera, size_t length) {
    std::string answered;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);;) {
        answered.clear();
        for (const sstest::SeenRequest& r : camera.requests())
            if (r.text.rfind("RTSP/", 0) == 0) answered += r.text;
        if (answered.size() >= length || std::chrono::steady_clock::now() > end) return answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The camera habits that both faces meet on the one connection class, seen
// from the driver's face: a stale reply ahead of PLAY's, media on the RTSP
// connection although RTP goes over UDP, a login offering only auth-int.
TEST(ScriptedCamera, HabitsOfTheDriversFace) {
    struct Case {
        const char* name;
        bool stale_reply;
        int media_ahead;
        const char* challenge;
        const char* qop;  // that the camera saw, "" no login
        const char* after_play;
        const char* answered;  // what the client sent back to a request of the camera's, "" none
    } cases[] = {
        {"stale_cseq_before_play", true, 0, "", "", "", ""},
        {"media_before_play", false, 3, "", "", "", ""},
        {"digest_only_auth_int", false, 0, "qop=\"auth-int\"", "auth-int", "", ""},
        {"crlf_and_a_request_after_play", false, 0, "", "",
         "\r\nSET_PARAMETER rtsp://127.0.0.1/stream1 RTSP/1.0\r\nCSeq: 7\r\n\r\n\r\n",
         "RTSP/1.0 501 Not Implemented\r\nCSeq: 7\r\n\r\n"},
    };
    for (const Case& c : cases) {
        sstest::Script script;
        script.transport = "RTP/AVP;unicast;server_port=6970-6971";
        script.stale_reply_before_play = c.stale_reply;
        script.media_before_play_reply = c.media_ahead;
        script.challenge = c.challenge;
        script.after_play = c.after_play;
        sstest::ScriptedCamera camera(script);
        auto s = open_session(camera.port(), *c.qop ? sstest::ScriptedCamera::kUser : "",
                              *c.qop ? sstest::ScriptedCamera::kPassword : "", 1);
        int error = 0;
        EXPECT_EQ(run_exchange(*s, scripted_client_port_base(), error), kNone)
            << c.name << ": " << std::strerror(error);
        EXPECT_EQ(s->getServerPort(), 6970) << c.name;
        EXPECT_EQ(s->teardown(), 0) << c.name << ": the media ahead of PLAY's reply is not taken for a reply";
        // The camera may read the client's answer after the TEARDOWN reply went out.
        std::string answered = answers_seen(camera, std::strlen(c.answered));
        int plays = 0;
        for (const sstest::SeenRequest& r : camera.requests()) {
            plays += r.text.rfind("PLAY ", 0) == 0 ? 1 : 0;
            size_t at = r.text.find("Authorization: ");
            if (*c.qop && r.text.rfind("OPTIONS", 0) != 0) {
                EXPECT_NE(at, std::string::npos) << c.name << ": " << r.text;
            }
            if (at != std::string::npos) {
                EXPECT_EQ(sstest::auth_param(r.text.substr(at, r.text.find("\r\n", at) - at), "qop"), c.qop) << c.name;
            }
        }
        EXPECT_EQ(plays, 1) << c.name;
        EXPECT_EQ(camera.refused_logins(), 0) << c.name;
        EXPECT_EQ(answered, c.answered) << c.name;
    }
}

// A camera with a 10 s session time-out that answers keep-alives 6 s late,
// after the 5 s exchange time-out: each keep-alive still goes out within
// 10 s of the one before (5 s are planned), so the session never expires.
// The bound is the camera's own; the 5 s between plan and bound are the
// slack a loaded machine gets.
TEST(ScriptedCamera, KeepAlivesOfALateCameraAreTimedFromTheirSending) {
    constexpr long long kSessionTimeoutMs = 10000;
    sstest::Script script;
    script.transport = "RTP/AVP;unicast;server_port=6970-6971";
    script.session = "1234;timeout=10";
    script.keep_alive_answer_delay_ms = 6000;
    script.lifetime_ms = 30000;
    sstest::ScriptedCamera camera(script);
    auto s = open_session(camera.port(), "", "", 5);
    int error = 0;
    ASSERT_EQ(run_exchange(*s, scripted_client_port_base() + 4, error), kNone) << std::strerror(error);
    std::this_thread::sleep_for(std::chrono::milliseconds(12500));
    std::vector<long long> sent;
    long long play = -1;
    for (const sstest::SeenRequest& r : camera.requests()) {
        if (r.text.rfind("PLAY ", 0) == 0) play = r.at_ms;
        if (play >= 0 && r.text.rfind("GET_PARAMETER ", 0) == 0) sent.push_back(r.at_ms);
    }
    ASSERT_GE(play, 0);
    EXPECT_GE(sent.size(), 2u) << "two keep-alives planned in 12.5 s";
    long long previous = play;
    for (long long t : sent) {
        EXPECT_LT(t - previous, kSessionTimeoutMs) << "the camera would have ended the session";
        previous = t;
    }
    EXPECT_GE(s->teardown(), -1);
}

// A DESCRIBE answer over the limits ends the connection: the exchange
// after it answers "not connected" instead of reading the rest of it.
TEST(ScriptedCamera, AReplyOverTheLimitsEndsTheConnection) {
    sstest::Script script;
    script.oversized_answer_to = "DESCRIBE";
    sstest::ScriptedCamera camera(script);
    auto s = open_session(camera.port(), "", "", 1);
    char play_url[] = "rtsp://127.0.0.1/stream1/";
    ASSERT_EQ(s->options(), 0);
    errno = 0;
    EXPECT_EQ(s->describe(), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    errno = 0;
    EXPECT_EQ(s->play(play_url), -1);
    EXPECT_EQ(errno, ENOTCONN);
    errno = 0;
    EXPECT_EQ(s->teardown(), -1);
    EXPECT_EQ(errno, ENOTCONN) << "errno goes with every -1";
    int plays = 0;
    for (const sstest::SeenRequest& r : camera.requests()) plays += r.text.rfind("PLAY ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(plays, 0);
}

TEST(ScriptedCamera, InterleavedPacketizationIsRefusedBeforeSetup) {
    sstest::Script script;
    script.fmtp = "packetization-mode=2;sprop-parameter-sets=Z0IAHpWoLQSZ,aM48gA==";
    sstest::ScriptedCamera camera(script);
    auto s = open_session(camera.port(), "", "", 1);
    int error = 0;
    EXPECT_EQ(run_exchange(*s, 16008, error), kSetup);
    EXPECT_EQ(error, ENOTSUP);
    for (const sstest::SeenRequest& r : camera.requests()) EXPECT_NE(r.text.rfind("SETUP", 0), 0u) << r.text;
}

}  // namespace
