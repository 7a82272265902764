/*
 * Checks a recorded elementary stream in two ways: probe() has ffprobe decode it and report codec,
 * size, frame count and complaints, while count_pictures() counts pictures from the bytes without
 * decoding. Comparing the two counts can show pictures that are in the file but did not decode.
 * Both take the codec from the h264 flag, not from the file.
 */
#include "tests/support/recording_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/h264_nal.h"
#include "media/mpeg4_vol.h"

namespace sstest {

namespace {

// Empty when popen fails. The command's exit status is dropped, so callers judge by the output.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    ::pclose(p);
    return out;
}

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Probe probe(const std::string& path, bool h264) {
    Probe p;
    std::string format = h264 ? "h264" : "m4v";
    std::string errors = path + ".ffprobe-errors";
    std::string line = run("ffprobe -v error -f " + format +
                           " -count_frames -select_streams v:0 -show_entries stream=codec_name,width,height,"
                           "nb_read_frames -of csv=p=0 '" +
                           path + "' 2>'" + errors + "'");
    char codec[32] = {0};
    // All four fields must convert: "h264,352,288,30" fills the probe, while "h264,352,288,N/A"
    // converts three, leaving codec empty and frames at -1.
    if (std::sscanf(line.c_str(), "%31[^,],%d,%d,%d", codec, &p.width, &p.height, &p.frames) == 4) p.codec = codec;
    std::ifstream e(errors);
    p.errors.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return p;
}

int count_pictures(const std::string& path, bool h264) {
    std::vector<uint8_t> data = bytes_of(path);
    int pictures = 0;
    if (h264) {
        media::h264::AnnexBReader reader(data.data(), data.size());
        const uint8_t* nal = nullptr;
        size_t length = 0;
        while (reader.next(nal, length)) {
            // An empty NAL unit has no first byte to read, so it gets type 0 and is not counted.
            uint8_t type = length ? media::h264::nal_type(nal[0]) : 0;
            if (type == media::h264::kNalSlice || type == media::h264::kNalIdr) ++pictures;
        }
        return pictures;
    }
    // Stepping four bytes past each hit skips the start code just found, which would otherwise
    // match again without end.
    for (size_t at = 0;
         (at = media::mpeg4::find_start_code(data.data(), data.size(), at, media::mpeg4::kVopStart)) < data.size();
         at += 4)
        ++pictures;
    return pictures;
}

}  // namespace sstest
