// Picture size from an H.264 sequence parameter set (H.264 section 7.3.2.1.1).
#pragma once

#include <cstddef>
#include <cstdint>

namespace media::h264 {

// Longest SPS payload decoded; real sets are well below this, and a longer one
// is refused rather than read from an unbounded copy.
constexpr size_t kMaxSpsBytes = 1024;

struct SpsInfo {
    int width = 0;
    int height = 0;
    int chroma_format_idc = 1;
    int bit_depth_luma = 8;
    int profile_idc = 0;
    int level_idc = 0;
};

enum class SpsResult { kOk, kTruncated, kMalformed, kTooLong };

// sps: the set without its NAL header byte, emulation prevention bytes still
// in. The VUI at its end is never read, so a broken VUI cannot fail it.
SpsResult decode_sps(const uint8_t* sps, size_t length, SpsInfo& info);

}  // namespace media::h264
