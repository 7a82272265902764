// What the driver's own SOAP calls put on the wire: each case runs one driver
// operation against camsim and compares every request camsim received, byte
// for byte, with a request written out in tests/data/soap/requests/.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "camera_soap/camera_client.h"
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "pelco/control/settle_wait.h"
#include "pelco/source/pelco_media_source.h"
#include "tests/support/log_capture.h"
#include "tests/support/soap_camera.h"

namespace {

// Drives the media source's operations against a simulated camera and checks both sides of the
// exchange. DriverRequests.AsSent aims a source at the camera, runs the row's operation, and
// compares the logged POST requests with stored texts whose port is filled in by expected_request.
// Two further tests on the same fixture read the camera's state afterwards instead of the
// requests. The SoapClientSetup tests leave the driver's operations out and use
// prepare_soap_client and the generated client directly. The fixture installs no_settle as the
// settle hook so that waits cost no time.
void no_settle(unsigned) {}

// Channels apart from the other suites' keep the shared per-channel records apart.
int g_next_channel = 150;

// The stored requests and the expected camera state depend on these values: codes 17 and 18 come
// back as framerate 30 and resolution 1920 1080. Changing one means changing the expected data
// too. The model goes into umsid, and each call takes the next channel, starting at 150.
void aim(TPelcoMediaSource& src, const soaptest::Camera& camera, int model) {
    src.umsid = make_long_long(PELCO_VENDOR, model);
    src.ip_address = "127.0.0.1";
    src.port = camera.camsim.http_port();
    src.nvr_channel_id = g_next_channel++;
    src.rec_file_fmt = 1;  // H.264
    src.frame_rate = 17;   // 30 fps
    src.video_size = 18;   // 1920x1080
    src.video_quality = 5;
}

// The availability probe reads the camera from the test's tree; RTSP is left
// unanswered, as only the probe's request is looked at.
void probe(TPelcoMediaSource& src) {
    void** tree = xmltree_new();
    auto set = [&](const char* key, const std::string& value) {
        xmltree_set_str(tree, const_cast<char*>(value.c_str()), "connection", key, nullptr);
    };
    set("address", src.ip_address);
    set("port", std::to_string(src.port));
    set("rtsp_port", "1");
    src.TestAvailability(src.umsid, tree);
    // The tree stays the caller's, so it is freed here after the probe has returned.
    xmltree_free(tree);
}

struct WireCase {
    const char* name;
    const char* state;  // the camera, under tests/data/soap/
    int model;
    std::function<void(TPelcoMediaSource&)> drive;
    // The number has to match as well as the order: an extra or missing POST fails the case.
    std::vector<const char*> requests;  // under tests/data/soap/requests/, in the order sent
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

// The model decides what a push saves: nine settings for 0, twelve for 1, the frame rate alone for
// 2. Models 0 and 1 read both streams back after the save, making four requests, while model 2
// stops after two. A focus action sends its own stop, hence two requests. Preset indexes start at
// 0 in the driver and at 1 in the camera, so GoToPreset(0) runs preset 1.
const WireCase kWireCases[] = {
    {"PushSavesNineSettingsAndReadsBack",
     "camera_mpeg4_1080p30.state",
     0,
     [](auto& s) { s.set_video_config(); },
     {"query_stream0.http", "save_nine_settings.http", "query_stream0.http", "query_stream1.http"}},
    {"PushSavesTwelveSettingsForModel1",
     "camera_mpeg4_1080p30.state",
     1,
     [](auto& s) { s.set_video_config(); },
     {"query_stream0.http", "save_twelve_settings.http", "query_stream0.http", "query_stream1.http"}},
    {"PushSavesFrameRateOnlyForModel2",
     "camera_mpeg4_1080p30.state",
     2,
     [](auto& s) { s.set_video_config(); },
     {"query_stream0.http", "save_frame_rate_only.http"}},
    {"PanUpLeft", "", 0, [](auto& s) { s.PanTiltAction(true, false, true, false); }, {"velocity_up_left.http"}},
    {"StopPanTilt", "", 0, [](auto& s) { s.StopPanTilt(); }, {"velocity_stop.http"}},
    {"ZoomIn", "", 0, [](auto& s) { s.ZoomAction(2); }, {"zoom_in.http"}},
    {"StopZoom", "", 0, [](auto& s) { s.StopZoomAction(); }, {"zoom_stop.http"}},
    {"FocusNearPulse", "", 0, [](auto& s) { s.FocusAction(2); }, {"focus_near.http", "focus_stop.http"}},
    {"RecallFirstPreset", "", 0, [](auto& s) { s.GoToPreset(0); }, {"execute_preset1.http"}},
    {"PresetQuery",
     "camera_presets_ab_x.state",
     0,
     [](auto& s) {
         char t[512];
         s.get_pelco_preset_info(t);
     },
     {"query_scripts.http"}},
    {"AvailabilityProbe", "", 5, probe, {"query_stream0.http"}},
};

std::string expected_request(const char* file, int port) {
    std::string text = testsupport::read_text_file(testsupport::test_data(std::string("soap/requests/") + file));
    const std::string mark = "{port}";
    // Fills in every mark, as the simulator's port differs from run to run: with port 8080,
    // ":{port}" becomes ":8080". The search resumes at the digits just written, which cannot
    // contain the mark, so the loop ends.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), std::to_string(port));
    return text;
}

// Also serves the TEST_F cases below for its settle hook; those have no parameter and must not
// call GetParam().
class DriverRequests : public ::testing::TestWithParam<WireCase> {
protected:
    void SetUp() override { set_settle_hook_for_tests(no_settle); }
    void TearDown() override { set_settle_hook_for_tests(nullptr); }
};

TEST_P(DriverRequests, AsSent) {
    const WireCase& c = GetParam();
    soaptest::Camera camera(c.state);
    ASSERT_TRUE(camera.camsim.running());
    {
        // The source is destroyed before the log is read, so anything sent up to and including its
        // destruction is compared too.
        TPelcoMediaSource src;
        aim(src, camera, c.model);
        c.drive(src);
    }
    std::vector<soaptest::LoggedRequest> soap;
    // Keeps the SOAP calls, which are POSTs, and drops whatever else the camera logged.
    for (auto& r : camera.requests())
        if (r.request_line.rfind("POST ", 0) == 0) soap.push_back(r);
    // Fatal because the loop uses one index for both lists.
    ASSERT_EQ(soap.size(), c.requests.size());
    for (size_t i = 0; i < soap.size(); ++i) {
        SCOPED_TRACE(c.requests[i]);
        EXPECT_EQ(soap[i].bytes, expected_request(c.requests[i], camera.camsim.http_port()));
        EXPECT_EQ(soap[i].refusal, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, DriverRequests, ::testing::ValuesIn(kWireCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the camera holds after the driver's push: each saved setting in the
// value member the camera's interface gives it.
TEST_F(DriverRequests, SavedSettingsKeepTheirValueMembers) {
    soaptest::Camera camera("camera_mpeg4_1080p30.state");
    TPelcoMediaSource src;
    aim(src, camera, 1);
    ASSERT_EQ(src.set_video_config(), 0);
    const std::string state = camera.state();
    // The first twelve texts are the twelve settings model 1 saves. Each ends in a line break, so
    // 30 cannot match 300, and "imageProcessing string" followed by the break means an empty
    // value. The last text shows that stream 1 still has an empty name after the push to stream 0.
    for (const char* line : {"setting 0 descriptiveName string main\n", "setting 0 encoding string H264\n",
                             "setting 0 framerate decimal 30\n", "setting 0 resolution resolution 1920 1080\n",
                             "setting 0 imageProcessing string\n", "setting 0 sign bool false\n",
                             "setting 0 bitrate int 3600000\n", "setting 0 gop int 30\n", "setting 0 dscp int 34\n",
                             "setting 0 rateControl string CBR\n", "setting 0 profile string High\n",
                             "setting 0 gopStructure string IP\n", "stream 1\nsetting 1 descriptiveName string\n"})
        EXPECT_NE(state.find(line), std::string::npos) << line << "in\n" << state;
}

// The PTZ state the driver's actions leave in the camera.
TEST_F(DriverRequests, ActionsMoveTheCamera) {
    soaptest::Camera camera("camera_presets_ab_x.state");
    TPelcoMediaSource src;
    aim(src, camera, 3);
    // These flags are the reverse of the PanUpLeft row's.
    src.PanTiltAction(false, true, false, true);
    src.ZoomAction(1);
    src.GoToPreset(1);
    const std::string state = camera.state();
    EXPECT_NE(state.find("velocity 6000 -4000\n"), std::string::npos) << state;
    EXPECT_NE(state.find("zoom 1\n"), std::string::npos) << state;
    EXPECT_NE(state.find("script-ran PRESET2\n"), std::string::npos) << state;
    src.FocusAction(1);
    // Reads the state anew, since the copy above was taken before the focus action.
    EXPECT_NE(camera.state().find("focus 0\n"), std::string::npos) << "the pulse ends with a stop";
}

TEST(SoapClientSetup, TimeOutsInSeconds) {
    TPelcoMediaSource camera;
    camera.ip_address = "127.0.0.1";
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    ASSERT_TRUE(prepare_soap_client(client, endpoint, "http://%s:%d/control/StreamConfiguration-1", camera));
    EXPECT_EQ(client.soap->recv_timeout, 20);
    EXPECT_EQ(client.soap->send_timeout, 15);
    EXPECT_EQ(client.soap->connect_timeout, 15);
    EXPECT_EQ(client.soap->accept_timeout, 15);
    // The port was not set on the source, so the URL shows its default of 80.
    EXPECT_STREQ(client.soap_endpoint_url, "http://127.0.0.1:80/control/StreamConfiguration-1");
}

// A camera with no service at the path answers 404 without an envelope: the
// call fails.
TEST(SoapClientSetup, NotFoundFailsTheCall) {
    soaptest::Camera camera;
    TPelcoMediaSource target;
    target.ip_address = "127.0.0.1";
    target.port = camera.camsim.http_port();
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    ASSERT_TRUE(prepare_soap_client(client, endpoint, "http://%s:%d/control/StreamConfiguration-2", target));
    _ns1__GetCurrentConfiguration request;
    request.soap_default(nullptr);
    _ns1__GetCurrentConfigurationResponse response;
    // gSOAP hands back the HTTP status as the error code when the answer holds no envelope.
    EXPECT_EQ(client.__ns1__GetCurrentConfiguration(&request, &response), 404);
    auto log = camera.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].refusal, "404 no service at /control/StreamConfiguration-2");
}

TEST(SoapClientSetup, OversizedAddressMakesNoCall) {
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    TPelcoMediaSource camera;
    // 1100 letters, far over the 253 bytes a host name may have.
    camera.ip_address.assign(1100, 'a');
    EXPECT_FALSE(prepare_soap_client(client, endpoint, "http://%s:%d/control/StreamConfiguration-1", camera));
    EXPECT_EQ(client.soap, nullptr);
    _ns1__GetCurrentConfiguration request;
    request.soap_default(nullptr);
    _ns1__GetCurrentConfigurationResponse response;
    // After a refused setup the client has no context, and a call made anyway returns an error
    // instead of using the null pointer.
    EXPECT_EQ(client.__ns1__GetCurrentConfiguration(&request, &response), SOAP_EOM);
}

}  // namespace
