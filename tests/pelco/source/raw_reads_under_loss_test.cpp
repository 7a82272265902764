// Raw reads of a camera that loses and reorders packets: the payloads of
// successive reads, written one after another as a recorder stores them,
// must hold only the clip's own units, whole or (behind a loss) cut short,
// and never one unit's head joined to bytes of another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "media/h264_nal.h"
#include "pelco/control/settle_wait.h"
#include "pelco/pelco.h"
#include "tests/support/camera_tree.h"
#include "tests/support/camsim_process.h"
#include "tests/support/port_range.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kHeader = static_cast<int>(sizeof(MediaFrameHeader));
constexpr int kChannel = 1;
constexpr int kReadMilliseconds = 3000;  // the 2 s clip and part of its repeat
// Many cameras send 1200-byte packets; pictures then arrive in more fragments.
constexpr const char* kCameraMtu = "mtu=1200";

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// H.264: NAL units without their start codes. MPEG-4: the stretches that
// begin at a visual object sequence (VOS, VOL and the rest of the headers)
// or at a picture (VOP) start code.
std::vector<Bytes> units_of(const Bytes& stream, bool h264) {
    std::vector<Bytes> units;
    if (h264) {
        media::h264::AnnexBReader reader(stream.data(), stream.size());
        const uint8_t* nal = nullptr;
        size_t length = 0;
        while (reader.next(nal, length)) units.emplace_back(nal, nal + length);
        return units;
    }
    auto is_boundary = [&](size_t i) {
        return stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 &&
               (stream[i + 3] == 0xB0 || stream[i + 3] == 0xB6);
    };
    size_t begin = 0;
    for (size_t i = 1; i + 4 <= stream.size(); ++i) {
        if (!is_boundary(i)) continue;
        units.emplace_back(stream.begin() + static_cast<long>(begin), stream.begin() + static_cast<long>(i));
        begin = i;
    }
    if (begin < stream.size()) units.emplace_back(stream.begin() + static_cast<long>(begin), stream.end());
    return units;
}

// The head of a key unit as the clip has them: the SPS in front of an IDR
// picture, or the visual object sequence header in front of an intra picture.
bool begins_key_unit(const Bytes& unit, bool h264) {
    if (h264) return !unit.empty() && media::h264::nal_type(unit[0]) == media::h264::kNalSps;
    return unit.size() > 4 && unit[3] == 0xB0;
}

struct Tally {
    int units = 0, whole = 0, cut_short = 0, spliced = 0;
    int idr = 0, idr_with_parameter_sets = 0;
};

// Sorts each delivered unit by what the clip holds.
Tally tally(const std::vector<Bytes>& delivered, const std::vector<Bytes>& clip, bool h264) {
    Tally t;
    for (size_t i = 0; i < delivered.size(); ++i) {
        const Bytes& u = delivered[i];
        ++t.units;
        bool whole = false, prefix = false;
        for (const Bytes& c : clip) {
            if (u.size() > c.size() || !std::equal(u.begin(), u.end(), c.begin())) continue;
            whole = whole || u.size() == c.size();
            prefix = true;
        }
        if (whole) ++t.whole;
        else if (prefix) ++t.cut_short;
        else ++t.spliced;
        if (h264 && media::h264::nal_type(u[0]) == media::h264::kNalIdr) {
            ++t.idr;
            if (i >= 2 && media::h264::nal_type(delivered[i - 2][0]) == media::h264::kNalSps &&
                media::h264::nal_type(delivered[i - 1][0]) == media::h264::kNalPps)
                ++t.idr_with_parameter_sets;
        }
    }
    return t;
}

void no_settle(unsigned) {}

struct LossCase {
    const char* name;
    int model;
    const char* clip;
    const char* codec;  // camsim's
    int rec_file_fmt;
    const char* faults;  // beside the packet size
    bool lossy;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class RawReadsUnderLoss : public ::testing::TestWithParam<LossCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ports_.ok());
        set_settle_hook_for_tests(no_settle);
    }
    void TearDown() override { set_settle_hook_for_tests(nullptr); }

    std::unique_ptr<TPelcoMediaSource> source(const LossCase& c, const testsupport::CamsimProcess& camsim) {
        testsupport::CameraTree tree;
        tree.camera(camsim)
            .set("rtp_port_base", ports_.base())
            .set("stream_profiles", 3)  // never push settings
            .set("rec_file_fmt", c.rec_file_fmt)
            .set("nvr_channel_id", kChannel);
        return std::make_unique<TPelcoMediaSource>(make_long_long(41, c.model), tree.get());
    }

    // Payloads of every read for the given time, one after another.
    static Bytes read_payloads(TPelcoMediaSource& s) {
        Bytes stream;
        std::vector<unsigned char> buf(65536);
        for (auto end = Clock::now() + std::chrono::milliseconds(kReadMilliseconds); Clock::now() < end;) {
            int n = s.__ReadStreamData(1, buf.data(), static_cast<int>(buf.size()));
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (n < 0) {
                // A packet the depacketiser refused is lost like one the network lost.
                if (s.reconnect) break;
                continue;
            }
            stream.insert(stream.end(), buf.begin() + kHeader, buf.begin() + n);
        }
        return stream;
    }

    testsupport::MsbRoot root_;
    testsupport::TempDir dir_;
    testsupport::PortRange ports_;
};

TEST_P(RawReadsUnderLoss, EveryUnitIsTheClipsWholeOrCutShort) {
    const LossCase& c = GetParam();
    const bool h264 = c.rec_file_fmt == REC_FMT_H264;
    std::string faults = std::string(kCameraMtu) + (*c.faults ? "," : "") + c.faults;
    testsupport::CamsimProcess camsim(
        {"--clip", testsupport::test_data(c.clip), "--codec", c.codec, "--fault", faults});
    ASSERT_TRUE(camsim.running());
    auto s = source(c, camsim);
    ASSERT_EQ(s->__OpenChannel(1), 0);
    Bytes stream = read_payloads(*s);
    s->__CloseChannel(1);
    ASSERT_FALSE(stream.empty());

    const std::vector<Bytes> clip = units_of(read_file(testsupport::test_data(c.clip)), h264);
    const std::vector<Bytes> delivered = units_of(stream, h264);
    Tally t = tally(delivered, clip, h264);
    std::printf("%s: %d units, %d whole, %d cut short, %d spliced\n", c.name, t.units, t.whole, t.cut_short, t.spliced);
    EXPECT_GT(t.units, 60);
    EXPECT_EQ(t.spliced, 0) << "units joined to another unit's bytes";
    EXPECT_TRUE(begins_key_unit(delivered.front(), h264)) << "the first unit read opens one of the clip's key units";
    if (!c.lossy) {
        EXPECT_EQ(t.whole, t.units) << "without loss every unit arrives whole";
        // The stream session's reader drops the leading key packets (the SPS)
        // of the first key units on purpose; the own path checks every IDR.
        if (h264 && c.model < 2) {
            EXPECT_GE(t.idr, 2);
            EXPECT_EQ(t.idr_with_parameter_sets, t.idr) << "SPS and PPS stand before every IDR picture";
        }
    }

    std::string path = dir_.file(std::string("raw.") + (h264 ? "264" : "m4v"));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    std::string probe = testsupport::run_command(std::string("ffprobe -v quiet -f ") + (h264 ? "h264" : "m4v") +
                                                 " -count_frames -select_streams v:0 -show_entries "
                                                 "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                                                 path + "'");
    EXPECT_EQ(probe.rfind(std::string(h264 ? "h264" : "mpeg4") + ",352,288,", 0), 0u) << probe;
    EXPECT_GT(std::atoi(probe.substr(probe.rfind(',') + 1).c_str()), 30) << probe;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, RawReadsUnderLoss,
    ::testing::Values(LossCase{"model0_h264_clean", 0, "clip_h264.264", "h264", REC_FMT_H264, "", false},
                      LossCase{"model0_h264_loss", 0, "clip_h264.264", "h264", REC_FMT_H264, "loss=0.05", true},
                      LossCase{"model0_h264_reorder", 0, "clip_h264.264", "h264", REC_FMT_H264, "reorder=0.01", true},
                      LossCase{"model0_mpeg4_clean", 0, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "", false},
                      LossCase{"model0_mpeg4_loss", 0, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "loss=0.05", true},
                      LossCase{"model0_mpeg4_reorder", 0, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "reorder=0.01",
                               true},
                      LossCase{"model2_h264_clean", 2, "clip_h264.264", "h264", REC_FMT_H264, "", false},
                      LossCase{"model2_h264_loss", 2, "clip_h264.264", "h264", REC_FMT_H264, "loss=0.05", true},
                      LossCase{"model2_h264_reorder", 2, "clip_h264.264", "h264", REC_FMT_H264, "reorder=0.01", true},
                      LossCase{"model3_mpeg4_clean", 3, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "", false},
                      LossCase{"model3_mpeg4_loss", 3, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "loss=0.05", true},
                      LossCase{"model5_mpeg4_clean", 5, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "", false},
                      LossCase{"model5_mpeg4_loss", 5, "clip_mpeg4.m4v", "mpeg4", REC_FMT_MPEG4, "loss=0.05", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
