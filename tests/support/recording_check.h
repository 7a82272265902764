// What a recording of the stream session must be: a file ffprobe decodes,
// picture for picture, at the clip's size.
#pragma once

#include <string>

namespace sstest {

struct Probe {
    std::string codec;
    int width = 0, height = 0, frames = -1;
    std::string errors;  // ffprobe's complaints; empty for a clean stream
};

Probe probe(const std::string& path, bool h264);
// Pictures in an elementary stream: slice NAL units (one slice a picture
// here) or MPEG-4 VOP start codes.
int count_pictures(const std::string& path, bool h264);

}  // namespace sstest
