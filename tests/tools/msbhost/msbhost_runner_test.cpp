// The runner end to end: the msbhost binary loads the built driver, talks to
// a camsim of its own test, and answers with one JSON line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/rtp_over_tcp_stream_session.h"
#include "tests/support/camsim_process.h"
#include "tests/support/port_range.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/msbhost/runner_process.h"

namespace {

using runnertest::json_number;
using runnertest::json_real;
using runnertest::json_text;
using runnertest::run_msbhost;
using runnertest::RunResult;

// The test clips' key units are this far apart.
constexpr double kClipKeyUnitMs = 1000;
// camsim's fault that ends each session's stream after this many packets.
constexpr int kPacketsBeforeCameraStops = 60;

// A file that cannot be opened gives an empty string, so a log that does not exist yet simply has
// size 0. Binary mode keeps the size equal to the bytes on disk.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own MSB_ROOT tree, scratch directory and client ports. The usual path
// through a test is to start camsim, write a configuration with its ports, run msbhost and check
// the exit code and the last line of its output.
class Runner : public ::testing::Test {
protected:
    // A configuration tree naming the camera in both places the driver reads
    // it: the source's keys and the availability test's connection keys.
    std::string write_config(int http_port, int rtsp_port, int port_base, int rec_file_fmt) {
        // The same three port elements go into both places; only the address element differs in
        // name, ip_address in the source's keys and address in the connection's.
        const std::string connection = "<port>" + std::to_string(http_port) + "</port><rtsp_port>" +
                                       std::to_string(rtsp_port) + "</rtsp_port><rtp_port_base>" +
                                       std::to_string(port_base) + "</rtp_port_base>";
        // The file name is fixed, so a second call in one test overwrites the first configuration.
        // Run the command that needs a configuration before writing the next.
        return dir_.write("camera.xml",
                          "<config><src_property_list><ip_address>127.0.0.1</ip_address>" + connection +
                              "<stream_profiles>3</stream_profiles><rec_file_fmt>" + std::to_string(rec_file_fmt) +
                              "</rec_file_fmt></src_property_list><connection><address>127.0.0.1</address>" +
                              connection + "<push_enabled>0</push_enabled></connection><msb_control/></config>\n");
    }
    // The default of 1 for rec_file_fmt is what the H.264 cases of this file use; the MPEG-4 cases
    // pass 0.
    std::string write_config(const testsupport::CamsimProcess& camsim, int port_base, int rec_file_fmt = 1) {
        return write_config(camsim.http_port(), camsim.rtsp_port(), port_base, rec_file_fmt);
    }

    // A fatal failure here makes gtest skip the test body, so no test runs without its ports.
    void SetUp() override { ASSERT_TRUE(ports_.ok()); }

    testsupport::MsbRoot root_;
    testsupport::TempDir dir_;
    testsupport::PortRange ports_;  // client ports: base + 24 x channel + 4
};

TEST_F(Runner, ModelsListsEveryModelWithTheIdentifierTheDriverAnswers) {
    RunResult r = run_msbhost({"models"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string json = r.last_line();
    EXPECT_EQ(json_number(json, "count"), 7);
    const char* names[] = {"Sarix IXE10",  "Sarix IXE20", "Sarix IXP21", "Spectra HD",
                           "Sarix IMP219", "Sarix IXS0",  "Esprit HD"};
    // The identifier holds 41 in its upper 32 bits and the index in the lower ones: index 3 gives
    // 176093659139. The ULL suffix is needed because an int cannot be shifted by 32.
    for (int index = 0; index < 7; ++index) {
        const std::string entry = "{\"index\":" + std::to_string(index) + ",\"name\":\"" + names[index] +
                                  "\",\"umsid\":" + std::to_string((41ULL << 32) + static_cast<unsigned>(index)) + "}";
        // The search proves only that the entry is there; together with the count of 7 above it
        // rules out additional models.
        EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
    }
}

struct BadCommandLine {
    const char* name;
    std::vector<std::string> args;
    // In the table below, 2 stands for a bad command line or an unreadable input file, and 1 for a
    // driver that cannot be loaded or used.
    int exit_code;
    const char* says;  // in the error line and in the JSON answer
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of its type.
// Without it a failing case would be shown as a dump of its bytes.
void PrintTo(const BadCommandLine& c, std::ostream* os) { *os << c.name; }

class RunnerBadArguments : public Runner, public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(RunnerBadArguments, ClearErrorAndNonZeroExit) {
    const BadCommandLine& c = GetParam();
    std::vector<std::string> args = c.args;
    // The parameter is const, so the word CONFIG is replaced in a copy. The path cannot stand in
    // the table because the file exists only once the fixture has its directory. No camsim runs
    // for these cases, hence the dummy ports.
    for (std::string& a : args)
        if (a == "CONFIG") a = write_config(1, 1, 30998, 1);
    RunResult r = run_msbhost(args, 30);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The message must reach both readers: a person through the error stream and a script through
    // the JSON answer on the last line.
    EXPECT_NE(json_text(r.last_line(), "error").find(c.says), std::string::npos) << r.last_line();
}

// Numbers are tried just past their limits: model 7 where 6 is the last, channel 192 where 191 is
// the last, and a load of 10 channels from 185, which would end at channel 194. Each name becomes
// part of a gtest name, so it must be unique and made of letters, digits and underscores.
const BadCommandLine kBadCommandLines[] = {
    {"no_command", {}, 2, "no command given"},
    {"unknown_command", {"fly"}, 2, "unknown command 'fly'"},
    {"global_option_without_value", {"--driver"}, 2, "--driver needs a value"},
    {"missing_config", {"test", "--model", "0"}, 2, "missing --config"},
    {"config_not_found",
     {"test", "--config", "/nonexistent/camera.xml", "--model", "0"},
     2,
     "cannot read the configuration"},
    {"model_out_of_range", {"test", "--config", "CONFIG", "--model", "7"}, 2, "--model must be a number from 0 to 6"},
    {"model_not_a_number", {"test", "--config", "CONFIG", "--model", "1x"}, 2, "--model must be a number"},
    {"channel_past_the_last",
     {"record", "--config", "CONFIG", "--model", "0", "--channel", "192", "--seconds", "1", "--out", "x"},
     2,
     "--channel must be a number from 0 to 191"},
    {"record_without_out",
     {"record", "--config", "CONFIG", "--model", "0", "--channel", "1", "--seconds", "1"},
     2,
     "missing --out"},
    {"record_zero_seconds",
     {"record", "--config", "CONFIG", "--model", "0", "--channel", "1", "--seconds", "0", "--out", "x"},
     2,
     "--seconds must be"},
    {"option_of_another_command", {"models", "--seconds", "3"}, 2, "models takes no option --seconds"},
    {"stray_word", {"test", "config.xml"}, 2, "unexpected argument 'config.xml'"},
    {"unknown_ptz_action",
     {"ptz", "--config", "CONFIG", "--model", "0", "--channel", "1", "--action", "spin"},
     2,
     "--action must be one of"},
    {"preset_go_without_preset",
     {"ptz", "--config", "CONFIG", "--model", "0", "--channel", "1", "--action", "preset-go"},
     2,
     "missing --preset"},
    {"load_past_the_last_channel",
     {"load", "--config", "CONFIG", "--model", "0", "--channels", "10", "--seconds", "1", "--channel", "185"},
     2,
     "pass the last channel 191"},
    {"driver_missing",
     {"--driver", "/nonexistent/libpelco.so", "models"},
     1,
     "cannot load driver /nonexistent/libpelco.so"},
    {"driver_without_exports", {"--driver", "libc.so.6", "models"}, 1, "lacks the export _Z11msbdrv_initv"},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, RunnerBadArguments, ::testing::ValuesIn(kBadCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the test command against a camera that is up, one that has gone away, and a configuration
// without an address.
TEST_F(Runner, AvailabilityTestResult) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264"});
    ASSERT_TRUE(camsim.running());
    RunResult up = run_msbhost({"test", "--config", write_config(camsim, ports_.base()), "--model", "0"});
    EXPECT_EQ(up.exit_code, 0) << up.err;
    EXPECT_EQ(up.last_line(), "{\"model\":0,\"result\":0}");

    // The ports are taken while camsim still runs, so that the second configuration names the very
    // camera that has just been stopped.
    const int http_port = camsim.http_port(), rtsp_port = camsim.rtsp_port();
    camsim.stop();
    RunResult down =
        run_msbhost({"test", "--config", write_config(http_port, rtsp_port, ports_.base(), 1), "--model", "0"});
    // The exit code says only that the test failed; the driver's own answer, -4, is in the JSON.
    EXPECT_EQ(down.exit_code, 1) << down.err;
    EXPECT_EQ(json_number(down.last_line(), "result"), -4) << "the SOAP probe finds no camera";

    // With no address, the SOAP library writes its request to descriptor 1;
    // the runner's stdout must still hold its answer alone.
    RunResult nowhere = run_msbhost({"test", "--config",
                                     dir_.write("no_address.xml",
                                                "<config><connection><push_enabled>0</push_enabled>"
                                                "</connection></config>"),
                                     "--model", "0"});
    EXPECT_EQ(nowhere.exit_code, 1) << nowhere.err;
    // The whole output is compared here, not its last line, because last_line() would hide a
    // request printed ahead of the answer.
    EXPECT_EQ(nowhere.out, "{\"model\":0,\"result\":-4}\n");
}

// One recording: what camsim streams, how the driver is configured, and which figures are
// expected. The flags lossy and stalls must agree with fault, since the test demands zero losses
// and zero reconnects wherever they are false.
struct RecordCase {
    const char* name;
    const char* clip;
    const char* codec;  // camsim's
    int model;
    int rec_file_fmt;
    // A std::string and not a const char*, because one row puts its text together from
    // kPacketsBeforeCameraStops.
    std::string fault;  // camsim --fault, or ""
    const char* ffprobe_codec;
    bool lossy;   // sequence gaps expected
    bool stalls;  // the camera stops sending: the channel is opened again
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RunnerRecord : public Runner, public ::testing::WithParamInterface<RecordCase> {};

// Checks one recording from three sides: the figures msbhost prints, the frame log it writes, and
// what ffprobe decodes from the video file. The three must agree with each other, so a frame that
// is counted but not written, or written but not decodable, shows up.
TEST_P(RunnerRecord, RecordsVideoThatDecodesWithAFrameLog) {
    const RecordCase& c = GetParam();
    std::vector<std::string> camsim_args{"--clip", testsupport::test_data(c.clip), "--codec", c.codec};
    if (!c.fault.empty()) camsim_args.insert(camsim_args.end(), {"--fault", c.fault});
    testsupport::CamsimProcess camsim(camsim_args);
    ASSERT_TRUE(camsim.running());
    const std::string video = dir_.file(std::string("recorded.") + c.codec);
    const std::string frames = dir_.file("frames.jsonl");
    // A case that stalls gets 7 seconds instead of 3, leaving time for the runner to notice the
    // silence, open the channel again and record more.
    RunResult r = run_msbhost({"record", "--config", write_config(camsim, ports_.base(), c.rec_file_fmt), "--model",
                               std::to_string(c.model), "--channel", "1", "--seconds", c.stalls ? "7" : "3", "--out",
                               video, "--frames", frames});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string json = r.last_line();
    const long long frame_count = json_number(json, "frames");
    // Strictly more packets than frames means that at least one frame was put together from
    // several packets.
    EXPECT_GT(json_number(json, "packets"), frame_count) << json;
    EXPECT_GE(frame_count, 20) << json;
    EXPECT_GE(json_number(json, "key_frames"), 1) << json;
    // The byte count must match the file exactly, so anything written to the video without being
    // counted, or the reverse, fails here.
    EXPECT_EQ(json_number(json, "bytes"), static_cast<long long>(read_file(video).size())) << json;
    EXPECT_EQ(json_number(json, "width"), 352) << json;
    EXPECT_EQ(json_number(json, "height"), 288) << json;
    EXPECT_EQ(json_number(json, "read_errors"), 0) << json;
    // The two figures are checked separately: wire_losses for what went missing on the network,
    // maker_seq_gaps for gaps in the numbering that the frame-group maker sees. On a clean stream
    // both must be 0.
    if (c.lossy) {
        EXPECT_GT(json_number(json, "wire_losses"), 0) << json;
        EXPECT_GT(json_number(json, "maker_seq_gaps"), 0) << json;
    } else {
        EXPECT_EQ(json_number(json, "wire_losses"), 0) << json;
        EXPECT_EQ(json_number(json, "maker_seq_gaps"), 0) << "the driver makes no gap of its own: " << json;
    }
    if (c.stalls) {
        EXPECT_GE(json_number(json, "reconnects"), 1) << json;
        // One session yields at most 60 packets under this fault, so a larger total can only come
        // from a second one.
        EXPECT_GT(json_number(json, "packets"), kPacketsBeforeCameraStops) << "the stream came back: " << json;
    } else EXPECT_EQ(json_number(json, "reconnects"), 0) << json;

    // One frame-log line per packed frame, key frames among them.
    const std::string log = read_file(frames);
    long long lines = 0, keys = 0;
    // Counts newlines, so a last line cut off before its newline is not counted. The ++at steps
    // past each match; without it find would return the same position forever.
    for (size_t at = 0; (at = log.find('\n', at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = log.find("\"key\":true", at)) != std::string::npos; ++at) ++keys;
    EXPECT_EQ(lines, frame_count);
    EXPECT_NE(log.substr(0, log.find('\n')).find("\"key\":true"), std::string::npos)
        << "the recording starts at the camera's first key unit: " << log.substr(0, log.find('\n'));
    // The text "key":true is counted over the whole log and must appear once for each key frame
    // reported.
    EXPECT_EQ(keys, json_number(json, "key_frames"));
    // A recording that missed the first key unit would begin at the next one, at about 1000 ms.
    // Lossy cases are left out because the first key unit may itself be lost.
    if (!c.lossy) {
        // The clips hold a key unit a second; the camera streams from the first.
        EXPECT_LT(json_real(log.substr(0, log.find('\n')), "t_ms"), kClipKeyUnitMs)
            << "recorded from the first key unit: " << log.substr(0, log.find('\n'));
    }

    // With -count_frames ffprobe decodes the whole stream and prints one line such as
    // h264,352,288,75, the last number being the frames it read. The timeout ends a probe that
    // hangs.
    const std::string probe = testsupport::run_command(
        "timeout 60 ffprobe -v error -count_frames -select_streams v:0 "
        "-show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
        video + "'");
    // Comparing rfind at position 0 with 0 is a prefix test; the frame count behind the prefix is
    // judged separately.
    EXPECT_EQ(probe.rfind(std::string(c.ffprobe_codec) + ",352,288,", 0), 0u) << probe;
    // Every recorded frame decodes to a picture, also across a reopened
    // stream (it starts again at a key unit); a lossy network may cost some.
    const long long decoded = std::atoll(probe.substr(probe.rfind(',') + 1).c_str());
    // With 60 recorded frames, a clean stream must decode to at least 60 pictures and a lossy one
    // to at least 30.
    EXPECT_GE(decoded, c.lossy ? frame_count / 2 : frame_count) << probe;
}

// rec_file_fmt goes with the codec in every row, 1 for h264 and 0 for mpeg4; keep the pair
// together when adding one. The fault of camera_stops_sending uses the same constant as the packet
// check in the test, so both change as one.
const RecordCase kRecordCases[] = {
    {"h264_model0", "clip_h264.264", "h264", 0, 1, "", "h264", false, false},
    {"mpeg4_model1", "clip_mpeg4.m4v", "mpeg4", 1, 0, "", "mpeg4", false, false},
    {"h264_lossy_network", "clip_h264.264", "h264", 0, 1, "loss=0.05,mtu=600", "h264", true, false},
    {"camera_stops_sending", "clip_h264.264", "h264", 0, 1, "drop-after=" + std::to_string(kPacketsBeforeCameraStops),
     "h264", false, true},
    {"h264_model2", "clip_h264.264", "h264", 2, 1, "", "h264", false, false},
    {"mpeg4_model3", "clip_mpeg4.m4v", "mpeg4", 3, 0, "", "mpeg4", false, false},
    {"mpeg4_model5", "clip_mpeg4.m4v", "mpeg4", 5, 0, "", "mpeg4", false, false},
    {"h264_model6", "clip_h264.264", "h264", 6, 1, "", "h264", false, false},
};

INSTANTIATE_TEST_SUITE_P(Streams, RunnerRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, ModelsOfTheHostStreamSessionReportItsAnswerAsAnError) {
    // A camera without the stream: the session's answer for a 404 comes back.
    testsupport::CamsimProcess camsim(
        {"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264", "--fault", "status-describe=404"});
    ASSERT_TRUE(camsim.running());
    RunResult r = run_msbhost({"record", "--config", write_config(camsim, ports_.base()), "--model", "3", "--channel",
                               "2", "--seconds", "2", "--out", dir_.file("never.264")});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    // The whole text is compared, with the session's code written as a decimal number, so a change
    // of wording in the runner must be made here too.
    EXPECT_EQ(json_text(r.last_line(), "error"),
              "opening stream 1 failed: the driver answered " + std::to_string(STREAM_SESSION_ERR_NOT_FOUND));
    EXPECT_EQ(r.last_line().find("\"frames\""), std::string::npos) << "no figures for a stream that never ran";
}

struct ControlCase {
    const char* name;
    const char* command_xml;
    // A fragment to be found in the output. The storage estimate gives only the opening tag, which
    // requires that a result is present but leaves its value open.
    const char* answer;  // in the printed tree
};

TEST_F(Runner, ControlCommandFilePrintsTheAnswerTree) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264"});
    ASSERT_TRUE(camsim.running());
    const std::string config = write_config(camsim, ports_.base());
    const ControlCase cases[] = {
        {"query", "<config><msb_control><command>2</command><type>0</type></msb_control></config>",
         "<result>64</result>"},
        {"storage_estimate",
         "<config><msb_control><command>3</command><resolution>2</resolution><framerate>15</framerate>"
         "<quality>2</quality></msb_control></config>",
         "<result>"},
        {"ptz_stop_without_argument",
         "<config><msb_control><command>11</command><ptz_command>24</ptz_command></msb_control></config>",
         "<ptz_result>0</ptz_result>"},
    };
    // All cases use the same camsim and configuration; only the command file changes, named after
    // the case so that none overwrites another.
    for (const ControlCase& c : cases) {
        const std::string command = dir_.write(std::string(c.name) + ".xml", c.command_xml);
        RunResult r = run_msbhost({"control", "--config", config, "--model", "0", "--command", command});
        EXPECT_EQ(r.exit_code, 0) << c.name << r.err;
        EXPECT_NE(r.out.find(c.answer), std::string::npos) << c.name << ": " << r.out;
        // This result is the outcome of the call and not the result element of the tree: the query
        // answers 64 in the tree and 0 here.
        EXPECT_EQ(json_number(r.last_line(), "result"), 0) << c.name;
    }
    // Both elements are left unclosed, so the file exists but cannot be parsed. The runner treats
    // that like a bad command line and exits with 2.
    RunResult bad = run_msbhost({"control", "--config", config, "--model", "0", "--command",
                                 dir_.write("broken.xml", "<config><msb_control>")});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("cannot read the command"), std::string::npos) << bad.err;
}

TEST_F(Runner, PtzActionsReachTheCameraServiceTheyName) {
    const std::string requests = dir_.file("requests.log");
    testsupport::CamsimProcess camsim(
        {"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264", "--request-log", requests});
    ASSERT_TRUE(camsim.running());
    const std::string config = write_config(camsim, ports_.base());
    struct {
        const char* action;
        const char* service;
    } cases[] = {{"up-left", "PositioningControl"}, {"zoom-in", "LensControl"}, {"focus-far", "LensControl"}};
    for (const auto& c : cases) {
        // The log keeps growing over the three actions, so its size is noted first and only what
        // comes after is searched. Without the offset, focus-far would pass on the LensControl
        // request that zoom-in left behind.
        const size_t before = read_file(requests).size();
        RunResult r = run_msbhost({"ptz", "--config", config, "--model", "0", "--channel", "3", "--action", c.action});
        EXPECT_EQ(r.exit_code, 0) << c.action << r.err;
        EXPECT_EQ(json_number(r.last_line(), "result"), 0) << c.action;
        EXPECT_NE(read_file(requests).find(c.service, before), std::string::npos) << c.action;
    }
    RunResult presets = run_msbhost({"presets", "--config", config, "--model", "0", "--channel", "3"});
    EXPECT_EQ(presets.exit_code, 0) << presets.err;
    EXPECT_FALSE(json_text(presets.last_line(), "presets").empty()) << presets.last_line();
}

// Four channels from channel 1 on means channels 1 to 4, all fed by a single camsim.
TEST_F(Runner, LoadRunsChannelsSideBySide) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264"});
    ASSERT_TRUE(camsim.running());
    RunResult r = run_msbhost({"load", "--config", write_config(camsim, ports_.base()), "--model", "0", "--channels",
                               "4", "--seconds", "2", "--channel", "1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string json = r.last_line();
    EXPECT_EQ(json_number(json, "channels"), 4);
    // The smallest count is checked, not the sum, because a sum would hide a channel that received
    // nothing.
    EXPECT_GT(json_number(json, "least_packets_of_a_channel"), 0) << "every channel delivered: " << json;
    EXPECT_EQ(json_number(json, "read_errors"), 0) << json;
    // These figures depend on the machine, so only their presence is required.
    for (const char* key : {"cpu_percent_per_channel", "rss_kib_per_channel", "packets_per_s", "losses"})
        EXPECT_NE(json.find(std::string("\"") + key + "\":"), std::string::npos) << key;
}

// The stream session's models hand every packet from the session's two
// parameter sets on, numbered in front of the first: on a clean stream the
// frame-group maker sees no gap. The driver's CPU is a part of the process's.
TEST_F(Runner, LoadOfACleanStreamCountsNoGap) {
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264"});
    ASSERT_TRUE(camsim.running());
    // By the port formula of the fixture, channel 22 uses base + 24 x 22 + 4 = base + 532, which
    // lies within the 552 ports reserved here. This local range is used in place of ports_.
    testsupport::PortRange ports(24 * 23);  // channels 20 to 22
    ASSERT_TRUE(ports.ok());
    RunResult r = run_msbhost({"load", "--config", write_config(camsim, ports.base()), "--model", "3", "--channels",
                               "3", "--seconds", "3", "--channel", "20"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string json = r.last_line();
    EXPECT_EQ(json_number(json, "losses"), 0) << json;
    EXPECT_EQ(json_number(json, "wire_losses"), 0) << json;
    EXPECT_EQ(json_number(json, "maker_seq_gaps"), 0) << json;
    // The driver's share is measured within the process total, so it can be neither negative nor
    // larger than the total. What remains is the host's: with 12.5 in total and 4.2 for the
    // driver, 8.3 is expected.
    const double total = json_real(json, "cpu_percent"), driver = json_real(json, "driver_cpu_percent");
    // The figures' size is the load bench's business (bench/load); here only
    // how they add up.
    EXPECT_GE(driver, 0) << json;
    EXPECT_LE(driver, total) << json;
    EXPECT_NEAR(json_real(json, "host_cpu_percent"), total - driver, 0.01) << json;
}

}  // namespace

namespace {

// The test starts no camsim and writes no configuration: the demo command gets only an output
// directory, a duration and a port base. The directory is not created beforehand either, since
// file() merely joins the path.
TEST_F(Runner, DemoRecordsOneCameraOfEachStreamingPath) {
    const std::string out = dir_.file("demo");
    RunResult r =
        run_msbhost({"demo", "--out-dir", out, "--seconds", "4", "--rtp-port-base", std::to_string(ports_.base())});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* video : {"h264-model0.264", "mpeg4-model5.m4v"}) {
        const std::string path = out + "/" + video;
        EXPECT_NE(r.last_line().find(path), std::string::npos) << r.last_line();
        const std::string probe = testsupport::run_command(
            "timeout 60 ffprobe -v error -select_streams v:0 -show_entries "
            "stream=width,height -of csv=p=0 '" +
            path + "'");
        // The comparison is exact, newline included, so an empty answer or a second line of output
        // fails. Only the picture size is read here; decoding is covered by the record cases.
        EXPECT_EQ(probe, "352,288\n") << video;
    }
    // The demo must also leave one still picture for each video; the codec name from ffprobe shows
    // that the file really holds a PNG and does not just carry the extension.
    for (const char* still : {"h264-model0.png", "mpeg4-model5.png"}) {
        const std::string path = out + "/" + still;
        EXPECT_NE(r.last_line().find(path), std::string::npos) << r.last_line();
        EXPECT_EQ(testsupport::run_command("timeout 60 ffprobe -v error -show_entries stream=codec_name,width,height "
                                           "-of csv=p=0 '" +
                                           path + "'"),
                  "png,352,288\n");
    }
}

// A camera whose packets the driver refuses again and again (parameter sets
// in STAP-A on the own path): the runner reopens with a growing pause, not
// at every failed read.
TEST_F(Runner, ReopensBackOffWhileReadsKeepFailing) {
    testsupport::CamsimProcess camsim(
        {"--clip", testsupport::test_data("clip_h264.264"), "--codec", "h264", "--fault", "stap-a"});
    ASSERT_TRUE(camsim.running());
    RunResult r = run_msbhost({"record", "--config", write_config(camsim, ports_.base()), "--model", "0", "--channel",
                               "1", "--seconds", "6", "--out", dir_.file("stap.264")});
    const std::string json = r.last_line();
    // The lower bound shows that the runner does try again, the upper one that it waits in
    // between: no more than 10 reopenings may fit into the 6 seconds. The exit code is left open,
    // as only the number of attempts matters here.
    EXPECT_GE(json_number(json, "reconnects"), 1) << json;
    EXPECT_LE(json_number(json, "reconnects"), 10) << json;
}

}  // namespace
