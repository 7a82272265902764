#include "host/frame_group_maker.h"

#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"

namespace {

void count_frame(TFpsBrCalculator& calculator, TSharedObject* frame) {
    const long long handle = frame->smd_handle();
    void* block = smd_get(handle);
    if (!block) return;
    PackedFrameHeader header;
    if (packed_frame_header_of(block, smd_length(handle), &header))
        calculator.add_frame(header.payload_bytes, header.frame_type == PACKED_FRAME_KEY);
    smd_put(handle, block);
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
