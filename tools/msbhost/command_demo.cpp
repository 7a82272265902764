// demo: two simulated cameras, one on each streaming path (an H.264 camera of
// model 0 over the driver's own RTSP and RTP, an MPEG-4 camera of model 5 over
// the host's stream session), recorded at once into DIR with their frame
// logs, a PNG still of each recording and ffprobe's view of it. scripts/demo
// builds the tree and runs this.
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "host/media_helpers.h"
#include "tools/msbhost/camera_config.h"
#include "tools/msbhost/camsim_child.h"
#include "tools/msbhost/channel_recorder.h"
#include "tools/msbhost/command.h"
#include "tools/msbhost/record_json.h"
#include "tools/msbhost/tool_run.h"

namespace {

// In seconds, the upper limit of --seconds.
constexpr long kMaxSeconds = 600;
// Client RTP ports follow from the port base; this base sits below the range
// the OS picks ports from and apart from the test suites' bases.
constexpr int kDemoRtpPortBase = 19000;
// Room above the base for the demo's channels and their RTCP ports.
constexpr long kMaxRtpPortBase = 65535 - 24 * 3 - 8;

// One row feeds three places: clip and codec go to camsim, rec_file_fmt and channel into the
// configuration, model and channel into the recorder.
struct DemoCamera {
    const char* name;
    int model;
    const char* clip;
    const char* codec;  // camsim's
    int rec_file_fmt;
    const char* extension;
    int channel;
};

// The report pairs kCameras[i] with runs[i], so the order here is the order of the results. The
// channel numbers must differ, because the receive helper's counters are looked up by channel.
const DemoCamera kCameras[] = {
    {"h264-model0", 0, "clip_h264.264", "h264", 1, "264", 1},
    {"mpeg4-model5", 5, "clip_mpeg4.m4v", "mpeg4", 0, "m4v", 2},
};

// Needs a camsim that has started, since its ports are not known earlier. The inserted values are
// all numbers, so nothing has to be escaped. Both cameras get the same port base and differ in
// nvr_channel_id.
std::string camera_config_xml(const DemoCamera& cam, const CamsimChild& camsim, long port_base) {
    return "<config>\n  <src_property_list>\n"
           "    <ip_address>127.0.0.1</ip_address>\n"
           "    <port>" +
           std::to_string(camsim.http_port()) +
           "</port>\n"
           "    <rtsp_port>" +
           std::to_string(camsim.rtsp_port()) +
           "</rtsp_port>\n"
           "    <rtp_port_base>" +
           std::to_string(port_base) +
           "</rtp_port_base>\n"
           "    <stream_profiles>3</stream_profiles>\n"
           "    <rec_file_fmt>" +
           std::to_string(cam.rec_file_fmt) +
           "</rec_file_fmt>\n"
           "    <nvr_channel_id>" +
           std::to_string(cam.channel) +
           "</nvr_channel_id>\n"
           "  </src_property_list>\n  <connection>\n    <push_enabled>0</push_enabled>\n  </connection>\n"
           "  <msb_control/>\n</config>\n";
}

// The member order matters: destruction runs backwards, so the recorder closes its channel while
// the configuration tree it borrows still exists and the camera still runs.
struct DemoRun {
    CamsimChild camsim;
    CameraConfig config;
    std::unique_ptr<ChannelRecorder> recorder;
    std::string video, frames, config_path, still;
    bool ok = false;
    std::string error;
};

// A failed open leaves the stream in its failed state, so it gives false as well.
bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// Works in three phases: set up the cameras one after the other, record them in parallel, then
// report on them in order. A setup error ends the command, while a recording error is kept in its
// run so that the other camera still gets its result.
int command_demo(CommandContext& c) {
    std::string error;
    long seconds = 0;
    long port_base = 0;
    // Checked before any process or file is made. The port base may run from 1024 to 65455, which
    // is 65535 - 72 - 8.
    if (!c.args.number("seconds", 1, kMaxSeconds, 5, seconds, error) ||
        !c.args.number("rtp-port-base", 1024, kMaxRtpPortBase, kDemoRtpPortBase, port_base, error))
        return fail(error, EXIT_USAGE);
    const std::string dir = c.args.text("out-dir", "out");
    const std::string camsim = c.args.text("camsim", default_camsim_path());
    const std::string clips = c.args.text("clips", MSBHOST_CLIP_DIR);
    ::mkdir(dir.c_str(), 0755);

    std::vector<std::unique_ptr<DemoRun>> runs;
    for (const DemoCamera& cam : kCameras) {
        auto run = std::make_unique<DemoRun>();
        std::fprintf(stderr, "msbhost: starting camsim with %s (%s)\n", cam.clip, cam.codec);
        // An early return here or below destroys the runs made so far, which stops their cameras
        // too.
        if (!run->camsim.start(camsim, {"--clip", clips + "/" + cam.clip, "--codec", cam.codec}, error))
            return fail(error, EXIT_FAILED);
        run->config_path = dir + "/" + cam.name + ".xml";
        run->video = dir + "/" + cam.name + "." + cam.extension;
        run->frames = dir + "/" + cam.name + ".frames.jsonl";
        run->still = dir + "/" + cam.name + ".png";
        // Also catches an output directory that could not be made, as the result of mkdir is not
        // looked at; an existing directory is fine.
        if (!write_text(run->config_path, camera_config_xml(cam, run->camsim, port_base)))
            return fail("cannot write " + run->config_path, EXIT_FAILED);
        if (!run->config.load(run->config_path, error)) return fail(error, EXIT_FAILED);
        RecordSettings settings;
        settings.umsid = make_long_long(PELCO_VENDOR, cam.model);
        settings.channel = cam.channel;
        // Borrowed: run->config keeps ownership and lives as long as the recorder.
        settings.config = run->config.tree();
        settings.seconds = static_cast<double>(seconds);
        settings.out = run->video;
        settings.frames = run->frames;
        settings.label = cam.name;
        run->recorder = std::make_unique<ChannelRecorder>(c.driver, settings);
        std::fprintf(stderr, "msbhost: %s: camera on 127.0.0.1 http %d rtsp %d, model %d, channel %d\n", cam.name,
                     run->camsim.http_port(), run->camsim.rtsp_port(), cam.model, cam.channel);
        // Opened on this thread, so both channels are open before the first reader starts.
        if (!run->recorder->open(error)) return fail(std::string(cam.name) + ": " + error, EXIT_FAILED);
        runs.push_back(std::move(run));
    }
    std::fprintf(stderr, "msbhost: recording %ld s from both cameras\n", seconds);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    // The captured references stay good because runs no longer grows. Each thread writes just its
    // own ok and error. Nothing sets stop here, so the recordings end when their seconds are up.
    for (auto& run : runs) readers.emplace_back([&run, &stop] { run->ok = run->recorder->run(stop, run->error); });
    // Joining first makes it sound to read ok, error and the statistics below without a lock.
    for (std::thread& t : readers) t.join();

    std::string list = "[";
    bool all_ok = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        DemoRun& run = *runs[i];
        // The recording is already closed at this point, because run() closes channel and writer
        // before it returns.
        run.camsim.stop();
        const RecordStats& s = run.recorder->stats();
        // Without a frame there is no picture to take, so save_still is skipped and the camera
        // counts as failed.
        bool still = s.frames > 0 && save_still(run.video, run.still, run.error);
        const std::string probe = probe_video(run.video);
        std::fprintf(stderr,
                     "\n%s (model %d, %s): %lld frames (%lld key), %dx%d\n  video:     %s\n  still:     %s\n"
                     "  frame log: %s\n  ffprobe:   %s\n",
                     kCameras[i].name, kCameras[i].model, kCameras[i].codec, s.frames, s.key_frames, s.width, s.height,
                     run.video.c_str(), still ? run.still.c_str() : "(none)", run.frames.c_str(), probe.c_str());
        // One failed recording or still turns the exit code to EXIT_FAILED, but the loop goes on
        // to the next camera.
        all_ok = all_ok && run.ok && still;
        JsonLine line = record_json(s);
        line.add("camera", kCameras[i].name)
            .add("model", kCameras[i].model)
            .add("video", run.video)
            .add("frame_log", run.frames);
        line.add("still", still ? run.still : "").add("ffprobe", probe);
        if (!run.ok || !still) line.add("error", run.error);
        // The comma goes in front of all but the first object, giving [a,b] once the bracket is
        // closed below.
        list += (i ? "," : "") + line.str();
    }
    // Added raw because list is JSON already; as a string it would be quoted.
    return finish(JsonLine().add_raw("cameras", list + "]"), all_ok ? EXIT_OK : EXIT_FAILED);
}
