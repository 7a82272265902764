// TSharedObject: an object with a block lives in room its block keeps for it,
// so a warm recorder allocates nothing per packet and makes each object in
// one trip to the pool.
#include "host/shared_object.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "host/shared_memory.h"
#include "host_runtime/shared_memory/shared_memory_internal.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"

namespace {

enum ObjectKind { kOnHeap = 0, kInBlock = 1 };

}  // namespace

struct SharedObjectLayout {
    static_assert(offsetof(TSharedObject, smd_handle_) == 8, "the handle is the second 64-bit word");
    static_assert(sizeof(TSharedObject) <= SMD_OBJECT_STORAGE_BYTES, "an object fits the room its block keeps");
    static_assert(alignof(TSharedObject) <= 8, "and its alignment");
};

TSharedObject* TSharedObject::create_without_block() {
    TSharedObject* object = new (std::nothrow) TSharedObject;
    if (!object) return nullptr;
    object->kind_ = kOnHeap;
    object->refs_.store(1, std::memory_order_release);
    return object;
}

TSharedObject* TSharedObject::create(int bytes) {
    const long long handle = smd_alloc(bytes);
    if (handle < 0) return nullptr;
    TSharedObject* object = new (smd_object_storage(handle)) TSharedObject;
    object->kind_ = kInBlock;
    object->smd_handle_ = handle;
    object->refs_.store(1, std::memory_order_release);
    return object;
}

TSharedObject* TSharedObject::from_read(const unsigned char* buf, int read_bytes, long long block_word) {
    if (!buf || read_bytes <= 0 || read_bytes > SMD_MAX_BLOCK_BYTES - SMD_PREFIX_BYTES) return nullptr;
    TSharedObject* object = create(SMD_PREFIX_BYTES + read_bytes);
    if (!object) return nullptr;
    void* block = smd_get(object->smd_handle_);
    unsigned char* bytes = static_cast<unsigned char*>(block);
    std::memcpy(bytes + SMD_WORD_OFFSET, &block_word, sizeof block_word);
    std::memcpy(bytes + SMD_SIZE_OFFSET, &read_bytes, sizeof read_bytes);
    std::memcpy(bytes + SMD_PREFIX_BYTES, buf, static_cast<size_t>(read_bytes));
    smd_put(object->smd_handle_, block);
    return object;
}

void TSharedObject::add_ref() { refs_.fetch_add(1, std::memory_order_relaxed); }

void TSharedObject::release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (kind_ == kOnHeap) {
        delete this;
        return;
    }
    // The room goes back to the pool with the block: leave it before releasing.
    const long long handle = smd_handle_;
    this->~TSharedObject();
    smd_release(handle);
}
