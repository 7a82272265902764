// The frame under construction lives in one pooled block that stays mapped
// until the frame is handed over; payloads are copied into it once. A frame
// that outgrows its block moves to one twice the size, and the next frame
// starts at the size the last one needed: steady streams never grow, and one
// huge frame does not pin huge blocks to the channel for good.
#include "host/frame_group_builder.h"

#include <cstddef>
#include <cstring>

#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "host_runtime/shared_memory/shared_memory_internal.h"

namespace {

constexpr int kFirstFrameBytes = 4096;

void put_int(unsigned char* block, int offset, int value) { std::memcpy(block + offset, &value, sizeof value); }

}  // namespace

TMediaFrameGroupBuilder::TMediaFrameGroupBuilder(TMediaFrameGroupMaker* maker, int channel, bool whole_frame_packets)
    : maker_(maker), channel_(channel), whole_frame_packets_(whole_frame_packets) {}

TMediaFrameGroupBuilder::~TMediaFrameGroupBuilder() { drop_frame(); }

bool TMediaFrameGroupBuilder::flush_data(TSharedObject** out) { return get_packed_frame_object_and_reset(out); }

int TMediaFrameGroupBuilder::feed_data(TSharedObject* packet, TSharedObject** out, int header_bytes) {
    // A caller without an out slot still gets the packet grouped; a frame it
    // cannot take is released rather than leaked.
    TSharedObject* unclaimed = nullptr;
    const int r = do_feed_data(packet, out ? out : &unclaimed, header_bytes);
    if (unclaimed) unclaimed->release();
    return r;
}

int TMediaFrameGroupBuilder::get_size_info(int& width, int& height) {
    width = 0;
    height = 0;
    return 0;
}

bool TMediaFrameGroupBuilder::get_packed_frame_object_and_reset(TSharedObject** out) {
    if (!frame_) {
        if (out) *out = nullptr;
        return false;
    }
    finish_frame_header();
    capacity_hint_ = PACKED_FRAME_PAYLOAD_OFFSET + payload_bytes_;
    smd_put(frame_->smd_handle(), frame_block_);
    TSharedObject* frame = frame_;
    frame_ = nullptr;
    frame_block_ = nullptr;
    payload_bytes_ = 0;
    packet_count_ = 0;
    if (out) *out = frame;
    else frame->release();
    return true;
}

void TMediaFrameGroupBuilder::reset() { drop_frame(); }

int TMediaFrameGroupBuilder::filter_data() { return 0; }

int TMediaFrameGroupBuilder::create_packed_frame_object(long long block_word, unsigned long long umsid, int frame_type,
                                                        void*, int header_bytes, char* fcc) {
    drop_frame();
    if (header_bytes < 0 || header_bytes > SMD_MAX_BLOCK_BYTES) return -1;
    TSharedObject* frame = TSharedObject::create(capacity_hint_ > 0 ? capacity_hint_ : kFirstFrameBytes);
    if (!frame) return -1;
    unsigned char* block = static_cast<unsigned char*>(smd_get(frame->smd_handle()));
    if (!block) {
        frame->release();
        return -1;
    }
    frame_ = frame;
    frame_block_ = block;
    frame_capacity_ = smd_length(frame->smd_handle());
    header_bytes_ = header_bytes;
    payload_bytes_ = 0;
    packet_count_ = 0;

    PackedFrameHeader header = {};
    std::memcpy(header.magic, PACKED_FRAME_MAGIC, sizeof header.magic);
    header.frame_type = frame_type;
    header.umsid = umsid;
    if (fcc) std::memcpy(header.fcc, fcc, strnlen(fcc, 4));
    header.media_header_bytes = header_bytes;
    std::memcpy(block + SMD_WORD_OFFSET, &block_word, sizeof block_word);
    std::memcpy(block + PACKED_FRAME_HEADER_OFFSET, &header, sizeof header);
    finish_frame_header();
    return 0;
}

int TMediaFrameGroupBuilder::add_pkt_object_to_frame(TSharedObject* packet, int payload_bytes) {
    if (!frame_ || !packet || payload_bytes < 0) return -1;
    if (payload_bytes > PACKED_FRAME_MAX_PAYLOAD - payload_bytes_) return -2;
    // The caller's packet object holds the block for the length of this call.
    int block_len = 0;
    const unsigned char* block = smd_address(packet->smd_handle(), &block_len);
    if (!block) return -1;
    const long long end = static_cast<long long>(SMD_PREFIX_BYTES) + header_bytes_ + payload_bytes;
    if (end > block_len || !grow_frame(PACKED_FRAME_PAYLOAD_OFFSET + payload_bytes_ + payload_bytes)) return -1;
    std::memcpy(frame_block_ + PACKED_FRAME_PAYLOAD_OFFSET + payload_bytes_, block + SMD_PREFIX_BYTES + header_bytes_,
                static_cast<size_t>(payload_bytes));
    payload_bytes_ += payload_bytes;
    ++packet_count_;
    return 0;
}

bool TMediaFrameGroupBuilder::grow_frame(int needed_bytes) {
    if (needed_bytes <= frame_capacity_) return true;
    if (needed_bytes > SMD_MAX_BLOCK_BYTES) return false;
    int capacity = frame_capacity_;
    while (capacity < needed_bytes) capacity *= 2;
    TSharedObject* bigger = TSharedObject::create(capacity);
    if (!bigger) return false;
    unsigned char* block = static_cast<unsigned char*>(smd_get(bigger->smd_handle()));
    if (!block) {
        bigger->release();
        return false;
    }
    std::memcpy(block, frame_block_, static_cast<size_t>(PACKED_FRAME_PAYLOAD_OFFSET + payload_bytes_));
    smd_put(frame_->smd_handle(), frame_block_);
    frame_->release();
    frame_ = bigger;
    frame_block_ = block;
    frame_capacity_ = smd_length(bigger->smd_handle());
    return true;
}

void TMediaFrameGroupBuilder::finish_frame_header() {
    put_int(frame_block_, SMD_SIZE_OFFSET, static_cast<int>(sizeof(PackedFrameHeader)) + payload_bytes_);
    put_int(frame_block_, PACKED_FRAME_HEADER_OFFSET + offsetof(PackedFrameHeader, packet_count), packet_count_);
    put_int(frame_block_, PACKED_FRAME_HEADER_OFFSET + offsetof(PackedFrameHeader, payload_bytes), payload_bytes_);
}

void TMediaFrameGroupBuilder::drop_frame() {
    if (!frame_) return;
    smd_put(frame_->smd_handle(), frame_block_);
    frame_->release();
    frame_ = nullptr;
    frame_block_ = nullptr;
    payload_bytes_ = 0;
    packet_count_ = 0;
}
