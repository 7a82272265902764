// The host's video codes turned into the camera's stream settings. Each table
// is indexed by the code itself; the lookups below are the only way in, and
// each says whether the code has an entry.
#pragma once

#include <cstdint>

extern const char* const __video_format[3];
extern const char* const __frame_rate[19];
extern const int32_t __frame_rate_to_gop[18];
extern const int32_t __width[20];
extern const int32_t __height[20];
extern const char* const __profile[19];
extern const int32_t ConstBitRate[24];

namespace pelco_settings {

// Each returns false, and leaves out untouched, for a code without an entry.
bool codec_name(int32_t rec_file_fmt, const char*& out);
bool frame_rate_text(int32_t frame_rate, const char*& out);
bool gop_length(int32_t frame_rate, int32_t& out);
bool resolution(int32_t video_size, int32_t& width, int32_t& height);
bool h264_profile(int32_t video_size, const char*& out);
bool fixed_bit_rate(int32_t video_quality, int32_t& out);

}  // namespace pelco_settings
