// A first-in first-out queue of at most N items in storage of its own,
// allocated with its owner: what a camera sends between messages is queued
// here, and a camera can send more than any bound.
#pragma once

#include <cstddef>
#include <utility>

namespace host_rtsp {

template <typename T, size_t N>
class BoundedQueue {
public:
    // False when the queue is full; the item is not taken.
    bool push(T item) {
        if (full()) return false;
        items_[(first_ + count_++) % N] = std::move(item);
        return true;
    }
    // The oldest item; false when the queue is empty.
    bool pop(T& item) {
        if (count_ == 0) return false;
        item = std::move(items_[first_]);
        first_ = (first_ + 1) % N;
        --count_;
        return true;
    }
    bool full() const { return count_ == N; }
    void clear() { first_ = count_ = 0; }

private:
    T items_[N] = {};
    size_t first_ = 0, count_ = 0;
};

}  // namespace host_rtsp
