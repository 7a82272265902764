// The host's shared-memory pool and shared objects: references, stale
// handles, reuse without new memory, and refused sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/shared_memory.h"
#include "host/shared_object.h"
#include "host_runtime/shared_memory/stand_in_shared_memory.h"

namespace {

TEST(SharedMemory, ReferencesKeepABlockAlive) {
    const long long in_use = smd_stats().blocks_in_use;
    const long long handle = smd_alloc(1000);
    ASSERT_GE(handle, 0);
    EXPECT_GE(smd_length(handle), 1000);
    void* a = smd_get(handle);
    void* b = smd_get(handle);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    smd_release(handle);  // the owner goes; two mappings remain
    // This get succeeds after the owner's release and takes a third mapping, so three puts follow:
    // two leave the block in use and the third gives it back.
    EXPECT_EQ(smd_get(handle), a);
    smd_put(handle, a);
    smd_put(handle, a);
    EXPECT_EQ(smd_stats().blocks_in_use, in_use + 1);
    smd_put(handle, a);
    EXPECT_EQ(smd_stats().blocks_in_use, in_use);
    // The handle outlived its block: it maps nothing, and a stray put is ignored.
    EXPECT_EQ(smd_get(handle), nullptr);
    EXPECT_EQ(smd_length(handle), 0);
    smd_put(handle, a);
    EXPECT_EQ(smd_stats().blocks_in_use, in_use);
}

TEST(SharedMemory, MismatchedPutIsIgnored) {
    const long long handle = smd_alloc(64);
    void* block = smd_get(handle);
    char other = 0;
    smd_put(handle, &other);
    smd_put(handle, nullptr);
    // The check itself takes a second mapping, which is why two correct puts come before the
    // owner's release.
    EXPECT_EQ(smd_get(handle), block) << "the wrong puts released nothing";
    smd_put(handle, block);
    smd_put(handle, block);
    smd_release(handle);
    EXPECT_EQ(smd_get(handle), nullptr);
}

TEST(SharedMemory, RefusedSizesAndHandles) {
    for (int bytes : {0, -1, SMD_MAX_BLOCK_BYTES + 1}) EXPECT_EQ(smd_alloc(bytes), -1) << bytes;
    // The low 32 bits of the last two values are 0 and 3, so a lookup that cut the handle short
    // would take them for small ones.
    for (long long handle : {-1LL, -5LL, 1LL << 40, (1LL << 62) + 3}) {
        EXPECT_EQ(smd_get(handle), nullptr) << handle;
        EXPECT_EQ(smd_length(handle), 0) << handle;
        smd_release(handle);
    }
    const long long largest = smd_alloc(SMD_MAX_BLOCK_BYTES);
    EXPECT_GE(largest, 0);
    smd_release(largest);
}

TEST(SharedMemory, WarmPoolTakesNoNewMemory) {
    std::vector<TSharedObject*> objects;
    auto round = [&] {
        // All 64 objects, from 100 to 2431 bytes, are alive together before the first release, so
        // every round asks the pool for the same set of blocks.
        for (int i = 0; i < 64; ++i) objects.push_back(TSharedObject::create(100 + 37 * i));
        for (TSharedObject* o : objects) o->release();
        objects.clear();
    };
    // The first round may create blocks; the count is taken after it, and ten more rounds must not
    // raise it.
    round();
    const long long created = smd_stats().blocks_created;
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(smd_stats().blocks_created, created);
}

TEST(SharedObject, FromReadLaysOutPrefixAndBytes) {
    const unsigned char read[] = {1, 2, 3, 4, 5};
    TSharedObject* object = TSharedObject::from_read(read, sizeof read, 0x0102030405060708LL);
    ASSERT_NE(object, nullptr);
    auto* block = static_cast<unsigned char*>(smd_get(object->smd_handle()));
    long long word;
    int size;
    std::memcpy(&word, block + SMD_WORD_OFFSET, sizeof word);
    std::memcpy(&size, block + SMD_SIZE_OFFSET, sizeof size);
    EXPECT_EQ(word, 0x0102030405060708LL);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(block + SMD_PREFIX_BYTES, read, sizeof read), 0);
    // The test's own mapping has to go here, or the block would outlive the object's last
    // reference and the length check at the end would fail.
    smd_put(object->smd_handle(), block);

    // The handle is copied out because the object must not be used after its last release.
    const long long handle = object->smd_handle();
    object->add_ref();
    object->release();
    EXPECT_NE(smd_length(handle), 0) << "one reference is left";
    object->release();
    EXPECT_EQ(smd_length(handle), 0);

    EXPECT_EQ(TSharedObject::from_read(read, 0), nullptr);
    EXPECT_EQ(TSharedObject::from_read(nullptr, 5), nullptr);
    // These bytes alone would fill the largest block, leaving no room for the prefix. The array
    // holds only 5 bytes, so the refusal has to come before any copying.
    EXPECT_EQ(TSharedObject::from_read(read, SMD_MAX_BLOCK_BYTES), nullptr);
}

}  // namespace
