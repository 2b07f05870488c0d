#include "Platform/Linux/ProcessHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIREL_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIREL_SANITIZER_HEAP 1
#endif
#endif

// A block of a few megabytes comes from the heap (not a mapping of its own), and freeing it
// leaves the heap as large as it was: the next allocation of that size touches no fresh pages.
// With the C library's defaults the block is mapped, and unmapped again by the free.
TEST(ProcessHeap, FreedMemoryAndMidSizeBlocksStayInTheHeap)
{
#ifdef MIREL_SANITIZER_HEAP
    GTEST_SKIP() << "the sanitizer's allocator replaces the C heap";
#else
    ASSERT_TRUE(KeepFreedHeapMemory());
    constexpr size_t kBlock = 2 << 20;
    const struct mallinfo2 before = mallinfo2();
    char* block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    asm volatile("" : : "r"(block) : "memory"); // the block is used: the pair cannot be left out
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblkhd, before.hblkhd) << "the block was mapped on its own";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.arena, holding.arena) << "the free shrank the heap";
    EXPECT_GE(after.fordblks, kBlock) << "the freed block is kept as free heap memory";
#endif
}
