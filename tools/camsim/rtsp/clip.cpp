/*
 * Loads an elementary stream file into memory and cuts it into the frames that the RTP stream
 * later sends one by one. load_clip() picks one of two cutters by codec: the H.264 one walks NAL
 * units and closes a frame at a slice, the MPEG-4 one walks start codes and closes a frame where
 * the next one begins. Both also pick out the parameter sets or configuration bytes kept beside
 * the frames. A clip that loads has at least one frame, which the sending loop relies on.
 */
#include "tools/camsim/rtsp/clip.h"

#include <fstream>
#include <iterator>

#include "media/h264_nal.h"
#include "media/mpeg4_vol.h"

namespace camsim {
namespace {

constexpr size_t kMaxClipBytes = 64 * 1024 * 1024;

// Units pile up in one frame until a slice closes it, so SPS, PPS, IDR, slice gives a key frame of
// three units and then a frame of one. Units behind the last slice belong to no frame and are
// dropped.
void cut_h264(const std::vector<uint8_t>& data, Clip& clip) {
    media::h264::AnnexBReader reader(data.data(), data.size());
    const uint8_t* nal = nullptr;
    size_t length = 0;
    ClipFrame frame;
    while (reader.next(nal, length)) {
        uint8_t type = media::h264::nal_type(nal[0]);
        // Only the first SPS and PPS are kept here; later ones still travel inside their frames.
        if (type == media::h264::kNalSps && clip.sps.empty()) clip.sps.assign(nal, nal + length);
        if (type == media::h264::kNalPps && clip.pps.empty()) clip.pps.assign(nal, nal + length);
        frame.units.emplace_back(nal, nal + length);
        // One slice per picture in the clips: a slice ends the access unit.
        if (type == media::h264::kNalSlice || type == media::h264::kNalIdr) {
            frame.key = type == media::h264::kNalIdr;
            clip.frames.push_back(std::move(frame));
            frame = ClipFrame();
        }
    }
}

// Start codes before the first VOP never cut, so sequence headers stay in front of the picture
// they introduce: VOS, VOL, VOP, VOP becomes a key frame of the first three and a second frame of
// one VOP.
void cut_mpeg4(const std::vector<uint8_t>& data, Clip& clip) {
    size_t first_vop = media::mpeg4::find_start_code(data.data(), data.size(), 0, media::mpeg4::kVopStart);
    clip.mpeg4_config.assign(data.begin(), data.begin() + static_cast<long>(first_vop));
    size_t start = media::h264::find_start_code(data.data(), data.size(), 0);
    bool has_vop = false;
    for (size_t at = start; at < data.size();) {
        // Searching from at + 3 steps over the start code at at itself; otherwise the loop would
        // find it again and never advance.
        size_t next = media::h264::find_start_code(data.data(), data.size(), at + 3);
        if (next >= data.size()) break;
        uint8_t code = data[next + 3];
        // A frame ends after its own VOP, where the next VOP or sequence header begins.
        if (data[at + 3] == media::mpeg4::kVopStart) has_vop = true;
        bool cut = has_vop && (code == media::mpeg4::kVopStart || code == media::mpeg4::kVisualObjectSequenceStart);
        if (cut) {
            ClipFrame f;
            f.key = data[start + 3] == media::mpeg4::kVisualObjectSequenceStart;
            f.units.emplace_back(data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(next));
            clip.frames.push_back(std::move(f));
            start = next;
            has_vop = false;
        }
        at = next;
    }
    // The loop cuts only when it sees a following start code, so the last frame is still open here
    // and runs to the end of the data.
    if (start < data.size()) {
        ClipFrame f;
        f.key = data[start + 3] == media::mpeg4::kVisualObjectSequenceStart;
        f.units.emplace_back(data.begin() + static_cast<long>(start), data.end());
        clip.frames.push_back(std::move(f));
    }
}

}  // namespace

bool load_clip(const std::string& path, bool h264, Clip& clip, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read clip " + path;
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > kMaxClipBytes) {
        error = "clip too large";
        return false;
    }
    // From here on the caller's clip is overwritten, even when no frame is found; the earlier
    // failures leave it as it was.
    clip = Clip();
    clip.h264 = h264;
    if (h264) cut_h264(data, clip);
    else cut_mpeg4(data, clip);
    if (clip.frames.empty()) {
        error = "no frames in clip " + path;
        return false;
    }
    return true;
}

}  // namespace camsim
