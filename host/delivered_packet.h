// Reading a delivered packet's block: the prefix, the media frame header
// behind it and the payload size, each checked against the block's length
// before use. The header sits 12 bytes in, so it is copied out to be read
// aligned rather than read in place.
#pragma once

#include <cstddef>
#include <cstring>

#include "host/shared_memory.h"
#include "pelco/media_frame_header.h"

constexpr int MEDIA_HEADER_OFFSET = SMD_PREFIX_BYTES;
constexpr int MEDIA_PAYLOAD_OFFSET = SMD_PREFIX_BYTES + static_cast<int>(sizeof(MediaFrameHeader));

struct DeliveredPacket {
    long long block_word;
    int payload_bytes;        // the block's size field less the header
    MediaFrameHeader header;  // aligned copy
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
    std::memcpy(&out->header, bytes + MEDIA_HEADER_OFFSET, sizeof out->header);
    return true;
}
