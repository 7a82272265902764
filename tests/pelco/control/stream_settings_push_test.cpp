// The stream settings push against a real simulated camera: camera state x
// model x host codes -> result, saves, the list saved, waits and log lines.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "camera_soap/camera_client.h"
#include "host/media_helpers.h"
#include "pelco/control/frame_rate_gate.h"
#include "pelco/control/settle_wait.h"
#include "pelco/source/pelco_media_source.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/soap_camera.h"
#include "tests/support/soap_request_log.h"
#include "tests/support/temp_dir.h"

namespace {

// The settle hook receives just the seconds, so the count of waits has to live in a global.
int g_settles = 0;
// Called through the settle hook; the wait asked for after a save must be 5 seconds.
void count_settle(unsigned seconds) {
    EXPECT_EQ(seconds, 5u);
    ++g_settles;
}

// The host's numeric codes, not the values themselves. The defaults describe what
// camera_h264_1080p30.state already holds, so changing one would alter the expected requests and
// lists of the rows that use kDefault.
struct HostCodes {
    int32_t rec_file_fmt = 1;  // H.264
    int32_t frame_rate = 17;   // 30 fps
    int32_t video_size = 18;   // 1920x1080
    int32_t video_quality = 5;
};

// A channel per case keeps the frame-rate gate of models 2 and 4 apart.
int g_next_channel = 10;

using soaptest::Camera;

// Sets the fields directly, without a start call: where the camera is, which model to act as, and
// the four codes to push. It has to run before set_video_config.
void configure(TPelcoMediaSource& src, int model, int port, int channel, const HostCodes& codes) {
    src.umsid = make_long_long(PELCO_VENDOR, model);
    src.ip_address = "127.0.0.1";
    src.port = port;
    src.nvr_channel_id = channel;
    src.rec_file_fmt = codes.rec_file_fmt;
    src.frame_rate = codes.frame_rate;
    src.video_size = codes.video_size;
    src.video_quality = codes.video_quality;
}

// Text between open and close after from, "" when absent; from moves past close.
std::string between(const std::string& text, const std::string& open, const std::string& close, size_t& from) {
    // from works as a cursor: after a hit it stands behind the closing tag, so repeated calls walk
    // through a text. After a miss it is npos, and a further call from there finds nothing either.
    // In "<id>0</id>" the first call returns "0" and leaves from at 10.
    size_t a = text.find(open, from);
    if (a == std::string::npos) return from = std::string::npos, "";
    a += open.size();
    size_t b = text.find(close, a);
    if (b == std::string::npos) return from = std::string::npos, "";
    from = b + close.size();
    return text.substr(a, b - a);
}

// "name=member:value" of one <setting> body: the value member it was sent in
// and its text, WxH for a resolution.
std::string describe_setting(const std::string& setting) {
    // Expects the name element first and the value element straight after it. at then stands at
    // the value, and rest begins with that element's tag.
    size_t at = 0;
    std::string out = between(setting, "<name>", "</name>", at) + "=";
    std::string rest = setting.substr(at);
    // rfind with position 0 tests just the start of the text. A resolution is handled apart
    // because its value is two nested elements and not plain text.
    if (rest.rfind("<resolutionValue>", 0) == 0) {
        size_t r = 0;
        std::string w = between(rest, "<width>", "</width>", r);
        return out + "resolutionValue:" + w + "x" + between(rest, "<height>", "</height>", r);
    }
    // Finds the end of the value's opening tag. With no tag at all, the result is the name and "="
    // alone.
    size_t tag_end = rest.find('>');
    if (rest.size() < 2 || tag_end == std::string::npos) return out;
    // An empty value may be sent as a self-closing element. For <stringValue/> the cut drops "<",
    // "/" and ">", giving "stringValue:", the same text as for an open and close pair with nothing
    // between.
    if (rest[tag_end - 1] == '/') return out + rest.substr(1, tag_end - 2) + ":";
    std::string tag = rest.substr(1, tag_end - 1);
    size_t v = 0;
    return out + tag + ":" + between(rest, "<" + tag + ">", "</" + tag + ">", v);
}

// "0:name=value,...|1:..." for the list of a SaveAllSettings request body.
std::string describe_saved_list(const std::string& body) {
    // The outer loop walks the streams and the inner one the settings of a stream, both in the
    // order sent. The comparison with the expected lists therefore checks order as well as
    // content.
    std::string out;
    size_t at = 0;
    while (at != std::string::npos) {
        std::string entry = between(body, "<streamIDSettings>", "</streamIDSettings>", at);
        // A miss sets the cursor to npos. Leaving here, before anything is appended, keeps an
        // empty entry off the end of the text.
        if (at == std::string::npos) break;
        // A second cursor, local to this stream. The id is read first, so the search for settings
        // starts behind it.
        size_t e = 0;
        if (!out.empty()) out += "|";
        out += between(entry, "<id>", "</id>", e) + ":";
        bool first = true;
        while (e != std::string::npos) {
            std::string setting = between(entry, "<setting>", "</setting>", e);
            if (e == std::string::npos) break;
            out += (first ? "" : ",") + describe_setting(setting);
            first = false;
        }
    }
    return out;
}

// Stream 0 gets nine settings. Stream 1 gets just an empty descriptiveName, the form in which the
// second stream is emptied. The bit rate 3600000 is the middle of the accepted band 3200000 to
// 4000000.
const char kFullList0[] =
    "0:descriptiveName=stringValue:main,encoding=stringValue:H264,framerate=decimalValue:30,resolution=resolutionValue:"
    "1920x1080,imageProcessing=stringValue:,sign=booleanValue:false,"
    "bitrate=intValue:3600000,gop=intValue:30,dscp=intValue:34|1:descriptiveName=stringValue:";
// The list of model 1: the same nine settings followed by rateControl, profile and gopStructure.
const char kFullList1[] =
    "0:descriptiveName=stringValue:main,encoding=stringValue:H264,framerate=decimalValue:30,resolution=resolutionValue:"
    "1920x1080,imageProcessing=stringValue:,sign=booleanValue:false,"
    "bitrate=intValue:3600000,gop=intValue:30,dscp=intValue:34,rateControl=stringValue:CBR,profile=stringValue:High,"
    "gopStructure=stringValue:IP|1:descriptiveName=stringValue:";
// The list of models 3, 5 and 6. It differs from the first one in the bit rate alone, which is
// 250000 whatever band the quality would give.
const char kFixedList[] =
    "0:descriptiveName=stringValue:main,encoding=stringValue:H264,framerate=decimalValue:30,resolution=resolutionValue:"
    "1920x1080,imageProcessing=stringValue:,sign=booleanValue:false,"
    "bitrate=intValue:250000,gop=intValue:30,dscp=intValue:34|1:descriptiveName=stringValue:";
// The list of models 2 and 4: one stream with one setting. The value is 10 in a row whose host
// code stands for 30 fps, so it cannot be worked out from that code.
const char kFrameRateOnly[] = "0:framerate=decimalValue:10";

// One camera state and set of host codes, run for every model listed, with everything the push is
// expected to do. Models may share a row only if all of these expectations hold for each of them.
struct PushCase {
    const char* name;
    std::vector<int> models;
    const char* state;  // under tests/data/soap/
    // Faults may be limited to one operation and one call of it:
    // soap-fault=GetCurrentConfiguration@2 hits the second query. That is stream 1 if stream 0
    // matched, or the read-back of stream 0 if a save came between.
    const char* faults;
    HostCodes codes;
    int result;
    // Counts GetCurrentConfiguration requests. Matching streams cost 2, one for each id. A
    // difference in stream 0 stops after 1, and the read-back after the save adds 2, giving 3. A
    // difference in stream 1 is found at the second query, giving 4.
    int queries;
    int saves;
    const char* saved_list;              // the first save's list; null: not checked
    std::vector<const char*> lines;      // each must be logged ("%d" is the channel)
    std::vector<const char*> not_lines;  // none may be logged
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

// Takes format, frame rate, size and quality, in that order, for rows that depart from the
// defaults. The values are codes: rate 17 is 30 fps and 18 is 8.333 fps.
HostCodes codes(int32_t fmt, int32_t rate, int32_t size, int32_t quality) {
    return HostCodes{fmt, rate, size, quality};
}
const HostCodes kDefault{};

// The bit rate band follows from the quality and the camera's maximum: quality 5 with 8000000
// gives 3200000 to 4000000, both ends included, and quality 15 gives the maximum itself. Comparing
// stops at the first difference, in the order the camera lists its settings, so later ones are not
// logged. If the camera still differs after one save, a second save follows and the push returns 0
// without reading again. A failed query or save gives -1.
const PushCase kPushCases[] = {
    {"MatchingCameraIsLeftAlone",
     {0, 1, 2, 4},
     "camera_h264_1080p30.state",
     "",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) __ns1__GetCurrentConfiguration succ, id=0", "pelco(%d) __ns1__GetCurrentConfiguration succ, id=1",
      "pelco(%d) option_size = 2", "pelco(%d) bitrate option:", "pelco(%d) max bitrate=8000000, min bitrate=0",
      "pelco(%d) max gop=150, min gop=1", "setting size = 6", "pelco(%d) old codec = H264",
      "pelco(%d) old frame rate=30", "pelco(%d) old resolution = 1920x1080",
      "pelco(%d) old bitrate = 3600000, range is 3200000 ~ 4000000", "pelco(%d) old gop = 30"},
     {"pelco(%d) change stream 2 to empty"}},
    {"FixedRateModelsCompareTheRateTheySave",
     {3, 5, 6},
     "camera_h264_1080p30_fixed_rate.state",
     "",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) old bitrate = 250000, range is 250000 ~ 250000"},
     {"pelco(%d) change bitrate"}},
    {"CodecDiffersSavedOnceThenVerified",
     {0},
     "camera_mpeg4_1080p30.state",
     "",
     kDefault,
     0,
     3,
     1,
     kFullList0,
     {"pelco(%d) old codec = MPEG4", "pelco(%d) change codec to H264", "pelco(%d) new_br = 3600000",
      "pelco(%d) new_gop = 30", "pelco(%d) set_video_config: __ns1__SaveAllSettings()  succ"},
     {}},
    {"Model1SavesTwelveSettings", {1}, "camera_mpeg4_1080p30.state", "", kDefault, 0, 3, 1, kFullList1, {}, {}},
    {"FixedRateModelsSaveTheirRateOnce",
     {3, 5, 6},
     "camera_mpeg4_1080p30.state",
     "",
     kDefault,
     0,
     3,
     1,
     kFixedList,
     {"pelco(%d) new_br = 250000"},
     {}},
    {"ReducedModelsSaveFrameRateOnlyNoReadBack",
     {2, 4},
     "camera_mpeg4_1080p30.state",
     "",
     kDefault,
     0,
     1,
     1,
     kFrameRateOnly,
     {"pelco(%d) new_br = 3600000", "pelco(%d) new_gop = 30"},
     {}},
    {"CameraKeepsItsSettingsTwoSavesNoThirdRead",
     {0},
     "camera_mpeg4_1080p30.state",
     "ignore-save",
     kDefault,
     0,
     2,
     2,
     kFullList0,
     {},
     {}},
    {"Model1WithoutH264HasNoList",
     {1},
     "camera_h264_1080p30.state",
     "",
     codes(0, 17, 18, 5),
     -1,
     1,
     0,
     nullptr,
     {"pelco(%d) change codec to MPEG4", "pelco(%d) new_StreamIDSettingsList, rec_file_fmt=0",
      "pelco(%d) new_StreamIDSettingsList fail"},
     {"pelco(%d) new_br = 3600000"}},
    {"Model1WithoutH264MatchingIsFine",
     {1},
     "camera_mpeg4_1080p30.state",
     "",
     codes(0, 17, 18, 5),
     0,
     2,
     0,
     nullptr,
     {},
     {}},
    {"FirstDifferenceOnlyIsReported",
     {0},
     "camera_bitrate_before_codec.state",
     "",
     kDefault,
     0,
     3,
     1,
     kFullList0,
     {"pelco(%d) old bitrate = 100, range is 3200000 ~ 4000000", "pelco(%d) change bitrate"},
     {"pelco(%d) old codec = MPEG4", "pelco(%d) change codec to H264"}},
    {"SecondStreamBusyIsEmptied",
     {0},
     "camera_second_stream_busy.state",
     "",
     kDefault,
     0,
     4,
     1,
     kFullList0,
     {"pelco(%d) change stream 2 to empty"},
     {}},
    {"SecondStreamWithoutSettingsIsEmptied",
     {0},
     "camera_second_stream_missing.state",
     "",
     kDefault,
     0,
     4,
     1,
     kFullList0,
     {"pelco(%d) change stream 2 to empty"},
     {}},
    {"FrameRateComparedAsText",
     {0},
     "camera_frame_rate_fraction.state",
     "",
     kDefault,
     0,
     3,
     1,
     kFullList0,
     {"pelco(%d) old frame rate=30.0", "pelco(%d) change frame rate to 30"},
     {}},
    {"StoredDefaultFrameRateMeansThirty",
     {0, 2},
     "camera_h264_1080p30.state",
     "",
     codes(1, 30, 18, 5),
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) old frame rate=30"},
     {"pelco(%d) change frame rate to 30"}},
    {"FrameRateWithoutGopSkipsGop",
     {0},
     "camera_8333_fps.state",
     "",
     codes(1, 18, 18, 5),
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) old gop = 99", "pelco(%d) frame-rate code 18 has no GOP length, not compared"},
     {}},
    {"QualityAboveTenSavesTheCameraMaximum",
     {0},
     "camera_h264_1080p30.state",
     "",
     codes(1, 17, 18, 15),
     0,
     3,
     1,
     nullptr,
     {"pelco(%d) old bitrate = 3600000, range is 8000000 ~ 8000000", "pelco(%d) new_br = 8000000"},
     {}},
    {"BitRateAtTheBandsLowerEnd",
     {0},
     "camera_bitrate_at_band_lower.state",
     "",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) old bitrate = 3200000, range is 3200000 ~ 4000000"},
     {"pelco(%d) change bitrate"}},
    {"BitRateAtTheBandsUpperEnd",
     {0},
     "camera_bitrate_at_band_upper.state",
     "",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {},
     {"pelco(%d) change bitrate"}},
    {"BitRateOneBelowTheBand",
     {0},
     "camera_bitrate_below_band.state",
     "",
     kDefault,
     0,
     3,
     1,
     kFullList0,
     {"pelco(%d) change bitrate"},
     {}},
    {"BitRateOneAboveTheBand",
     {0},
     "camera_bitrate_above_band.state",
     "",
     kDefault,
     0,
     3,
     1,
     kFullList0,
     {"pelco(%d) change bitrate"},
     {}},
    {"NoBitRateRangeSkipsBitRate",
     {0},
     "camera_no_bitrate_range.state",
     "",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) old bitrate = 3600000, camera range 0 ~ 0 unusable, not compared"},
     {"pelco(%d) change bitrate"}},
    {"SettingsWithoutTheirValuePassedOver",
     {0},
     "camera_settings_without_values.state",
     "",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"pelco(%d) bitrate option:"},
     {"pelco(%d) old codec = ", "pelco(%d) max bitrate=0, min bitrate=0"}},
    {"ThousandsOfSettings",
     {0},
     "camera_h264_1080p30.state",
     "many-settings=5000",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"setting size = 5006"},
     {}},
    {"SlowCameraIsWaitedFor", {0}, "camera_h264_1080p30.state", "slow=1", kDefault, 0, 2, 0, nullptr, {}, {}},
    {"AnswerWithoutResult",
     {0},
     "camera_h264_1080p30.state",
     "no-result=GetCurrentConfiguration:1",
     kDefault,
     0,
     2,
     0,
     nullptr,
     {"TPelcoMediaSource::get_old_setting setting_size fail"},
     {"pelco(%d) option_size = 2"}},
    {"SoapFaultOnQuery",
     {0, 2},
     "camera_h264_1080p30.state",
     "soap-fault",
     kDefault,
     -1,
     1,
     0,
     nullptr,
     {"pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0"},
     {}},
    {"Http500",
     {0},
     "camera_h264_1080p30.state",
     "http-500",
     kDefault,
     -1,
     1,
     0,
     nullptr,
     {"pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0"},
     {}},
    {"Http401",
     {0},
     "camera_h264_1080p30.state",
     "http-401",
     kDefault,
     -1,
     1,
     0,
     nullptr,
     {"pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0"},
     {}},
    {"GarbageXml",
     {0},
     "camera_h264_1080p30.state",
     "malformed",
     kDefault,
     -1,
     1,
     0,
     nullptr,
     {"pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0"},
     {}},
    {"ConnectionClosed",
     {0},
     "camera_h264_1080p30.state",
     "close",
     kDefault,
     -1,
     1,
     0,
     nullptr,
     {"pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0"},
     {}},
    {"SecondStreamQueryFails",
     {0},
     "camera_h264_1080p30.state",
     "soap-fault=GetCurrentConfiguration@2",
     kDefault,
     -1,
     2,
     0,
     nullptr,
     {"pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=1"},
     {}},
    {"SaveFailsNoWait",
     {0, 4},
     "camera_mpeg4_1080p30.state",
     "soap-fault=SaveAllSettings",
     kDefault,
     -1,
     1,
     1,
     nullptr,
     {"pelco(%d) set_video_config fail"},
     {"pelco(%d) set_video_config: __ns1__SaveAllSettings()  succ"}},
    {"VerifyFailsAfterSave",
     {0},
     "camera_mpeg4_1080p30.state",
     "soap-fault=GetCurrentConfiguration@2",
     kDefault,
     -1,
     2,
     1,
     kFullList0,
     {"pelco(%d) set_video_config: __ns1__SaveAllSettings()  succ",
      "pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0"},
     {}},
};

// Puts the whole log, one line per row, into the failure message of a missing line.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Replaces the first %d with the channel; the table's lines hold no more than one.
std::string with_channel(const char* line, int channel) {
    std::string text = line;
    auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(channel));
    return text;
}

// Installs the settle hook around a test. Resetting it to null in TearDown matters because the
// hook is shared by the whole program, and tests outside this fixture would otherwise go on
// counting.
class StreamSettingsPush : public ::testing::TestWithParam<PushCase> {
protected:
    void SetUp() override {
        g_settles = 0;
        set_settle_hook_for_tests(count_settle);
    }
    void TearDown() override { set_settle_hook_for_tests(nullptr); }
};

TEST_P(StreamSettingsPush, Case) {
    const PushCase& c = GetParam();
    for (int model : c.models) {
        SCOPED_TRACE("model " + std::to_string(model));
        Camera camera(c.state, c.faults);
        ASSERT_TRUE(camera.camsim.running());
        // Needed for correctness with models 2 and 4: the gate remembers the last frame-rate code
        // of a channel, so a reused channel could skip the push and leave the request counts at 0.
        const int channel = g_next_channel++;
        // SetUp runs once per row, not once per model, so the count has to be cleared again here.
        g_settles = 0;
        int result = 0;
        std::string log_text;
        testsupport::LogCapture log;
        {
            // The block ends the source's life before the requests and the log are read, so
            // anything it does on destruction is included in the checks.
            TPelcoMediaSource src;
            configure(src, model, camera.camsim.http_port(), channel, c.codes);
            result = src.set_video_config();
        }
        EXPECT_EQ(result, c.result);
        auto requests = camera.requests();
        EXPECT_EQ(soaptest::count_operation(requests, "GetCurrentConfiguration"), c.queries);
        EXPECT_EQ(soaptest::count_operation(requests, "SaveAllSettings"), c.saves);
        // A wait follows only a save that the camera answered. Rows whose fault text names
        // SaveAllSettings therefore expect none. "ignore-save" does not match that text: such a
        // save is answered but has no effect, so both of its waits count.
        const bool save_answered = c.saves > 0 && std::string(c.faults).find("SaveAllSettings") == std::string::npos;
        EXPECT_EQ(g_settles, save_answered ? c.saves : 0);
        // Compares the first save and then leaves the loop. Where a row expects two saves, the
        // second is covered by the count alone.
        if (c.saved_list) {
            for (const auto& r : requests) {
                if (r.operation() != "SaveAllSettings") continue;
                EXPECT_EQ(describe_saved_list(r.body), c.saved_list);
                break;
            }
        }
        for (const char* line : c.lines)
            EXPECT_TRUE(log.contains(with_channel(line, channel))) << line << "\n" << joined(log.lines());
        for (const char* line : c.not_lines) {
            // Forbidden lines are matched from the start of a log line. "pelco(%d) old codec = "
            // thus rules out that line whatever codec follows.
            std::string text = with_channel(line, channel);
            for (const auto& l : log.lines()) EXPECT_EQ(l.rfind(text, 0), std::string::npos) << l;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, StreamSettingsPush, ::testing::ValuesIn(kPushCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes over the settle hook of the base fixture. These are plain TEST_F tests without a table
// row, so they must not call GetParam.
class FrameRateGate : public StreamSettingsPush {};

// Builds a new source for every push. What a second push remembers of the first must therefore
// come from the per-channel table and not from the object.
int run_push(int model, int port, int channel, int32_t frame_rate) {
    HostCodes c;
    c.frame_rate = frame_rate;
    TPelcoMediaSource src;
    configure(src, model, port, channel, c);
    return src.set_video_config();
}

// The first push costs a query and a save, the repeat costs nothing, and the new code 14 costs two
// more, which makes 4. The table holds the code pushed last.
TEST_F(FrameRateGate, SameCodeTwiceContactsTheCameraOnce) {
    for (int model : {2, 4}) {
        Camera camera("camera_mpeg4_1080p30.state", "");
        const int channel = g_next_channel++;
        EXPECT_EQ(run_push(model, camera.camsim.http_port(), channel, 13), 0);
        EXPECT_EQ(sg_s32FrameRate[channel], 13);
        EXPECT_EQ(run_push(model, camera.camsim.http_port(), channel, 13), 0);
        EXPECT_EQ(camera.requests().size(), 2u);  // one query, one save
        EXPECT_EQ(run_push(model, camera.camsim.http_port(), channel, 14), 0);
        EXPECT_EQ(sg_s32FrameRate[channel], 14);
        EXPECT_EQ(camera.requests().size(), 4u);
    }
}

// The code is recorded even though the push fails. The second push with code 13 then returns 0
// without contacting the camera, so its 0 does not mean that the settings arrived.
TEST_F(FrameRateGate, FailedPushIsNotRetriedWithTheSameCode) {
    Camera camera("camera_h264_1080p30.state", "soap-fault");
    const int channel = g_next_channel++;
    EXPECT_EQ(run_push(2, camera.camsim.http_port(), channel, 13), -1);
    EXPECT_EQ(run_push(2, camera.camsim.http_port(), channel, 13), 0);
    EXPECT_EQ(camera.requests().size(), 1u);
}

// Without a table entry nothing can be remembered, so both pushes reach the camera with a query
// and a save, 4 requests in all. "ignore-save" leaves the camera's settings as they were, so the
// second push finds the same difference again.
TEST_F(FrameRateGate, ChannelOutsideTheTableHasNoGate) {
    for (int channel : {-1, PELCO_MAX_CHANNELS, 100000}) {
        Camera camera("camera_mpeg4_1080p30.state", "ignore-save");
        testsupport::LogCapture log;
        EXPECT_EQ(run_push(4, camera.camsim.http_port(), channel, 13), 0);
        EXPECT_EQ(run_push(4, camera.camsim.http_port(), channel, 13), 0);
        EXPECT_EQ(camera.requests().size(), 4u);
        EXPECT_TRUE(log.contains(with_channel("pelco(%d) frame-rate gate skipped: channel outside 0..191", channel)));
    }
}

TEST_F(StreamSettingsPush, CameraDown) {
    // A port that was just ours and is closed now: the connection is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and bind lets the system choose a free one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer and writes the real length back, so it must
    // be set before the call.
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Fetches the port that the system chose; until then addr still holds 0.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(fd);
    testsupport::LogCapture log;
    const int channel = g_next_channel++;
    // The port is stored in network byte order and has to be turned back for the source, which
    // takes a plain number.
    EXPECT_EQ(run_push(0, ntohs(addr.sin_port), channel, 17), -1);
    EXPECT_TRUE(
        log.contains(with_channel("pelco(%d) get_old_setting: __ns1__GetCurrentConfiguration fail, id=0", channel)));
    // The push ends at the first query, so there is no save and nothing to wait for.
    EXPECT_EQ(g_settles, 0);
}

// A model without a list gives null, and delete_StreamIDSettingsList is called with null as well,
// as a caller that does not check would do.
TEST(StreamSettingsList, UnknownModelHasNoList) {
    TPelcoMediaSource src;
    src.umsid = make_long_long(PELCO_VENDOR, 7);
    EXPECT_EQ(src.new_StreamIDSettingsList(), nullptr);
    src.delete_StreamIDSettingsList(nullptr);
}

// Builds the list directly, without a camera, with two codes that lack an entry. A setting without
// an entry is left out and logged, and the rest of the list is still built.
TEST(StreamSettingsList, CodesWithoutEntriesAreLeftOut) {
    TPelcoMediaSource src;
    src.umsid = make_long_long(PELCO_VENDOR, 1);
    src.nvr_channel_id = 3;
    src.rec_file_fmt = 1;
    src.frame_rate = 18;  // 8.333 fps: no GOP
    src.video_size = 19;  // 800x448: no profile
    src.video_quality = 5;
    // Set by hand because no camera is queried here. With a maximum of 80, quality 5 gives a band
    // of 32 to 40, and its middle is the 36 expected in the log below.
    src.min_bitrate = 0;
    src.max_bitrate = 80;
    testsupport::LogCapture log;
    // The list belongs to the caller until it is handed back to delete_StreamIDSettingsList at the
    // end of the test.
    ns1__StreamIDSettingsList* list = src.new_StreamIDSettingsList();
    ASSERT_NE(list, nullptr);
    // Stops the test unless both streams are there, as the loop below reads the first entry.
    ASSERT_EQ(list->streamIDSettings.size(), 2u);
    std::vector<std::string> names;
    for (auto* s : list->streamIDSettings[0]->settings->setting) names.push_back(s->name);
    // The twelve settings of model 1 without gop and profile. The others keep their order, so
    // nothing is sent as an empty placeholder.
    EXPECT_EQ(names,
              (std::vector<std::string>{"descriptiveName", "encoding", "framerate", "resolution", "imageProcessing",
                                        "sign", "bitrate", "dscp", "rateControl", "gopStructure"}));
    EXPECT_TRUE(log.contains("pelco(3) frame-rate code 18 has no GOP length, gop left out"));
    EXPECT_TRUE(log.contains("pelco(3) resolution code 19 has no H.264 profile, profile left out"));
    EXPECT_TRUE(log.contains("pelco(3) new_br = 36"));
    src.delete_StreamIDSettingsList(list);
}

}  // namespace
