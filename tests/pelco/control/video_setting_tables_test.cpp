// The host's video codes as camera settings, and the bit-rate band.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "pelco/control/bit_rate_band.h"
#include "pelco/control/video_setting_tables.h"

namespace {

// One host code with both lookups expected for it. The two absence marks are separate because a
// code can have a rate text and still have no GOP length.
struct FrameRateCase {
    int32_t code;
    const char* text;  // null: no entry
    int32_t gop;       // -1: no entry
};

// The GOP length is not simply the rate: codes 0 and 1 both give "1" with a length of 4. Code 18
// has a text but no length, and 19 and 29 bracket the gap below code 30.
const FrameRateCase kFrameRates[] = {
    {0, "1", 4},       {1, "1", 4},       {5, "4", 4},       {6, "5", 5},       {8, "7.5", 8},
    {12, "12.5", 12},  {17, "30", 30},    {18, "8.333", -1}, {30, "30", 30},  // init's stored default for a configured 0
    {19, nullptr, -1}, {29, nullptr, -1}, {31, nullptr, -1}, {-1, nullptr, -1}, {INT_MAX, nullptr, -1},
};

TEST(VideoSettingTables, FrameRateTextAndGop) {
    for (const auto& c : kFrameRates) {
        SCOPED_TRACE(c.code);
        // The sentinel shows that a failed lookup leaves the caller's value alone; -7 below does
        // the same and differs from the table's -1 mark.
        const char* text = "untouched";
        EXPECT_EQ(pelco_settings::frame_rate_text(c.code, text), c.text != nullptr);
        EXPECT_STREQ(text, c.text ? c.text : "untouched");
        int32_t gop = -7;
        EXPECT_EQ(pelco_settings::gop_length(c.code, gop), c.gop >= 0);
        EXPECT_EQ(gop, c.gop >= 0 ? c.gop : -7);
    }
}

struct SizeCase {
    int32_t code;
    int32_t width, height;  // 0: no entry
    const char* profile;    // null: no entry
};

// Code 19 is the row that separates the two lookups: it has a size, 800 by 448, but no profile.
const SizeCase kSizes[] = {
    {0, 320, 176, "Baseline"}, {1, 320, 176, "Baseline"}, {7, 480, 368, "Baseline"}, {8, 640, 352, "Main"},
    {13, 800, 608, "Main"},    {14, 1280, 720, "High"},   {18, 1920, 1080, "High"},  {19, 800, 448, nullptr},
    {20, 0, 0, nullptr},       {-1, 0, 0, nullptr},
};

TEST(VideoSettingTables, ResolutionAndProfile) {
    for (const auto& c : kSizes) {
        SCOPED_TRACE(c.code);
        int32_t w = 0, h = 0;
        EXPECT_EQ(pelco_settings::resolution(c.code, w, h), c.width != 0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const char* profile = nullptr;
        EXPECT_EQ(pelco_settings::h264_profile(c.code, profile), c.profile != nullptr);
        // EXPECT_STREQ accepts two null pointers as equal, so a code without a profile must leave
        // the pointer null.
        EXPECT_STREQ(profile, c.profile);
    }
}

TEST(VideoSettingTables, CodecAndFixedBitRate) {
    const char* codec = nullptr;
    const char* names[] = {"MPEG4", "H264", "MJPEG"};
    for (int32_t code = 0; code < 3; ++code) {
        // The assertion stops the test before a missing name could reach the string comparison.
        ASSERT_TRUE(pelco_settings::codec_name(code, codec));
        EXPECT_STREQ(codec, names[code]);
    }
    EXPECT_FALSE(pelco_settings::codec_name(3, codec));
    EXPECT_FALSE(pelco_settings::codec_name(-1, codec));

    // Code 0 is 2 Mbit/s like code 13; codes 1 to 10 step by 50 kbit/s, 11 on by 500 kbit/s.
    const struct {
        int32_t code, bit_rate;
    } fixed[] = {{0, 2000000}, {1, 50000}, {10, 500000}, {11, 1000000}, {12, 1500000}, {13, 2000000}, {23, 7000000}};
    for (const auto& f : fixed) {
        int32_t br = 0;
        ASSERT_TRUE(pelco_settings::fixed_bit_rate(f.code, br));
        EXPECT_EQ(br, f.bit_rate) << f.code;
    }
    int32_t br = 0;
    EXPECT_FALSE(pelco_settings::fixed_bit_rate(24, br));
    EXPECT_FALSE(pelco_settings::fixed_bit_rate(-1, br));
}

struct BandCase {
    const char* name;
    int32_t min, max, quality;
    bool usable;
    int32_t lower, upper, middle;
};

// The edges are tenths of the range: for 64 to 640 at quality 3, a tenth is 57.6, so the band runs
// from 179.2 to 236.8, cut to 179 and 236. The middle is 208, taken before the cut; halving 179 +
// 236 would give 207.
const BandCase kBands[] = {
    {"WorkedTenthOf80", 0, 80, 5, true, 32, 40, 36},
    {"WorkedOffsetRange", 64, 640, 3, true, 179, 236, 208},
    {"WorkedTinyRange", 0, 7, 3, true, 1, 2, 1},
    {"QualityZeroLowerClampedToMin", 0, 15, 0, true, 0, 0, 0},
    {"TopTenth", 0, 8000000, 10, true, 7200000, 8000000, 7600000},
    {"QualityAboveTenStaysAtMax", 0, 8000000, 23, true, 8000000, 8000000, 8000000},
    {"HugeQualityNoOverflow", INT_MIN, INT_MAX, INT_MAX, true, INT_MAX, INT_MAX, INT_MAX},
    {"NegativeQualityStaysAtMin", 100, 200, INT_MIN, true, 100, 100, 100},
    {"NoRangeUnusable", 0, 0, 5, false, 0, 0, 0},
    {"InvertedRangeUnusable", 500, 100, 5, false, 0, 0, 0},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of BandCase; failures
// then show the case name.
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BitRateBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BitRateBandTest, Band) {
    const BandCase& c = GetParam();
    BitRateBand band = bit_rate_band(c.min, c.max, c.quality);
    EXPECT_EQ(band.usable, c.usable);
    // The zeros in the unusable rows are fillers that are not compared.
    if (!c.usable) return;
    EXPECT_EQ(band.lower, c.lower);
    EXPECT_EQ(band.upper, c.upper);
    EXPECT_EQ(band.middle, c.middle);
}

// The names become part of the test names, so they must be unique and contain no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, BitRateBandTest, ::testing::ValuesIn(kBands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
