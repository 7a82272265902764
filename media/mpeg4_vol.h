// Picture size from an MPEG-4 Part 2 video object layer header
// (ISO/IEC 14496-2 section 6.2.3).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/mpeg4_start_codes.h"

namespace media::mpeg4 {

// Most bytes a VOL header occupies up to and including its height field.
constexpr size_t kMaxVolHeaderBytes = 40;

struct VolInfo {
    int width = 0;
    int height = 0;
};

// vol points at the start code 00 00 01 2x. False when the header is cut off,
// is not a VOL, or describes no rectangular picture.
bool decode_vol(const uint8_t* vol, size_t length, VolInfo& info);

// Offset of 00 00 01 code at or after from, or length.
size_t find_start_code(const uint8_t* data, size_t length, size_t from, uint8_t code);
// Offset of the first start code of any code byte at or after from, or length.
size_t find_any_start_code(const uint8_t* data, size_t length, size_t from);
// Offset of the first VOL start code (00 00 01 20..2F), or length.
size_t find_vol(const uint8_t* data, size_t length);

}  // namespace media::mpeg4
