// The options that name one camera: --config, --model and, where the command
// needs one, --channel (written into the tree as the host would).
#pragma once

#include <string>

#include "tools/msbhost/camera_config.h"
#include "tools/msbhost/command.h"

struct CameraArguments {
    CameraConfig config;
    int model = 0;
    int channel = 0;
    unsigned long long umsid = 0;  // the host's make_long_long(41, model)
};

// False with the reason in error when an option is missing or out of range.
bool read_camera_arguments(const Arguments& args, bool with_channel, CameraArguments& out, std::string& error);
