// A fixed ring for one thread that puts in and one that takes out, without locks:
// the program hands the sound device's thread its tone changes through it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace vx::window {

template <typename Item, std::size_t capacity>
class SpscQueue {
    static_assert(capacity >= 2 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer: false when the ring is full (the item is not taken).
    bool push(const Item& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity) return false;
        items_[tail & (capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest item, if any, left in the ring.
    const Item* front() const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &items_[head & (capacity - 1)];
    }

    // Consumer: drops the oldest item; only after front() gave one.
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Either side: nothing in the ring at this moment.
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

private:
    std::array<Item, capacity> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};  // next to take, written by the consumer
    alignas(64) std::atomic<std::size_t> tail_{0};  // next free, written by the producer
};

}  // namespace vx::window
