// The host's base of every frame-group builder: it holds the packed frame
// under construction, and a builder derived from it decides, packet by
// packet, where frames begin and what they hold.
#pragma once

#include "host/host_api.h"
#include "host/object.h"

class TMediaFrameGroupMaker;
class TSharedObject;

// The builders' answer when a feed leaves no finished frame in *out.
constexpr int FRAME_GROUP_NO_FRAME = -49152;

class HOST_API TMediaFrameGroupBuilder : public TObject {
public:
    // whole_frame_packets: every packet carries a complete frame, so each one
    // is handed over at once (audio, and JPEG sources that send one picture a packet).
    TMediaFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel, bool whole_frame_packets);
    ~TMediaFrameGroupBuilder() override;

    // Hands over the frame under construction in *out; true when there was one.
    virtual bool flush_data(TSharedObject** out);
    // One packet, passed on to do_feed_data; 0 when a finished frame was put in *out.
    virtual int feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes);
    virtual int do_feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) = 0;
    // Picture size of the packet fed last (0 x 0 here).
    virtual int get_size_info(int& width, int& height);
    // Hands over the frame under construction in *out (null when there is none)
    // and leaves the builder without one; true when a frame was handed over.
    virtual bool get_packed_frame_object_and_reset(TSharedObject** out);
    // Drops the frame under construction.
    virtual void reset();
    // Hook for builders that hold frames back; this base holds none back.
    virtual int filter_data();

    // Starts a new frame under construction (dropping one that was left open).
    // extra is not used by this host. 0, or -1 when no block can be had.
    int create_packed_frame_object(long long block_word, unsigned long long umsid, int frame_type, void* extra,
                                   int header_bytes, char* fcc);
    // Appends the packet's payload_bytes of payload (behind the prefix and the
    // header) to the frame. 0; -1 without a frame or when the packet's block
    // is shorter than it claims; -2 when the frame would exceed PACKED_FRAME_MAX_PAYLOAD.
    int add_pkt_object_to_frame(TSharedObject* packet, int payload_bytes);

    bool has_frame() const { return frame_ != nullptr; }
    int frame_payload_bytes() const { return payload_bytes_; }
    int channel() const { return channel_; }
    TMediaFrameGroupMaker* maker() const { return maker_; }
    bool whole_frame_packets() const { return whole_frame_packets_; }

    TMediaFrameGroupBuilder(const TMediaFrameGroupBuilder&) = delete;
    TMediaFrameGroupBuilder& operator=(const TMediaFrameGroupBuilder&) = delete;

private:
    bool grow_frame(int needed_bytes);
    void finish_frame_header();
    void drop_frame();

    TMediaFrameGroupMaker* maker_;
    int channel_;
    bool whole_frame_packets_;
    TSharedObject* frame_ = nullptr;
    unsigned char* frame_block_ = nullptr;  // mapped while the frame is under construction
    int frame_capacity_ = 0;
    int header_bytes_ = 0;
    int payload_bytes_ = 0;
    int packet_count_ = 0;
    // Bytes the last frame needed, so the next one rarely grows.
    int capacity_hint_ = 0;
};
