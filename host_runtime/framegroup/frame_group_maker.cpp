#include "host/frame_group_maker.h"

#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "host_runtime/shared_memory/shared_memory_internal.h"

namespace {

void count_frame(TFpsBrCalculator& calculator, TSharedObject* frame) {
    // The frame was just handed to the caller, whose reference keeps the block.
    int block_len = 0;
    const unsigned char* block = smd_address(frame->smd_handle(), &block_len);
    PackedFrameHeader header;
    if (packed_frame_header_of(block, block_len, &header))
        calculator.add_frame(header.payload_bytes, header.frame_type == PACKED_FRAME_KEY);
}

}  // namespace

TMediaFrameGroupMaker::TMediaFrameGroupMaker(int channel) : channel_(channel) {}

TMediaFrameGroupMaker::~TMediaFrameGroupMaker() = default;

int TMediaFrameGroupMaker::FeedData(unsigned long long stream, TSharedObject* packet, TSharedObject** out, int) {
    TSharedObject* unclaimed = nullptr;
    TSharedObject** slot = out ? out : &unclaimed;
    *slot = nullptr;
    const int r = proc_feed_data(stream, packet, slot);
    if (*slot && stream < kRateStreams) count_frame(fps_br_calculators[stream], *slot);
    if (unclaimed) unclaimed->release();
    return r;
}
