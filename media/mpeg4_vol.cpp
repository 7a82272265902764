#include "media/mpeg4_vol.h"

#include "media/bit_reader.h"

namespace media::mpeg4 {
namespace {

constexpr uint32_t kShapeRectangular = 0;
constexpr uint32_t kShapeGrayscale = 3;
constexpr uint32_t kExtendedPar = 15;

}  // namespace

bool decode_vol(const uint8_t* vol, size_t length, VolInfo& info) {
    if (!vol || length < 5 || !begins_with_start_code(vol, length) || !is_vol_code(vol[3])) return false;
    BitReader r(vol + 4, length - 4);
    r.skip(1);  // random_accessible_vol
    r.skip(8);  // video_object_type_indication
    uint32_t verid = 1;
    if (r.bit()) {  // is_object_layer_identifier
        verid = r.bits(4);
        r.skip(3);
    }
    if (r.bits(4) == kExtendedPar) r.skip(16);
    if (r.bit()) {                // vol_control_parameters
        r.skip(2);                // chroma_format
        r.skip(1);                // low_delay
        if (r.bit()) r.skip(79);  // vbv_parameters: three split fields with markers
    }
    uint32_t shape = r.bits(2);
    if (shape == kShapeGrayscale && verid != 1) r.skip(4);
    if (!r.bit()) return false;  // marker
    uint32_t resolution = r.bits(16);
    if (!r.bit() || resolution == 0) return false;
    if (r.bit()) {  // fixed_vop_rate
        int bits = 1;
        while (bits < 16 && (1u << bits) < resolution) ++bits;
        r.skip(static_cast<size_t>(bits));
    }
    if (shape != kShapeRectangular) return false;
    if (!r.bit()) return false;
    uint32_t width = r.bits(13);
    if (!r.bit()) return false;
    uint32_t height = r.bits(13);
    if (!r.bit() || !r.ok() || width == 0 || height == 0) return false;
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);
    return true;
}

size_t find_start_code(const uint8_t* data, size_t length, size_t from, uint8_t code) {
    for (size_t i = from; i + 4 <= length; ++i)
        if (begins_with(data + i, length - i, code)) return i;
    return length;
}

size_t find_any_start_code(const uint8_t* data, size_t length, size_t from) {
    for (size_t i = from; i + 4 <= length; ++i)
        if (begins_with_start_code(data + i, length - i)) return i;
    return length;
}

size_t find_vol(const uint8_t* data, size_t length) {
    for (size_t i = 0; i + 4 <= length; ++i)
        if (begins_with_start_code(data + i, length - i) && is_vol_code(data[i + 3])) return i;
    return length;
}

}  // namespace media::mpeg4
