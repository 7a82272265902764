// The life of a camera's video channel, for each of the seven models against
// camsim: open, close and read in the orders a recorder uses them, and the
// availability test with the camera up, down, refusing the login and without
// its RTSP service. Each row checks the answers, what the camera saw (SETUP,
// PLAY, TEARDOWN) and that the channel's RTP client port is free again; the
// sanitizer build adds that nothing leaks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "host/rtp_over_tcp_stream_session.h"
#include "host/rtp_speeder.h"
#include "host/xmltree.h"
#include "host_runtime/rtp_receive/stand_in_rtp_speeder.h"
#include "pelco/pelco.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/port_range.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

// Channel 3's video client port, from the interface's worked example: port
// base 40000 and channel 3 give 40076; the tests shift it onto their own base.
constexpr int kChannel = 3;
constexpr int kVideoPortPastBase = 40076 - 40000;
constexpr const char* kUser = "admin";
constexpr const char* kPassword = "s3cret";
// A read answered with a packet (144 header bytes and a payload).
constexpr int kPacket = 1;
constexpr int kReadBufferBytes = 256 * 1024;

struct Model {
    int index;
    const char* codec;  // what the camera streams on an open
};

const Model kModels[] = {{0, "h264"}, {1, "mpeg4"}, {2, "h264"}, {3, "mpeg4"}, {4, "h264"}, {5, "mpeg4"}, {6, "h264"}};

bool own_path(const Model& m) { return m.index == 0 || m.index == 1; }

enum class Camera { up, down, rtsp_down };

struct Row {
    const char* name;
    // O open, C close, R one read, W reads until a packet arrives, T availability test.
    const char* steps;
    std::vector<int> own_answers;      // models 0 and 1
    std::vector<int> session_answers;  // models 2 to 6
    Camera camera;
    const char* test_password;  // the availability test's RTSP password
    int setups, plays, teardowns;
    const char* fault = "";  // camsim --fault, "" none
    int busy_port = -1;      // held by someone else during the steps: 0 the RTP port, 1 the RTCP port
};

const Row kRows[] = {
    {"open_close", "OWC", {0, kPacket, 0}, {0, kPacket, 0}, Camera::up, kPassword, 1, 1, 1},
    {"reopen", "OCOWC", {0, 0, 0, kPacket, 0}, {0, 0, 0, kPacket, 0}, Camera::up, kPassword, 2, 2, 2},
    {"open_twice", "OOCOWC", {0, 0, 0, 0, kPacket, 0}, {0, 0, 0, 0, kPacket, 0}, Camera::up, kPassword, 3, 3, 3},
    {"close_without_open", "CC", {0, 0}, {0, 0}, Camera::up, kPassword, 0, 0, 0},
    {"read_after_close",
     "OWCR",
     {0, kPacket, 0, 0},
     {0, kPacket, 0, STREAM_SESSION_ERR_NOT_CONNECTED},
     Camera::up,
     kPassword,
     1,
     1,
     1},
    {"available_camera_up", "T", {0}, {0}, Camera::up, kPassword, 1, 1, 1},
    {"available_camera_down", "T", {ERR_SOAP_PROBE}, {ERR_SOAP_PROBE}, Camera::down, kPassword, 0, 0, 0},
    {"available_wrong_rtsp_password", "T", {ERR_RTSP_CONNECT}, {STREAM_SESSION_ERR_AUTH}, Camera::up, "wrong", 0, 0, 0},
    {"available_soap_up_rtsp_down",
     "T",
     {ERR_RTSP_CONNECT},
     {STREAM_SESSION_ERR_CONNECT},
     Camera::rtsp_down,
     kPassword,
     0,
     0,
     0},
    // A failure after SETUP ends the camera's session before the open answers.
    {"open_play_refused",
     "O",
     {ERR_RTSP_CONNECT},
     {STREAM_SESSION_ERR_PROTOCOL},
     Camera::up,
     kPassword,
     1,
     1,
     1,
     "status-play=500"},
    {"open_no_server_port", "O", {ERR_RTSP_CONNECT}, {0}, Camera::up, kPassword, 1, 1, 1, "no-server-port"},
    // Only the own path binds UDP ports; the stream session's media come over its RTSP connection.
    {"open_rtp_port_busy", "O", {ERR_RTP_SESSION}, {0}, Camera::up, kPassword, 1, 0, 1, "", 0},
    {"open_rtcp_port_busy", "O", {ERR_RTP_SESSION}, {0}, Camera::up, kPassword, 1, 0, 1, "", 1},
};

constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

struct LifeCase {
    Model model;
    int row;
};

void PrintTo(const LifeCase& c, std::ostream* os) { *os << "model" << c.model.index << "_" << kRows[c.row].name; }

std::vector<LifeCase> all_cases() {
    std::vector<LifeCase> cases;
    for (const Model& m : kModels)
        for (int r = 0; r < kRowCount; ++r)
            if (kRows[r].busy_port < 0 || own_path(m)) cases.push_back({m, r});
    return cases;
}

// A TCP port on 127.0.0.1 that nobody listens on.
int closed_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

using testsupport::udp_port_free;

// A UDP port bound for as long as the holder lives (port -1: none).
class PortHolder {
public:
    explicit PortHolder(int port) {
        if (port < 0) return;
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "port " << port;
    }
    ~PortHolder() {
        if (fd_ >= 0) close(fd_);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

private:
    int fd_ = -1;
};

// Lines of the camera's request log that begin with method.
int requests_of(const std::string& log, const std::string& method) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind(method + " ", 0) == 0;
    return n;
}

class ChannelLife : public ::testing::TestWithParam<LifeCase> {
protected:
    void SetUp() override {
        const LifeCase& c = GetParam();
        ASSERT_TRUE(ports_.ok());
        const Row& row = kRows[c.row];
        // The availability test's own source records H.264, whatever the model.
        const std::string codec = row.steps[0] == 'T' ? "h264" : c.model.codec;
        camsim_ = std::make_unique<testsupport::CamsimProcess>(std::vector<std::string>{
            "--clip", testsupport::test_data(codec == "h264" ? "clip_h264.264" : "clip_mpeg4.m4v"), "--codec", codec,
            "--request-log", dir_.file("requests.log"), "--auth", "digest", "--user", kUser, "--password", kPassword,
            "--fault", *row.fault ? row.fault : "seed=1"});
        ASSERT_TRUE(camsim_->running());
        http_port_ = camsim_->http_port();
        rtsp_port_ = row.camera == Camera::rtsp_down ? closed_port() : camsim_->rtsp_port();
        if (row.camera == Camera::down) camsim_->stop();
    }

    void set_connection(void** tree, const char* branch, bool test_keys, const std::string& password) {
        auto set = [&](const char* key, const std::string& value) {
            xmltree_set_str(tree, const_cast<char*>(value.c_str()), branch, key, nullptr);
        };
        set(test_keys ? "address" : "ip_address", "127.0.0.1");
        set(test_keys ? "username" : "user_name", kUser);
        set("password", password);
        set("port", std::to_string(http_port_));
        set("rtsp_port", std::to_string(rtsp_port_));
        set("rtp_port_base", std::to_string(ports_.base()));
        set("nvr_channel_id", std::to_string(kChannel));
    }

    std::unique_ptr<TPelcoMediaSource> channel_source(const Model& m) {
        void** tree = xmltree_new();
        set_connection(tree, "src_property_list", false, kPassword);
        xmltree_set_str(tree, const_cast<char*>("3"), "src_property_list", "stream_profiles", nullptr);
        const std::string fmt = std::to_string(std::string(m.codec) == "h264" ? REC_FMT_H264 : REC_FMT_MPEG4);
        xmltree_set_str(tree, const_cast<char*>(fmt.c_str()), "src_property_list", "rec_file_fmt", nullptr);
        auto s = std::make_unique<TPelcoMediaSource>(make_long_long(PELCO_VENDOR, m.index), tree);
        xmltree_free(tree);
        return s;
    }

    int availability(const Model& m, const char* password) {
        void** tree = xmltree_new();
        set_connection(tree, "connection", true, password);
        TPelcoMediaSource probe;
        const int r = probe.TestAvailability(make_long_long(PELCO_VENDOR, m.index), tree);
        xmltree_free(tree);
        return r;
    }

    static int read_once(TPelcoMediaSource& s, std::vector<unsigned char>& buf) {
        const int r = s.__ReadStreamData(1, buf.data(), static_cast<int>(buf.size()));
        return r > 0 ? kPacket : r;
    }

    // Bounded in time: a stream whose packets never come answers 0.
    static int read_until_packet(TPelcoMediaSource& s, std::vector<unsigned char>& buf) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const int r = read_once(s, buf);
            if (r != 0) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }

    int client_port() const { return ports_.at(kVideoPortPastBase); }
    // The camera logs a request after it arrived, and a session need not wait
    // for the TEARDOWN answer: the log is read once it shows the teardowns
    // expected, or after a second.
    std::string requests_once_torn_down(int teardowns) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::string log = testsupport::read_text_file(dir_.file("requests.log"));
        while (requests_of(log, "TEARDOWN") < teardowns && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log = testsupport::read_text_file(dir_.file("requests.log"));
        }
        return log;
    }

    testsupport::MsbRoot root_;
    testsupport::TempDir dir_;
    testsupport::PortRange ports_;
    std::unique_ptr<testsupport::CamsimProcess> camsim_;
    int http_port_ = 0;
    int rtsp_port_ = 0;
};

TEST_P(ChannelLife, AnswersRequestsAndFreedPort) {
    const LifeCase& c = GetParam();
    const Row& row = kRows[c.row];
    std::vector<int> answers;
    {
        PortHolder busy(row.busy_port < 0 ? -1 : client_port() + row.busy_port);
        std::unique_ptr<TPelcoMediaSource> s = channel_source(c.model);
        std::vector<unsigned char> buf(kReadBufferBytes);
        for (const char* step = row.steps; *step; ++step) {
            switch (*step) {
                case 'O': answers.push_back(s->__OpenChannel(1)); break;
                case 'C': answers.push_back(s->__CloseChannel(1)); break;
                case 'R': answers.push_back(read_once(*s, buf)); break;
                case 'W': answers.push_back(read_until_packet(*s, buf)); break;
                case 'T': answers.push_back(availability(c.model, row.test_password)); break;
            }
        }
        s->__CloseChannel(1);  // what the host does before it lets the source go
    }
    EXPECT_EQ(answers, own_path(c.model) ? row.own_answers : row.session_answers);
    const std::string log = requests_once_torn_down(row.teardowns);
    EXPECT_EQ(requests_of(log, "SETUP"), row.setups);
    EXPECT_EQ(requests_of(log, "PLAY"), row.plays);
    EXPECT_EQ(requests_of(log, "TEARDOWN"), row.teardowns);
    EXPECT_TRUE(udp_port_free(client_port())) << "RTP port " << client_port();
    EXPECT_TRUE(udp_port_free(client_port() + 1)) << "RTCP port " << client_port() + 1;
}

INSTANTIATE_TEST_SUITE_P(Camsim, ChannelLife, ::testing::ValuesIn(all_cases()), [](const auto& info) {
    return "model" + std::to_string(info.param.model.index) + "_" + kRows[info.param.row].name;
});

// The host's receiver refusing the channel: the open answers the refusal and
// leaves nothing behind, so the camera stops streaming and the next open,
// once the receiver takes the channel, connects.
TEST(ReceiverRefusal, EndsBothSessionsAndTheChannelOpensAgain) {
    testsupport::MsbRoot root;
    for (const Model& m : {kModels[0], kModels[1]}) {
        testsupport::TempDir dir;
        const std::string codec = m.codec;
        testsupport::CamsimProcess camsim({"--clip",
                                           testsupport::test_data(codec == "h264" ? "clip_h264.264" : "clip_mpeg4.m4v"),
                                           "--codec", codec, "--request-log", dir.file("requests.log")});
        ASSERT_TRUE(camsim.running());
        testsupport::PortRange ports;
        ASSERT_TRUE(ports.ok());
        testsupport::CameraTree tree;
        tree.set("ip_address", "127.0.0.1")
            .set("rtsp_port", camsim.rtsp_port())
            .set("rtp_port_base", ports.base())
            .set("nvr_channel_id", kChannel)
            .set("stream_profiles", 3)
            .set("rec_file_fmt", codec == "h264" ? REC_FMT_H264 : REC_FMT_MPEG4);
        TPelcoMediaSource s(make_long_long(PELCO_VENDOR, m.index), tree.get());
        const int port = ports.at(kVideoPortPastBase);

        testsupport::LogCapture log;
        rtp_speeder_set_init_answer(-1);
        EXPECT_EQ(s.__OpenChannel(1), -1) << m.index;
        rtp_speeder_set_init_answer(0);
        EXPECT_TRUE(log.contains("TPelcoMediaSource::create_media_connection rtp_speeder_init fail error -1"));
        EXPECT_EQ(s.media_rtsp_sess, nullptr);
        EXPECT_EQ(s.video_rtp_sess, nullptr);
        EXPECT_TRUE(udp_port_free(port)) << "RTP port " << port;
        std::string requests = testsupport::read_text_file(dir.file("requests.log"));
        for (int i = 0; i < 100 && requests_of(requests, "TEARDOWN") == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            requests = testsupport::read_text_file(dir.file("requests.log"));
        }
        EXPECT_EQ(requests_of(requests, "TEARDOWN"), 1) << m.index;

        EXPECT_EQ(s.__OpenChannel(1), 0) << m.index;
        EXPECT_EQ(s.__CloseChannel(1), 0);
        EXPECT_TRUE(udp_port_free(port));
    }
}

// Models 2 to 6 build the stream URL in 128 bytes: an address that leaves no
// room for the path is refused before the session is asked, never cut.
TEST(StreamSessionUrl, AnAddressThatDoesNotFitIsRefused) {
    testsupport::MsbRoot root;
    struct Case {
        int address_length;
        bool fits;
    };
    // "rtsp://" and "/stream1" take 15 of the 127 characters.
    const Case cases[] = {{112, true}, {113, false}, {300, false}};
    for (int model = 2; model <= 6; ++model) {
        for (const Case& c : cases) {
            TPelcoMediaSource s;
            s.umsid = make_long_long(PELCO_VENDOR, model);
            s.nvr_channel_id = 7;
            s.stream_profiles = 3;
            s.rtsp_port = closed_port();
            // Labels of 50 letters: every length up to 253 is a host name.
            s.ip_address.clear();
            for (int i = 0; i < c.address_length; ++i) s.ip_address += i % 51 == 50 ? '.' : 'a';
            testsupport::LogCapture log;
            const int r = s.__OpenChannel(1);
            // Past 253 bytes it is no host name at all, and refused as such.
            const bool refused = log.contains("pelco(7) camera address too long for the stream URL") ||
                                 log.contains("pelco(7) camera address refused: not an IPv4 address or host name");
            EXPECT_EQ(refused, !c.fits) << model << " " << c.address_length;
            if (!c.fits) { EXPECT_EQ(r, ERR_FAILED) << model << " " << c.address_length; }
            EXPECT_NE(r, 0) << "nobody answers at " << s.rtsp_port;
            s.__CloseChannel(1);
        }
    }
}

}  // namespace
