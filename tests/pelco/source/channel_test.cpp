// Channel open and close of the camera object and the availability test,
// against a real camsim: the push rule, the split by model, the hand-over to
// the host's receiver and what a close leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "host/msbinf.h"
#include "host/rtp_speeder.h"
#include "host/xmltree.h"
#include "pelco/control/settle_wait.h"
#include "pelco/pelco.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/port_range.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

// Stands in for the settle wait through the hook, so a step that would let the camera settle
// returns at once.
void no_settle(unsigned) {}

class Channel : public ::testing::Test {
protected:
    // Has to run before source() or connection_tree(), as both read camsim_. The log goes into
    // dir_, a fresh directory per test, so counts start at zero. A fault such as
    // "status-describe=404" is passed on as one argument after --fault; with an empty string the
    // option is left out.
    void start(const std::string& faults = "") {
        std::vector<std::string> args{"--clip", testsupport::test_data("clip_h264.264"), "--request-log",
                                      dir_.file("requests.log")};
        if (!faults.empty()) args.insert(args.end(), {"--fault", faults});
        camsim_ = std::make_unique<testsupport::CamsimProcess>(args);
        ASSERT_TRUE(camsim_->running());
    }
    void SetUp() override {
        ASSERT_TRUE(ports_.ok());
        set_settle_hook_for_tests(no_settle);
    }
    // The hook is set through a free function and not held by the fixture, so it has to be cleared
    // here or it would stay set for later tests.
    void TearDown() override { set_settle_hook_for_tests(nullptr); }

    // A source of model m on channel ch, configured as init would from a tree.
    std::unique_ptr<TPelcoMediaSource> source(int m, int ch, int stream_profiles) {
        testsupport::CameraTree tree;
        tree.camera(*camsim_)
            .set("rtp_port_base", ports_.base())
            .set("stream_profiles", stream_profiles)
            .set("nvr_channel_id", ch);
        // The second argument carries the model; 41 is the same in each make_long_long call of
        // these tests.
        return std::make_unique<TPelcoMediaSource>(make_long_long(41, m), tree.get());
    }
    // Reads the whole log anew on each call, so counts add up over a test. A test with several
    // opens has to compare a count from before with one from after.
    std::string requests() const { return testsupport::read_text_file(dir_.file("requests.log")); }

    testsupport::MsbRoot root_;
    testsupport::TempDir dir_;
    // Channel 1 gets base + 28 and channel 14, the highest used here, base + 340, so a test with a
    // higher channel number needs a range that reaches that far.
    testsupport::PortRange ports_;  // client ports: base + 24 x channel + 4
    // Declared last and so destroyed first: the simulator is gone before the directory holding its
    // request log and before the port range.
    std::unique_ptr<testsupport::CamsimProcess> camsim_;
};

TEST_F(Channel, Model0StreamsIntoTheReceiverAndCloseEndsBothSessions) {
    start();
    auto s = source(0, 1, 3);
    ASSERT_EQ(s->__OpenChannel(1), 0);
    EXPECT_NE(s->media_rtsp_sess, nullptr);
    EXPECT_NE(s->video_rtp_sess, nullptr);
    EXPECT_EQ(testsupport::count_of(requests(), "GetCurrentConfiguration"), 0) << "profile 3 never pushes";
    unsigned char buf[2048];
    unsigned int seq = 0;
    int got = 0;
    // Packets arrive some time after the open returns, hence the polling, every 10 ms for at most
    // 5 seconds. The loop ends on any answer other than 0, so a negative one stops it at once and
    // then fails the check for got > 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got == 0 && std::chrono::steady_clock::now() < deadline) {
        got = rtp_speeder_get_data(1, buf, sizeof buf, seq, 0);
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(got, 0) << "the camera's packets reach the host's receiver";
    EXPECT_EQ(s->__CloseChannel(1), 0);
    EXPECT_EQ(s->media_rtsp_sess, nullptr);
    EXPECT_EQ(s->video_rtp_sess, nullptr);
    EXPECT_EQ(s->__CloseChannel(1), 0) << "a second close ends nothing";
    // One TEARDOWN after two closes shows that the second close sent nothing to the camera.
    EXPECT_EQ(testsupport::count_of(requests(), "TEARDOWN"), 1);
}

TEST_F(Channel, PushRuleByStreamProfile) {
    start();
    struct Case {
        int stream_profiles;
        int configured_tag;  // what the host answers for the channel
        bool pushes;
    };
    // Profile 3 does not push even with tag 1, profile 1 pushes just when the tag is 1, and
    // profiles 0 and 2 push with tag 0. Profile 1 therefore appears twice, once for each tag.
    const Case cases[] = {{3, 1, false}, {1, 0, false}, {1, 1, true}, {0, 0, true}, {2, 0, true}};
    int ch = 2;
    for (const Case& c : cases) {
        // The cases run on channels 3 to 7. A channel of its own gives each case its own tag and
        // client ports, so nothing carries over from the case before.
        ++ch;
        cmsf_set_configured_tag(ch, c.configured_tag);
        auto s = source(0, ch, c.stream_profiles);
        int before = testsupport::count_of(requests(), "GetCurrentConfiguration");
        EXPECT_EQ(s->__OpenChannel(1), 0) << "profile " << c.stream_profiles;
        // Asks whether the count rose and not by how much, so a push may read the configuration
        // more than once.
        EXPECT_EQ(testsupport::count_of(requests(), "GetCurrentConfiguration") > before, c.pushes)
            << "profile " << c.stream_profiles << " tag " << c.configured_tag;
        s->__CloseChannel(1);
    }
}

TEST_F(Channel, AFailedPushFailsTheOpenBeforeAnyConnection) {
    start("soap-fault=GetCurrentConfiguration");
    // Profile 0 is one of those that push, so the open reaches the faulty SOAP call. No DESCRIBE
    // in the log then proves that the RTSP side was not started.
    auto s = source(0, 9, 0);
    EXPECT_EQ(s->__OpenChannel(1), ERR_FAILED);
    EXPECT_EQ(s->media_rtsp_sess, nullptr);
    EXPECT_EQ(testsupport::count_of(requests(), "DESCRIBE"), 0);
}

TEST_F(Channel, OnlyTheMainVideoStreamOpens) {
    start();
    auto s = source(0, 10, 3);
    // Besides 0 and 2 the list has 5 (binary 101) and ~0, which both have the lowest bit set: a
    // test of that bit alone, instead of a comparison with 1, would let them through. Closing a
    // stream that was refused still answers 0.
    for (unsigned long long stream : {0ULL, 2ULL, 5ULL, ~0ULL}) {
        EXPECT_EQ(s->__OpenChannel(stream), ERR_NO_STREAM) << stream;
        EXPECT_EQ(s->__CloseChannel(stream), 0) << stream;
    }
    EXPECT_EQ(testsupport::count_of(requests(), "DESCRIBE"), 0);
}

TEST_F(Channel, StreamSessionModelsAnswerWhatTheSessionAnswers) {
    start("status-describe=404");
    for (int m : {2, 3, 4, 5, 6}) {
        auto s = source(m, 11, 3);
        // Set by hand before the open, so that the two checks below can tell the failed open,
        // which must keep the flag, from the close, which must clear it.
        s->reconnect = true;
        // A camera without the stream: the session's own answer comes back unchanged.
        EXPECT_EQ(s->__OpenChannel(1), STREAM_SESSION_ERR_NOT_FOUND) << m;
        EXPECT_TRUE(s->reconnect) << "a failed connection leaves reconnect as it was";
        // Models 2 and 4 have the speeder marked as started although the open failed, so a failed
        // open still has to be followed by a close.
        EXPECT_EQ(s->rtsp_speeder_started, m == 2 || m == 4) << m;
        EXPECT_EQ(s->__CloseChannel(1), 0);
        EXPECT_FALSE(s->reconnect);
    }
}

TEST_F(Channel, RtspFailureIsLoggedAndLeavesNoSession) {
    start("status-describe=404");
    // Has to exist before the open, whose log line it collects. That line carries the inner result
    // -13, while the caller gets ERR_RTSP_CONNECT.
    testsupport::LogCapture log;
    auto s = source(0, 12, 3);
    EXPECT_EQ(s->__OpenChannel(1), ERR_RTSP_CONNECT);
    EXPECT_TRUE(log.contains("pelco(12) create_rtp_connection for video ret=-13"));
    EXPECT_EQ(s->media_rtsp_sess, nullptr);
    EXPECT_EQ(s->video_rtp_sess, nullptr);
}

// ---- availability test ----

class Availability : public Channel {
protected:
    // Builds the host's "connection" branch with numbers stored as text. The port is a parameter
    // so that a test can point at one where no camera answers. The caller owns the tree and frees
    // it with xmltree_free.
    void** connection_tree(int http_port, int m_channel) {
        void** tree = xmltree_new();
        auto set = [&](const char* key, const std::string& value) {
            xmltree_set_str(tree, const_cast<char*>(value.c_str()), "connection", key, nullptr);
        };
        set("address", "127.0.0.1");
        set("port", std::to_string(http_port));
        set("rtsp_port", std::to_string(camsim_->rtsp_port()));
        set("rtp_port_base", std::to_string(ports_.base()));
        set("nvr_channel_id", std::to_string(m_channel));
        return tree;
    }
    void TearDown() override {
        // The pause answer is kept by the host side and not by the fixture; without the reset a
        // refusal set in one test would reach the next.
        cmsf_set_pause_answer(0);
        Channel::TearDown();
    }
};

TEST_F(Availability, AnsweringModel0CameraPassesAndIsClosedAgain) {
    start();
    void** tree = connection_tree(camsim_->http_port(), 13);
    // Built without a tree, so the channel number 13 checked below can only come from the tree
    // given to TestAvailability.
    TPelcoMediaSource s;
    EXPECT_EQ(s.TestAvailability(make_long_long(41, 0), tree), 0);
    EXPECT_EQ(s.nvr_channel_id, 13);
    EXPECT_EQ(s.frame_rate, 30);
    EXPECT_FALSE(s.test_connection);
    EXPECT_EQ(s.media_rtsp_sess, nullptr);
    EXPECT_EQ(s.video_rtp_sess, nullptr);
    EXPECT_EQ(testsupport::count_of(requests(), "TEARDOWN"), 1);
    xmltree_free(tree);
}

TEST_F(Availability, FailuresByStage) {
    start();
    struct Case {
        const char* name;
        bool camera_port;  // false: a port nobody listens on
        int pause_answer;
        int model;
        int expected;
    };
    // The order of the stages shows in the second case: both the SOAP probe and the pause would
    // fail, and ERR_SOAP_PROBE is the answer, so the probe comes first. The third case has the
    // same pause answer with a camera that replies, which brings the pause error out.
    const Case cases[] = {
        {"camera does not answer SOAP", false, 0, 0, ERR_SOAP_PROBE},
        {"SOAP failure comes before the pause", false, 5, 0, ERR_SOAP_PROBE},
        {"host refuses the pause", true, 5, 0, ERR_RTP_DATA_PAUSE},
        {"stream session model connects", true, 0, 5, 0},
    };
    for (const Case& c : cases) {
        // Set on every pass, so the 5 of the third case does not spill into the fourth.
        cmsf_set_pause_answer(c.pause_answer);
        void** tree = connection_tree(c.camera_port ? camsim_->http_port() : 1, 14);
        TPelcoMediaSource s;
        EXPECT_EQ(s.TestAvailability(make_long_long(41, c.model), tree), c.expected) << c.name;
        EXPECT_FALSE(s.test_connection) << c.name;
        xmltree_free(tree);
    }
}

TEST_F(Availability, EmptyConnectionBranchUsesTheDefaults) {
    start();
    void** tree = xmltree_new();
    TPelcoMediaSource s;
    // The call fails at the SOAP probe, yet the fields hold the defaults afterwards: the tree is
    // read into the source before the camera is contacted.
    EXPECT_EQ(s.TestAvailability(0, tree), ERR_SOAP_PROBE);
    EXPECT_EQ(s.port, 80);
    EXPECT_EQ(s.rtsp_port, 554);
    EXPECT_EQ(s.rtp_port_base, 40000);
    EXPECT_EQ(s.nvr_channel_id, 0);
    EXPECT_EQ(s.ip_address, "");
    xmltree_free(tree);
}

}  // namespace
