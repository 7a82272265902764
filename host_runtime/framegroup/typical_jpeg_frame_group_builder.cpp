#include "host/typical_jpeg_frame_group_builder.h"

#include "host/delivered_packet.h"
#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"

TTypicalJpegFrameGroupBuilder::TTypicalJpegFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel,
                                                             bool whole_frame_packets)
    : TMediaFrameGroupBuilder(maker, channel, whole_frame_packets) {}

TTypicalJpegFrameGroupBuilder::~TTypicalJpegFrameGroupBuilder() = default;

int TTypicalJpegFrameGroupBuilder::do_feed_data(TSharedObject* packet, TSharedObject** out, int) {
    if (!out) return feed_data(packet, out, 0);
    if (!packet || packet->smd_handle() < 0) return FRAME_GROUP_NO_FRAME;
    const long long handle = packet->smd_handle();
    void* block = smd_get(handle);
    if (!block) return FRAME_GROUP_NO_FRAME;
    DeliveredPacket p;
    const bool readable = read_delivered_packet(block, smd_length(handle), &p);
    smd_put(handle, block);
    if (!readable || p.packet_index < 0) return FRAME_GROUP_NO_FRAME;

    width_ = p.width;
    height_ = p.height;
    if (whole_frame_packets() || p.packet_index == 0) {
        get_packed_frame_object_and_reset(out);
        create_packed_frame_object(p.block_word, p.umsid, PACKED_FRAME_KEY, nullptr,
                                   static_cast<int>(sizeof(MediaFrameHeader)), p.fcc);
        add_pkt_object_to_frame(packet, p.payload_bytes);
        if (whole_frame_packets()) get_packed_frame_object_and_reset(out);
        return *out ? 0 : FRAME_GROUP_NO_FRAME;
    }
    // A picture too large for one frame is handed over as far as it got; the
    // rest of it is dropped up to the next picture.
    if (has_frame() && add_pkt_object_to_frame(packet, p.payload_bytes) == -2)
        return get_packed_frame_object_and_reset(out) ? 0 : FRAME_GROUP_NO_FRAME;
    return FRAME_GROUP_NO_FRAME;
}

int TTypicalJpegFrameGroupBuilder::get_size_info(int& width, int& height) {
    width = width_;
    height = height_;
    return 0;
}

void TTypicalJpegFrameGroupBuilder::reset() {
    TMediaFrameGroupBuilder::reset();
    width_ = 0;
    height_ = 0;
}
