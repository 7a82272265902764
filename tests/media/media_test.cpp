// Stream-description decoders: picture sizes from real encoder output, and
// cut-off or garbage input that must fail without reading past its end.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/media_helpers.h"
#include "media/h264_nal.h"
#include "media/h264_sps.h"
#include "media/mpeg4_vol.h"
#include "tests/support/camsim_process.h"

namespace {

std::vector<unsigned char> from_hex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SpsCase {
    const char* name;
    const char* hex;  // the NAL unit, header byte first
    int width, height, chroma_format, bit_depth;
};

// Test output names a case by its name.
void PrintTo(const SpsCase& c, std::ostream* os) { *os << c.name; }

// Sets written by x264 for the sizes named; they exercise cropping (1080 and
// 50 are no multiple of 16), high-profile fields and 4:2:2 crop units.
const SpsCase kSpsCases[] = {
    {"clip_baseline_352x288", "6742c014d9016096c044000003000400000300f03c50a920", 352, 288, 1, 8},
    {"high_1920x1080_cropped", "67640028acd940780227e5c044000003000400000300f03c60c658", 1920, 1080, 1, 8},
    {"baseline_100x50_cropped", "6742c00ad907279e230110000003001000000303c0f1226480", 100, 50, 1, 8},
    {"high422_640x360", "677a001ebcd940a02ff89c0440000003004000000f03c58b6580", 640, 360, 2, 8},
    {"main_176x144", "674d400beca162760220000003002000000781e28532c0", 176, 144, 1, 8},
};

class SpsDecode : public ::testing::TestWithParam<SpsCase> {};

TEST_P(SpsDecode, GivesThePictureSize) {
    std::vector<unsigned char> sps = from_hex(GetParam().hex);
    int w = 0, h = 0, cr = 0, cb = 0;
    ASSERT_EQ(h264_decode_seq_parameter_set(sps.data() + 1, static_cast<int>(sps.size() - 1), w, h, cr, cb), 0);
    EXPECT_EQ(w, GetParam().width);
    EXPECT_EQ(h, GetParam().height);
    EXPECT_EQ(cr, GetParam().chroma_format);
    EXPECT_EQ(cb, GetParam().bit_depth);
}

// Every cut-off copy either fails or (once the size fields are in) decodes
// the same size; the VUI behind them is never needed. Under ASan each copy
// sits in its own exact-size buffer, so any overread is caught.
TEST_P(SpsDecode, CutOffCopiesFailOrAgree) {
    std::vector<unsigned char> sps = from_hex(GetParam().hex);
    for (size_t n = 0; n + 1 < sps.size(); ++n) {
        std::vector<unsigned char> cut(sps.begin() + 1, sps.begin() + 1 + static_cast<long>(n));
        int w = -1, h = -1, cr = 0, cb = 0;
        int r = h264_decode_seq_parameter_set(cut.empty() ? nullptr : cut.data(), static_cast<int>(n), w, h, cr, cb);
        if (r == 0) {
            EXPECT_EQ(w, GetParam().width) << "length " << n;
            EXPECT_EQ(h, GetParam().height) << "length " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encoders, SpsDecode, ::testing::ValuesIn(kSpsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpsDecodeGarbage, RefusesSetsNoEncoderWrites) {
    const std::vector<unsigned char> cases[] = {
        std::vector<unsigned char>(40, 0x00),    // endless exp-Golomb prefix
        from_hex("42c0"),                        // cut off after the profile
        from_hex("42c01fff"),                    // set id out of range, then cut off
        std::vector<unsigned char>(2000, 0x42),  // longer than any real set
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> copy = c;
        int w = 0, h = 0, cr = 0, cb = 0;
        EXPECT_LT(h264_decode_seq_parameter_set(copy.data(), static_cast<int>(copy.size()), w, h, cr, cb), 0);
    }
}

// Writes H.264 syntax elements MSB first, with emulation prevention, so a
// test can state a set field by field.
class SpsWriter {
public:
    SpsWriter& bits(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bit_((value >> i) & 1);
        return *this;
    }
    SpsWriter& ue(uint64_t v) {
        int length = 0;
        while ((v + 1) >> (length + 1)) ++length;
        return bits(0, length).bits(v + 1, length + 1);
    }
    SpsWriter& se(int64_t v) { return ue(v > 0 ? static_cast<uint64_t>(2 * v - 1) : static_cast<uint64_t>(-2 * v)); }
    // The set behind its header byte, with its stop bit.
    std::vector<unsigned char> finish() {
        bit_(1);
        while (filled_) bit_(0);
        std::vector<unsigned char> out;
        int zeros = 0;
        for (unsigned char b : bytes_) {
            if (zeros >= 2 && b <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(b);
            zeros = b == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    void bit_(uint64_t b) {
        if (filled_ == 0) bytes_.push_back(0);
        bytes_.back() = static_cast<unsigned char>(bytes_.back() | (b << (7 - filled_)));
        filled_ = (filled_ + 1) % 8;
    }
    std::vector<unsigned char> bytes_;
    int filled_ = 0;
};

// Fields of a high-profile 352x288 set that a hostile camera may bend.
struct HostileSps {
    int64_t delta_scale = 0;  // first delta of the first scaling list
    uint64_t max_ref_frames = 1;
    uint64_t height_map_units_minus1 = 17;
    bool frame_mbs_only = true;
    int64_t offset_for_ref_frame = 0;  // with pic_order_cnt_type 1
};

std::vector<unsigned char> hostile_sps(const HostileSps& f) {
    SpsWriter w;
    w.bits(100, 8).bits(0, 8).bits(30, 8).ue(0);  // High profile, level 3, id 0
    w.ue(1).ue(0).ue(0).bits(0, 1).bits(1, 1);    // 4:2:0, 8 bits, scaling matrix present
    w.bits(1, 1).se(f.delta_scale);               // list 0 present
    for (int j = 1; j < 16; ++j) w.se(0);
    for (int i = 1; i < 8; ++i) w.bits(0, 1);
    w.ue(0).ue(1).bits(0, 1).se(0).se(0).ue(1).se(f.offset_for_ref_frame);  // pic_order_cnt_type 1
    w.ue(f.max_ref_frames).bits(0, 1).ue(21).ue(f.height_map_units_minus1);
    w.bits(f.frame_mbs_only ? 1 : 0, 1);
    if (!f.frame_mbs_only) w.bits(0, 1);
    w.bits(1, 1).bits(0, 1).bits(0, 1);  // direct_8x8, no cropping, no VUI
    return w.finish();
}

// Exp-Golomb values a hostile set makes as large as 2^32 - 2: each field is
// kept to the range H.264 gives it, and no arithmetic on it may overflow.
TEST(SpsDecodeHostile, FieldsOutsideTheirRangeAreRefused) {
    struct Case {
        const char* name;
        HostileSps fields;
        media::h264::SpsResult result;
        int height;
    };
    const Case cases[] = {
        {"plain", {}, media::h264::SpsResult::kOk, 288},
        {"delta_scale_lowest", {-128}, media::h264::SpsResult::kOk, 288},
        {"delta_scale_highest", {127}, media::h264::SpsResult::kOk, 288},
        {"delta_scale_below_its_range", {-129}, media::h264::SpsResult::kMalformed, 0},
        {"delta_scale_above_its_range", {128}, media::h264::SpsResult::kMalformed, 0},
        {"delta_scale_near_2_to_31", {2147483647}, media::h264::SpsResult::kMalformed, 0},
        {"sixteen_reference_frames", {0, 16}, media::h264::SpsResult::kOk, 288},
        {"seventeen_reference_frames", {0, 17}, media::h264::SpsResult::kMalformed, 0},
        {"field_height_that_would_wrap_when_doubled",
         {0, 1, 2147483655u, false},
         media::h264::SpsResult::kMalformed,
         0},
        {"field_pictures", {0, 1, 8, false}, media::h264::SpsResult::kOk, 288},
        {"largest_offset_for_ref_frame", {0, 1, 17, true, 2147483647}, media::h264::SpsResult::kOk, 288},
        {"smallest_offset_for_ref_frame", {0, 1, 17, true, -2147483647}, media::h264::SpsResult::kOk, 288},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> sps = hostile_sps(c.fields);
        media::h264::SpsInfo info;
        EXPECT_EQ(media::h264::decode_sps(sps.data(), sps.size(), info), c.result) << c.name;
        if (c.result == media::h264::SpsResult::kOk) {
            EXPECT_EQ(info.width, 352) << c.name;
            EXPECT_EQ(info.height, c.height) << c.name;
        }
    }
}

TEST(Mpeg4Vol, DecodesTheClipAndAnEncoderHeader) {
    struct {
        const char* hex;
        int width, height;
    } cases[] = {
        {"0000012000c48d8800f50b04241443000001b24c", 352, 288},
        {"0000012000c48d8800cd16843c1443000001b24c", 720, 480},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> vol = from_hex(c.hex);
        media::mpeg4::VolInfo info;
        ASSERT_TRUE(media::mpeg4::decode_vol(vol.data(), vol.size(), info)) << c.hex;
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        for (size_t n = 0; n < 13; ++n) EXPECT_FALSE(media::mpeg4::decode_vol(vol.data(), n, info)) << "length " << n;
    }
    std::vector<unsigned char> vop = from_hex("000001b6aabbccddeeff00112233445566778899");
    media::mpeg4::VolInfo info;
    EXPECT_FALSE(media::mpeg4::decode_vol(vop.data(), vop.size(), info));
}

TEST(Mpeg4Vol, HostHelperFindsTheClipSize) {
    std::vector<unsigned char> clip = read_file(testsupport::test_data("clip_mpeg4.m4v"));
    size_t at = media::mpeg4::find_vol(clip.data(), clip.size());
    ASSERT_LT(at, clip.size());
    int w = 0, h = 0;
    ASSERT_EQ(nvr_mpeg4_get_resolution(clip.data() + at, w, h), 0);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
}

TEST(AnnexB, SplitsTheClipIntoItsUnits) {
    std::vector<unsigned char> clip = read_file(testsupport::test_data("clip_h264.264"));
    media::h264::AnnexBReader reader(clip.data(), clip.size());
    const uint8_t* nal = nullptr;
    size_t length = 0;
    std::vector<int> types;
    while (reader.next(nal, length)) types.push_back(media::h264::nal_type(nal[0]));
    ASSERT_EQ(types.size(), 65u);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 5), (std::vector<int>{7, 8, 6, 5, 1}));
}

TEST(AnnexB, UnescapeDropsEmulationPreventionOnly) {
    std::vector<unsigned char> in = from_hex("0000030100000300000302"), out(16);
    int n = media::h264::unescape_rbsp(in.data(), in.size(), out.data(), out.size());
    ASSERT_EQ(n, 8);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + n), from_hex("0000010000000002"));
    EXPECT_EQ(media::h264::unescape_rbsp(in.data(), in.size(), out.data(), 3), -1);
}

// STAP-A payloads (RFC 6184 section 5.7.1): header byte 0x18, then size and unit, size and unit.
TEST(StapA, ReadsEachUnitAndStopsAtOneThatIsNotWhole) {
    struct Case {
        const char* name;
        const char* payload;
        std::vector<std::string> units;  // hex of each unit read
        bool whole;
    } cases[] = {
        {"two_units",
         "18"
         "0002"
         "6742"
         "0003"
         "68ce3c",
         {"6742", "68ce3c"},
         true},
        {"header_only", "18", {}, true},
        {"one_byte_left_over",
         "18"
         "0002"
         "6742"
         "00",
         {"6742"},
         false},
        {"size_without_its_unit",
         "18"
         "0002"
         "6742"
         "0004"
         "68ce",
         {"6742"},
         false},
        {"empty_unit",
         "18"
         "0000"
         "0002"
         "6742",
         {},
         false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> payload = from_hex(c.payload);
        media::h264::StapAReader reader(payload.data(), payload.size());
        const uint8_t* nal = nullptr;
        size_t length = 0;
        std::vector<std::string> units;
        while (reader.next(nal, length)) {
            std::string hex;
            char two[3];
            for (size_t i = 0; i < length; ++i) {
                std::snprintf(two, sizeof two, "%02x", nal[i]);
                hex += two;
            }
            units.push_back(hex);
        }
        EXPECT_EQ(units, c.units) << c.name;
        EXPECT_EQ(reader.whole(), c.whole) << c.name;
        EXPECT_FALSE(reader.next(nal, length)) << c.name << ": nothing after the end";
    }
}

TEST(AddressHelpers, TellNamesFromAddresses) {
    EXPECT_FALSE(is_domain_name("192.168.1.10"));
    EXPECT_FALSE(is_domain_name(""));
    EXPECT_TRUE(is_domain_name("localhost"));
    EXPECT_TRUE(is_domain_name("cam1.example"));
    char out[32] = {0};
    ASSERT_TRUE(resolve_ip(out, "localhost"));
    EXPECT_STREQ(out, "127.0.0.1");
    EXPECT_FALSE(resolve_ip(out, "no-such-host.invalid"));
}

}  // namespace
