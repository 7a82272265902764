// The camera object's own RTSP and RTP connection (models 0 and 1) against
// camsim: a connection that streams into rtp_speeder_get_data, and a table of
// camera faults with the result code, the log lines and no session left behind.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/media_helpers.h"
#include "host/rtp_speeder.h"
#include "host_runtime/rtp_receive/stand_in_rtp_speeder.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"
#include "rtperrors.h"
#include "rtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmitter.h"
#include "tests/support/camera_fixture.h"
#include "tests/support/port_range.h"

namespace {

using rtsptest::Camera;
using rtsptest::CameraSetup;
using rtsptest::LogCapture;

// Video client ports from the interface's worked examples: port base 40000
// gives 40004 on channel 0 and 40076 on channel 3; the tests shift them onto
// a base of their own.
constexpr int kChannel = 3;
constexpr int kVideoPortPastBase = 40076 - 40000;  // channel 3
constexpr int kChannel0VideoPortPastBase = 40004 - 40000;

std::unique_ptr<TPelcoMediaSource> make_source(int model, int codec, const Camera& camera, int port_base,
                                               const std::string& user = "", const std::string& password = "",
                                               int channel = kChannel) {
    auto s = std::make_unique<TPelcoMediaSource>();
    s->umsid = make_long_long(PELCO_VENDOR, model);
    s->nvr_channel_id = channel;
    s->ip_address = "127.0.0.1";
    s->rtsp_port = camera.rtsp_port();
    s->rtp_port_base = port_base;
    s->user_name = user;
    s->password = password;
    s->rec_file_fmt = codec;
    return s;
}

jrtplib::RTPSessionParams session_params() {
    jrtplib::RTPSessionParams sp;
    sp.SetOwnTimestampUnit(1.0 / 90000);
    sp.SetCNAME("test@localhost");  // JRTPLIB finds no login name of its own without a terminal
    return sp;
}

int client_port(int port_base) { return port_base + kVideoPortPastBase; }

// True when nothing holds the client port (and the one after it) any more.
bool port_free(int port) {
    jrtplib::RTPSession probe;
    jrtplib::RTPUDPv4TransmissionParams tp;
    tp.SetPortbase(static_cast<uint16_t>(port));
    return probe.Create(session_params(), &tp) == 0;
}
bool client_port_free(int port_base) { return port_free(client_port(port_base)); }

// What closing the video channel does with the two sessions.
void close_sessions(TPelcoMediaSource& s) {
    if (s.video_rtp_sess) {
        rtp_speeder_unregister(s.nvr_channel_id, s.video_rtp_sess, 0);
        s.video_rtp_sess->BYEDestroy(jrtplib::RTPTime(1, 0), nullptr, 0);
        delete s.video_rtp_sess;
        s.video_rtp_sess = nullptr;
    }
    if (s.media_rtsp_sess) {
        s.media_rtsp_sess->teardown();
        delete s.media_rtsp_sess;
        s.media_rtsp_sess = nullptr;
    }
}

struct StreamingCase {
    const char* name;
    int model;
    int codec;
    const char* clip_codec;
    const char* auth;
    int channel;
    int video_port_past_base;
    const char* log_line_start;
};

// Test output names a case by its name.
void PrintTo(const StreamingCase& c, std::ostream* os) { *os << c.name; }

const StreamingCase kStreaming[] = {
    {"model0_mpeg4_channel0", 0, REC_FMT_MPEG4, "mpeg4", "none", 0, kChannel0VideoPortPastBase,
     "Pelco ch-0 client_port="},
    {"model1_h264_digest_channel3", 1, REC_FMT_H264, "h264", "digest", 3, kVideoPortPastBase,
     "Pelco ch-3 client_port="},
};

class Streaming : public ::testing::TestWithParam<StreamingCase> {};

TEST_P(Streaming, PacketsReachTheReadPathsQueue) {
    const StreamingCase& c = GetParam();
    Camera camera({c.clip_codec, c.auth, ""});
    ASSERT_TRUE(camera.running());
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    auto s = make_source(c.model, c.codec, camera, ports.base(), Camera::kUser, Camera::kPassword, c.channel);
    const int channel = c.channel;
    const int video_port = ports.at(c.video_port_past_base);
    LogCapture log;
    ASSERT_EQ(s->create_rtp_connection(), 0);
    ASSERT_NE(s->media_rtsp_sess, nullptr);
    ASSERT_NE(s->video_rtp_sess, nullptr);
    EXPECT_TRUE(log.contains("create_rtp_connection"));
    EXPECT_TRUE(log.contains(c.log_line_start + std::to_string(video_port) +
                             " rtp_port_base=" + std::to_string(ports.base()) + " "));
    if (c.codec == REC_FMT_H264) {
        EXPECT_EQ(s->frame_header.width, 352);
        EXPECT_EQ(s->frame_header.height, 288);
        EXPECT_EQ(s->sps[0] & 0x1F, 7);
        EXPECT_EQ(s->pps[0] & 0x1F, 8);
        EXPECT_TRUE(log.contains("pelco(" + std::to_string(channel) + ") w=352, h=288, cr=1, cb=8"));
    } else {
        EXPECT_EQ(s->sps_len, 0) << "no parameter sets are asked for MPEG-4";
    }
    EXPECT_EQ(camera.count("SETUP "), 1) << "one track without audio";
    // The pair on the wire: the video client port and the one after it.
    EXPECT_EQ(camera.count_line("Transport: RTP/AVP;unicast;client_port=" + std::to_string(video_port) + "-" +
                                std::to_string(video_port + 1)),
              1)
        << camera.requests();
    EXPECT_EQ(camera.count("PLAY rtsp://127.0.0.1/channel1/ RTSP/1.0"), 1);

    ASSERT_EQ(rtp_speeder_init(channel), 0);
    ASSERT_EQ(rtp_speeder_register(channel, s->video_rtp_sess, 0), 0);
    unsigned char buf[PELCO_RTP_BUFFER_SIZE];
    int packets = 0, bytes = 0;
    unsigned last_seq = 0;
    for (int i = 0; i < 400 && packets < 40; ++i) {
        if (rtp_speeder_wait(channel, 50) != 1) continue;
        unsigned seq = 0;
        int n = rtp_speeder_get_data(channel, buf, sizeof buf, seq, 0);
        if (n <= 0) continue;
        if (packets > 0) { EXPECT_EQ(seq, (last_seq + 1) & 0xFFFF); }
        last_seq = seq;
        ++packets;
        bytes += n;
        EXPECT_LE(n, 1400);
    }
    EXPECT_EQ(packets, 40);
    EXPECT_GT(bytes, 40 * 100);

    close_sessions(*s);
    EXPECT_EQ(camera.count("TEARDOWN "), 1);
#ifndef PELCO_SYSTEM_JRTPLIB  // JRTPLIB says goodbye only after reports of its own
    for (int i = 0; i < 50 && camera.count("RTCP BYE") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(camera.count("RTCP BYE"), 1);
#endif
    EXPECT_TRUE(port_free(video_port));
}

INSTANTIATE_TEST_SUITE_P(Camsim, Streaming, ::testing::ValuesIn(kStreaming),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    CameraSetup camera;
    const char* password;
    int port_base;  // 0: an even base of the test's own
    std::string address;
    int result;
    std::string log_line;      // the one error line, "" for none
    bool after_setup = false;  // fails once the camera accepted the SETUP: its session is torn down
};

// Test output names a case by its name.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailures[] = {
    {"wrong_password",
     {"h264", "digest", ""},
     "wrong",
     0,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) RTSP->options() error=13"},
    {"describe_404",
     {"h264", "none", "status-describe=404"},
     "",
     0,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco3) RTSP->describe() error=2"},
    {"no_video_track",
     {"h264", "none", "no-video"},
     "",
     0,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) media_rtsp_sess->setup() error=2"},
    {"setup_refused",
     {"h264", "none", "status-setup=461"},
     "",
     0,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) media_rtsp_sess->setup() error=93"},
    {"camera_vanishes_at_setup",
     {"h264", "none", "vanish=SETUP"},
     "",
     0,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) media_rtsp_sess->setup() error=104"},
    {"play_refused",
     {"h264", "none", "status-play=503"},
     "",
     0,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) RTSP->play() error=5",
     true},
    {"no_server_port", {"h264", "none", "no-server-port"}, "", 0, "127.0.0.1", ERR_RTSP_CONNECT, "", true},
    {"bad_base64_parameter_sets",
     {"h264", "none", "bad-sprop"},
     "",
     0,
     "127.0.0.1",
     ERR_FAILED,
     "pelco(3) camera config fail",
     true},
    {"parameter_set_over_the_getter_bound",
     {"h264", "none", "oversize-sps"},
     "",
     0,
     "127.0.0.1",
     ERR_FAILED,
     "pelco(3) camera config fail",
     true},
    // Client ports refused before anything is bound: base + 76 on channel 3.
    {"odd_client_port",
     {"h264", "none", ""},
     "",
     25901,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) client port 25977 is not an even port in 1024..65534"},
    {"client_port_just_below_1024",
     {"h264", "none", ""},
     "",
     946,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) client port 1022 is not an even port in 1024..65534"},
    {"client_port_just_above_65534",
     {"h264", "none", ""},
     "",
     65460,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) client port 65536 is not an even port in 1024..65534"},
    {"client_port_far_above_65534",
     {"h264", "none", ""},
     "",
     65500,
     "127.0.0.1",
     ERR_RTSP_CONNECT,
     "pelco(3) client port 65576 is not an even port in 1024..65534"},
    {"address_with_two_parts",
     {"h264", "none", ""},
     "",
     0,
     "127.1",
     ERR_RTSP_CONNECT,
     "pelco(3) camera address 127.1 is no IPv4 address",
     true},
    {"address_too_long_for_the_url",
     {"h264", "none", ""},
     "",
     0,
     std::string(250, 'a'),
     ERR_RTSP_CONNECT,
     "pelco(3) camera address too long for the stream URL"},
};

class Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failure, AnswersItsCodeAndLeavesNoSession) {
    const FailureCase& c = GetParam();
    Camera camera(c.camera);
    ASSERT_TRUE(camera.running());
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    const int port_base = c.port_base != 0 ? c.port_base : ports.base();
    auto s = make_source(1, REC_FMT_H264, camera, port_base, Camera::kUser, c.password);
    LogCapture log;
    s->ip_address = c.address;
    EXPECT_EQ(s->create_rtp_connection(), c.result);
    EXPECT_EQ(s->media_rtsp_sess, nullptr);
    EXPECT_EQ(s->video_rtp_sess, nullptr);
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "create_rtp_connection");
    std::vector<std::string> rest(lines.begin() + 2, lines.end());
    std::vector<std::string> driver_lines;
    for (const std::string& l : rest)
        if (l.compare(0, 5, "rtsp(") != 0) driver_lines.push_back(l);  // the RTSP client's own lines
    if (c.log_line.empty()) {
        EXPECT_TRUE(driver_lines.empty());
    } else {
        EXPECT_EQ(driver_lines, std::vector<std::string>{c.log_line});
    }
    if (c.port_base == 0) { EXPECT_TRUE(client_port_free(port_base)); }
    // TEARDOWN need not be answered before the open answers: the log is read
    // once it shows the teardown, or after a second.
    const int teardowns = c.after_setup ? 1 : 0;
    for (int i = 0; i < 100 && camera.count("TEARDOWN ") < teardowns; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(camera.count("TEARDOWN "), teardowns) << "a session the camera accepted is ended";
}

INSTANTIATE_TEST_SUITE_P(Camsim, Failure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailureBeforeRtsp, ClientPortInUseFailsTheRtpSession) {
    Camera camera({});
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    jrtplib::RTPSession holder;
    jrtplib::RTPUDPv4TransmissionParams tp;
    tp.SetPortbase(static_cast<uint16_t>(client_port(ports.base())));
    ASSERT_EQ(holder.Create(session_params(), &tp), 0);
    auto s = make_source(0, REC_FMT_H264, camera, ports.base());
    LogCapture log;
    EXPECT_EQ(s->create_rtp_connection(), ERR_RTP_SESSION);
    const int status = ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET;
    EXPECT_TRUE(log.contains("pelco(3) RTP create video connection statue " + std::to_string(status) +
                             " Error: " + jrtplib::RTPGetErrorString(status)));
    EXPECT_EQ(s->video_rtp_sess, nullptr);
    EXPECT_EQ(s->media_rtsp_sess, nullptr);
}

TEST(FailureBeforeRtsp, NoRequestReachesTheCameraForAnUnusablePort) {
    Camera camera({});
    auto s = make_source(0, REC_FMT_H264, camera, 26301);  // client port 26377, odd
    EXPECT_EQ(s->create_rtp_connection(), ERR_RTSP_CONNECT);
    EXPECT_EQ(camera.requests(), "");
}

TEST(Destination, AHostNameStreamsToItsAddress) {
    Camera camera({});
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    auto s = make_source(1, REC_FMT_H264, camera, ports.base());
    s->ip_address = "localhost";
    ASSERT_EQ(s->create_rtp_connection(), 0);
    EXPECT_EQ(camera.count("DESCRIBE rtsp://localhost/stream1 RTSP/1.0"), 1) << "the URLs keep the name";
    close_sessions(*s);
}

}  // namespace

namespace {

struct CamsimFaultCase {
    const char* name;
    const char* faults;
    int max_packets;    // camsim stops sending after this many, or -1
    int must_see_type;  // an H.264 payload type the stream must carry, or -1
};

// Test output names a case by its name.
void PrintTo(const CamsimFaultCase& c, std::ostream* os) { *os << c.name; }

// Network and camera faults on a live stream: whatever arrives reaches the
// reader in sequence order, without duplicates, across the 16-bit wrap.
const CamsimFaultCase kCamsimFaults[] = {
    {"wrap_with_reordering_and_duplicates", "seq-start=65500,reorder=0.2,duplicate=0.2", -1, -1},
    {"loss_leaves_gaps_in_order", "seq-start=65520,loss=0.1", -1, -1},
    {"camera_stops_after_25_packets", "drop-after=25", 25, -1},
    {"parameter_sets_as_stap_a", "stap-a", -1, 24},
    {"unknown_nal_type_in_band", "unknown-nal", -1, 30},
};

class CamsimFaults : public ::testing::TestWithParam<CamsimFaultCase> {};

TEST_P(CamsimFaults, ReaderSeesAnOrderedStream) {
    const CamsimFaultCase& c = GetParam();
    Camera camera({"h264", "none", c.faults});
    ASSERT_TRUE(camera.running());
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    auto s = make_source(1, REC_FMT_H264, camera, ports.base());
    ASSERT_EQ(s->create_rtp_connection(), 0);
    const int channel = s->nvr_channel_id;
    ASSERT_EQ(rtp_speeder_init(channel), 0);
    ASSERT_EQ(rtp_speeder_register(channel, s->video_rtp_sess, 0), 0);
    unsigned char buf[PELCO_RTP_BUFFER_SIZE];
    std::vector<uint32_t> extended;
    bool saw_type = false;
    uint32_t ext = 0;
    // About 1.3 s of stream: two key frames of the clip.
    for (int i = 0; i < 40 && extended.size() < 150; ++i) {
        if (rtp_speeder_wait(channel, 50) != 1) continue;
        unsigned seq = 0;
        int n;
        while ((n = rtp_speeder_get_data(channel, buf, sizeof buf, seq, 0)) > 0) {
            if (extended.empty()) {
                ext = seq;
            } else {
                ext += static_cast<uint16_t>(seq - (ext & 0xFFFF));
            }
            extended.push_back(ext);
            if ((buf[0] & 0x1F) == c.must_see_type) saw_type = true;
        }
    }
    ASSERT_FALSE(extended.empty());
    for (size_t i = 1; i < extended.size(); ++i) EXPECT_GT(extended[i], extended[i - 1]) << "at " << i;
    if (c.max_packets >= 0) {
        // The first packets go out before the RTP session binds its port
        // (it is made after PLAY), so fewer than the camera sent may arrive.
        EXPECT_LE(extended.size(), static_cast<size_t>(c.max_packets));
        EXPECT_EQ(rtp_speeder_wait(channel, 300), 0) << "nothing after the camera stopped";
    }
    if (c.must_see_type >= 0) { EXPECT_TRUE(saw_type); }
    close_sessions(*s);
}

INSTANTIATE_TEST_SUITE_P(Camsim, CamsimFaults, ::testing::ValuesIn(kCamsimFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The receive helper polls the session while packets flow, so the camera hears
// receiver reports (some cameras stop streaming without them).
TEST(ReceiverReports, ReachTheCameraWhileStreaming) {
    Camera camera({});
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    auto s = make_source(1, REC_FMT_H264, camera, ports.base());
    ASSERT_EQ(s->create_rtp_connection(), 0);
    ASSERT_EQ(rtp_speeder_init(s->nvr_channel_id), 0);
    ASSERT_EQ(rtp_speeder_register(s->nvr_channel_id, s->video_rtp_sess, 0), 0);
    unsigned char buf[PELCO_RTP_BUFFER_SIZE];
    for (int i = 0; i < 60 && camera.count("RTCP RR") == 0; ++i) {  // the first is due within 3.75 s
        unsigned seq = 0;
        while (rtp_speeder_get_data(s->nvr_channel_id, buf, sizeof buf, seq, 0) > 0) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(camera.count("RTCP RR"), 1);
    close_sessions(*s);
}

}  // namespace
