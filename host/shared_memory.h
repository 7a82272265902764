// Shared-memory blocks: the host keeps every delivered packet and every packed
// frame in one, named by a handle. A block starts with a 12-byte prefix (a host
// word, then the size of what follows), in the host's native byte order.
#pragma once

#include "host/host_api.h"

constexpr int SMD_PREFIX_BYTES = 12;
constexpr int SMD_WORD_OFFSET = 0;  // signed 64-bit host word
constexpr int SMD_SIZE_OFFSET = 8;  // signed 32-bit: bytes that follow the prefix
// Largest block the pool hands out, prefix included. A packet or frame that
// would need more is refused rather than grown without bound.
constexpr int SMD_MAX_BLOCK_BYTES = 4 << 20;

// Maps the block and takes a reference on it: its address, or null when the
// handle names no live block (negative, stale or unknown). Valid while the
// caller holds a reference of its own.
HOST_API void* smd_get(long long handle);
// Releases what smd_get took; the address must be the one it answered.
// A handle or address that does not match a live mapping is ignored.
HOST_API void smd_put(long long handle, void* block);
// Bytes the block holds, prefix included; 0 when the handle names no live block.
HOST_API int smd_length(long long handle);

// The pool keeps each block's length just in front of it, so that a caller
// holding a mapping learns the length without a second look-up.
constexpr int SMD_LENGTH_RECORD_OFFSET = -8;
// Length of a block that smd_get mapped (the same as smd_length's answer).
inline int smd_mapped_length(const void* block) {
    int length;
    __builtin_memcpy(&length, static_cast<const unsigned char*>(block) + SMD_LENGTH_RECORD_OFFSET, sizeof length);
    return length;
}
