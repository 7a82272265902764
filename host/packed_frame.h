// The packed frame the builders hand to the recorder: one shared-memory block
// holding the prefix, a PackedFrameHeader, then the payloads of the frame's
// packets one after another, in the order they were added.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/shared_memory.h"

struct PackedFrameHeader {
    char magic[4];               // "PKFR"
    int32_t frame_type;          // PACKED_FRAME_KEY or PACKED_FRAME_OTHER
    uint64_t umsid;              // model identifier of the camera
    char fcc[8];                 // codec code: four characters, then zero bytes
    int32_t media_header_bytes;  // size of the header in front of each packet's payload
    int32_t packet_count;        // packets whose payloads follow
    int32_t payload_bytes;       // bytes that follow this header
    int32_t reserved;
};
static_assert(sizeof(PackedFrameHeader) == 40, "packed frame header layout");

constexpr char PACKED_FRAME_MAGIC[4] = {'P', 'K', 'F', 'R'};
constexpr int PACKED_FRAME_KEY = 3;
constexpr int PACKED_FRAME_OTHER = 0;
constexpr int PACKED_FRAME_HEADER_OFFSET = SMD_PREFIX_BYTES;
constexpr int PACKED_FRAME_PAYLOAD_OFFSET = SMD_PREFIX_BYTES + static_cast<int>(sizeof(PackedFrameHeader));
// Most payload bytes one packed frame holds: what fits in the largest block.
constexpr int PACKED_FRAME_MAX_PAYLOAD = SMD_MAX_BLOCK_BYTES - PACKED_FRAME_PAYLOAD_OFFSET;

// Reads the header of a packed frame's block of block_len bytes (it is not
// aligned there). False when the block is too short, not a packed frame, or
// its payload size disagrees with the block.
inline bool packed_frame_header_of(const void* block, int block_len, PackedFrameHeader* out) {
    if (!block || block_len < PACKED_FRAME_PAYLOAD_OFFSET) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    std::memcpy(out, bytes + PACKED_FRAME_HEADER_OFFSET, sizeof *out);
    if (std::memcmp(out->magic, PACKED_FRAME_MAGIC, sizeof out->magic) != 0) return false;
    return out->payload_bytes >= 0 && out->payload_bytes <= block_len - PACKED_FRAME_PAYLOAD_OFFSET;
}
