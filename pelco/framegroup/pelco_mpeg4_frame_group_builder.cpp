#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "pelco/framegroup/unit_grouping.h"

TPelcoMpeg4MediaFrameGroupBuilder::TPelcoMpeg4MediaFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel)
    : TMediaFrameGroupBuilder(maker, channel, false) {
    TPelcoMpeg4MediaFrameGroupBuilder::reset();
}

TPelcoMpeg4MediaFrameGroupBuilder::~TPelcoMpeg4MediaFrameGroupBuilder() = default;

int TPelcoMpeg4MediaFrameGroupBuilder::do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) {
    return framegroup::feed_mapped(*this, packet, out, header_bytes);
}

int TPelcoMpeg4MediaFrameGroupBuilder::do_feed_data(TSharedObject* packet, TSharedObject** out) {
    return framegroup::group_packet(*this, packet, out);
}

// A packet that begins an H.264 NAL unit is usable after a loss. Any other gap
// ends the frame and numbering resumes from the packet that showed it (the
// MPEG-4 path never marks NAL starts, and would otherwise wait for a number
// that never comes); a picture that begins right behind the gap is kept.
framegroup::Sequence TPelcoMpeg4MediaFrameGroupBuilder::check_sequence(const DeliveredPacket& h) const {
    if (h.rtp_seq == framegroup::next_seq(last_seq) || h.nal_start) return framegroup::Sequence::kTakeIn;
    return framegroup::Sequence::kResync;
}

int TPelcoMpeg4MediaFrameGroupBuilder::get_size_info(int& w, int& h) {
    w = width;
    h = height;
    return 0;
}

void TPelcoMpeg4MediaFrameGroupBuilder::reset() {
    TMediaFrameGroupBuilder::reset();
    started = false;
    frame_header = nullptr;
    smd_block = nullptr;
    last_seq = 0;
    smd_block_bytes = 0;
    awaiting_unit_start = false;
    width = 0;
    height = 0;
}
