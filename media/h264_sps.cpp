#include "media/h264_sps.h"

#include "media/bit_reader.h"
#include "media/h264_nal.h"

namespace media::h264 {
namespace {

// Profiles whose SPS carries chroma format, bit depths and scaling lists.
bool has_high_profile_fields(int profile_idc) {
    switch (profile_idc) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135: return true;
        default: return false;
    }
}

// Ranges H.264 section 7.4.2.1.1 gives the fields read here; a set outside
// them is refused before any arithmetic on the value.
constexpr int32_t kMinDeltaScale = -128, kMaxDeltaScale = 127;
constexpr uint32_t kMaxSpsId = 31;
constexpr uint32_t kMaxChromaFormatIdc = 3;
constexpr uint32_t kMaxBitDepthMinus8 = 6;
constexpr uint32_t kMaxLog2Minus4 = 12;  // frame_num and pic_order_cnt_lsb
constexpr uint32_t kMaxPocCycle = 255;
constexpr uint32_t kMaxRefFrames = 16;      // MaxDpbFrames of any level
constexpr uint32_t kMaxMbDimension = 1024;  // 16384 pixels: larger is garbage, not a camera

// False when a delta_scale lies outside its range.
bool skip_scaling_list(BitReader& r, int size) {
    int32_t last = 8, next = 8;
    for (int j = 0; j < size && r.ok(); ++j) {
        if (next != 0) {
            int32_t delta = r.se();
            if (delta < kMinDeltaScale || delta > kMaxDeltaScale) return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

}  // namespace

SpsResult decode_sps(const uint8_t* sps, size_t length, SpsInfo& info) {
    if (!sps || length < 3) return SpsResult::kTruncated;
    if (length > kMaxSpsBytes) return SpsResult::kTooLong;
    uint8_t rbsp[kMaxSpsBytes];
    int n = unescape_rbsp(sps, length, rbsp, sizeof rbsp);
    if (n < 3) return SpsResult::kTruncated;
    BitReader r(rbsp, static_cast<size_t>(n));
    SpsInfo out;
    out.profile_idc = static_cast<int>(r.bits(8));
    r.skip(8);  // constraint flags
    out.level_idc = static_cast<int>(r.bits(8));
    if (r.ue() > kMaxSpsId) return SpsResult::kMalformed;  // seq_parameter_set_id
    if (has_high_profile_fields(out.profile_idc)) {
        uint32_t chroma_format_idc = r.ue();
        if (chroma_format_idc > kMaxChromaFormatIdc) return SpsResult::kMalformed;
        out.chroma_format_idc = static_cast<int>(chroma_format_idc);
        if (out.chroma_format_idc == 3) r.skip(1);  // separate_colour_plane_flag
        uint32_t depth_luma = r.ue(), depth_chroma = r.ue();
        if (depth_luma > kMaxBitDepthMinus8 || depth_chroma > kMaxBitDepthMinus8) return SpsResult::kMalformed;
        out.bit_depth_luma = static_cast<int>(depth_luma) + 8;
        r.skip(1);  // qpprime_y_zero_transform_bypass_flag
        if (r.bit()) {
            int lists = out.chroma_format_idc == 3 ? 12 : 8;
            for (int i = 0; i < lists && r.ok(); ++i)
                if (r.bit() && !skip_scaling_list(r, i < 6 ? 16 : 64)) return SpsResult::kMalformed;
        }
    }
    if (r.ue() > kMaxLog2Minus4) return SpsResult::kMalformed;  // log2_max_frame_num_minus4
    uint32_t poc_type = r.ue();
    if (poc_type == 0) {
        if (r.ue() > kMaxLog2Minus4) return SpsResult::kMalformed;
    } else if (poc_type == 1) {
        // The offsets' range is that of se() itself (-2^31 + 1 .. 2^31 - 1): only skipped.
        r.skip(1);
        r.se();
        r.se();
        uint32_t cycle = r.ue();
        if (cycle > kMaxPocCycle) return SpsResult::kMalformed;
        for (uint32_t i = 0; i < cycle && r.ok(); ++i) r.se();
    } else if (poc_type != 2) {
        return SpsResult::kMalformed;
    }
    if (r.ue() > kMaxRefFrames) return SpsResult::kMalformed;
    r.skip(1);  // gaps_in_frame_num_value_allowed_flag
    // Bounded before they are counted up or doubled, so neither can wrap.
    uint32_t width_mbs_minus1 = r.ue(), height_map_units_minus1 = r.ue();
    if (width_mbs_minus1 >= kMaxMbDimension || height_map_units_minus1 >= kMaxMbDimension) return SpsResult::kMalformed;
    uint32_t width_mbs = width_mbs_minus1 + 1;
    uint32_t height_map_units = height_map_units_minus1 + 1;
    uint32_t frame_mbs_only = r.bit();
    if (!frame_mbs_only) r.skip(1);  // mb_adaptive_frame_field_flag
    r.skip(1);                       // direct_8x8_inference_flag
    uint32_t crop_left = 0, crop_right = 0, crop_top = 0, crop_bottom = 0;
    if (r.bit()) {
        crop_left = r.ue();
        crop_right = r.ue();
        crop_top = r.ue();
        crop_bottom = r.ue();
    }
    if (!r.ok()) return SpsResult::kTruncated;
    uint32_t height_mbs = (2 - frame_mbs_only) * height_map_units;
    if (width_mbs > kMaxMbDimension || height_mbs > kMaxMbDimension) return SpsResult::kMalformed;
    // Crop units, H.264 equations 7-19 to 7-22.
    uint32_t unit_x = 1, unit_y = 2 - frame_mbs_only;
    if (out.chroma_format_idc == 1 || out.chroma_format_idc == 2) unit_x = 2;
    if (out.chroma_format_idc == 1) unit_y *= 2;
    uint64_t width = uint64_t{width_mbs} * 16, height = uint64_t{height_mbs} * 16;
    uint64_t crop_x = uint64_t{unit_x} * (uint64_t{crop_left} + crop_right);
    uint64_t crop_y = uint64_t{unit_y} * (uint64_t{crop_top} + crop_bottom);
    if (crop_x >= width || crop_y >= height) return SpsResult::kMalformed;
    out.width = static_cast<int>(width - crop_x);
    out.height = static_cast<int>(height - crop_y);
    info = out;
    return SpsResult::kOk;
}

}  // namespace media::h264
