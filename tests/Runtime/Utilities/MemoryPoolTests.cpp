/*
 * Tests a pool that hands out blocks of one size, cut from larger bubbles which it takes from the
 * allocator of its label. The first Allocate creates a bubble, and another is added when no free
 * block is left. The tests follow this through bubble counts, block addresses and the allocator's
 * total.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

TEST(MemoryPool, SmallBlocksAreWidenedToHoldTheFreeLink)
{
    // A free block stores the link to the next one in its own memory, so 2 bytes are too few and
    // the block grows to the size of a pointer.
    MemoryPool pool(false, "test", 2, 64, kMemPoolAlloc);
    EXPECT_EQ(sizeof(void*), pool.GetBlockSize());
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(static_cast<ptrdiff_t>(sizeof(void*)), b - a);
}

TEST(MemoryPool, OneBubbleHoldsBubbleSizeOverBlockSizeBlocks)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    // 4096 / 12 = 341 blocks, which use 4092 bytes; the last 4 stay unused.
    const int perBubble = 4096 / 12;
    std::set<void*> blocks;
    for (int i = 0; i < perBubble; ++i)
        blocks.insert(pool.Allocate());
    EXPECT_EQ(static_cast<size_t>(perBubble), blocks.size());
    EXPECT_EQ(1u, pool.GetBubbleCount());
    // Blocks come out in address order, 12 bytes apart.
    EXPECT_EQ(12 * (perBubble - 1), static_cast<char*>(*blocks.rbegin()) - static_cast<char*>(*blocks.begin()));
    // Block 342 no longer fits and brings the second bubble.
    blocks.insert(pool.Allocate());
    EXPECT_EQ(2u, pool.GetBubbleCount());
    EXPECT_EQ(static_cast<size_t>(perBubble + 1), blocks.size());
}

TEST(MemoryPool, FreedBlockIsReusedFirst)
{
    MemoryPool pool(false, "test", 32, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    // The free list works as a stack: b was freed last and comes back first.
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
    pool.Deallocate(nullptr);
}

TEST(MemoryPool, OversizedRequestIsRefused)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    LogCapture capture;
    ConsoleCapture console;
    EXPECT_EQ(nullptr, pool.Allocate(17));
    console.Stop();
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    // The request is refused before any bubble is created. The limit itself is allowed, as the
    // request for 16 shows.
    EXPECT_EQ(0u, pool.GetBubbleCount());
    EXPECT_NE(nullptr, pool.Allocate(16));
}

TEST(MemoryPool, DeallocateAllReleasesBubblesAndStartsAgain)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemPoolAlloc);
    const size_t before = allocator->GetAllocatedMemorySize();
    {
        MemoryPool pool(false, "test", 64, 256, kMemPoolAlloc);
        for (int i = 0; i < 10; ++i)
            pool.Allocate();
        // A bubble holds 256 / 64 = 4 blocks, so 10 blocks need three: 4 + 4 + 2.
        EXPECT_EQ(3u, pool.GetBubbleCount());
        // Takes back all ten blocks without a Deallocate for each; pointers to them are invalid
        // from here on.
        pool.DeallocateAll();
        EXPECT_EQ(0u, pool.GetBubbleCount());
        EXPECT_EQ(before, allocator->GetAllocatedMemorySize());
        EXPECT_NE(nullptr, pool.Allocate());
        EXPECT_EQ(1u, pool.GetBubbleCount());
    }
    EXPECT_EQ(before, allocator->GetAllocatedMemorySize());
}

TEST(MemoryPool, BubbleSmallerThanABlockHandsOutNothing)
{
    LogCapture capture;
    ConsoleCapture console;
    // 64 / 128 leaves room for no block at all. The captures start before the pool is built, so a
    // message from the constructor would be caught too.
    MemoryPool pool(false, "test", 128, 64, kMemPoolAlloc);
    EXPECT_EQ(nullptr, pool.Allocate());
    console.Stop();
    EXPECT_EQ(0u, pool.GetBubbleCount());
    EXPECT_TRUE(capture.Contains("holds no block"));
}

TEST(MemoryPool, BlocksOfWholeCacheLinesStartOnALine)
{
    struct Case
    {
        int blockSize;
        size_t alignment;   // every block's address is a multiple of it
    };
    // Sizes that are multiples of 64 get addresses that are multiples of 64; 48 and 80 are not,
    // and are held to 16 only.
    const Case cases[] = { { 64, 64 }, { 256, 64 }, { 192, 64 }, { 48, 16 }, { 80, 16 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        // Each bubble has room for 8 blocks, so the 16 allocations fill exactly two.
        MemoryPool pool(false, "test", c.blockSize, c.blockSize * 8, kMemPoolAlloc);
        // Two bubbles' worth: the second bubble's blocks too.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pool.Allocate()) % c.alignment);
        EXPECT_EQ(2u, pool.GetBubbleCount());
    }
}
