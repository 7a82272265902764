#include "tools/msbhost/camera_arguments.h"

#include "host/media_helpers.h"

bool read_camera_arguments(const Arguments& args, bool with_channel, CameraArguments& out, std::string& error) {
    long model = 0, channel = 0;
    if (!args.has("config")) {
        error = "missing --config";
        return false;
    }
    if (!args.number("model", 0, PELCO_MODEL_COUNT - 1, model, error)) return false;
    if (with_channel && !args.number("channel", 0, HOST_CHANNEL_COUNT - 1, channel, error)) return false;
    if (!out.config.load(args.text("config"), error)) return false;
    out.model = static_cast<int>(model);
    out.channel = static_cast<int>(channel);
    out.umsid = make_long_long(PELCO_VENDOR, out.model);
    if (with_channel) out.config.set_channel(out.channel);
    return true;
}
