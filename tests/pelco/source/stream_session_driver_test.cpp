// The driver's models 2 to 6 recording through the host's stream session
// from camsim: open, the read hook's drop rules on real traffic, a camera
// lost mid-stream, close and reopen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "host/rtp_over_tcp_stream_session.h"
#include "host/xmltree.h"
#include "pelco/control/settle_wait.h"
#include "pelco/pelco.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_check.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A successful read returns the header and payload in one buffer, so the payload starts at this
// offset and is n - kHeader bytes long.
constexpr int kHeader = static_cast<int>(sizeof(MediaFrameHeader));
constexpr int kBufferSize = 65536;

// Takes the place of the real settle wait and returns at once, so no test spends time on it.
void no_settle(unsigned) {}

struct Camera {
    std::string user, password;
};

class DriverSession : public ::testing::Test {
protected:
    // The hook is not part of the fixture object, so TearDown has to take it out again or it would
    // stay in force for later tests.
    void SetUp() override { set_settle_hook_for_tests(no_settle); }
    void TearDown() override { set_settle_hook_for_tests(nullptr); }

    std::unique_ptr<TPelcoMediaSource> source(int model, int channel, int rtsp_port, int rec_file_fmt,
                                              const Camera& camera = Camera()) {
        testsupport::CameraTree tree;
        tree.set("ip_address", "127.0.0.1")
            .set("port", 1)  // no SOAP: profile 3 never pushes
            .set("rtsp_port", rtsp_port)
            .set("stream_profiles", 3)
            .set("rec_file_fmt", rec_file_fmt)
            .set("nvr_channel_id", channel)
            .set("user_name", camera.user)
            .set("password", camera.password);
        return std::make_unique<TPelcoMediaSource>(make_long_long(41, model), tree.get());
    }

    // headers and heads grow together: index i in both is the same packet. A head has at most 16
    // bytes, fewer if the payload is shorter. failure stays 0 when the time simply runs out and
    // otherwise holds the negative code that ended the reading.
    struct Recording {
        std::vector<MediaFrameHeader> headers;
        std::vector<std::vector<unsigned char>> heads;  // first payload bytes
        int failure = 0;
    };

    // Reads through the hook for the given time. Payloads go to path (if
    // given) from the first key packet on, as a recorder keeps them.
    Recording record(TPelcoMediaSource& s, int milliseconds, const std::string& path = "") {
        Recording r;
        std::ofstream file;
        if (!path.empty()) file.open(path, std::ios::binary);
        bool recording = false;
        std::vector<unsigned char> buf(kBufferSize);
        // The clock is looked at only between reads, so a read that blocks can carry the call past
        // its time.
        for (auto end = Clock::now() + std::chrono::milliseconds(milliseconds); Clock::now() < end;) {
            int n = s.__ReadStreamData(1, buf.data(), kBufferSize);
            if (n < 0) {
                r.failure = n;
                break;
            }
            // Zero means that no packet is ready, which is no failure; the short sleep keeps the
            // loop from spinning.
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            MediaFrameHeader h;
            std::memcpy(&h, buf.data(), sizeof h);
            r.headers.push_back(h);
            // With n = kHeader + 5 this keeps 5 bytes, with n = kHeader + 1000 it keeps 16. It
            // relies on n being at least kHeader.
            r.heads.emplace_back(buf.begin() + kHeader, buf.begin() + std::min(n, kHeader + 16));
            // Once set, this stays set: packets before the first key packet are listed in headers
            // but not written, so the file opens at a point where a decoder can start.
            recording = recording || h.key_frame;
            if (file && recording) file.write(reinterpret_cast<const char*>(buf.data() + kHeader), n - kHeader);
        }
        return r;
    }

    // GoogleTest builds a new fixture for each test, so every test has its own pair. Both outlive
    // the source, which a test body holds as a local.
    testsupport::MsbRoot root_;
    testsupport::TempDir dir_;
};

// One recording setup with what it must produce. codec serves three times: as camsim's argument,
// as the file extension and as the codec the probe must find.
struct ClipCase {
    const char* name;
    int model;
    const char* clip;
    const char* codec;
    int rec_file_fmt;
    const char* fcc;
    const char* faults;  // camsim's, "" none
};

// GoogleTest would otherwise print the raw bytes of the struct, pointers included.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// DriverSession already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DriverClips : public DriverSession, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(DriverClips, RecordingDecodesPictureForPicture) {
    const ClipCase& c = GetParam();
    bool h264 = std::string(c.codec) == "h264";
    std::vector<std::string> args{"--clip", testsupport::test_data(c.clip), "--codec", c.codec};
    // With no fault named, the option is left out altogether rather than passed with an empty
    // value.
    if (*c.faults) args.insert(args.end(), {"--fault", c.faults});
    testsupport::CamsimProcess camsim(args);
    ASSERT_TRUE(camsim.running());
    auto s = source(c.model, 21, camsim.rtsp_port(), c.rec_file_fmt);
    ASSERT_EQ(s->__OpenChannel(1), 0);
    EXPECT_STREQ(s->frame_header.fcc, c.fcc);
    std::string path = dir_.file(std::string("rec.") + c.codec);
    // The hook drops the first two key packets of a source, which are the
    // session's opening parameter sets: the camera's first key unit is read whole.
    Recording r = record(*s, 3300, path);
    s->__CloseChannel(1);
    EXPECT_EQ(r.failure, 0);
    // This is an ASSERT because headers[0] is read just below and must exist.
    ASSERT_GT(r.headers.size(), 90u);
    EXPECT_EQ(s->key_drop_count, 2);
    EXPECT_TRUE(r.headers[0].key_frame && r.headers[0].packet_index == 0) << "the first read opens a key unit";
    int keys = 0;
    for (size_t i = 0; i < r.headers.size(); ++i) {
        const MediaFrameHeader& h = r.headers[i];
        EXPECT_EQ(h.width, 352) << i;
        EXPECT_EQ(h.height, 288) << i;
        EXPECT_EQ(h.rec_file_fmt, c.rec_file_fmt) << i;
        // A picture split over several packets carries the key flag on its first packet only.
        EXPECT_TRUE(!h.key_frame || h.packet_index == 0) << i;
        // Looks for a four-byte start code 00 00 00 01, whose 1 is at index 3, followed by a NAL
        // header whose low five bits give the type. 0x06 gives 6, an SEI; 0x65 gives 5, an IDR
        // slice. The size test must come first, as a head can be shorter than five bytes. For
        // MPEG-4 the value means nothing, and the check below ignores it.
        bool leading_sei =
            h.packet_index == 0 && r.heads[i].size() > 4 && r.heads[i][3] == 1 && (r.heads[i][4] & 0x1F) == 6;
        EXPECT_FALSE(h264 && !h.key_frame && leading_sei) << "a unit that leads with SEI loses it " << i;
        if (h.key_frame) ++keys;
    }
    // Without a key packet record() would have written nothing, and the probe would have an empty
    // file to read.
    EXPECT_GE(keys, 1);
    sstest::Probe p = sstest::probe(path, h264);
    EXPECT_EQ(p.codec, c.codec);
    EXPECT_EQ(p.width, 352);
    EXPECT_EQ(p.height, 288);
    EXPECT_EQ(p.errors, "");
    // The lower bound gives the next check its meaning: 0 decoded of 0 counted would also be
    // equal.
    EXPECT_GE(p.frames, 30);
    EXPECT_EQ(p.frames, sstest::count_pictures(path, h264)) << "every picture recorded decodes";
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clips, DriverClips,
                         ::testing::Values(ClipCase{"model3_h264", 3, "clip_h264.264", "h264", 1, "q264", ""},
                                           ClipCase{"model5_h264", 5, "clip_h264.264", "h264", 1, "q264", ""},
                                           ClipCase{"model5_mpeg4", 5, "clip_mpeg4.m4v", "mpeg4", 0, "qIVG", ""},
                                           ClipCase{"model2_h264", 2, "clip_h264.264", "h264", 1, "q264", ""},
                                           // Parameter sets aggregated in front of the IDR.
                                           ClipCase{"model3_h264_stap_a", 3, "clip_h264.264", "h264", 1, "q264",
                                                    "stap-a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverSession, CameraLostMidStreamThenReconnect) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264")});
    ASSERT_TRUE(camsim.running());
    auto s = source(5, 22, camsim.rtsp_port(), 1);
    ASSERT_EQ(s->__OpenChannel(1), 0);
    // Shows that packets were flowing before the camera stops, so the later failure comes from the
    // loss and not from a stream that never started.
    EXPECT_FALSE(record(*s, 300).headers.empty());
    int port = camsim.rtsp_port();
    camsim.stop();
    testsupport::LogCapture log;
    // Packets received before the stop may still come out first, so this reads on until the error
    // appears; record() returns as soon as it does.
    Recording r = record(*s, 3000);
    EXPECT_EQ(r.failure, STREAM_SESSION_ERR_CLOSED);
    EXPECT_TRUE(
        log.contains("Pelco1(22): reconnectting... due to fail!!, ret = " + std::to_string(STREAM_SESSION_ERR_CLOSED)));
    unsigned char buf[512];
    // The loss itself is reported once as STREAM_SESSION_ERR_CLOSED; the read after it gets the
    // general ERR_FAILED instead.
    EXPECT_EQ(s->__ReadStreamData(1, buf, sizeof buf), ERR_FAILED) << "the next read asks for the reconnect";
    // Closing succeeds even though the connection is already lost, and the source can then be
    // opened again. That attempt fails at the connect, since camsim no longer runs.
    EXPECT_EQ(s->__CloseChannel(1), 0);
    EXPECT_EQ(s->__OpenChannel(1), STREAM_SESSION_ERR_CONNECT) << "the camera at " << port << " is gone";
}

TEST_F(DriverSession, CloseThenReopenStreamsAgain) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264")});
    ASSERT_TRUE(camsim.running());
    auto s = source(3, 23, camsim.rtsp_port(), 1);
    // Both rounds use the same source and the same camera process, so anything the first close
    // leaves behind would show up in the second round.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(s->__OpenChannel(1), 0) << round;
        Recording r = record(*s, 700);
        EXPECT_EQ(r.failure, 0) << round;
        EXPECT_GT(r.headers.size(), 10u) << round;
        EXPECT_EQ(s->__CloseChannel(1), 0);
    }
}

TEST_F(DriverSession, LoginAndRefusals) {
    struct Case {
        const char* name;
        std::vector<std::string> camsim_args;
        Camera camera;
        int expected;
    };
    const std::vector<std::string> login{"--user", "admin", "--password", "s3cret"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a{"--clip", testsupport::test_data("clip_h264.264")};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    // Works on a copy of login, which every authentication case starts from.
    auto plus_login = [&](const char* auth) {
        std::vector<std::string> a = login;
        a.insert(a.end(), {"--auth", auth});
        return with(a);
    };
    // The 404 case starts camsim without a login and leaves the camera's user and password empty,
    // so the refusal comes from DESCRIBE and not from authentication.
    const Case cases[] = {
        {"basic", plus_login("basic"), {"admin", "s3cret"}, 0},
        {"digest", plus_login("digest"), {"admin", "s3cret"}, 0},
        {"digest, wrong password", plus_login("digest"), {"admin", "wrong"}, STREAM_SESSION_ERR_AUTH},
        {"DESCRIBE 404", with({"--fault", "status-describe=404"}), {}, STREAM_SESSION_ERR_NOT_FOUND},
    };
    int channel = 30;
    for (const Case& c : cases) {
        testsupport::CamsimProcess camsim(c.camsim_args);
        ASSERT_TRUE(camsim.running()) << c.name;
        // The increment comes first, so the cases run on channels 31 to 34, each with its own
        // source and camera.
        auto s = source(6, ++channel, camsim.rtsp_port(), 1, c.camera);
        // Set beforehand so that the check after the open can tell a cleared flag from one that
        // was never set: success must turn it false, a refusal must leave it true.
        s->reconnect = true;
        EXPECT_EQ(s->__OpenChannel(1), c.expected) << c.name;
        EXPECT_EQ(s->reconnect, c.expected != 0) << "only a connection clears reconnect: " << c.name;
        if (c.expected == 0) { EXPECT_FALSE(record(*s, 500).headers.empty()) << c.name; }
        s->__CloseChannel(1);
    }
}

}  // namespace
