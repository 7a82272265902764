// MPEG-4 visual start codes (ISO/IEC 14496-2 section 6.2.1): 00 00 01 and
// one code byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media::mpeg4 {

constexpr uint8_t kVisualObjectSequenceStart = 0xB0;
constexpr uint8_t kVisualObjectStart = 0xB5;
constexpr uint8_t kGroupOfVopStart = 0xB3;
constexpr uint8_t kVopStart = 0xB6;
constexpr uint8_t kVideoObjectLayerFirst = 0x20;  // 0x20..0x2F
constexpr uint8_t kVideoObjectLast = 0x1F;        // video object codes are 0x00..0x1F

inline bool is_vol_code(uint8_t code) { return (code & 0xF0) == kVideoObjectLayerFirst; }

// p begins with a start code, of any code byte.
inline bool begins_with_start_code(const uint8_t* p, size_t n) { return n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1; }
inline bool begins_with(const uint8_t* p, size_t n, uint8_t code) {
    return begins_with_start_code(p, n) && p[3] == code;
}

}  // namespace media::mpeg4
