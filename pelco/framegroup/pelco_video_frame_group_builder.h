// What the driver's two video builders share: the constructor, the feed that
// maps the packet's block and groups the packet into frames
// (unit_grouping.h), the reset, and the state that grouping keeps. Derived
// supplies check_sequence and get_size_info. The layer adds no virtual
// function, so the builders' virtual slots stay those of the host base.
#pragma once

#include <cstdint>

#include "host/frame_group_builder.h"
#include "host/media_frame_header.h"
#include "pelco/framegroup/unit_grouping.h"

template <class Derived>
class TPelcoVideoFrameGroupBuilder : public TMediaFrameGroupBuilder {
public:
    TPelcoVideoFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel)
        : TMediaFrameGroupBuilder(maker, channel, false) {
        TPelcoVideoFrameGroupBuilder::reset();
    }

    // 0 when a finished packed frame was put in *out, -49152 otherwise.
    int do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) override {
        return framegroup::feed_mapped(derived(), packet, out, header_bytes);
    }
    // The body, run while the packet's block is mapped.
    int do_feed_data(TSharedObject* packet, TSharedObject** out) {
        return framegroup::group_packet(derived(), packet, out);
    }

    void reset() override {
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

    bool started = false;                      // a key unit has opened the first frame
    MediaFrameHeader* frame_header = nullptr;  // in the block of the packet fed last; never read in place
    void* smd_block = nullptr;                 // that block, as smd_get mapped it
    uint16_t last_seq = 0;                     // RTP sequence number of the last packet taken in
    int smd_block_bytes = 0;                   // length of that block
    bool awaiting_unit_start = false;          // a gap emptied the frame: add nothing before index 0
    bool oversize_logged = false;
    int width = 0;  // picture size of the packet fed last
    int height = 0;

private:
    Derived& derived() { return static_cast<Derived&>(*this); }
};
