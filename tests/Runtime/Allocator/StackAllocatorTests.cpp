/*
 * Exercises a stack allocator that carves allocations from one fixed block and turns to the temp
 * overflow label's allocator when a request does not fit. An allocation freed below the top is
 * only marked and goes away when everything above it has been popped; growth stays in place at the
 * top and moves the data otherwise. While the top is an overflow block, later requests overflow
 * too, so that the order of the chain is kept. One test covers the thread-local front that
 * forwards to the current thread's allocator. The last tests compare the counters with a model
 * under random traffic and try extreme sizes and address layouts.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    // Other code in the process uses this allocator too, so the tests compare its counters with an
    // earlier reading and not with zero.
    BaseAllocator* OverflowAllocator() { return GetMemoryManager().GetAllocator(kMemTempOverflow); }
}

TEST(StackAllocator, FreedBelowTheTopIsPoppedWithIt)
{
    StackAllocator stack(4096, "test");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(200, 16));
    char* c = static_cast<char*>(stack.Allocate(300, 16));
    EXPECT_EQ(600u, stack.GetAllocatedMemorySize());
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);

    stack.Deallocate(b);    // only marked
    EXPECT_EQ(400u, stack.GetAllocatedMemorySize());
    // The marked block still takes up its place under c, so it still counts as contained although
    // its 200 bytes have left the total.
    EXPECT_TRUE(stack.Contains(b));
    stack.Deallocate(c);    // pops c and the already-freed b
    EXPECT_EQ(100u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(1, stack.GetNumberOfAllocations());

    char* d = static_cast<char*>(stack.Allocate(50, 16));
    // Getting b's old address back proves that both c and b were popped.
    EXPECT_EQ(b, d);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0u, stack.GetBookKeepingMemorySize());
}

TEST(StackAllocator, AlignmentAndHeaderSpace)
{
    StackAllocator stack(8192, "test");
    // Nothing is freed in this loop, so each alignment starts from whatever top the one before it
    // left.
    for (int alignment : {16, 32, 64, 256})
    {
        SCOPED_TRACE(alignment);
        void* p = stack.Allocate(1, alignment);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignment);
        // The recorded size is the one requested, not the rounded one.
        EXPECT_EQ(1u, stack.GetPtrSize(p));
    }
    StackAllocator fresh(1024, "fresh");
    char* first = static_cast<char*>(fresh.Allocate(8, 16));
    char* second = static_cast<char*>(fresh.Allocate(8, 16));
    EXPECT_EQ(32 + 16, second - first);     // 8 bytes rounded to 16, then 32 bytes of header space
}

TEST(StackAllocator, OverflowIsServedByTheOverflowLabelUntilReleased)
{
    StackAllocator stack(1024, "test");
    BaseAllocator* overflow = OverflowAllocator();
    const size_t overflowBefore = overflow->GetAllocatedMemorySize();

    char* inBlock = static_cast<char*>(stack.Allocate(200, 16));
    // The first allocation takes 32 bytes of header space plus 200 rounded to 208, which leaves
    // 784 of the 1024.
    char* big = static_cast<char*>(stack.Allocate(2000, 16));     // larger than what is left
    char* small = static_cast<char*>(stack.Allocate(16, 16));     // fits the block, but the top overflowed
    ASSERT_NE(nullptr, big);
    ASSERT_NE(nullptr, small);
    // More than 2000 bytes, because the overflow blocks also hold the headers and the small
    // allocation.
    EXPECT_GT(overflow->GetAllocatedMemorySize(), overflowBefore + 2000);
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_TRUE(stack.Contains(small));
    // Only the exact start of an allocation is recognised, not an address inside it.
    EXPECT_FALSE(stack.Contains(big + 16));
    EXPECT_FALSE(overflow->Contains(big));   // the overflow block starts below the header
    EXPECT_TRUE(StackAllocator::IsTemporaryAllocationOfAnyThread(big));

    stack.Deallocate(small);
    stack.Deallocate(big);
    EXPECT_EQ(overflowBefore, overflow->GetAllocatedMemorySize());
    EXPECT_FALSE(StackAllocator::IsTemporaryAllocationOfAnyThread(big));
    char* again = static_cast<char*>(stack.Allocate(16, 16));
    // With both overflow blocks gone, allocation continues inside the stack's own block, just
    // above inBlock.
    EXPECT_GT(again, inBlock);
    EXPECT_LT(again, inBlock + 1024);
    stack.Deallocate(again);
    stack.Deallocate(inBlock);
}

TEST(StackAllocator, GrowingTheTopStaysInPlace)
{
    StackAllocator stack(4096, "test");
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(a, 'a', 64);
    // a is the top and the block has room for 1000 bytes, so only the recorded size has to change.
    char* grown = static_cast<char*>(stack.Reallocate(a, 1000, 16));
    EXPECT_EQ(a, grown);
    EXPECT_EQ(1000u, stack.GetPtrSize(grown));
    EXPECT_EQ(1000u, stack.GetAllocatedMemorySize());
    stack.Deallocate(grown);
}

TEST(StackAllocator, GrowingBelowTheTopMovesAndFreesTheOld)
{
    StackAllocator stack(4096, "test");
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    char* b = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(a, 'a', 64);
    char* moved = static_cast<char*>(stack.Reallocate(a, 500, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(a, moved);
    EXPECT_GT(moved, b);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ('a', moved[i]);
    // 500 for the moved data plus 64 for b; the old a is marked as freed and no longer counted.
    EXPECT_EQ(564u, stack.GetAllocatedMemorySize());
    stack.Deallocate(moved);
    stack.Deallocate(b);    // pops b and the old, already-freed a
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    // Getting a's address again shows that the stack was emptied down to its start.
    EXPECT_EQ(a, stack.Allocate(8, 16));
}

TEST(StackAllocator, ReallocatingAnOverflowAllocationKeepsTheChain)
{
    StackAllocator stack(512, "test");
    char* first = static_cast<char*>(stack.Allocate(1000, 16));     // overflow
    char* second = static_cast<char*>(stack.Allocate(1000, 16));    // overflow above it
    std::memset(first, 'f', 1000);
    // first lies under second in the chain. Growing it may give it a new address, and both entries
    // must still be found afterwards.
    char* grown = static_cast<char*>(stack.Reallocate(first, 100000, 16));
    ASSERT_NE(nullptr, grown);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ('f', grown[i]);
    EXPECT_TRUE(stack.Contains(grown));
    EXPECT_TRUE(stack.Contains(second));
    char* top = static_cast<char*>(stack.Reallocate(second, 50000, 16));
    EXPECT_TRUE(stack.Contains(top));
    EXPECT_EQ(150000u, stack.GetAllocatedMemorySize());

    const size_t overflowBefore = OverflowAllocator()->GetAllocatedMemorySize();
    stack.Deallocate(top);
    stack.Deallocate(grown);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    // The + 1 turns the strict comparison into "at most before - 150000": freeing both must return
    // at least the 100000 and 50000 bytes requested.
    EXPECT_LT(OverflowAllocator()->GetAllocatedMemorySize(), overflowBefore - 150000 + 1);
}

TEST(StackAllocator, DestructionReleasesOverflowBlocks)
{
    const size_t before = OverflowAllocator()->GetAllocatedMemorySize();
    {
        StackAllocator stack(256, "test");
        // The first allocation fits the 256-byte block and the next two overflow. None is freed,
        // so giving the overflow memory back is left to the destructor.
        stack.Allocate(100, 16);
        stack.Allocate(5000, 16);
        stack.Allocate(5000, 16);
        EXPECT_GT(OverflowAllocator()->GetAllocatedMemorySize(), before);
    }
    EXPECT_EQ(before, OverflowAllocator()->GetAllocatedMemorySize());
}

TEST(TLSAllocator, ThreadWithoutAllocatorAnswersNothing)
{
    TLSAllocator<StackAllocator> front("front");
    StackAllocator own(1024, "own");
    // The front stores a pointer for the calling thread only; own remains a local of this test.
    front.SetCurrentAllocator(&own);
    void* p = front.Allocate(10, 16);
    EXPECT_TRUE(front.Contains(p));
    EXPECT_EQ(1024u, front.GetReservedMemorySize());

    std::thread other([&] {
        EXPECT_EQ(nullptr, front.GetCurrentAllocator());
        EXPECT_FALSE(front.Contains(p));
        // With no allocator set on this thread, the queries answer false or 0, although p is still
        // live on the other one.
        EXPECT_EQ(0u, front.GetAllocatedMemorySize());
        EXPECT_EQ(0u, front.GetReservedMemorySize());
    });
    other.join();
    front.Deallocate(p);
    // own is destroyed before front, so the pointer is cleared while it is still valid.
    front.SetCurrentAllocator(nullptr);
}

TEST(StackAllocator, CountersFollowMixedTrafficAgainstAnOracle)
{
    // Block and overflow allocations, frees of the top and below it, growth in place and by
    // moving: the counters must equal what is live after every step.
    StackAllocator stack(2048, "test");
    // A fixed seed repeats the same sequence on every run, so a reported step number can be
    // reproduced.
    std::mt19937 random(99);
    std::vector<std::pair<void*, size_t>> live;     // allocation order
    size_t liveBytes = 0;
    size_t peak = 0;
    for (int step = 0; step < 4000; ++step)
    {
        const int action = static_cast<int>(random() % 6);
        if (action <= 2 || live.empty())
        {
            // Action 0 asks for 300 to 1799 bytes, which soon overflows the 2048-byte block; the
            // other sizes are 1 to 120.
            const size_t size = action == 0 ? 300 + random() % 1500 : 1 + random() % 120;
            void* p = stack.Allocate(size, 16 << (random() % 2));
            ASSERT_NE(nullptr, p);
            live.push_back({p, size});
            liveBytes += size;
        }
        else if (action == 3 || action == 4)
        {
            // Mostly the top, sometimes one below it.
            const size_t index = action == 3 ? live.size() - 1 : random() % live.size();
            stack.Deallocate(live[index].first);
            liveBytes -= live[index].second;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
        }
        else
        {
            const size_t index = random() % live.size();
            const size_t size = 1 + random() % 600;
            void* q = stack.Reallocate(live[index].first, size, 16);
            ASSERT_NE(nullptr, q);
            // Only the difference counts: resizing a 100-byte allocation to 250 raises the total
            // by 150, whether or not it moved.
            liveBytes = liveBytes - live[index].second + size;
            if (q != live[index].first)
            {
                // Moved: it is the newest allocation now.
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
                live.push_back({q, size});
            }
            else
            {
                live[index].second = size;
            }
        }
        peak = std::max(peak, liveBytes);
        ASSERT_EQ(liveBytes, stack.GetAllocatedMemorySize()) << "step " << step;
        ASSERT_EQ(static_cast<int>(live.size()), stack.GetNumberOfAllocations()) << "step " << step;
        // 32 bytes of bookkeeping for each live allocation; entries that are marked but not yet
        // popped must not be counted.
        ASSERT_EQ(live.size() * 32, stack.GetBookKeepingMemorySize()) << "step " << step;
        ASSERT_GE(stack.GetPeakAllocatedMemorySize(), liveBytes);
        // The upper bound fails if a reallocation that moves counts its old and new sizes
        // together, since the model never holds both.
        ASSERT_LE(stack.GetPeakAllocatedMemorySize(), peak);
    }
    while (!live.empty())
    {
        // Newest first, so each call frees the top.
        stack.Deallocate(live.back().first);
        live.pop_back();
    }
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
}

TEST(StackAllocator, AHugeRequestIsNeverCarvedFromTheBlock)
{
    // size + header space must not wrap around to a small total that fits the block.
    StackAllocator stack(4096, "test");
    LogCapture capture;
    ConsoleCapture console;
    // With a 64-bit size_t this is 2^64 - 9, and adding 32 bytes of header space would wrap to 23,
    // which would seem to fit the 4096-byte block.
    void* p = stack.Allocate(~size_t(0) - 8, 16);
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
}

TEST(StackAllocator, WhileTheTopOverflowedNoRequestLandsInTheBlock)
{
    // An overflow block that the C library maps directly below the stack's block ends a few
    // bytes under the block's start: its end rounded up to a large alignment lies inside the
    // block, on top of the live allocation there. Sizes above the C library's largest mapping
    // threshold give both their own mappings, next to each other.
    constexpr size_t kBlockSize = size_t(48) << 20;
    constexpr size_t kOverflowSize = size_t(40) << 20;
    StackAllocator stack(kBlockSize, "test");
    // Leaves 4096 bytes minus the header space, so the 40 MiB request cannot fit and has to
    // overflow.
    const size_t firstSize = kBlockSize - 4096;
    char* first = static_cast<char*>(stack.Allocate(firstSize, 16));
    ASSERT_NE(nullptr, first);
    char* big = static_cast<char*>(stack.Allocate(kOverflowSize, 16));
    ASSERT_NE(nullptr, big);
    ASSERT_TRUE(big + kOverflowSize <= first || big >= first + firstSize);

    // The block starts one header space (32 bytes for alignment 16) below the first allocation.
    const uintptr_t blockStart = reinterpret_cast<uintptr_t>(first) - 32;
    const uintptr_t blockEnd = blockStart + kBlockSize;
    const uintptr_t overflowEnd = reinterpret_cast<uintptr_t>(big) + kOverflowSize;
    int alignment = 0;
    // Looks for the smallest power of two for which the end of the overflow block, rounded up,
    // falls inside the stack's block. For example, an end of 0x1030 with an alignment of 0x100
    // gives 0x1100.
    for (uintptr_t a = 16; a <= kBlockSize / 4 && alignment == 0; a <<= 1)
    {
        const uintptr_t start = (overflowEnd + a - 1) & ~(a - 1);
        // The second condition keeps two alignments of room behind that address, so a placement
        // there would also fit the block.
        if (start >= blockStart && start + 2 * a < blockEnd)
            alignment = static_cast<int>(a);
    }
    if (alignment != 0)
    {
        char* p;
        {
            // Alignments above the default allocator's limit are refused, with the report.
            LogCapture capture;
            ConsoleCapture console;
            p = static_cast<char*>(stack.Allocate(16, alignment));
        }
        // A refused alignment returns null, which is accepted; only an allocation that was granted
        // has to lie outside the block.
        if (p != nullptr)
        {
            EXPECT_TRUE(reinterpret_cast<uintptr_t>(p) < blockStart || reinterpret_cast<uintptr_t>(p) >= blockEnd)
                << "aligned " << alignment << " at " << static_cast<void*>(p) << ", block from " << reinterpret_cast<void*>(blockStart);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(alignment));
            stack.Deallocate(p);
        }
    }
    stack.Deallocate(big);
    stack.Deallocate(first);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    // Decided after the cleanup, so the final count is checked either way. Without a suitable
    // alignment the case never arose, so the test is marked as skipped and not as passed.
    if (alignment == 0)
        GTEST_SKIP() << "the overflow block (" << static_cast<void*>(big) << ") was not mapped just below the stack's block ("
                     << reinterpret_cast<void*>(blockStart) << "): earlier tests left gaps in the address space";
}
