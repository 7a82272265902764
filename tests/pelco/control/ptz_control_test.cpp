// Control commands and PTZ actions round-tripping through a real simulated
// camera: command tree in, SOAP requests camsim received, answer tree out.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/control/preset_record.h"
#include "pelco/control/ptz_cgi_table.h"
#include "pelco/control/storage_estimate.h"
#include "pelco/source/pelco_media_source.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/soap_camera.h"
#include "tests/support/soap_request_log.h"
#include "tests/support/temp_dir.h"

namespace {

// Channels per test keep the shared preset records of different tests apart.
int g_next_channel = 100;

using soaptest::Camera;

// Owns the parsed host tree for one command and frees it at the end of the scope. Copying is
// deleted because two owners would free the same tree twice.
struct Tree {
    void** tree;
    // Wraps the caller's elements in config and msb_control, the path both getters look up, so
    // tests pass just the inner part, such as <command>2</command><type>0</type>.
    explicit Tree(const std::string& msb_control)
        : tree(xmltree_parse(("<config><msb_control>" + msb_control + "</msb_control></config>").c_str())) {}
    ~Tree() { xmltree_free(tree); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    // def comes back when the key is absent. Tests pass a number that no expected answer uses,
    // such as -5 or -99, so that an answer which was not written can be told from a real one.
    int get_int(const char* key, int def) { return xmltree_get_int(tree, def, "msb_control", key, nullptr); }
    // The "(absent)" default keeps a missing key apart from a key with empty text, which a failed
    // preset query is expected to leave. The buffer is larger than the 511 characters allowed for
    // a preset table.
    std::string get_str(const char* key) {
        char buffer[1024] = {0};
        xmltree_get_str(tree, "(absent)", buffer, sizeof buffer, "msb_control", key, nullptr);
        return buffer;
    }
};

// Builds control command 11, which carries a PTZ command number and its argument as text. The
// argument goes in unescaped, so it must hold no markup. For example (23, "2") asks for action 2,
// pan left.
std::string ptz_command_tree(int command, const std::string& arg) {
    return "<command>11</command><ptz_command>" + std::to_string(command) + "</ptz_command><ptz_arg>" + arg +
           "</ptz_arg>";
}

// Points the source at the simulated camera's HTTP port on the loopback address; call it before
// any action. The channel shows up in the log lines and picks the preset record, and the model is
// packed into umsid together with the vendor.
void aim(TPelcoMediaSource& src, const Camera& camera, int channel, int model = 0) {
    src.umsid = make_long_long(PELCO_VENDOR, model);
    src.ip_address = "127.0.0.1";
    src.port = camera.camsim.http_port();
    src.nvr_channel_id = channel;
}

// Fills in the first %d only. A line without one, such as "VS_PTZ_HOME", comes back unchanged.
std::string with_channel(const char* line, int channel) {
    std::string text = line;
    auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(channel));
    return text;
}

// One request the camera must have received. The body is matched as a substring, so a row may give
// just the part that matters, with or without the surrounding element.
struct Sent {
    const char* operation;
    const char* body;  // the request element, as it must appear
};

// One PTZ command with its expected effects. The order of sent is the order on the wire, and an
// empty list means that the camera must receive nothing. Each entry of lines must be found in the
// log, with %d standing for the channel; an empty list checks no log text.
struct PtzCase {
    const char* name;
    int command;
    const char* arg;
    const char* faults;
    std::vector<Sent> sent;
    std::vector<const char*> lines;
};

// googletest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages in place of the raw bytes of the struct.
void PrintTo(const PtzCase& c, std::ostream* os) { *os << c.name; }

Sent velocity(const char* body) { return {"SetVelocity", body}; }

// Command 23 starts the action numbered by its argument, and 24 stops it: zoom for 8 and 9,
// otherwise pan and tilt. Empty or non-numeric text reads as 0, which is up. Pan is 6000 and tilt
// 4000, with the sign giving the direction, so "6" (down left) sends x=-6000, y=-4000. Commands 10
// and 11 are focus pulses: a start followed by nearFar 0. Command 12 recalls a preset counted from
// 0 while script names count from 1, so "19" runs PRESET20 and "20" is turned away before any
// request.
const PtzCase kPtzCases[] = {
    {"Up",
     23,
     "0",
     "",
     {velocity("<velocity><rotation><x>0</x><y>4000</y></rotation></velocity>")},
     {"pelco(%d): send_ptz_cmd() ptz_command_id=23, ptz_arg=[0]", "pelco(%d): send_ptz_cmd() cmd=0",
      "PELCO(%d) PanTiltAction: __ns5__SetVelocity()  succ"}},
    {"EmptyArgumentIsUp", 23, "", "", {velocity("<rotation><x>0</x><y>4000</y></rotation>")}, {}},
    {"TextArgumentIsUp", 23, "left", "", {velocity("<rotation><x>0</x><y>4000</y></rotation>")}, {}},
    {"Down", 23, "1", "", {velocity("<rotation><x>0</x><y>-4000</y></rotation>")}, {}},
    {"Left", 23, "2", "", {velocity("<rotation><x>-6000</x><y>0</y></rotation>")}, {}},
    {"Right", 23, "3", "", {velocity("<rotation><x>6000</x><y>0</y></rotation>")}, {}},
    {"UpLeft", 23, "4", "", {velocity("<rotation><x>-6000</x><y>4000</y></rotation>")}, {}},
    {"UpRight", 23, "5", "", {velocity("<rotation><x>6000</x><y>4000</y></rotation>")}, {}},
    {"DownLeft", 23, "6", "", {velocity("<rotation><x>-6000</x><y>-4000</y></rotation>")}, {}},
    {"DownRight", 23, "7", "", {velocity("<rotation><x>6000</x><y>-4000</y></rotation>")}, {}},
    {"ZoomIn", 23, "8", "", {{"Zoom", "<inOut>2</inOut>"}}, {"PELCO(%d) ZoomAction: __ns7__Zoom()  succ"}},
    {"ZoomOut", 23, "9", "", {{"Zoom", "<inOut>1</inOut>"}}, {}},
    {"FocusFarPulse",
     23,
     "10",
     "",
     {{"Focus", "<nearFar>1</nearFar>"}, {"Focus", "<nearFar>0</nearFar>"}},
     {"PELCO(%d) FocusAction: __ns7__Focus()  succ"}},
    {"FocusNearPulse", 23, "11", "", {{"Focus", "<nearFar>2</nearFar>"}, {"Focus", "<nearFar>0</nearFar>"}}, {}},
    {"ActionTwelveDoesNothing", 23, "12", "", {}, {"pelco(%d): send_ptz_cmd() cmd=12"}},
    {"HomeOnlyLogs", 23, "13", "", {}, {"VS_PTZ_HOME"}},
    {"NegativeActionDoesNothing", 23, "-1", "", {}, {"pelco(%d): send_ptz_cmd() cmd=-1"}},
    {"StopWithoutArgumentSendsNothing", 24, "", "", {}, {}},
    {"StopZoomIn", 24, "8", "", {{"Zoom", "<inOut>0</inOut>"}}, {"PELCO(%d) StopZoomAction: __ns7__Zoom()  succ"}},
    {"StopZoomOut", 24, "9", "", {{"Zoom", "<inOut>0</inOut>"}}, {}},
    {"StopPan",
     24,
     "2",
     "",
     {velocity("<rotation><x>0</x><y>0</y></rotation>")},
     {"PELCO(%d) StopPanTilt: __ns5__SetVelocity()  succ"}},
    {"StopOfFocusIsPanTiltStop", 24, "10", "", {velocity("<rotation><x>0</x><y>0</y></rotation>")}, {}},
    {"FocusFarCommand", 10, "", "", {{"Focus", "<nearFar>1</nearFar>"}, {"Focus", "<nearFar>0</nearFar>"}}, {}},
    {"FocusNearCommand", 11, "", "", {{"Focus", "<nearFar>2</nearFar>"}, {"Focus", "<nearFar>0</nearFar>"}}, {}},
    {"RecallFirstPreset",
     12,
     "0",
     "",
     {{"ExecuteScript", "<scriptName>PRESET1</scriptName>"}},
     {"PELCO(%d) GoToPreset: ns8__ExecuteScript()  succ"}},
    {"RecallSecondPresetWithoutQuery", 12, "1", "", {{"ExecuteScript", "<scriptName>PRESET2</scriptName>"}}, {}},
    {"RecallMissingPreset",
     12,
     "19",
     "",
     {{"ExecuteScript", "<scriptName>PRESET20</scriptName>"}},
     {"PELCO(%d) GoToPreset: ns8__ExecuteScript()  failure"}},
    {"RecallPastTheTable", 12, "20", "", {}, {"pelco(%d): send_ptz_cmd() preset 20 outside 0..19"}},
    {"RecallNegative", 12, "-1", "", {}, {"pelco(%d): send_ptz_cmd() preset -1 outside 0..19"}},
    {"UnknownCommand", 99, "1", "", {}, {"pelco(%d): send_ptz_cmd() ptz_command_id=99, ptz_arg=[1]"}},
    {"PanTiltFault",
     23,
     "0",
     "soap-fault",
     {velocity("<rotation><x>0</x><y>4000</y></rotation>")},
     {"PELCO(%d) PanTiltAction: __ns5__SetVelocity()  failure"}},
    {"ZoomFault",
     24,
     "8",
     "soap-fault",
     {{"Zoom", "<inOut>0</inOut>"}},
     {"PELCO(%d) StopZoomAction: __ns7__Zoom()  failure"}},
    {"FailedFocusSendsNoStop",
     10,
     "",
     "soap-fault",
     {{"Focus", "<nearFar>1</nearFar>"}},
     {"PELCO(%d) FocusAction: __ns7__Focus()  failure"}},
    {"RecallFault",
     12,
     "0",
     "soap-fault",
     {{"ExecuteScript", "<scriptName>PRESET1</scriptName>"}},
     {"PELCO(%d) GoToPreset: ns8__ExecuteScript()  failure"}},
};

// Holds no state. A table row becomes one test, and the three models run one after another inside
// it.
class PtzCommands : public ::testing::TestWithParam<PtzCase> {};

// The commands do the same for every model: one without a PTZ table (0) and
// the two with one (3 and 6).
TEST_P(PtzCommands, RoundTrip) {
    const PtzCase& c = GetParam();
    for (int model : {0, 3, 6}) {
        SCOPED_TRACE("model " + std::to_string(model));
        // A new camera per model starts with an empty request log, so the counts below belong to
        // this model alone.
        Camera camera("", c.faults);
        // ASSERT ends the test here, since without a running simulator the later checks would fail
        // for reasons that have nothing to do with the command.
        ASSERT_TRUE(camera.camsim.running());
        const int channel = g_next_channel++;
        // The capture has to exist before Control runs, or the lines logged during the command
        // would be missed.
        testsupport::LogCapture log;
        Tree tree(ptz_command_tree(c.command, c.arg));
        TPelcoMediaSource src;
        aim(src, camera, channel, model);
        // Both the return value and ptz_result are 0 for the fault rows too. A failed action shows
        // up just in the log lines and in the requests that did or did not follow.
        EXPECT_EQ(src.Control(tree.tree), 0);
        EXPECT_EQ(tree.get_int("ptz_result", -99), 0);
        auto requests = camera.requests();
        // Has to be an ASSERT: the loop indexes both lists with the same i, and a shorter sent
        // list would be read past its end.
        ASSERT_EQ(requests.size(), c.sent.size());
        for (size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].operation(), c.sent[i].operation);
            EXPECT_NE(requests[i].body.find(c.sent[i].body), std::string::npos) << requests[i].body;
        }
        for (const char* line : c.lines) EXPECT_TRUE(log.contains(with_channel(line, channel))) << line;
    }
}

// The lambda turns the row's name into the test's suffix, as in Commands/PtzCommands.RoundTrip/Up.
// Names must therefore be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Commands, PtzCommands, ::testing::ValuesIn(kPtzCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the action once on the calling thread. The steady clock keeps a change of the system time
// out of the measurement.
double seconds_of(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Focus pulses and preset recalls give the camera at least 300 ms after a call
// it accepted, and a focus pulse is ended after that pause; a refused call
// returns at once, before the pause, so it never ends a pulse. (How quickly a
// refused call returns is a speed figure: bench_camera_control measures it.)
TEST(PtzActions, PauseOnlyAfterSuccess) {
    // The same two actions against a camera that answers and one that returns a fault; accepted
    // selects which expectations apply.
    const struct {
        const char* name;
        const char* faults;
        bool accepted;
    } cases[] = {{"accepted", "", true}, {"refused", "soap-fault", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera("", c.faults);
        TPelcoMediaSource src;
        aim(src, camera, g_next_channel++);
        // Preset 0 is within the table, so a request goes out in both cases. Just the lower bound
        // of the pause is checked, so a slow machine cannot fail the test.
        const double preset = seconds_of([&] { src.GoToPreset(0); });
        if (c.accepted) { EXPECT_GE(preset, 0.3); }
        // The preset recall has already left requests in the log. Taking the count here lets the
        // check below see those of the focus action alone.
        const size_t before_focus = camera.requests().size();
        const double focus = seconds_of([&] { src.FocusAction(1); });
        if (c.accepted) { EXPECT_GE(focus, 0.3); }
        const std::vector<soaptest::LoggedRequest> requests = camera.requests();
        // The sizes are unsigned, so a log that had shrunk would make the subtraction below wrap.
        // The test stops here unless at least one focus request arrived.
        ASSERT_GE(requests.size(), before_focus + 1);
        // The pulse and, only once it was accepted and the pause is over, its end.
        EXPECT_EQ(requests.size() - before_focus, c.accepted ? 2u : 1u);
    }
}

// A camera that takes the request and never answers holds the command for
// the client's 20 s receive time-out, then the action fails and answers 0.
TEST(PtzActions, HungCameraFailsAfterTheReceiveTimeOut) {
    Camera camera("", "hang");
    TPelcoMediaSource src;
    const int channel = g_next_channel++;
    aim(src, camera, channel);
    testsupport::LogCapture log;
    // Starts at a value other than the expected 0, so the check also proves that the action
    // returned and its result was stored.
    int result = -1;
    const double took = seconds_of([&] { result = src.StopZoomAction(); });
    EXPECT_EQ(result, 0);
    // The bound lies half a second under the time-out to allow for timing differences. The test
    // itself therefore takes about 20 seconds.
    EXPECT_GE(took, 19.5);
    EXPECT_TRUE(log.contains(with_channel("PELCO(%d) StopZoomAction: __ns7__Zoom()  failure", channel)));
}

// PtzStart reads the channel from src_property_list and stores the id it is given. A missing
// channel element gives -1 and does not leave the earlier channel in place.
TEST(PtzHooks, PtzStartTakesChannelAndModel) {
    const struct {
        const char* tree;
        int channel;
    } cases[] = {
        {"<config><src_property_list><nvr_channel_id>17</nvr_channel_id></src_property_list></config>", 17},
        {"<config><src_property_list/></config>", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        // Parsed directly and not through Tree, because the channel sits under src_property_list
        // and Tree would add an msb_control wrapper. The test therefore frees the tree itself,
        // after the checks.
        void** tree = xmltree_parse(c.tree);
        TPelcoMediaSource src;
        // 5 differs from both expected channels, so a field that PtzStart left untouched would be
        // noticed.
        src.nvr_channel_id = 5;
        EXPECT_EQ(src.PtzStart(make_long_long(PELCO_VENDOR, 6), tree, 0, 0, nullptr), 0);
        EXPECT_EQ(src.nvr_channel_id, c.channel);
        EXPECT_EQ(src.umsid, make_long_long(PELCO_VENDOR, 6));
        xmltree_free(tree);
    }
}

// A refused connection is handled like a refused command: all six actions return 0, and the log is
// where the failure can be seen.
TEST(PtzActions, UnreachableCameraStillAnswersZero) {
    TPelcoMediaSource src;
    src.ip_address = "127.0.0.1";
    src.port = 1;  // nothing listens on a privileged port here
    src.nvr_channel_id = 7;
    testsupport::LogCapture log;
    EXPECT_EQ(src.PanTiltAction(true, true, true, true), 0);
    EXPECT_EQ(src.StopPanTilt(), 0);
    EXPECT_EQ(src.ZoomAction(2), 0);
    EXPECT_EQ(src.StopZoomAction(), 0);
    EXPECT_EQ(src.FocusAction(1), 0);
    EXPECT_EQ(src.GoToPreset(0), 0);
    EXPECT_TRUE(log.contains("PELCO(7) GoToPreset: ns8__ExecuteScript()  failure"));
    EXPECT_TRUE(log.contains("PELCO(7) FocusAction: __ns7__Focus()  failure"));
}

// ---- preset table (command 15) ----

std::string query_presets(const Camera& camera, int channel) {
    // Command 15 takes no argument and answers with the whole preset table as text in ptz_result.
    // A new source is used for each query, so whatever carries over between queries of one channel
    // is kept outside the source.
    Tree tree(ptz_command_tree(15, ""));
    TPelcoMediaSource src;
    aim(src, camera, channel);
    src.Control(tree.tree);
    return tree.get_str("ptz_result");
}

// One camera state and fault setting with the exact table text expected. An empty state name
// passes no state file to the camera, and the many-scripts faults then supply the scripts.
struct PresetCase {
    const char* name;
    const char* state;
    const char* faults;
    std::string table;
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

// Table texts written out by hand: a three-digit count, then per preset two
// decimal digits of name length and the name's bytes in upper-case hex.
const std::string kOneTwoThree =
    "003"
    "03"
    "6F6E65"
    "03"
    "74776F"
    "05"
    "7468726565";
// Read in pieces: 002 is the count, 03 the length of "one", and 6F6E65 its three bytes o, n, e.
// The same follows for "two".
const std::string kOneTwo =
    "002"
    "03"
    "6F6E65"
    "03"
    "74776F";
// "preset 1" to "preset 20".
const std::string kTwentyNumbered =
    "020"
    "087072657365742031"
    "087072657365742032"
    "087072657365742033"
    "087072657365742034"
    "087072657365742035"
    "087072657365742036"
    "087072657365742037"
    "087072657365742038"
    "087072657365742039"
    "09707265736574203130"
    "09707265736574203131"
    "09707265736574203132"
    "09707265736574203133"
    "09707265736574203134"
    "09707265736574203135"
    "09707265736574203136"
    "09707265736574203137"
    "09707265736574203138"
    "09707265736574203139"
    "09707265736574203230";

// A name of 99 'n's: its length, then 99 times "6E".
std::string ninety_nine_ns() {
    // Comes to 200 characters: two digits of length and 99 times two hex digits. 99 is the largest
    // length that two decimal digits can hold, which is why longer names are cut there.
    std::string out = "99";
    for (int i = 0; i < 99; ++i) out += "6E";
    return out;
}

// A table holds at most 20 presets and 511 characters. With 99-byte names two presets take 3 + 2 x
// 200 = 403 characters; a third would make 603, so it is dropped whole and the count says 002. A
// camera's own maximum below the number of its scripts also limits the answer. A preset without a
// description keeps its place with length 00, and name bytes are copied as they are, so the
// Latin-1 byte E9 stays one byte.
const PresetCase kPresetCases[] = {
    {"DocumentedExample", "camera_presets_ab_x.state", "", "0020261620158"},
    {"NoPresets", "camera_no_scripts.state", "", "000"},
    {"OnePreset", "camera_one_preset.state", "",
     "001"
     "04"
     "67617465"},
    {"MaxEntriesBelowScripts", "camera_five_presets_max3.state", "", kOneTwoThree},
    {"MaxEntriesAboveScripts", "camera_three_presets_max5.state", "", kOneTwoThree},
    {"MissingDescriptionAndLatin1Byte", "camera_odd_preset_names.state", "",
     "002"
     "00"
     "04636166E9"},
    {"TenThousandScriptsGiveTwenty", "", "many-scripts=10000", kTwentyNumbered},
    {"LongNamesCutToNinetyNine", "camera_presets_ab_x.state", "long-names=1000",
     "002" + ninety_nine_ns() + ninety_nine_ns()},
    {"WhatDoesNotFitIsLeftOutWhole", "", "many-scripts=25,long-names=1000",
     "002" + ninety_nine_ns() + ninety_nine_ns()},
};

class PresetTable : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetTable, Query) {
    const PresetCase& c = GetParam();
    Camera camera(c.state, c.faults);
    const int channel = g_next_channel++;
    std::string table = query_presets(camera, channel);
    EXPECT_EQ(table, c.table);
    EXPECT_LE(table.size(), 511u);
    auto requests = camera.requests();
    // One query fetches the list, even with 10000 scripts on the camera. The ASSERT also guards
    // the index in the next check.
    ASSERT_EQ(requests.size(), 1u);
    // The empty scriptQuery element has to be sent; leaving it out would change the text looked
    // for here.
    EXPECT_NE(requests[0].body.find("<ns8:QueryScripts><scriptQuery></scriptQuery></ns8:QueryScripts>"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, PresetTable, ::testing::ValuesIn(kPresetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Three cameras answer in turn for one channel, so the channel's shared record is what links the
// steps. The blocks end one camera's lifetime before the next one starts.
TEST(PresetTableHistory, LaterAnswersReplaceOrKeepTheRecord) {
    const int channel = g_next_channel++;
    {
        Camera five("camera_five_presets_max3.state", "");
        EXPECT_EQ(query_presets(five, channel), kOneTwoThree);
    }
    {
        Camera two("camera_two_presets.state", "");
        EXPECT_EQ(query_presets(two, channel), kOneTwo);
    }
    {
        // An answer without presets does not clear the record, so the two names of the previous
        // camera come back. On a channel not used before, the NoPresets row expects "000".
        Camera none("camera_presets_max0.state", "");
        EXPECT_EQ(query_presets(none, channel), kOneTwo);
    }
    EXPECT_EQ(__Pelco_ptz_info[channel].preset_id[2], 2);  // beyond the count, kept from the longer answer
}

// A failed query still writes ptz_result, but as empty text. That differs from "000", which is a
// valid table without entries, and from "(absent)".
TEST(PresetTableHistory, FailedQueryAnswersEmptyText) {
    Camera camera("camera_presets_ab_x.state", "soap-fault");
    const int channel = g_next_channel++;
    testsupport::LogCapture log;
    EXPECT_EQ(query_presets(camera, channel), "");
    EXPECT_TRUE(log.contains(with_channel("pelco(%d) get_pelco_preset_info: _ns8__QueryScripts fail", channel)));
    EXPECT_TRUE(log.contains(with_channel("pelco(%d): send_ptz_cmd() VS_PTZ_GET_PSET_TAB ret =-1", channel)));
}

// The two channels lie just outside both ends of the record table. The query then answers an empty
// table, and neither it nor the recall contacts the camera.
TEST(PresetTableHistory, ChannelWithoutRecordTouchesNothing) {
    for (int channel : {-1, PELCO_MAX_CHANNELS}) {
        Camera camera("camera_presets_ab_x.state", "");
        testsupport::LogCapture log;
        EXPECT_EQ(query_presets(camera, channel), "000");
        // Preset 0 is a valid number, so it is the channel alone that keeps this recall from being
        // sent.
        Tree tree(ptz_command_tree(12, "0"));
        TPelcoMediaSource src;
        aim(src, camera, channel);
        src.Control(tree.tree);
        EXPECT_TRUE(camera.requests().empty());
    }
}

// ---- commands 2 and 3, hooks ----

TEST(ControlCommands, QueryAnswersOnlyTypeZero) {
    TPelcoMediaSource src;
    Tree zero("<command>2</command><type>0</type>");
    src.Control(zero.tree);
    EXPECT_EQ(zero.get_int("result", -5), 64);
    Tree one("<command>2</command><type>1</type>");
    src.Control(one.tree);
    EXPECT_EQ(one.get_int("result", -5), -5);
    Tree other("<command>7</command>");
    EXPECT_EQ(src.Control(other.tree), 0);
    EXPECT_EQ(other.get_int("result", -5), -5);
}

// The host stand-in's frame size of 320x240 (resolution 2) at quality 2 is
// 76800 x 4 / 20 = 15360 bytes, of 1920x1080 (18) at quality 10 2073600 x 12 / 20
// = 1244160: the answers below follow from fps x size x 3600 (+ 3515) / 1024.
TEST(ControlCommands, StorageEstimateKeys) {
    // A missing framerate counts as 3 fps while an explicit 0 counts as 15. The third row reaches
    // 25 x 1244160 x 3600 = 111974400000 before the division, more than 32 bits hold. Of the audio
    // values tested, 1 adds the 3515 and 2 adds nothing.
    const struct {
        const char* keys;
        int result;
    } cases[] = {
        {"", 162000},                          // 3 fps x 15360 x 3600 / 1024
        {"<framerate>0</framerate>", 810000},  // 15 fps
        {"<framerate>25</framerate><resolution>18</resolution><quality>10</quality>", 109350000},
        {"<audio>1</audio>", 162003},  // (165888000 + 3515) / 1024
        {"<audio>2</audio>", 162000},
    };
    TPelcoMediaSource src;
    src.umsid = make_long_long(PELCO_VENDOR, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Tree tree(std::string("<command>3</command>") + c.keys);
        src.Control(tree.tree);
        EXPECT_EQ(tree.get_int("result", -5), c.result);
    }
}

// The arguments are frames per second, bytes per frame and the audio flag. The division drops the
// fraction: 3515 / 1024 and 3600 / 1024 both give 3. Results beyond the int range are held at
// INT_MAX or INT_MIN, even where the product would not fit in 64 bits.
TEST(ControlCommands, StorageEstimateExtremes) {
    EXPECT_EQ(storage_estimate(30, 1000000, 0), 105468750);  // 32 bits would wrap here
    EXPECT_EQ(storage_estimate(0, 1000000, 1), 3);
    EXPECT_EQ(storage_estimate(INT_MAX, INT_MAX, 1), INT_MAX);
    EXPECT_EQ(storage_estimate(INT_MIN, INT_MAX, 0), INT_MIN);
    EXPECT_EQ(storage_estimate(1, 1, 0), 3);
}

TEST(PtzHooks, TablesAndCapabilitiesByModel) {
    // Indexed by model. Models 3 and 6 have PTZ, and 287 is 271 plus the bit of value 16.
    const int capabilities[PELCO_MODEL_COUNT] = {0, 0, 0, 271, 0, 0, 287};
    for (int model = 0; model < PELCO_MODEL_COUNT; ++model) {
        SCOPED_TRACE(model);
        TPelcoMediaSource src;
        src.umsid = make_long_long(PELCO_VENDOR, model);
        EXPECT_EQ(src.PtzGetCapabilities(0), capabilities[model]);
        EXPECT_EQ(src.ptz_capabilities, capabilities[model]);
        EXPECT_EQ(src.get_ptz_table(), (model == 3 || model == 6) ? &__ptz_table : nullptr);
        EXPECT_EQ(src.PtzGetExecterType(), 1);
        // Filled beforehand to show that the call returns -1 without writing to the caller's
        // buffer.
        char buffer[4] = "abc";
        EXPECT_EQ(src.PtzGetPresetTable(0, buffer, sizeof buffer), -1);
        EXPECT_STREQ(buffer, "abc");
    }
    EXPECT_EQ(__ptz_table.version, 1);
    // After the empty first entry the table holds pairs: command n starts at 1 + 2n and stops at 2
    // + 2n. Focus near, command 11, is thus entry 23. A null entry means that there is no text for
    // that half, as for the stop of command 23.
    EXPECT_STREQ(__cmd_tab[0], "");
    EXPECT_STREQ(__cmd_tab[1], "GET /SetPTZ.cgi?CH=%d&Dir=Up");
    EXPECT_STREQ(__cmd_tab[2], "GET /SetPTZ.cgi?CH=%d&Dir=Stop");
    EXPECT_STREQ(__cmd_tab[1 + 2 * 11], "GET /SetPTZ.cgi?CH=%d&Dir=FocusNear");
    EXPECT_EQ(__cmd_tab[1 + 2 * 12], nullptr);
    EXPECT_STREQ(__cmd_tab[1 + 2 * 23], "%s");
    EXPECT_EQ(__cmd_tab[2 + 2 * 23], nullptr);
    EXPECT_STREQ(__cmd_tab[1 + 2 * 24], "%s");
    EXPECT_EQ(__cmd_tab[1 + 2 * 25], nullptr);
}

}  // namespace
