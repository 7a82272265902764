// record: one camera's stream 1 for a number of seconds into a video file.
#include <atomic>

#include "tools/msbhost/camera_arguments.h"
#include "tools/msbhost/channel_recorder.h"
#include "tools/msbhost/record_json.h"

namespace {

constexpr long kMaxSeconds = 24 * 3600;

}  // namespace

int command_record(CommandContext& c) {
    CameraArguments camera;
    std::string error;
    long seconds = 0;
    if (!read_camera_arguments(c.args, true, camera, error) ||
        !c.args.number("seconds", 1, kMaxSeconds, seconds, error))
        return fail(error, EXIT_USAGE);
    // Checked before the recorder exists, so a call without --out fails before the camera is
    // opened.
    if (!c.args.has("out")) return fail("missing --out", EXIT_USAGE);

    RecordSettings settings;
    settings.umsid = camera.umsid;
    settings.channel = camera.channel;
    settings.config = camera.config.tree();
    settings.seconds = static_cast<double>(seconds);
    settings.out = c.args.text("out");
    settings.frames = c.args.text("frames");
    settings.label = "channel " + std::to_string(camera.channel);
    ChannelRecorder recorder(c.driver, settings);
    std::fprintf(stderr, "msbhost: opening model %d on channel %d\n", camera.model, camera.channel);
    if (!recorder.open(error)) return fail(error, EXIT_FAILED);
    // run shares its stop flag with the caller, but nothing here ever sets it, so the length of a
    // recording rests on settings.seconds.
    std::atomic<bool> stop{false};
    bool written = recorder.run(stop, error);
    // The figures are read once run has returned and go to stderr even when it failed, so a broken
    // recording still shows how far it came.
    const RecordStats& s = recorder.stats();
    std::fprintf(stderr, "msbhost: %lld packets, %lld frames (%lld key) in %s\n", s.packets, s.frames, s.key_frames,
                 settings.out.c_str());
    if (!written) return fail(error, EXIT_FAILED);
    // A run that wrote without error but got no frame still counts as failed; its figures are
    // printed with the reason added.
    if (s.frames == 0) return finish(record_json(s).add("error", "no frame was recorded"), EXIT_FAILED);
    return finish(record_json(s), EXIT_OK);
}
