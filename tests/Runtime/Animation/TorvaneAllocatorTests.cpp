/*
 * Checks the memory and name helpers behind clip constants. One allocator serves requests from a
 * chain of blocks that are released together, the other hands out single blocks and keeps a
 * running byte total. Record helpers construct objects with their defaults in memory from either
 * one. The last tests compare the name hash with zlib's CRC-32 and look names up by identifier.
 */
#include "Runtime/Animation/Clips/ChainedAllocator.h"
#include "Runtime/Animation/Clips/MirelTorvaneAllocator.h"
#include "Runtime/Animation/Clips/TorvaneSupport.h"
#include "Runtime/torvane/ClipConstant.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

using torvane::memory::ChainedAllocator;

namespace
{
    bool IsAligned(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }
}

// The block size is a minimum, not a limit: 100 bytes open a block of 4096, while 5000 do not fit
// in that and get a block of exactly 5000.
TEST(ChainedAllocator, FirstAllocationMakesOneDefaultBlockThenLargerOnesGetTheirOwn)
{
    ChainedAllocator allocator(4096);
    EXPECT_EQ(0u, allocator.GetBlockCount());
    void* first = allocator.Allocate(100, 16);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(IsAligned(first, 16));
    ASSERT_EQ(1u, allocator.GetBlockCount());
    EXPECT_EQ(4096u, allocator.GetBlockUsableSize(0));

    void* second = allocator.Allocate(5000, 4);
    ASSERT_NE(nullptr, second);
    ASSERT_EQ(2u, allocator.GetBlockCount());
    EXPECT_EQ(5000u, allocator.GetBlockUsableSize(1));
    // Offset 4999 is the last byte of the 5000 requested.
    EXPECT_TRUE(allocator.Contains(static_cast<char*>(second) + 4999));

    // What still fits goes on from the current block.
    void* third = allocator.Allocate(16, 4);
    // The first block still has well over 16 bytes free, but only the current block is tried, so a
    // third one is made.
    EXPECT_EQ(3u, allocator.GetBlockCount());   // the 5000-byte block is full
    EXPECT_TRUE(allocator.Contains(third));
}

TEST(ChainedAllocator, AllocationsInOneBlockFollowEachOtherAtTheirAlignment)
{
    ChainedAllocator allocator(4096);
    char* a = static_cast<char*>(allocator.Allocate(3, 1));
    char* b = static_cast<char*>(allocator.Allocate(8, 8));
    char* c = static_cast<char*>(allocator.Allocate(1, 16));
    EXPECT_EQ(a + 8, b);   // a's block start is 16-aligned, b rounds 3 up to 8
    // b covers offsets 8 to 15, so the next free offset, 16, already suits c's alignment and no
    // padding is added.
    EXPECT_EQ(b + 8, c);
    EXPECT_EQ(1u, allocator.GetBlockCount());
}

TEST(ChainedAllocator, ReserveOnAnEmptyChainMakesABlockOfExactlyThatSize)
{
    ChainedAllocator allocator(4096);
    allocator.Reserve(0);
    EXPECT_EQ(0u, allocator.GetBlockCount());
    allocator.Reserve(2000);
    ASSERT_EQ(1u, allocator.GetBlockCount());
    EXPECT_EQ(2000u, allocator.GetBlockUsableSize(0));
    // 1696 bytes fit in the 2000 reserved, so the count stays at 1. Reserving the total up front
    // keeps later allocations in a single block.
    void* constant = allocator.Allocate(1696, 16);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(IsAligned(constant, 16));
    EXPECT_EQ(1u, allocator.GetBlockCount());

    // With blocks in the chain, a reservation appends max(block size, size).
    allocator.Reserve(100);
    // The first block has 304 bytes left, more than the 100 asked for, yet a reservation still
    // adds a block.
    ASSERT_EQ(2u, allocator.GetBlockCount());
    EXPECT_EQ(4096u, allocator.GetBlockUsableSize(1));
}

TEST(ChainedAllocator, ReleaseEmptiesTheChain)
{
    ChainedAllocator allocator(64);
    for (int i = 0; i < 10; ++i)
        allocator.Allocate(40, 4);
    // A block of 64 has 24 bytes left after one request of 40, so each of the ten requests needs
    // its own block.
    EXPECT_EQ(10u, allocator.GetBlockCount());
    allocator.Release();
    EXPECT_EQ(0u, allocator.GetBlockCount());
    // The chain can be used again after a release, but pointers obtained before it are no longer
    // valid.
    EXPECT_NE(nullptr, allocator.Allocate(8, 4));
    EXPECT_EQ(1u, allocator.GetBlockCount());
}

TEST(ChainedAllocator, ZeroCountConstructsNothing)
{
    ChainedAllocator allocator(4096);
    EXPECT_EQ(nullptr, torvane::NewRecordArray<torvane::ValueConstant>(allocator, 0, 4));
    EXPECT_EQ(0u, allocator.GetBlockCount());
    // A clip constant and its records: defaults written inside the chain.
    torvane::ClipMuscleConstant* constant = torvane::NewRecord<torvane::ClipMuscleConstant>(allocator, 16);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(allocator.Contains(constant));
    // The value comes from the record's defaults, so NewRecord constructs the object and does not
    // merely reserve room for it.
    EXPECT_EQ(1.0f, constant->m_StopTime);
}

TEST(MirelTorvaneAllocator, BlocksAreAlignedAndGoBack)
{
    MirelTorvaneAllocator allocator(kMemAnimation);
    // The total is shared by all allocators of this type, so the checks below compare against this
    // starting value and not against 0.
    const uint64_t before = MirelTorvaneAllocator::AllocatedByteTotal();
    for (size_t alignment : {1, 4, 8, 16, 64})
    {
        SCOPED_TRACE(alignment);
        void* block = allocator.Allocate(37, alignment);
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(IsAligned(block, alignment));
        std::memset(block, 0xAB, 37);   // the whole size is usable (ASan watches the edges)
        allocator.Deallocate(block);
    }
    allocator.Deallocate(nullptr);
    // The conditional turns a null result into 0, so this expects null for a count of 0.
    EXPECT_EQ(0u, torvane::NewRecordArray<uint32_t>(allocator, 0, 4) == nullptr ? 0u : 1u);
    EXPECT_EQ(before, MirelTorvaneAllocator::AllocatedByteTotal());   // count 0 announces nothing
    torvane::xform* nodes = torvane::NewRecordArray<torvane::xform>(allocator, 2, 16);
    ASSERT_NE(nullptr, nodes);
    // Two records raise the total by exactly their own size, without any bookkeeping bytes.
    EXPECT_EQ(before + 2 * sizeof(torvane::xform), MirelTorvaneAllocator::AllocatedByteTotal());
    // Reading the second element shows that the whole array is constructed, not just its first
    // record.
    EXPECT_EQ(1.0f, nodes[1].q.w);
    // The records go back through the allocator they came from.
    torvane::DeleteRecord(nodes, allocator);
}

TEST(NameHash, IsTheStandardCrc32)
{
    EXPECT_EQ(0u, ComputeNameHash(""));
    const char* names[] = {"a", "Base Layer.Run", "PositionX", "QuaternionW", "\xff\x00\x80 bytes"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const std::string text(name);
        EXPECT_EQ(static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()))),
                  ComputeNameHash(text));
    }
    EXPECT_TRUE(IsNameHashTableReady());
    // Entry 128 is the reflected CRC-32 polynomial itself: 0x80 is shifted right seven times to 1,
    // and the eighth step shifts that out and applies the polynomial to 0.
    EXPECT_EQ(0xEDB88320u, GetNameHashTable()[128]);
}

TEST(NameHash, PelmorNameLookupNeedsTheExactIdentifier)
{
    // The key 7 is not derived from "Seven", so the lookup has to go by the stored identifier and
    // cannot rehash the name.
    PelmorNameTable table = {{ComputeNameHash("Hips"), "Hips"}, {7, "Seven"}};
    EXPECT_EQ("Hips", LookupPelmorName(table, ComputeNameHash("Hips")));
    EXPECT_EQ("Seven", LookupPelmorName(table, 7));
    EXPECT_EQ("", LookupPelmorName(table, 8));
    EXPECT_EQ("", LookupPelmorName(PelmorNameTable(), 7));
}
