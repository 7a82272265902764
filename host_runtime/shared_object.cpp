// TSharedObject: objects come from a free list and go back to it, so that a
// warm recorder allocates nothing per packet.
#include "host/shared_object.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/shared_memory.h"

struct SharedObjectLayout {
    static_assert(offsetof(TSharedObject, smd_handle_) == 8, "the handle is the second 64-bit word");
};

namespace {

constexpr size_t kFreeObjectsReserve = 4096;

class ObjectFreeList {
public:
    static ObjectFreeList& instance() {
        static ObjectFreeList* list = new ObjectFreeList;  // outlives static objects at exit
        return *list;
    }
    void* take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return nullptr;
        void* p = free_.back();
        free_.pop_back();
        return p;
    }
    void give(void* p) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(p);
    }

private:
    ObjectFreeList() { free_.reserve(kFreeObjectsReserve); }
    std::mutex mutex_;
    std::vector<void*> free_;
};

}  // namespace

TSharedObject* TSharedObject::create_without_block() {
    void* place = ObjectFreeList::instance().take();
    if (!place) place = ::operator new(sizeof(TSharedObject));
    TSharedObject* object = new (place) TSharedObject;
    object->refs_.store(1, std::memory_order_release);
    return object;
}

TSharedObject* TSharedObject::create(int bytes) {
    const long long handle = smd_alloc(bytes);
    if (handle < 0) return nullptr;
    TSharedObject* object = create_without_block();
    object->smd_handle_ = handle;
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
    if (smd_handle_ >= 0) smd_release(smd_handle_);
    this->~TSharedObject();
    ObjectFreeList::instance().give(this);
}
