// The host's builder for JPEG video: every picture is a key frame; a picture
// starts at a packet with index 0 and runs up to the packet before the next.
#pragma once

#include "host/frame_group_builder.h"

class HOST_API TTypicalJpegFrameGroupBuilder : public TMediaFrameGroupBuilder {
public:
    // whole_frame_packets: each packet is one whole picture.
    TTypicalJpegFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel, bool whole_frame_packets);
    ~TTypicalJpegFrameGroupBuilder() override;

    int do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) override;
    int get_size_info(int& width, int& height) override;
    void reset() override;

private:
    int width_ = 0;
    int height_ = 0;
};
