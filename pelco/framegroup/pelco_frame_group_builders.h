// The driver's two video builders. Both group delivered packets into packed
// frames that run from a packet with index 0 up to the packet before the next
// one, starting at the first key unit; they differ in how they judge the RTP
// sequence and in the picture size they report.
#pragma once

#include <cstdint>

#include "host/delivered_packet.h"
#include "host/frame_group_builder.h"
#include "host/media_frame_header.h"
#include "pelco/framegroup/sequence_verdict.h"

// Video of models 2 to 6, as the host stream session delivers it.
class TrtspMediaFrameGroupBuilder : public TMediaFrameGroupBuilder {
public:
    TrtspMediaFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel);
    ~TrtspMediaFrameGroupBuilder() override;

    // 0 when a finished packed frame was put in *out, -49152 otherwise.
    int do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) override;
    // The body, run while the packet's block is mapped.
    int do_feed_data(TSharedObject* packet, TSharedObject** out);
    // Size of the packet fed last (0 x 0 before any); 1920 x 1088 is reported
    // as 1920 x 1080. Always 0.
    int get_size_info(int& width, int& height) override;
    void reset() override;

    // Whether the packet is in sequence, and what a gap does with it.
    framegroup::Sequence check_sequence(const DeliveredPacket& packet) const;

    bool started = false;                     // a key unit has opened the first frame
    MediaFrameHeader* frame_header = nullptr;  // in the block of the packet fed last; never read in place
    void* smd_block = nullptr;                 // that block, as smd_get mapped it
    uint16_t last_seq = 0;                     // RTP sequence number of the last packet taken in
    int smd_block_bytes = 0;                   // length of that block
    bool awaiting_unit_start = false;          // a gap emptied the frame: add nothing before index 0
    bool oversize_logged = false;
    int width = 0;                             // picture size of the packet fed last
    int height = 0;
};

// Video of every other model, as the driver's own RTP path delivers it (MPEG-4 or H.264).
class TPelcoMpeg4MediaFrameGroupBuilder : public TMediaFrameGroupBuilder {
public:
    TPelcoMpeg4MediaFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel);
    ~TPelcoMpeg4MediaFrameGroupBuilder() override;

    // 0 when a finished packed frame was put in *out, -49152 otherwise.
    int do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) override;
    int do_feed_data(TSharedObject* packet, TSharedObject** out);
    // Size of the packet fed last (0 x 0 before any). Always 0.
    int get_size_info(int& width, int& height) override;
    void reset() override;

    framegroup::Sequence check_sequence(const DeliveredPacket& packet) const;

    bool started = false;
    MediaFrameHeader* frame_header = nullptr;
    void* smd_block = nullptr;
    uint16_t last_seq = 0;
    int smd_block_bytes = 0;
    bool awaiting_unit_start = false;
    bool oversize_logged = false;
    int width = 0;
    int height = 0;
};
