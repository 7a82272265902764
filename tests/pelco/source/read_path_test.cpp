// The read hook: what one read delivers, and the whole own path from camsim's
// RTP through the depacketisers into a stream that ffprobe decodes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/pelco.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/port_range.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

// A positive read result counts this header plus the payload behind it, so the payload is n -
// kHeader bytes and a buffer of exactly kHeader bytes could carry none.
constexpr int kHeader = static_cast<int>(sizeof(MediaFrameHeader));

class ReadPath : public ::testing::Test {
protected:
    testsupport::MsbRoot root_;
    testsupport::TempDir dir_;
};

// Stream 5 is unsupported, yet with the flag set it answers ERR_FAILED: the reconnect check comes
// before the stream number is looked at. The read that reports the flag also clears it, which lets
// the calls after the loop show each stream's ordinary answer.
TEST_F(ReadPath, ReconnectIsReportedOnceWhateverTheStream) {
    TPelcoMediaSource s;
    unsigned char buf[4096];
    for (unsigned long long stream : {0ULL, 5ULL}) {
        s.reconnect = true;
        EXPECT_EQ(s.__ReadStreamData(stream, buf, sizeof buf), ERR_FAILED);
        EXPECT_FALSE(s.reconnect);
    }
    EXPECT_EQ(s.__ReadStreamData(5, buf, sizeof buf), ERR_NOT_SUPPORTED);
    EXPECT_EQ(s.__ReadStreamData(0, buf, sizeof buf), 0) << "no audio";
    EXPECT_EQ(s.__ReadStreamData(1, buf, sizeof buf), 0) << "no session: nothing ready";
    // The same call with 4096 bytes answered 0, so the size is checked even when no session
    // exists.
    EXPECT_EQ(s.__ReadStreamData(1, buf, kHeader), ERR_FAILED) << "no room behind the header";
}

// Model 3 reads through the host's stream session. Its negative code is passed on unchanged and
// also raises reconnect, so the caller sees two failures: the session's own code first, then
// ERR_FAILED from the flag.
TEST_F(ReadPath, FailingStreamSessionSetsReconnect) {
    void** tree = xmltree_new();
    TPelcoMediaSource s(make_long_long(41, 3), tree);
    // Set after construction because the tree is empty; the expected log line carries this number.
    s.nvr_channel_id = 4;
    testsupport::LogCapture log;
    unsigned char buf[4096];
    int r = s.__ReadStreamData(1, buf, sizeof buf);  // the stand-in's session is not connected
    EXPECT_LT(r, 0);
    EXPECT_TRUE(s.reconnect);
    EXPECT_TRUE(log.contains("Pelco1(4): reconnectting... due to fail!!, ret = " + std::to_string(r)));
    EXPECT_EQ(s.__ReadStreamData(1, buf, sizeof buf), ERR_FAILED);
    xmltree_free(tree);
}

struct ClipCase {
    const char* name;
    const char* clip;
    const char* codec;  // camsim's
    int rec_file_fmt;
    const char* ffprobe_codec;
    int channel;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// ReadPath already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OwnPathClips : public ReadPath, public ::testing::WithParamInterface<ClipCase> {};

// Reads a whole clip's worth of packets through the hook and decodes them.
TEST_P(OwnPathClips, DeliveredPayloadsDecode) {
    const ClipCase& c = GetParam();
    testsupport::CamsimProcess camsim({"--clip", testsupport::test_data(c.clip), "--codec", c.codec});
    ASSERT_TRUE(camsim.running());
    testsupport::PortRange ports;
    ASSERT_TRUE(ports.ok());
    testsupport::CameraTree tree;
    tree.camera(camsim)
        .set("rtp_port_base", ports.base())
        .set("stream_profiles", 3)
        .set("rec_file_fmt", c.rec_file_fmt)
        .set("nvr_channel_id", c.channel);
    auto s = std::make_unique<TPelcoMediaSource>(make_long_long(41, 0), tree.get());
    ASSERT_EQ(s->__OpenChannel(1), 0);

    std::string path = dir_.file(std::string("out.") + c.codec);
    std::ofstream out(path, std::ios::binary);
    std::vector<unsigned char> buf(4096);
    int packets = 0, keys = 0;
    bool first_is_key = false;
    bool header_ok = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {  // the clip runs 2 s at real speed
        int n = s->__ReadStreamData(1, buf.data(), static_cast<int>(buf.size()));
        // Zero only means nothing is ready yet and is polled again; a negative result ends the
        // test at once.
        ASSERT_GE(n, 0);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        MediaFrameHeader h;
        // Copied out because a byte buffer promises no alignment for the struct.
        std::memcpy(&h, buf.data(), sizeof h);
        if (packets == 0) first_is_key = h.key_frame == 1 && h.packet_index == 0;
        // A key unit split into packets 0, 1 and 2 counts once, by its packet 0.
        if (h.key_frame && h.packet_index == 0) ++keys;
        // MPEG-4 learns the size from the first VOL header; H.264 knows it from the SPS.
        bool sized = keys > 0 || c.rec_file_fmt == 1;
        // Stays false after one bad header, so a fault is reported once after the loop and not for
        // every packet.
        header_ok = header_ok && h.umsid == make_long_long(41, 0) && h.nvr_channel_id == c.channel &&
                    (!sized || (h.width == 352 && h.height == 288));
        out.write(reinterpret_cast<const char*>(buf.data() + kHeader), n - kHeader);
        ++packets;
    }
    // Flushes the buffered tail to disk before ffprobe opens the file.
    out.close();
    s->__CloseChannel(1);
    EXPECT_GT(packets, 60);
    EXPECT_TRUE(first_is_key) << "the camera starts with a key unit; none of it may be lost";
    EXPECT_GE(keys, 2) << "a key unit every 30 frames";
    EXPECT_TRUE(header_ok) << "every header names the camera, its channel and the picture size";
    std::string probe = testsupport::run_command(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
        path + "'");
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(probe.rfind(std::string(c.ffprobe_codec) + ",352,288,", 0), 0u) << probe;
    // For "h264,352,288,90" the text behind the last comma gives 90. Empty output has no comma:
    // npos + 1 wraps to 0, atoi reads "" as 0 and the check below fails.
    int frames = std::atoi(probe.substr(probe.rfind(',') + 1).c_str());
    EXPECT_GE(frames, 60) << probe;
}

INSTANTIATE_TEST_SUITE_P(Clips, OwnPathClips,
                         ::testing::Values(ClipCase{"h264", "clip_h264.264", "h264", 1, "h264", 5},
                                           ClipCase{"mpeg4", "clip_mpeg4.m4v", "mpeg4", 0, "mpeg4", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
