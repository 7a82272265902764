#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "rtp/shared/sequence.h"

// A packet that begins an H.264 NAL unit is usable after a loss. Any other gap
// ends the frame and numbering resumes from the packet that showed it (the
// MPEG-4 path never marks NAL starts, and would otherwise wait for a number
// that never comes); a picture that begins right behind the gap is kept.
framegroup::Sequence TPelcoMpeg4MediaFrameGroupBuilder::check_sequence(const DeliveredPacket& h) const {
    if (rtp_shared::seq_follows(h.rtp_seq, last_seq) || h.nal_start) return framegroup::Sequence::kTakeIn;
    return framegroup::Sequence::kResync;
}

int TPelcoMpeg4MediaFrameGroupBuilder::get_size_info(int& w, int& h) {
    w = width;
    h = height;
    return 0;
}
