// The driver's two video builders. Both group delivered packets into packed
// frames that run from a packet with index 0 up to the packet before the next
// one, starting at the first key unit; they differ in how they judge the RTP
// sequence and in the picture size they report.
#pragma once

#include "host/delivered_packet.h"
#include "pelco/framegroup/pelco_video_frame_group_builder.h"
#include "pelco/framegroup/sequence_verdict.h"

// Video of models 2 to 6, as the host stream session delivers it.
class TrtspMediaFrameGroupBuilder : public TPelcoVideoFrameGroupBuilder<TrtspMediaFrameGroupBuilder> {
public:
    using TPelcoVideoFrameGroupBuilder::TPelcoVideoFrameGroupBuilder;

    // Size of the packet fed last (0 x 0 before any); 1920 x 1088 is reported
    // as 1920 x 1080. Always 0.
    int get_size_info(int& width, int& height) override;

    // Whether the packet is in sequence, and what a gap does with it.
    framegroup::Sequence check_sequence(const DeliveredPacket& packet) const;
};

// Video of every other model, as the driver's own RTP path delivers it (MPEG-4 or H.264).
class TPelcoMpeg4MediaFrameGroupBuilder : public TPelcoVideoFrameGroupBuilder<TPelcoMpeg4MediaFrameGroupBuilder> {
public:
    using TPelcoVideoFrameGroupBuilder::TPelcoVideoFrameGroupBuilder;

    // Size of the packet fed last (0 x 0 before any). Always 0.
    int get_size_info(int& width, int& height) override;

    framegroup::Sequence check_sequence(const DeliveredPacket& packet) const;
};
