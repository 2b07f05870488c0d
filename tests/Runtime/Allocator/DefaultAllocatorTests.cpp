/*
 * Checks the default allocator from the outside: the words it writes around a block, its counts,
 * its record of which blocks it owns, and its behaviour under reallocation, random traffic and
 * threads. A block's header lies in the 8 bytes before the pointer and its guard word directly
 * after the last requested byte; Read looks at both. Tests build their own allocators, so counts
 * start at zero, and bookkeeping must be back at zero once the blocks are released. Guard reports
 * and slabs depend on the build, and the tests ask the allocator's constants before expecting
 * them.
 */
#include "Runtime/Allocator/MirelDefaultAllocator.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    typedef MirelDefaultAllocator<LowLevelAllocator> DefaultAllocator;

    // Headers and guards lie in padding that sanitizer builds poison: read them unchecked.
    template<class T>
    T Read(const void* at)
    {
        T value;
        // A byte copy also serves unaligned places, such as the guard of a 7-byte block at p + 7.
        CopyBytesUnchecked(&value, at, sizeof(T));
        return value;
    }
}

TEST(DefaultAllocator, BlockHeaderAndGuard)
{
    DefaultAllocator allocator("test");
    // In these rows the alignment word is 0xDFA0 plus the power of two: 64 is 2 to the 6th, giving
    // 0xDFA6, and 4096 is 2 to the 12th, giving 0xDFAC.
    const struct { size_t size; int alignment; uint16_t alignmentWord; } cases[] = {
        {1, 16, 0xDFA4}, {40, 16, 0xDFA4}, {100, 32, 0xDFA5}, {7, 64, 0xDFA6}, {4096, 4096, 0xDFAC},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " bytes aligned " << c.alignment);
        char* p = static_cast<char*>(allocator.Allocate(c.size, c.alignment));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % c.alignment);
        const uint32_t sizeWord = Read<uint32_t>(p - 8);
        // The size is stored doubled to leave the lowest bit free as a flag: 40 bytes are stored
        // as 80, or 81 when a gap precedes the header.
        EXPECT_EQ(c.size, sizeWord >> 1);
        if (sizeWord & 1)
        {
            // The gap's length is read only when the flag is set. It stays below the alignment,
            // since a longer gap would skip an aligned place.
            EXPECT_LT(Read<uint32_t>(p - 12), static_cast<uint32_t>(c.alignment));
        }
        EXPECT_EQ(static_cast<uint16_t>(allocator.GetAllocatorNumber()), Read<uint16_t>(p - 4));
        EXPECT_EQ(c.alignmentWord, Read<uint16_t>(p - 2));
        EXPECT_EQ(0xFDFDFDFDu, Read<uint32_t>(p + c.size));
        EXPECT_EQ(c.size, allocator.GetPtrSize(p));
        allocator.Deallocate(p);
    }
}

TEST(DefaultAllocator, SixteenByteBlocksHaveAGapWord)
{
    // The C library's blocks are 16-byte aligned, so alignment 16 always needs an 8-byte gap.
    DefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(24, 16));
    // From a block start r, 8 bytes of gap and 8 of header put p at r + 16, aligned again. The
    // size word is then 24 * 2 + 1 = 49, and the gap word at p - 12 is r + 4, inside the gap.
    EXPECT_EQ(24u * 2 + 1, Read<uint32_t>(p - 8));
    EXPECT_EQ(8u, Read<uint32_t>(p - 12));
    allocator.Deallocate(p);
}

TEST(DefaultAllocator, ContainsOnlyLiveBlockStarts)
{
    DefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_TRUE(allocator.Contains(p));
    // This address is aligned and inside the live block, so only a lookup of exact starts can
    // refuse it.
    EXPECT_FALSE(allocator.Contains(p + 16));
    EXPECT_FALSE(allocator.Contains(p + 1));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

TEST(DefaultAllocator, ThousandBlocksLeaveNoBookkeeping)
{
    DefaultAllocator allocator("test");
    std::vector<void*> blocks;
    size_t total = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Sizes run from 16 to at most 3015, and every third block is aligned to 64 for wider
        // gaps.
        const size_t size = 16 + (i * 37) % 3000;
        blocks.push_back(allocator.Allocate(size, i % 3 == 0 ? 64 : 16));
        total += size;
    }
    // Only the requested bytes count here; headers, gaps and guards go to the bookkeeping figure.
    EXPECT_EQ(total, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(total, allocator.GetPeakAllocatedMemorySize());
    EXPECT_EQ(1000, allocator.GetNumberOfAllocations());
    // A lower bound on the total, an average of more than 27 bytes a block; the exact overhead is
    // left open.
    EXPECT_GT(allocator.GetBookKeepingMemorySize(), 1000u * 27);
    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    // Releasing blocks does not lower the peak.
    EXPECT_EQ(total, allocator.GetPeakAllocatedMemorySize());
}

TEST(DefaultAllocator, ReallocateKeepsContentsAcrossSizesAndAlignments)
{
    DefaultAllocator allocator("test");
    // The steps grow, shrink and change alignment in both directions, starting from a null
    // pointer, which makes the first one a plain allocation.
    const struct { size_t size; int alignment; } steps[] = {{10, 16}, {5000, 16}, {3, 16}, {200, 64}, {70000, 64}, {50, 32}, {1, 16}};
    unsigned char* p = nullptr;
    size_t size = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.size << " aligned " << step.alignment);
        // Fills the whole old block before each step. The pattern repeats only after 256 bytes, so
        // a copy shifted by less would show.
        for (size_t i = 0; i < size; ++i)
            p[i] = static_cast<unsigned char>(i * 7 + 1);
        unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, step.size, step.alignment));
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % step.alignment);
        // Only the shorter length survives: 10 to 5000 keeps 10 bytes, 5000 to 3 keeps 3.
        const size_t kept = size < step.size ? size : step.size;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(static_cast<unsigned char>(i * 7 + 1), q[i]) << i;
        EXPECT_TRUE(allocator.Contains(q));
        // When the block was resized in place the old address is still a live start, so it is
        // checked only after a move.
        if (q != p && p != nullptr)
        {
            EXPECT_FALSE(allocator.Contains(p));
        }
        EXPECT_EQ(step.size, allocator.GetAllocatedMemorySize());
        EXPECT_EQ(1, allocator.GetNumberOfAllocations());
        // The guard must follow the new end, also when the address stays the same.
        EXPECT_EQ(0xFDFDFDFDu, Read<uint32_t>(q + step.size));
        p = q;
        size = step.size;
    }
    allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}

TEST(DefaultAllocator, RefusesWhatItsHeaderCannotDescribe)
{
    DefaultAllocator allocator("test");
    EXPECT_EQ(nullptr, allocator.Allocate(0, 16));
    // The size word has 32 bits and holds the size doubled; 2 to the 31st doubled no longer fits.
    EXPECT_EQ(nullptr, allocator.Allocate(size_t(1) << 31, 16));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(DefaultAllocator, OwnershipMatchesASetUnderRandomTraffic)
{
    DefaultAllocator allocator("test");
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::set<void*> live;
    std::vector<void*> order;
    for (int step = 0; step < 20000; ++step)
    {
        // 0 allocates, 1 releases and 2 reallocates; with nothing live, each of them allocates.
        const int action = random() % 3;
        if (action == 0 || live.empty())
        {
            void* p = allocator.Allocate(1 + random() % 2048, 16 << (random() % 3));
            // The insert fails if the allocator hands out an address that is still live.
            ASSERT_TRUE(live.insert(p).second);
            order.push_back(p);
        }
        else
        {
            const size_t index = random() % order.size();
            void* p = order[index];
            // The last entry fills the hole, so removal needs no shifting. The vector holds the
            // same pointers as the set, which cannot be indexed for a random pick.
            order[index] = order.back();
            order.pop_back();
            live.erase(p);
            if (action == 1)
            {
                allocator.Deallocate(p);
                EXPECT_FALSE(allocator.Contains(p));
            }
            else
            {
                // The result may be the old address again, so p had to leave the set first for the
                // insert to succeed.
                void* q = allocator.Reallocate(p, 1 + random() % 4096, 16);
                ASSERT_TRUE(live.insert(q).second);
                order.push_back(q);
            }
        }
        if (step % 1000 == 0)
        {
            for (void* p : live)
                ASSERT_TRUE(allocator.Contains(p));
        }
    }
    EXPECT_EQ(static_cast<int>(live.size()), allocator.GetNumberOfAllocations());
    for (void* p : live)
        allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}

TEST(DefaultAllocator, AnOverwrittenGuardIsDetectedAndReportedOnReleaseInCheckedBuilds)
{
    // A stray write just past a block: damaged guard bytes (-1: none). Debug and sanitizer builds
    // log it as an allocator error on release or reallocation (other builds do not look); the
    // block is released all the same.
    const struct { const char* name; size_t size; int alignment; int damagedByte; bool reallocate; } cases[] = {
        {"intact, released", 24, 16, -1, false},
        {"first guard byte, released", 24, 16, 0, false},
        {"last guard byte, released", 1, 16, 3, false},
        {"first guard byte, wide alignment", 100, 64, 0, false},
        {"intact, reallocated", 40, 16, -1, true},
        {"second guard byte, reallocated", 40, 16, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefaultAllocator allocator("guarded");
        char* p = static_cast<char*>(allocator.Allocate(c.size, c.alignment));
        ASSERT_NE(nullptr, p);
        std::memset(p, 0x5A, c.size);
        EXPECT_TRUE(allocator.IsGuardIntact(p));
        if (c.damagedByte >= 0)
        {
            // The guard's four bytes are all 0xFD, so this value changes whichever one it hits. In
            // the 1-byte row, damaged byte 3 is p + 4.
            const char stray = 0x5A;
            CopyBytesUnchecked(p + c.size + c.damagedByte, &stray, 1);
        }
        EXPECT_EQ(c.damagedByte < 0, allocator.IsGuardIntact(p));

        // Capturing starts after the damage, so the entries come from the reallocation and the
        // release only.
        LogCapture capture;
        if (c.reallocate)
        {
            p = static_cast<char*>(allocator.Reallocate(p, c.size * 2, c.alignment));
            ASSERT_NE(nullptr, p);
            // The larger block gets a fresh guard. The release below then finds nothing wrong,
            // which is why a damaged row logs one entry and not two.
            EXPECT_TRUE(allocator.IsGuardIntact(p));
        }
        allocator.Deallocate(p);
        EXPECT_EQ(0, allocator.GetNumberOfAllocations());
        EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
        if (!DefaultAllocator::kChecksGuardOnRelease)
            continue;
        const std::vector<CapturedLog> entries = capture.Entries();
        if (c.damagedByte < 0)
        {
            EXPECT_EQ(0u, entries.size());
            continue;
        }
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(kLogTypeError, entries[0].type);
        // The message gives the size before doubling, so a reallocated row still reads 40.
        EXPECT_NE(std::string::npos, entries[0].message.find("Memory corruption: the guard word after the " + std::to_string(c.size) + "-byte block"))
            << entries[0].message;
        EXPECT_NE(std::string::npos, entries[0].message.find("of allocator guarded was overwritten")) << entries[0].message;
    }
}

TEST(DefaultAllocator, SmallBlocksComeFromSlabsThatAreReturnedWhenEmpty)
{
    if (!DefaultAllocator::kUsesSlabs)
        GTEST_SKIP() << "checked builds take every block from the C library";
    DefaultAllocator allocator("test");
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(allocator.Allocate(40 + (i % 3) * 100, 16));     // three size classes
    const size_t held = allocator.GetSlabBytes();
    // A loose floor that takes each block at the smallest size, 40, though the sizes are 40, 140
    // and 240.
    EXPECT_GE(held, 3000u * 40);
    // Every other block released: their units are reused before any new slab is taken.
    for (size_t i = 0; i < blocks.size(); i += 2)
        allocator.Deallocate(blocks[i]);
    for (size_t i = 0; i < blocks.size(); i += 2)
    {
        // The same formula gives each index its old size, so the request falls into the class
        // whose unit was just freed. The even indices cover all three classes, 500 blocks each.
        blocks[i] = allocator.Allocate(40 + (i % 3) * 100, 16);
        ASSERT_TRUE(allocator.Contains(blocks[i]));
    }
    // An unchanged total shows that the refill fitted into the slabs already held.
    EXPECT_EQ(held, allocator.GetSlabBytes());
    for (void* p : blocks)
        allocator.Deallocate(p);
    // One empty slab is kept per class.
    EXPECT_EQ(3 * DefaultAllocator::kSlabSize, allocator.GetSlabBytes());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
    // A block above the slab limit comes from the C library and leaves the slabs alone.
    void* large = allocator.Allocate(DefaultAllocator::kSlabBlockLimit, 16);
    EXPECT_TRUE(allocator.Contains(large));
    EXPECT_EQ(3 * DefaultAllocator::kSlabSize, allocator.GetSlabBytes());
    allocator.Deallocate(large);
}

TEST(DefaultAllocator, ThreadsSharingAnAllocatorKeepItsCountsAndOwnership)
{
    DefaultAllocator allocator("shared");
    constexpr int kThreads = 4;
    // Each thread starts with blocks made before it existed: while the test process had one
    // thread (a test runs in a process of its own), when the allocator takes no lock.
    std::vector<std::vector<unsigned char*>> made(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < 200; ++i)
        {
            const size_t size = 1 + static_cast<size_t>(i * 37 + t) % 3000;
            unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, 16));
            // Marks both ends with the owning thread's number; for a 1-byte block they are the
            // same byte.
            p[0] = p[size - 1] = static_cast<unsigned char>(t);
            made[static_cast<size_t>(t)].push_back(p);
        }
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&allocator, &failures, &made, t] {
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            // Copies the pointers into a list that only this thread changes, so the threads share
            // nothing but the allocator and the failure count.
            std::vector<unsigned char*> own = made[static_cast<size_t>(t)];
            for (int step = 0; step < 20000; ++step)
            {
                // Two steps in three allocate and about one in six releases, so each list grows to
                // roughly 10000 blocks and the allocator works under a rising load.
                if (own.empty() || random() % 3 != 0)
                {
                    const size_t size = 1 + random() % 3000;
                    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size, 16));
                    p[0] = static_cast<unsigned char>(t);
                    p[size - 1] = static_cast<unsigned char>(t);
                    own.push_back(p);
                }
                else
                {
                    const size_t index = random() % own.size();
                    unsigned char* p = own[index];
                    // A wrong first byte means another thread was given the same memory.
                    // Reallocate keeps that byte, so the check also holds for moved blocks, whose
                    // last byte is not marked again.
                    if (!allocator.Contains(p) || p[0] != static_cast<unsigned char>(t))
                        failures++;
                    own[index] = own.back();
                    own.pop_back();
                    if (random() % 2 == 0)
                        allocator.Deallocate(p);
                    else
                        own.push_back(static_cast<unsigned char*>(allocator.Reallocate(p, 1 + random() % 5000, 16)));
                }
            }
            // This includes blocks the main thread allocated, so releases on a different thread
            // are covered too.
            for (unsigned char* p : own)
                allocator.Deallocate(p);
        });
    // The lambdas hold references to locals of this test, and the totals below are final only once
    // all threads have finished.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    // An update lost between threads would leave a count other than zero.
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}
