// A committed elementary stream cut into the frames camsim sends, with the
// parameters its session description announces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

struct ClipFrame {
    // H.264: the NAL units of one access unit; MPEG-4: one unit, the frame's
    // bytes with any VOS/VOL/GOV headers in front of the VOP.
    std::vector<std::vector<uint8_t>> units;
    bool key = false;
};

struct Clip {
    bool h264 = true;
    std::vector<ClipFrame> frames;
    std::vector<uint8_t> sps, pps;      // H.264: the first parameter sets
    std::vector<uint8_t> mpeg4_config;  // MPEG-4: VOS up to the first VOP
};

bool load_clip(const std::string& path, bool h264, Clip& clip, std::string& error);

}  // namespace camsim
