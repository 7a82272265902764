// Configuration of the camera object from the host's tree and the driver
// description, and the frame header it prepares.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/pelco.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Values stay text even for numeric settings, so a row can hand the constructor malformed numbers
// such as "5x" or "eighty".
struct Key {
    const char* name;
    std::string value;
};

// A configuration tree with the given "src_property_list" keys.
struct Tree {
    // The tree owns this handle and frees it on destruction. Each test declares its Tree before
    // the source built from it, so the handle outlives that source.
    void** handle = xmltree_new();
    explicit Tree(const std::vector<Key>& keys) {
        // An empty list writes nothing, which is how the test for an absent channel key gets its
        // tree.
        for (const Key& k : keys)
            xmltree_set_str(handle, const_cast<char*>(k.value.c_str()), "src_property_list", k.name, nullptr);
    }
    ~Tree() { xmltree_free(handle); }
};

// Packs vendor 41 and a model number into one id. The description knows models 0 to 6, so rows
// that need an unknown one use 9.
unsigned long long model(int m) { return make_long_long(41, m); }

// gtest builds a fresh fixture for each test, so root_ exists before the test body constructs a
// source and goes away only after the body's locals are destroyed.
class SourceConfiguration : public ::testing::Test {
protected:
    testsupport::MsbRoot root_;
};

// With neither id nor tree, the settings keep their presets and the frame header already mirrors
// them. Construction alone leaves both session pointers null.
TEST_F(SourceConfiguration, DefaultConstructorTakesEveryDefault) {
    TPelcoMediaSource s;
    EXPECT_EQ(s.ip_address, "");
    EXPECT_EQ(s.user_name, "");
    EXPECT_EQ(s.password, "");
    EXPECT_EQ(s.port, 80);
    EXPECT_EQ(s.rtsp_port, 554);
    EXPECT_EQ(s.rtp_port_base, 40000);
    EXPECT_EQ(s.stream_profiles, 1);
    EXPECT_EQ(s.nic_dev, "auto");
    EXPECT_FALSE(s.audio_enabled);
    EXPECT_FALSE(s.has_audio);
    EXPECT_EQ(s.frame_rate, 30);
    EXPECT_EQ(s.video_size, 0);
    EXPECT_EQ(s.video_quality, 0);
    EXPECT_EQ(s.rec_file_fmt, 1);
    EXPECT_EQ(s.frame_header.video_fps, 30);
    EXPECT_EQ(s.frame_header.frame_rate, 30);
    EXPECT_EQ(s.frame_header.umsid, 0u);
    EXPECT_EQ(s.frame_header.video_size, 0);
    EXPECT_EQ(s.frame_header.nvr_channel_info[0], '\0');
    EXPECT_EQ(s.frame_header.audio_type, 5);
    EXPECT_EQ(s.frame_header.audio_channels, 1);
    EXPECT_EQ(s.frame_header.bits_per_sample, 8);
    EXPECT_EQ(s.media_rtsp_sess, nullptr);
    EXPECT_EQ(s.video_rtp_sess, nullptr);
    EXPECT_EQ(s.GetStreamCapabilities(), 2);
}

// Rows are filled by position, so the field order here is part of the table: in the first row 18,
// 13, 17, 1 are size, quality, frame rate and codec. Reordering the ints would still compile but
// check the wrong fields.
struct TreeCase {
    const char* name;
    unsigned long long umsid;
    std::vector<Key> keys;
    // expected fields
    int video_size, video_quality, frame_rate, rec_file_fmt;
    const char* fcc;
    int port, rtsp_port, rtp_port_base, stream_profiles;
};

// The codes (size, quality, frame rate, codec) are taken only with an address and a known model.
// For model 3 the description gives 14, 11 and 17, and a key in the tree overrides its default.
// Without an address, or with id 0 or model 9, the presets 0, 0, 30 and 1 remain, even where the
// tree sets video_size to 3. Text that is no number, has trailing letters, or overflows an int
// (99999999999) counts as absent, so the frame rate falls back to 17.
const TreeCase kTreeCases[] = {
    {"model defaults from the description",
     model(0),
     {{"ip_address", "10.1.1.1"}},
     18,
     13,
     17,
     1,
     "q264",
     80,
     554,
     40000,
     1},
    {"model without a codec default records H.264",
     model(1),
     {{"ip_address", "cam"}},
     18,
     13,
     17,
     1,
     "q264",
     80,
     554,
     40000,
     1},
    {"every key set",
     model(5),
     {{"ip_address", "192.0.2.7"},
      {"user_name", "admin"},
      {"password", "pw"},
      {"port", "8080"},
      {"rtsp_port", "8554"},
      {"rtp_port_base", "42000"},
      {"stream_profiles", "3"},
      {"audio_enabled", "1"},
      {"nic_dev", "eth1"},
      {"video_size", "9"},
      {"video_quality", "4"},
      {"frame_rate", "13"},
      {"rec_file_fmt", "0"}},
     9,
     4,
     13,
     0,
     "qMP4",
     8080,
     8554,
     42000,
     3},
    {"frame rate 0 becomes 30",
     model(3),
     {{"ip_address", "cam"}, {"frame_rate", "0"}},
     14,
     11,
     30,
     1,
     "q264",
     80,
     554,
     40000,
     1},
    {"JPEG codes", model(3), {{"ip_address", "cam"}, {"rec_file_fmt", "2"}}, 14, 11, 17, 2, "qIVG", 80, 554, 40000, 1},
    {"negative codec is JPEG",
     model(3),
     {{"ip_address", "cam"}, {"rec_file_fmt", "-1"}},
     14,
     11,
     17,
     -1,
     "qIVG",
     80,
     554,
     40000,
     1},
    {"wrong types take the defaults",
     model(2),
     {{"ip_address", "cam"},
      {"port", "eighty"},
      {"rtsp_port", "5x"},
      {"video_size", "big"},
      {"frame_rate", "99999999999"}},
     14,
     11,
     17,
     1,
     "q264",
     80,
     554,
     40000,
     1},
    {"no address: codes are not read",
     model(2),
     {{"video_size", "3"}, {"rec_file_fmt", "0"}},
     0,
     0,
     30,
     1,
     "q264",
     80,
     554,
     40000,
     1},
    {"umsid 0: codes are not read",
     0,
     {{"ip_address", "cam"}, {"video_size", "3"}},
     0,
     0,
     30,
     1,
     "q264",
     80,
     554,
     40000,
     1},
    {"unknown model keeps the preset codes",
     make_long_long(41, 9),
     {{"ip_address", "cam"}},
     0,
     0,
     30,
     1,
     "q264",
     80,
     554,
     40000,
     1},
};

// gtest finds this by argument-dependent lookup, so it must stay in TreeCase's namespace; without
// it a failure would print the struct's raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class TreeTable : public SourceConfiguration, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeTable, FieldsAndHeader) {
    const TreeCase& c = GetParam();
    Tree tree(c.keys);
    TPelcoMediaSource s(c.umsid, tree.handle);
    EXPECT_EQ(s.video_size, c.video_size);
    EXPECT_EQ(s.video_quality, c.video_quality);
    EXPECT_EQ(s.frame_rate, c.frame_rate);
    EXPECT_EQ(s.rec_file_fmt, c.rec_file_fmt);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.rtsp_port, c.rtsp_port);
    EXPECT_EQ(s.rtp_port_base, c.rtp_port_base);
    EXPECT_EQ(s.stream_profiles, c.stream_profiles);
    // This holds for the "every key set" row too, although its tree has audio_enabled at 1.
    EXPECT_FALSE(s.audio_enabled);
    EXPECT_FALSE(s.has_audio);
    EXPECT_EQ(s.umsid, c.umsid);
    const MediaFrameHeader& h = s.frame_header;
    EXPECT_EQ(h.umsid, c.umsid);
    EXPECT_EQ(h.video_size, c.video_size);
    EXPECT_EQ(h.frame_rate, c.frame_rate);
    // Stays 30 whatever frame_rate says, as in the row that sets 13.
    EXPECT_EQ(h.video_fps, 30);
    EXPECT_EQ(h.rec_file_fmt, c.rec_file_fmt);
    // Exactly four characters are compared; the loop below checks that the other four bytes of the
    // field are zero.
    EXPECT_EQ(std::string(h.fcc, 4), c.fcc);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(h.fcc[i], 0) << "fcc byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeTable, ::testing::ValuesIn(kTreeCases), [](const auto& info) {
    std::string n = info.param.name;
    // gtest accepts only letters, digits and underscores in these names and requires them to be
    // unique. "umsid 0: codes are not read" becomes "umsid_0__codes_are_not_read", so two rows
    // must differ in more than punctuation.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(SourceConfiguration, CreationRecordGivesChannelAndChannelText) {
    Tree tree(std::vector<Key>{{"ip_address", "cam"}});
    TMediaSourceInfo info;
    info.umsid = model(4);
    info.config = tree.handle;
    info.nvr_channel_id = 12;
    std::strcpy(info.nvr_channel_info, "lobby");
    TMediaStreamInfo stream;
    TPelcoMediaSource s(&info, &stream);
    EXPECT_EQ(s.nvr_channel_id, 12);
    EXPECT_EQ(s.frame_header.nvr_channel_id, 12);
    EXPECT_STREQ(s.frame_header.nvr_channel_info, "lobby");
    // Model 4's default size shows that the codes are read through the creation record as well.
    EXPECT_EQ(s.frame_header.video_size, 18);
}

TEST_F(SourceConfiguration, TreeOnlyConstructorTakesTheChannelFromTheTree) {
    Tree with(std::vector<Key>{{"nvr_channel_id", "17"}});
    // The tree has no address, yet 17 is read: unlike the codes, the channel does not depend on
    // one.
    EXPECT_EQ(TPelcoMediaSource(model(0), with.handle).nvr_channel_id, 17);
    Tree without(std::vector<Key>{});
    EXPECT_EQ(TPelcoMediaSource(model(0), without.handle).nvr_channel_id, -1);
}

TEST_F(SourceConfiguration, LongTextsAreCutToTheBufferWithALogLine) {
    // Must exist before the source is built, because the constructor writes the line checked
    // below.
    testsupport::LogCapture log;
    std::string huge(10000, 'a');
    // Bytes that are not valid UTF-8 must come through unchanged. The \x80 escape ends at 'n' only
    // because that is no hex digit; a text starting with a to f would be swallowed by it.
    std::string binary = "\xff\xfe\x80name";
    Tree tree({{"ip_address", huge}, {"user_name", binary}});
    TPelcoMediaSource s(model(0), tree.handle);
    EXPECT_EQ(s.ip_address, std::string(1023, 'a'));
    EXPECT_EQ(s.user_name, binary);
    EXPECT_TRUE(log.contains_part("ip_address is cut to 1023 bytes"));
}

TEST_F(SourceConfiguration, ModelLookupThroughTheDescription) {
    char name[] = "Spectra HD";
    EXPECT_EQ(TPelcoMediaSource::find_umsid(41, name), model(3));
    EXPECT_EQ(TPelcoMediaSource::find_umsid(40, name), make_long_long(0, 0));
    char unknown[] = "Nothing";
    EXPECT_EQ(TPelcoMediaSource::find_umsid(41, unknown), 0u);
    int count = 0;
    unsigned long long* ids = TPelcoMediaSource::get_supported_umsids(&count);
    // These two are ASSERTs because the loop would otherwise go through a null pointer or past the
    // end of the list.
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 7);
    for (int m = 0; m < 7; ++m) EXPECT_EQ(ids[m], model(m));
}

TEST_F(SourceConfiguration, QualityLimitsAskAboutTheArgumentNotTheSource) {
    // With its own id at 0, the source can only get 23 and 1 from the argument.
    TPelcoMediaSource s;  // umsid 0
    EXPECT_EQ(s.max_quality(model(2)), 23);
    EXPECT_EQ(s.min_quality(model(2)), 1);
    EXPECT_EQ(s.max_quality(make_long_long(41, 9)), 0);
}

TEST_F(SourceConfiguration, SmallOverrides) {
    TPelcoMediaSource s;
    // Filled beforehand so that the check after the failing call shows the buffer was not written.
    char buf[8] = "keep";
    EXPECT_EQ(s.get_channel_name(buf), -1);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(s.GetHomeUrl(), "");
    EXPECT_EQ(s.GetSnapshotUrl(1), "");
    EXPECT_EQ(s.GetIpAaddress(), nullptr);
    // Has to run before the address is set: the same call then returns -1 instead of -3, and
    // leaves the old channel name alone.
    EXPECT_EQ(s.QueryChannelName(0), -3);  // no address
    s.ip_address = "cam";
    s.channel_name = "old";
    EXPECT_EQ(s.QueryChannelName(0), -1);
    EXPECT_EQ(s.channel_name, "old");
    EXPECT_EQ(s.NotifyEndOfRead(0, 1), 0);
    EXPECT_EQ(s.GetChannelUmsid(), make_long_long(-1, 0));
    // Starts at 0 so that -999 is seen to be written; the call also accepts a null pointer.
    int codec = 0;
    EXPECT_EQ(s.GetCodec(0, 0, &codec), 0);
    EXPECT_EQ(codec, -999);
    EXPECT_EQ(s.GetCodec(0, 0, nullptr), 0);
    EXPECT_EQ(s.get_aux_jpg_resolution(), 2);
    EXPECT_EQ(s.get_aux_jpg2_resolution(), 4);
    EXPECT_EQ(s.TestEdgeSetting(0, nullptr, nullptr), -1);
    EXPECT_EQ(s.SetEdgeConfig(0, nullptr), -1);
    EXPECT_EQ(s.PtzGetPresetCapabilities(0), -1);
    EXPECT_EQ(s.SendHttpAuth(), 1);
    EXPECT_FALSE(s.IsUserStreamingMode());  // the stand-in host has no user streaming mode
    s.streaming_mode = 0;
    EXPECT_FALSE(s.IsAutoStreamingMode());
    s.multi_streaming_mode = 1;
    EXPECT_TRUE(s.IsMultiStreamingMode());
    // Only 1 of the two values turns the mode on, so it is not a plain non-zero test.
    s.multi_streaming_mode = 2;
    EXPECT_FALSE(s.IsMultiStreamingMode());
}

// The bytes in front of every delivered payload, read at their offsets.
TEST_F(SourceConfiguration, FrameHeaderBytesAtTheirOffsets) {
    Tree tree({{"ip_address", "cam"}, {"rec_file_fmt", "0"}, {"frame_rate", "13"}});
    TMediaSourceInfo info;
    info.umsid = model(5);
    info.config = tree.handle;
    info.nvr_channel_id = 3;
    TMediaStreamInfo stream;
    TPelcoMediaSource s(&info, &stream);
    unsigned char bytes[sizeof(MediaFrameHeader)];
    std::memcpy(bytes, &s.frame_header, sizeof bytes);
    // Copies the four bytes out instead of casting the pointer, which avoids alignment and
    // aliasing trouble on a byte array.
    auto i32 = [&](int at) {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    uint64_t id;
    std::memcpy(&id, bytes, 8);
    EXPECT_EQ(id, model(5));
    EXPECT_EQ(i32(8), 9);    // video_size default of model 5
    EXPECT_EQ(i32(12), 30);  // video_fps
    EXPECT_EQ(i32(16), 13);  // frame_rate
    EXPECT_EQ(i32(20), 0);   // audio_fps
    // memcmp with a fixed length, since a string compare would stop at the first zero and miss the
    // rest of the field.
    EXPECT_EQ(std::memcmp(bytes + 24, "qMP4\0\0\0\0", 8), 0);
    EXPECT_EQ(i32(32), 0);
    EXPECT_EQ(i32(100), 3);
    EXPECT_EQ(i32(104), 5);
    EXPECT_EQ(bytes[108], 0);
    EXPECT_EQ(i32(112), 1);
    EXPECT_EQ(i32(116), 8);
    // Bytes 109 to 111 lie between the single byte at 108 and the int at 112. Setting named fields
    // would not reach such gaps, so the header's storage has to be zeroed as a whole.
    for (int at : {109, 110, 111, 129, 130, 131, 139, 140, 141, 142, 143}) EXPECT_EQ(bytes[at], 0) << at;
}

}  // namespace
