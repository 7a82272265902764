// The shared-memory pool behind smd_*: blocks in power-of-two size classes,
// kept for reuse when their last reference goes, so a warm recorder takes no
// memory from the system per packet. Handles carry a generation so that a
// handle kept past its block's release no longer maps anything.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "host/shared_memory.h"
#include "host_runtime/shared_memory/shared_memory_internal.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"

namespace {

constexpr int kIndexBits = 24;
constexpr long long kIndexMask = (1LL << kIndexBits) - 1;
constexpr int kChunkBits = 12;
constexpr int kChunkSlots = 1 << kChunkBits;
// 256 chunks of 4096 blocks: a million blocks, far above 192 channels' needs,
// and a ceiling that a leak reaches with an error rather than with the OOM killer.
constexpr int kMaxChunks = 256;
constexpr int kMinClassShift = 8;   // 256 bytes
constexpr int kMaxClassShift = 22;  // SMD_MAX_BLOCK_BYTES
constexpr int kClasses = kMaxClassShift - kMinClassShift + 1;
constexpr int kFreeListReserve = 1024;
constexpr int kRecordBytes = 64;
static_assert(-SMD_LENGTH_RECORD_OFFSET <= kRecordBytes);
static_assert((1 << kMaxClassShift) == SMD_MAX_BLOCK_BYTES);

struct Slot {
    std::atomic<int> refs{0};
    std::atomic<uint32_t> generation{1};
    unsigned char* memory = nullptr;
    int capacity = 0;
    int size_class = 0;
    // The object that owns the block lives with it, so that making a packet
    // or a frame takes one trip to the pool, not two.
    alignas(8) unsigned char object[SMD_OBJECT_STORAGE_BYTES];
};

int size_class_of(int bytes) {
    int c = 0;
    while ((1 << (c + kMinClassShift)) < bytes) ++c;
    return c;
}

class BlockPool {
public:
    static BlockPool& instance() {
        // Never destroyed: packets may still be released by static objects at exit.
        static BlockPool* pool = new BlockPool;
        return *pool;
    }

    long long alloc(int bytes) {
        if (bytes <= 0 || bytes > SMD_MAX_BLOCK_BYTES) return -1;
        const int c = size_class_of(bytes);
        std::lock_guard<std::mutex> lock(mutex_);
        int index;
        if (!free_[c].empty()) {
            index = free_[c].back();
            free_[c].pop_back();
        } else {
            index = new_slot(c);
            if (index < 0) return -1;
        }
        Slot& s = slot_at(index);
        std::memset(s.memory, 0, SMD_PREFIX_BYTES);
        s.refs.store(1, std::memory_order_release);
        return handle_of(index, s);
    }

    Slot* find(long long handle) const {
        if (handle < 0) return nullptr;
        const long long index = handle & kIndexMask;
        const long long chunk = index >> kChunkBits;
        if (chunk >= kMaxChunks) return nullptr;
        Slot* slots = chunks_[chunk].load(std::memory_order_acquire);
        if (!slots) return nullptr;
        Slot& s = slots[index & (kChunkSlots - 1)];
        if (static_cast<long long>(s.generation.load(std::memory_order_acquire)) != (handle >> kIndexBits))
            return nullptr;
        return &s;
    }

    unsigned char* take(Slot* s) {
        if (s->refs.fetch_add(1, std::memory_order_acq_rel) <= 0) {
            s->refs.fetch_sub(1, std::memory_order_acq_rel);  // lost a race with the last release
            return nullptr;
        }
        return s->memory;
    }

    void drop(long long handle, Slot* s) {
        const int before = s->refs.fetch_sub(1, std::memory_order_acq_rel);
        if (before > 1) return;
        if (before <= 0) {  // one release too many: keep the count where it was
            s->refs.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        // Only the thread that dropped the last reference writes the generation.
        s->generation.store(s->generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        std::lock_guard<std::mutex> lock(mutex_);
        free_[s->size_class].push_back(static_cast<int>(handle & kIndexMask));
    }

    // Counted when asked rather than kept up to date, which would cost every
    // allocation and release an atomic operation.
    smd_stats_st stats() const {
        std::lock_guard<std::mutex> lock(mutex_);
        long long in_use = 0;
        for (int i = 0; i < slot_count_; ++i) in_use += slot_at(i).refs.load(std::memory_order_acquire) > 0;
        return {in_use, created_.load(std::memory_order_relaxed)};
    }

private:
    BlockPool() {
        for (auto& chunk : chunks_) chunk.store(nullptr, std::memory_order_relaxed);
        for (auto& list : free_) list.reserve(kFreeListReserve);
    }

    Slot& slot_at(int index) const {
        return chunks_[index >> kChunkBits].load(std::memory_order_acquire)[index & (kChunkSlots - 1)];
    }

    static long long handle_of(int index, const Slot& s) {
        return (static_cast<long long>(s.generation.load(std::memory_order_acquire)) << kIndexBits) | index;
    }

    // Called with mutex_ held.
    int new_slot(int size_class) {
        const int index = slot_count_;
        const int chunk = index >> kChunkBits;
        if (chunk >= kMaxChunks) return -1;
        if (!chunks_[chunk].load(std::memory_order_relaxed))
            chunks_[chunk].store(new Slot[kChunkSlots], std::memory_order_release);
        Slot& s = slot_at(index);
        s.capacity = 1 << (size_class + kMinClassShift);
        s.size_class = size_class;
        // One cache line in front of the block holds its length record.
        auto* base = static_cast<unsigned char*>(::operator new (kRecordBytes + s.capacity, std::align_val_t{64}));
        s.memory = base + kRecordBytes;
        std::memcpy(s.memory + SMD_LENGTH_RECORD_OFFSET, &s.capacity, sizeof s.capacity);
        ++slot_count_;
        created_.fetch_add(1, std::memory_order_relaxed);
        return index;
    }

    mutable std::mutex mutex_;
    std::atomic<Slot*> chunks_[kMaxChunks];
    int slot_count_ = 0;
    std::vector<int> free_[kClasses];
    std::atomic<long long> created_{0};
};

}  // namespace

long long smd_alloc(int bytes) { return BlockPool::instance().alloc(bytes); }

void smd_release(long long handle) {
    BlockPool& pool = BlockPool::instance();
    if (Slot* s = pool.find(handle)) pool.drop(handle, s);
}

void* smd_get(long long handle) {
    BlockPool& pool = BlockPool::instance();
    Slot* s = pool.find(handle);
    return s ? pool.take(s) : nullptr;
}

void smd_put(long long handle, void* block) {
    BlockPool& pool = BlockPool::instance();
    Slot* s = pool.find(handle);
    if (s && block && block == s->memory) pool.drop(handle, s);
}

int smd_length(long long handle) {
    const Slot* s = BlockPool::instance().find(handle);
    return s ? s->capacity : 0;
}

smd_stats_st smd_stats() { return BlockPool::instance().stats(); }

unsigned char* smd_address(long long handle, int* length) {
    const Slot* s = BlockPool::instance().find(handle);
    *length = s ? s->capacity : 0;
    return s ? s->memory : nullptr;
}

void* smd_object_storage(long long handle) {
    Slot* s = BlockPool::instance().find(handle);
    return s ? s->object : nullptr;
}
