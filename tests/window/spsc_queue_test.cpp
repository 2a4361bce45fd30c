/*
 * Checks a fixed-size queue between one pushing and one popping thread, first for its limits on a
 * single thread, then for order under real concurrency. An item is read through front() and
 * released by pop().
 */
#include "window/spsc_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace vx::window {

namespace {

TEST(SpscQueue, KeepsOrderAndRefusesWhenFull) {
    SpscQueue<int, 4> queue;
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.front(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.push(i)) << i;
    EXPECT_FALSE(queue.push(99));
    // Round the ring a few times.
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(queue.front(), nullptr);
        EXPECT_EQ(*queue.front(), i);
        queue.pop();
        // The pop frees exactly one place, so one push fits and the next is refused. In round 0
        // the queue goes from 0..3 to 1..4, and after ten rounds it holds 10..13.
        EXPECT_TRUE(queue.push(i + 4));
        EXPECT_FALSE(queue.push(99));
    }
    for (int i = 10; i < 14; ++i) {
        ASSERT_NE(queue.front(), nullptr);
        EXPECT_EQ(*queue.front(), i);
        queue.pop();
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.front(), nullptr);
}

TEST(SpscQueue, HandsEveryItemAcrossThreadsInOrder) {
    constexpr std::int64_t count = 300'000;
    // Static storage lets the producer's lambda use the queue without capturing it.
    static SpscQueue<std::int64_t, 256> queue;  // small, so both sides wait on each other
    std::thread producer([] {
        for (std::int64_t i = 0; i < count; ++i) {
            while (!queue.push(i)) std::this_thread::yield();
        }
    });
    std::int64_t taken = 0;
    std::int64_t out_of_order = 0;
    while (taken < count) {
        const std::int64_t* item = queue.front();
        if (item == nullptr) {
            std::this_thread::yield();
            continue;
        }
        // The items count up from 0, so the number already taken is also the value due next.
        if (*item != taken) ++out_of_order;
        queue.pop();
        ++taken;
    }
    producer.join();
    EXPECT_EQ(out_of_order, 0);
    EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace vx::window
