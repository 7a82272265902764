// The host's shared packet and frame object: a reference-counted owner of one
// shared-memory block. Delivered packets and packed frames are both carried
// this way; whoever is handed one holds one reference and releases it.
#pragma once

#include <atomic>

#include "host/host_api.h"

class HOST_API TSharedObject {
public:
    // An object over a new block of at least bytes (prefix included), with one
    // reference; null when no block can be had.
    static TSharedObject* create(int bytes);
    // A packet object holding what one read delivered: read_bytes (the read's
    // result: frame header and payload) from buf go behind the block prefix,
    // whose size field takes read_bytes. Null when read_bytes is not positive
    // or too large for a block.
    static TSharedObject* from_read(const unsigned char* buf, int read_bytes, long long block_word = 0);
    // An object that carries no block (its handle is -1).
    static TSharedObject* create_without_block();

    void add_ref();
    // Drops one reference; the last one returns the block and the object to the host.
    void release();

    // Handle of the object's block; negative when it has none.
    long long smd_handle() const { return smd_handle_; }
    int ref_count() const { return refs_.load(std::memory_order_acquire); }

    TSharedObject(const TSharedObject&) = delete;
    TSharedObject& operator=(const TSharedObject&) = delete;

private:
    TSharedObject() = default;
    ~TSharedObject() = default;
    friend struct SharedObjectLayout;

    // The handle is the object's second 64-bit word, where the host's readers look for it.
    std::atomic<int> refs_{0};
    int kind_ = 0;
    long long smd_handle_ = -1;
};
