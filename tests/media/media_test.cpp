// Stream-description decoders: picture sizes from real encoder output, and
// cut-off or garbage input that must fail without reading past its end.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/media_helpers.h"
#include "media/h264_nal.h"
#include "media/mpeg4_vol.h"
#include "tests/support/camsim_process.h"

namespace {

std::vector<unsigned char> from_hex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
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
        std::vector<unsigned char>(40, 0x00),  // endless exp-Golomb prefix
        from_hex("42c0"),                      // cut off after the profile
        from_hex("42c01fff"),                  // set id out of range, then cut off
        std::vector<unsigned char>(2000, 0x42),  // longer than any real set
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> copy = c;
        int w = 0, h = 0, cr = 0, cb = 0;
        EXPECT_LT(h264_decode_seq_parameter_set(copy.data(), static_cast<int>(copy.size()), w, h, cr, cb), 0);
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
