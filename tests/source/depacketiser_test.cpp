// The two depacketisers of the own RTP path, packet by packet: what each
// payload becomes in the delivered buffer and what it leaves in the header.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pelco/pelco.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The lengths of the two sets go into the expected sizes below: each is written behind a 4-byte
// start code, so they take 14 and 8 bytes, and the unit's own start code makes it 26.
const Bytes kSps = {0x67, 0x42, 0xC0, 0x1E, 0xD9, 0x00, 0xB0, 0x4B, 0x20, 0x11};  // 10 bytes
const Bytes kPps = {0x68, 0xCE, 0x3C, 0x80};                                      // 4 bytes
const Bytes kStart = {0, 0, 0, 1};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives each test a source that already knows both parameter sets. Channel 3 shows up again in the
// expected log lines and in the name of the marker file.
class H264Depacketiser : public ::testing::Test {
protected:
    void SetUp() override {
        source_.nvr_channel_id = 3;
        std::copy(kSps.begin(), kSps.end(), source_.sps);
        std::copy(kPps.begin(), kPps.end(), source_.pps);
        source_.sps_len = static_cast<int>(kSps.size());
        source_.pps_len = static_cast<int>(kPps.size());
    }
    // Feeds one payload; answers the depacketiser's result and keeps the output.
    int feed(Bytes in, int cap = 2048) {
        // The buffer is larger than the default cap and filled with 0xEE, so a test can tell bytes
        // that were never written. It is refilled on every call, so out_ tells only about the
        // latest one.
        out_.assign(4096, 0xEE);
        int r = source_.process_h264_packet(in.data(), static_cast<int>(in.size()), out_.data(), cap);
        written_ = r > 0 ? Bytes(out_.begin(), out_.begin() + r) : Bytes();
        return r;
    }
    const MediaFrameHeader& header() const { return source_.frame_header; }

    // Declared ahead of source_, so it is set up before the source is built and goes away after
    // it.
    testsupport::MsbRoot root_;
    TPelcoMediaSource source_;
    Bytes out_;
    Bytes written_;
};

// Four bytes go in and 30 come out: 14 for the SPS, 8 for the PPS, 4 for the last start code and
// the packet itself.
TEST_F(H264Depacketiser, SingleIdrGetsTheParameterSetsInFront) {
    Bytes data = {0x11, 0x22, 0x33};
    Bytes packet = cat({{0x65}, data});
    ASSERT_EQ(feed(packet), static_cast<int>(packet.size()) + 26);
    EXPECT_EQ(written_, cat({kStart, kSps, kStart, kPps, kStart, {0x65}, data}));
    EXPECT_EQ(header().key_frame, 1);
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(header().nal_start, 1);
}

TEST_F(H264Depacketiser, FragmentedSliceAndItsFollowingFragments) {
    // FU indicator 0x7C (NRI 3, type 28); FU header start + type 1.
    Bytes first = {0x7C, 0x81, 0xA1, 0xA2, 0xA3};
    // The two FU bytes are replaced by a 4-byte start code and one rebuilt NAL header, a gain of
    // 3. That header takes its top three bits from the indicator and its type from the FU header:
    // 0x60 with 1 gives 0x61.
    ASSERT_EQ(feed(first), 5 + 3);
    EXPECT_EQ(written_, cat({kStart, {0x61, 0xA1, 0xA2, 0xA3}}));
    EXPECT_EQ(header().key_frame, 0);
    EXPECT_EQ(header().nal_start, 1);
    for (int i = 1; i <= 2; ++i) {
        // A following fragment loses its two FU bytes and gets nothing in front, so 4 bytes become
        // 2.
        ASSERT_EQ(feed({0x7C, 0x01, 0xB1, 0xB2}), 2);
        EXPECT_EQ(written_, (Bytes{0xB1, 0xB2}));
        EXPECT_EQ(header().packet_index, i);
        EXPECT_EQ(header().nal_start, 0);
        EXPECT_EQ(header().key_frame, 0);
    }
    EXPECT_EQ(feed({0x7C, 0x41}), 0) << "a fragment without data";
    // The fragment without data was not counted, so the index still stands at 2.
    EXPECT_EQ(header().packet_index, 2);
}

TEST_F(H264Depacketiser, FragmentsOfAnIdrInheritTheKeyFlag) {
    // FU header 0x85 is the start bit with type 5. The result has 28 bytes: 3 of payload, the gain
    // of 3, and 14 and 8 for the parameter sets.
    ASSERT_EQ(feed({0x7C, 0x85, 0x01}), 3 + 3 + 14 + 8);
    EXPECT_EQ(header().key_frame, 1);
    ASSERT_EQ(feed({0x7C, 0x45, 0x02, 0x03}), 2);
    EXPECT_EQ(header().key_frame, 1);
    EXPECT_EQ(header().packet_index, 1);
}

// The dropped SPS leaves the index at -1, which makes the next fragment the first packet of a unit
// even though its FU header 0x05 has no start bit. It gets the parameter sets and a rebuilt
// header, but nal_start stays 0.
TEST_F(H264Depacketiser, AfterADroppedParameterSetAFragmentStartsTheUnit) {
    EXPECT_EQ(feed({0x67, 0x42}), 0) << "SPS from the stream is dropped";
    EXPECT_EQ(header().packet_index, -1);
    ASSERT_GT(feed({0x7C, 0x05, 0x09}), 0);
    EXPECT_EQ(written_, cat({kStart, kSps, kStart, kPps, kStart, {0x65, 0x09}}));
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(header().nal_start, 0);
}

TEST_F(H264Depacketiser, SeiAndParameterSetsAreNeverDelivered) {
    // Types 6, 7 and 8, first as single units and then as starting fragments, where the FU header
    // is 0x80 plus the type.
    for (Bytes packet : {Bytes{0x06, 0x05}, Bytes{0x67, 0x42}, Bytes{0x68, 0xCE}, Bytes{0x7C, 0x86, 0x01},
                         Bytes{0x7C, 0x87, 0x01}, Bytes{0x7C, 0x88, 0x01}})
        EXPECT_EQ(feed(packet), 0) << std::hex << int(packet[0]) << " " << int(packet[1]);
}

TEST_F(H264Depacketiser, RefusedPacketTypes) {
    testsupport::LogCapture log;
    ::unlink("/tmp/pelco_ch_3_h264_nal_30_error");
    EXPECT_EQ(feed({0x78, 0x00, 0x02}), -1);  // STAP-A
    EXPECT_TRUE(log.contains("pelco(3) rtp is aggregate type, need to be implemented"));
    EXPECT_EQ(feed({0x7E, 0x00}), -1);  // type 30
    EXPECT_TRUE(log.contains("pelco(3) rtp h264 packet type is [30], not implemented yet"));
    struct stat st {};
    EXPECT_EQ(::stat("/tmp/pelco_ch_3_h264_nal_30_error", &st), 0);
    // The marker file exists by now, and that must not change the answer.
    EXPECT_EQ(feed({0x7E, 0x00}), -1) << "a second one touches the same marker";
    ::unlink("/tmp/pelco_ch_3_h264_nal_30_error");
    EXPECT_EQ(feed({0x00, 0x01}), -1);  // type 0
    // One byte is an error with -1, while a fragment with both FU bytes but no data gives 0.
    EXPECT_EQ(feed({0x7C}), -1) << "a fragmentation unit without its header";
}

TEST_F(H264Depacketiser, OutputThatWouldNotFitIsRefusedBeforeWriting) {
    testsupport::LogCapture log;
    EXPECT_EQ(feed({0x65, 1, 2, 3, 4}, 4), -1) << "payload longer than the room";
    Bytes idr(20, 0x55);
    idr[0] = 0x65;
    // The 20 bytes alone would fit into 30; with the 26 added in front they need 46. The check has
    // to count the additions before the first byte is written.
    EXPECT_EQ(feed(idr, 30), -1) << "prefix and parameter sets do not fit";
    EXPECT_EQ(out_[0], 0xEE) << "nothing written";
    EXPECT_TRUE(log.contains("pelco read_rtp_stream packet too big"));
    EXPECT_EQ(feed(idr, 20 + 26), 20 + 26) << "exactly fits";
}

// ---- MPEG-4 ----

// The committed clip's sequence headers (VOS, VO and a 352x288 VOL), up to its first VOP.
Bytes vos_with_vol() {
    std::ifstream in(testsupport::test_data("clip_mpeg4.m4v"), std::ios::binary);
    Bytes clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned char vop[4] = {0x00, 0x00, 0x01, 0xB6};
    // Without a VOP in the clip the search ends at the end of the file, and the whole clip is
    // returned.
    auto end = std::search(clip.begin(), clip.end(), vop, vop + 4);
    return Bytes(clip.begin(), end);
}

// Derives from the H.264 fixture only to share its source and buffers; gtest does not run the
// base's tests again for it.
class Mpeg4Depacketiser : public H264Depacketiser {
protected:
    int feed4(Bytes in, int cap = 2048) {
        out_.assign(4096, 0xEE);
        int r = source_.process_mpeg4_packet(in.data(), static_cast<int>(in.size()), out_.data(), cap);
        written_ = r > 0 ? Bytes(out_.begin(), out_.begin() + r) : Bytes();
        return r;
    }
};

// A packet that begins with a start code opens a unit with index 0, and one without it counts on.
// In the VOP packet the top two bits of 0x40 are 01, the coding type of a predicted picture, so
// the key flag goes off.
TEST_F(Mpeg4Depacketiser, StartCodesSetTheUnitFields) {
    Bytes vos = vos_with_vol();
    ASSERT_EQ(feed4(vos), static_cast<int>(vos.size()));
    EXPECT_EQ(written_, vos) << "copied unchanged";
    EXPECT_EQ(header().key_frame, 1);
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(header().width, 352);
    EXPECT_EQ(header().height, 288);
    EXPECT_EQ(feed4({0x12, 0x34, 0x56}), 3);
    EXPECT_EQ(header().packet_index, 1);
    EXPECT_EQ(feed4({0x00, 0x00, 0x01, 0xB6, 0x40}), 5);
    EXPECT_EQ(header().key_frame, 0);
    EXPECT_EQ(header().packet_index, 0);
    EXPECT_EQ(feed4({0x00, 0x00, 0x01}), 3) << "shorter than a start code: a following packet";
    EXPECT_EQ(header().packet_index, 1);
}

TEST_F(Mpeg4Depacketiser, ABrokenVolKeepsTheLastGoodSize) {
    // The VOL start code is there but nothing follows it, so no size can be read from it.
    Bytes broken = {0x00, 0x00, 0x01, 0xB0, 0x01, 0x00, 0x00, 0x01, 0x20};
    ASSERT_EQ(feed4(broken), static_cast<int>(broken.size()));
    EXPECT_EQ(header().width, 0) << "no good size yet";
    ASSERT_GT(feed4(vos_with_vol()), 0);
    ASSERT_EQ(feed4(broken), static_cast<int>(broken.size()));
    EXPECT_EQ(header().width, 352);
    EXPECT_EQ(header().height, 288);
    // The planted 7 shows whether the header is left alone; had the remembered size been written
    // again, it would read 352.
    source_.frame_header.width = 7;
    ASSERT_GT(feed4({0x00, 0x00, 0x01, 0xB0, 0x01}), 0);
    EXPECT_EQ(header().width, 7) << "a VOS without a VOL leaves the size";
}

TEST_F(Mpeg4Depacketiser, TooLongIsRefused) {
    testsupport::LogCapture log;
    // MPEG-4 gets nothing added in front, so the payload length alone is held against the room: 10
    // bytes do not go into 9.
    EXPECT_EQ(feed4(Bytes(10, 1), 9), -1);
    EXPECT_TRUE(log.contains("read_rtp_stream packet too big"));
}

}  // namespace
