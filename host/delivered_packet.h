// Reading a delivered packet's block: the prefix, the media frame header
// behind it and the payload size, each checked against the block's length
// before use. The header sits 12 bytes in, so its fields are copied out to be
// read aligned rather than read in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/media_frame_header.h"
#include "host/shared_memory.h"

constexpr int MEDIA_HEADER_OFFSET = SMD_PREFIX_BYTES;
constexpr int MEDIA_PAYLOAD_OFFSET = SMD_PREFIX_BYTES + static_cast<int>(sizeof(MediaFrameHeader));

// The prefix and the header fields that grouping packets into frames reads.
struct DeliveredPacket {
    long long block_word;
    int payload_bytes;  // the block's size field less the header
    unsigned long long umsid;
    char fcc[8];
    int32_t width;
    int32_t height;
    uint8_t key_frame;
    int32_t packet_index;
    uint16_t rtp_seq;
    uint8_t nal_start;
};

// One field of the header in a block of block_len bytes, copied out; false
// when the block cannot hold a header.
template <class Field>
inline bool read_header_field(const void* block, int block_len, size_t offset, Field* out) {
    if (!block || block_len < MEDIA_PAYLOAD_OFFSET) return false;
    std::memcpy(out, static_cast<const unsigned char*>(block) + MEDIA_HEADER_OFFSET + offset, sizeof *out);
    return true;
}

// False when the block (block_len bytes) cannot hold a header, or its size
// field claims less than a header or more than the block holds.
inline bool read_delivered_packet(const void* block, int block_len, DeliveredPacket* out) {
    if (!block || block_len < MEDIA_PAYLOAD_OFFSET) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    int block_size;
    std::memcpy(&block_size, bytes + SMD_SIZE_OFFSET, sizeof block_size);
    if (block_size < static_cast<int>(sizeof(MediaFrameHeader)) || block_size > block_len - SMD_PREFIX_BYTES)
        return false;
    std::memcpy(&out->block_word, bytes + SMD_WORD_OFFSET, sizeof out->block_word);
    out->payload_bytes = block_size - static_cast<int>(sizeof(MediaFrameHeader));
    const unsigned char* header = bytes + MEDIA_HEADER_OFFSET;
    std::memcpy(&out->umsid, header + offsetof(MediaFrameHeader, umsid), sizeof out->umsid);
    std::memcpy(out->fcc, header + offsetof(MediaFrameHeader, fcc), sizeof out->fcc);
    std::memcpy(&out->width, header + offsetof(MediaFrameHeader, width), sizeof out->width);
    std::memcpy(&out->height, header + offsetof(MediaFrameHeader, height), sizeof out->height);
    std::memcpy(&out->key_frame, header + offsetof(MediaFrameHeader, key_frame), sizeof out->key_frame);
    std::memcpy(&out->packet_index, header + offsetof(MediaFrameHeader, packet_index), sizeof out->packet_index);
    std::memcpy(&out->rtp_seq, header + offsetof(MediaFrameHeader, rtp_seq), sizeof out->rtp_seq);
    std::memcpy(&out->nal_start, header + offsetof(MediaFrameHeader, nal_start), sizeof out->nal_start);
    return true;
}
