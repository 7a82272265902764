// The stand-in's block pool, as the host's own code, the runner and the tests
// use it: making and dropping blocks, and the pool's figures.
#pragma once

#include "host/shared_memory.h"

// A block with room for at least bytes (prefix included; 1 to SMD_MAX_BLOCK_BYTES).
// The caller holds its one reference until smd_release. Answers -1 when bytes
// is out of range or the pool is exhausted.
HOST_API long long smd_alloc(int bytes);
// Drops the reference that smd_alloc gave.
HOST_API void smd_release(long long handle);

// Pool figures for tests and benchmarks.
struct smd_stats_st {
    long long blocks_in_use;   // blocks with at least one reference
    long long blocks_created;  // blocks ever taken from the system allocator
};
HOST_API smd_stats_st smd_stats();
