#include <cstring>

#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "rtp/shared/sequence.h"

// A key packet is usable whatever was lost before it, and a repeated number
// loses nothing. H.264 waits for the next key packet: the rest of a damaged
// slice is of no use to a decoder. The other codecs resume at the next
// picture start, so a picture never carries another's tail.
framegroup::Sequence TrtspMediaFrameGroupBuilder::check_sequence(const DeliveredPacket& h) const {
    if (rtp_shared::seq_follows(h.rtp_seq, last_seq) || h.rtp_seq == last_seq || h.key_frame)
        return framegroup::Sequence::kTakeIn;
    log_Console("ch-%d stream out-of-rtp-seq=(%d,%d)", channel(), last_seq, h.rtp_seq);
    if (std::strncmp(h.fcc, FCC_H264, sizeof h.fcc) == 0) return framegroup::Sequence::kFlushAndDrop;
    return framegroup::Sequence::kResync;
}

// Streams with 1088 coded lines carry a 1080-line picture.
int TrtspMediaFrameGroupBuilder::get_size_info(int& w, int& h) {
    w = width;
    h = (width == 1920 && height == 1088) ? 1080 : height;
    return 0;
}
