#include "pelco/control/video_setting_tables.h"

#include <cstddef>

const char* const __video_format[3] = {"MPEG4", "H264", "MJPEG"};

const char* const __frame_rate[19] = {"1",  "1",  "2",    "2.5", "3",  "4",  "5",  "6",  "7.5",  "8",
                                      "10", "12", "12.5", "15",  "20", "24", "25", "30", "8.333"};

// One entry fewer than the texts: 8.333 fps has no GOP length of its own.
const int32_t __frame_rate_to_gop[18] = {4, 4, 4, 4, 4, 4, 5, 6, 8, 8, 10, 12, 12, 15, 20, 24, 25, 30};

const int32_t __width[20] = {320, 320, 320, 320, 352,  352,  480,  480,  640,  640,
                             640, 704, 704, 800, 1280, 1280, 1280, 1600, 1920, 800};
const int32_t __height[20] = {176, 176, 240, 256, 240, 288, 272,  368,  352,  480,
                              512, 480, 576, 608, 720, 960, 1024, 1200, 1080, 448};

// One entry fewer than the sizes: 800x448 has no profile of its own.
const char* const __profile[19] = {"Baseline", "Baseline", "Baseline", "Baseline", "Baseline", "Baseline", "Baseline",
                                   "Baseline", "Main",     "Main",     "Main",     "Main",     "Main",     "Main",
                                   "High",     "High",     "High",     "High",     "High"};

const int32_t ConstBitRate[24] = {2000000, 50000,   100000,  150000,  200000,  250000,  300000,  350000,
                                  400000,  450000,  500000,  1000000, 1500000, 2000000, 2500000, 3000000,
                                  3500000, 4000000, 4500000, 5000000, 5500000, 6000000, 6500000, 7000000};

namespace pelco_settings {

namespace {

// init() stores 30 for a configured 0; it means 30 frames per second, code 17.
constexpr int32_t kStoredDefaultFrameRate = 30;
constexpr int32_t kThirtyFpsCode = 17;

int32_t frame_rate_code(int32_t frame_rate) {
    return frame_rate == kStoredDefaultFrameRate ? kThirtyFpsCode : frame_rate;
}

template <class T, class U, size_t N>
bool lookup(const T (&table)[N], int32_t code, U& out) {
    if (code < 0 || static_cast<size_t>(code) >= N) return false;
    out = table[code];
    return true;
}

}  // namespace

bool codec_name(int32_t rec_file_fmt, const char*& out) { return lookup(__video_format, rec_file_fmt, out); }

bool frame_rate_text(int32_t frame_rate, const char*& out) {
    return lookup(__frame_rate, frame_rate_code(frame_rate), out);
}

bool gop_length(int32_t frame_rate, int32_t& out) {
    return lookup(__frame_rate_to_gop, frame_rate_code(frame_rate), out);
}

bool resolution(int32_t video_size, int32_t& width, int32_t& height) {
    int32_t w = 0, h = 0;
    if (!lookup(__width, video_size, w) || !lookup(__height, video_size, h)) return false;
    width = w;
    height = h;
    return true;
}

bool h264_profile(int32_t video_size, const char*& out) { return lookup(__profile, video_size, out); }

bool fixed_bit_rate(int32_t video_quality, int32_t& out) { return lookup(ConstBitRate, video_quality, out); }

}  // namespace pelco_settings
