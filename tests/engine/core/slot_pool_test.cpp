// Slot ids and chunked slot storage: the order ids come back in, and slots that never move.
#include "engine/core/slot_pool.h"
#include <gtest/gtest.h>
#include <string>

using namespace eng;

TEST(IdPool, CountsUpFromOneAndHandsTheLastReleasedIdOutFirst) {
    IdPool ids;
    EXPECT_EQ(ids.alloc(), 1u) << "0 stands for null";
    EXPECT_EQ(ids.alloc(), 2u);
    EXPECT_EQ(ids.alloc(), 3u);
    // Released ids are reused last in, first out: 1 and then 3 go back, so 3 comes out before 1.
    ids.release(1);
    ids.release(3);
    EXPECT_EQ(ids.liveCount(), 1u);
    EXPECT_EQ(ids.alloc(), 3u);
    EXPECT_EQ(ids.alloc(), 1u);
    EXPECT_EQ(ids.alloc(), 4u) << "fresh ids once none is waiting";
    EXPECT_EQ(ids.liveCount(), 4u);
}

TEST(SlotPool, SlotsOfEveryTypeShareAnIdAndStayPutWhileThePoolGrows) {
    SlotPool<int, std::string> pool;
    EXPECT_EQ(pool.capacity(), 0u);
    uint32_t first = pool.alloc();
    pool[first] = 7;
    pool.get<std::string>(first) = "first";
    // Kept to compare after the pool has grown; storage that reallocated would change this
    // address.
    int* where = &pool[first];
    // The first chunk offers one slot fewer than its size, because id 0 stands for null.
    EXPECT_EQ(pool.capacity(), size_t(pool.kChunk - 1));
    for (uint32_t i = 0; i < 3 * pool.kChunk; ++i)
        pool.alloc();
    // With the first slot, 3 * kChunk + 1 ids have been taken, counting from 1, and end() lies
    // beyond the highest.
    EXPECT_GE(pool.end(), 3 * pool.kChunk + 1);
    EXPECT_EQ(&pool[first], where) << "taking more slots never moves one";
    EXPECT_EQ(pool[first], 7);
    EXPECT_EQ(pool.get<std::string>(first), "first");
    pool.release(first);
    EXPECT_EQ(pool.alloc(), first);
    pool.reserve(10 * pool.kChunk);
    EXPECT_GE(pool.capacity(), size_t(10 * pool.kChunk));
}
