/*
 * Drives the process-wide memory manager through its label-based allocate, reallocate and free
 * calls, through operator new and delete, and through its routing queries. Every test works on the
 * same manager, so checks compare a counter with an earlier reading or ask which allocator owns
 * one particular block. A temp label goes to the calling thread's stack allocator, which exists
 * only between ThreadInitialize and ThreadCleanup; outside that window ALLOC_DEFAULT serves it.
 * Tests that need a stack hold a ThreadTempScope and free their temp blocks before it ends. Tests
 * of failing requests capture log and console, so the report can be compared or shown to be
 * absent.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
    MemoryManager& Memory() { return GetMemoryManager(); }

    // A label without an allocator yields "(none)", so a routing mismatch ends as a readable
    // string comparison and not as a call through null.
    const char* AllocatorName(MemLabelId label)
    {
        BaseAllocator* allocator = Memory().GetAllocator(label);
        return allocator != nullptr ? allocator->GetName() : "(none)";
    }

    // The allocator each fixed label 0 ... 76 is served by.
    const char* ExpectedAllocatorName(MemLabelId label)
    {
        // Only the exceptions are listed, so a fixed label without a case is expected in
        // ALLOC_DEFAULT. Callers must test against kMemLabelSeperator first: a temp label would
        // also reach the default branch and get a wrong expectation while a stack allocator
        // exists.
        switch (label)
        {
            case kMemNewDelete: return "IOS new_delete";
            case kMemBaseObject: return "ALLOC_GAMEOBJECT";
            case kMemDynamicGeometry: case kMemVertexData: case kMemImmediateGeometry:
            case kMemGeometry: case kMemBatchedGeometry: case kMemTexture: return "ALLOC_GFX";
            case kMemProfiler: case kMemMemoryProfiler: case kMemMemoryProfilerString: return "ALLOC_PROFILER";
            default: return "ALLOC_DEFAULT";
        }
    }

    // Gives the test thread a stack allocator for the duration of a test.
    struct ThreadTempScope
    {
        // Both calls act on the calling thread, so a scope has to end on the thread that began it.
        // Scopes must not be nested: a second ThreadInitialize changes nothing, and the inner
        // cleanup would already take away the outer scope's stack.
        explicit ThreadTempScope(size_t size = MemoryManager::kMainThreadTempSize) { Memory().ThreadInitialize(size); }
        ~ThreadTempScope() { Memory().ThreadCleanup(); }
    };

    // The cast comes before the shift because 3 << 30 is 3221225472, which is more than a 32-bit
    // int can hold.
    const size_t kTooLargeForAnyAllocator = size_t(3) << 30;   // above the default allocator's 2 GiB block limit
}

TEST(MemoryManager, AllocatorsAreCreatedInOverviewOrder)
{
    const char* expected[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    // A hard assertion, since the loop dereferences six entries and must not run past the end of a
    // shorter list.
    ASSERT_EQ(6, Memory().GetAllocatorCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(expected[i], Memory().GetAllocatorAt(i)->GetName());
}

TEST(MemoryManager, EveryLabelRoutesToItsAllocator)
{
    // Without a stack allocator, Temp labels fall back to ALLOC_DEFAULT.
    for (MemLabelId label = 0; label < kMemLabelCount; ++label)
    {
        SCOPED_TRACE(GetMemoryLabelName(label));
        // The comparison is strict, so the separator label (77) is expected to route like a temp
        // label: to ALLOC_DEFAULT here and to ALLOC_TEMP_THREAD once a stack exists.
        EXPECT_STREQ(label < kMemLabelSeperator ? ExpectedAllocatorName(label) : "ALLOC_DEFAULT", AllocatorName(label));
    }
    {
        ThreadTempScope temp;
        for (MemLabelId label = 0; label < kMemLabelCount; ++label)
        {
            SCOPED_TRACE(GetMemoryLabelName(label));
            EXPECT_STREQ(label < kMemLabelSeperator ? ExpectedAllocatorName(label) : "ALLOC_TEMP_THREAD", AllocatorName(label));
        }
    }
    // 155 is the first number after the last temp label (154), and -1 shows that a negative label
    // is refused as well and does not index in front of the table.
    for (MemLabelId label : {155, 156, 1000, -1})
        EXPECT_EQ(nullptr, Memory().GetAllocator(label)) << label;
}

TEST(MemoryManager, LabelNames)
{
    // The cases sit at the ends of the ranges. A temp label lies 78 above its fixed label and adds
    // "Temp" to the name: 0 gives 78, 2 gives 80 and 76 gives 154. From 155 on, each number tested
    // is "Custom".
    const struct { MemLabelId label; const char* name; } cases[] = {
        {0, "Default"}, {2, "NewDelete"}, {34, "TempOverflow"}, {76, "PS3DelayedRelease"}, {77, "MemLabelSeperator"},
        {78, "DefaultTemp"}, {80, "NewDeleteTemp"}, {154, "PS3DelayedReleaseTemp"}, {155, "Custom"}, {4000, "Custom"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, GetMemoryLabelName(c.label)) << c.label;
}

TEST(MemoryManager, AlignmentIsRoundedToAPowerOfTwoOfAtLeastSixteen)
{
    // Values under 16 rise to 16, exact powers of two stay as they are, and the rest go up to the
    // next power: 17 becomes 32 and 100 becomes 128.
    const struct { int requested; int used; } cases[] = {
        {0, 16}, {1, 16}, {8, 16}, {16, 16}, {17, 32}, {20, 32}, {32, 32}, {33, 64}, {64, 64}, {100, 128}, {4096, 4096},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(c.used, MemoryManager::RoundAlignment(c.requested));
        for (MemLabelId label : {kMemDefault, kMemTexture, kMemNewDelete})
        {
            // The unrounded alignment is passed on purpose, so the rounding has to happen inside
            // the allocation path and not just in RoundAlignment.
            void* p = MallocAlignedWithLabel(24, c.requested, label, 0, __FILE__, __LINE__);
            ASSERT_NE(nullptr, p);
            // The new/delete label is held to 16 bytes only. A request for 100 must therefore give
            // a multiple of 128 under the default and texture labels, but just a multiple of 16
            // under kMemNewDelete.
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % (label == kMemNewDelete ? 16 : c.used)) << GetMemoryLabelName(label);
            FreeWithLabel(p, label);
        }
    }
}

TEST(MemoryManager, ZeroSizeReturnsNullAndTouchesNoAllocator)
{
    BaseAllocator* allocator = Memory().GetAllocator(kMemDefault);
    // Allocations that the test framework makes through operator new land in a different
    // allocator, so they cannot disturb these two readings.
    const int before = allocator->GetNumberOfAllocations();
    const size_t used = allocator->GetAllocatedMemorySize();
    EXPECT_EQ(nullptr, MallocAlignedWithLabel(0, 16, kMemDefault, 0, __FILE__, __LINE__));
    EXPECT_EQ(before, allocator->GetNumberOfAllocations());
    EXPECT_EQ(used, allocator->GetAllocatedMemorySize());
}

// Unlike a zero-size request with a label, which returns null, C++ requires operator new to return
// a non-null pointer that differs from every other live block. Both blocks are therefore kept
// alive until they have been compared.
TEST(MemoryManager, OperatorNewOfZeroBytesGivesDistinctBlocks)
{
    char* a = new char[0];
    char* b = static_cast<char*>(::operator new(0));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    // An empty block is recorded by its owner like any other, which is what lets the delete below
    // find it.
    EXPECT_TRUE(Memory().GetAllocator(kMemNewDelete)->Contains(a));
    delete[] a;
    ::operator delete(b);
}

TEST(MemoryManager, TempLabelWithoutStackAllocatorIsServedByDefault)
{
    // A new thread starts without a stack allocator, so the fallback is tested whatever the main
    // thread has set up.
    std::thread worker([] {
        BaseAllocator* fallback = Memory().GetAllocator(kMemDefault);
        void* p = MallocWithLabel(100, kMemDefaultTemp, __FILE__, __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(fallback->Contains(p));
        // The temp size counts the stack allocator alone, so a temp-labelled block that went to
        // the default allocator does not show up in it.
        EXPECT_EQ(0u, Memory().GetTempAllocatedSize());
        FreeWithLabel(p, kMemDefaultTemp);
        EXPECT_FALSE(fallback->Contains(p));
    });
    worker.join();
}

TEST(MemoryManager, TempLabelUsesTheThreadsStackAllocator)
{
    ThreadTempScope temp;
    void* p = MallocWithLabel(100, kMemUtilityTemp, __FILE__, __LINE__);
    ASSERT_NE(nullptr, p);
    // The counter holds the bytes asked for: neither the rounding of 100 up to 112 nor the header
    // in front of the block is included.
    EXPECT_EQ(100u, Memory().GetTempAllocatedSize());
    EXPECT_FALSE(Memory().GetAllocator(kMemDefault)->Contains(p));
    FreeWithLabel(p, kMemUtilityTemp);
    EXPECT_EQ(0u, Memory().GetTempAllocatedSize());
}

TEST(MemoryManager, FreeingNullOnATempLabelLeavesTheStackAlone)
{
    ThreadTempScope temp;
    FreeWithLabel(nullptr, kMemUtilityTemp);   // empty stack
    void* p = MallocWithLabel(64, kMemUtilityTemp, __FILE__, __LINE__);
    ASSERT_NE(nullptr, p);
    FreeWithLabel(nullptr, kMemUtilityTemp);   // a block on top
    // A null that was mistaken for "the top block" would have popped p and left 0 here.
    EXPECT_EQ(64u, Memory().GetTempAllocatedSize());
    FreeWithLabel(p, kMemUtilityTemp);
    EXPECT_EQ(0u, Memory().GetTempAllocatedSize());
}

TEST(MemoryManager, BlocksFromTheCLibraryGoBackToIt)
{
    // Under AddressSanitizer a wrong free here is reported.
    for (MemLabelId label : {kMemDefault, kMemNewDelete, kMemTexture, kMemDefaultTemp})
    {
        // None of the manager's allocators knows this pointer, so the label cannot decide who
        // handles it.
        void* p = std::malloc(64);
        std::memset(p, 0x5A, 64);
        p = ReallocWithLabel(p, 128, 16, label, 0, __FILE__, __LINE__);
        ASSERT_NE(nullptr, p);
        // Byte 63 is the last one of the old block, so finding the pattern there shows that the
        // copy ran to its end.
        EXPECT_EQ(0x5A, static_cast<unsigned char*>(p)[63]);
        // The grown block still has no owner in the manager, so the free below has to reach the C
        // library too.
        EXPECT_EQ(nullptr, Memory().GetAllocatorContainingPointer(p));
        FreeWithLabel(p, label);
    }
}

TEST(MemoryManager, FreeWithAnotherLabelFindsTheOwner)
{
    // Without a stack, kMemDefaultTemp would resolve to ALLOC_DEFAULT and the temp rows and
    // columns would merely repeat those of kMemDefault.
    ThreadTempScope temp;
    const MemLabelId labels[] = {kMemDefault, kMemNewDelete, kMemTexture, kMemBaseObject, kMemProfiler, kMemDefaultTemp};
    for (MemLabelId allocated : labels)
        for (MemLabelId freed : labels)
        {
            SCOPED_TRACE(testing::Message() << GetMemoryLabelName(allocated) << " freed as " << GetMemoryLabelName(freed));
            BaseAllocator* owner = Memory().GetAllocator(allocated);
            void* p = MallocWithLabel(48, allocated, __FILE__, __LINE__);
            ASSERT_TRUE(owner->Contains(p));
            FreeWithLabel(p, freed);
            // This also holds for the temp label, because its block is the top of the stack and is
            // popped at once. A stack block freed below the top would still be reported as
            // contained.
            EXPECT_FALSE(owner->Contains(p));
        }
}

TEST(MemoryManager, ReallocateUsesTheAllocatorThatOwnsTheBlock)
{
    BaseAllocator* gfx = Memory().GetAllocator(kMemTexture);
    char* p = static_cast<char*>(MallocWithLabel(32, kMemTexture, __FILE__, __LINE__));
    // Each byte gets its own value, so a shifted or shortened copy would be noticed after the
    // move.
    for (int i = 0; i < 32; ++i)
        p[i] = static_cast<char>(i);
    // Asked with the new/delete label, the block stays with the allocator that made it.
    char* q = static_cast<char*>(ReallocWithLabel(p, 4096, 16, kMemNewDelete, 0, __FILE__, __LINE__));
    ASSERT_NE(nullptr, q);
    EXPECT_TRUE(gfx->Contains(q));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(static_cast<char>(i), q[i]);
    FreeWithLabel(q, kMemTexture);
}

TEST(MemoryManager, NewDeleteOwnershipIsExactAndAsksTheCLibraryNothing)
{
    ThreadTempScope temp;
    BaseAllocator* newDelete = Memory().GetAllocator(kMemNewDelete);
    int* fromNew = new int(7);
    void* fromDefault = MallocWithLabel(64, kMemDefault, __FILE__, __LINE__);
    void* fromTemp = MallocWithLabel(64, kMemDefaultTemp, __FILE__, __LINE__);
    // This block comes from the C library directly, so the new/delete allocator must deny it from
    // its own records.
    void* fromMalloc = std::malloc(64);

    EXPECT_TRUE(newDelete->Contains(fromNew));
    EXPECT_FALSE(newDelete->Contains(fromDefault));
    EXPECT_FALSE(newDelete->Contains(fromTemp));
    EXPECT_FALSE(newDelete->Contains(fromMalloc));
    // Ownership goes by the exact start of a block. The offset of 16 keeps the address aligned, so
    // it cannot be turned down for its alignment alone.
    EXPECT_FALSE(newDelete->Contains(reinterpret_cast<char*>(fromNew) + 16));

    // operator delete of blocks that other allocators own reaches their owners.
    ::operator delete(fromTemp);
    ::operator delete(fromDefault);
    // operator delete receives no label, so the owner can only have been found from the pointer.
    EXPECT_EQ(0u, Memory().GetTempAllocatedSize());
    EXPECT_FALSE(Memory().GetAllocator(kMemDefault)->Contains(fromDefault));
    delete fromNew;
    EXPECT_FALSE(newDelete->Contains(fromNew));
    std::free(fromMalloc);
}

TEST(MemoryManager, FailedRequestWithReturnNullOptionIsSilent)
{
    LogCapture capture;
    ConsoleCapture console;
    EXPECT_EQ(nullptr, MallocAlignedWithLabel(kTooLargeForAnyAllocator, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // The second way to fail: label 155 has no allocator at all, whereas the request before it had
    // one that refused the size.
    EXPECT_EQ(nullptr, MallocAlignedWithLabel(64, 16, 155, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    EXPECT_EQ("", console.Stop());
    EXPECT_EQ(0u, capture.Count());
}

TEST(MemoryManager, FailedRequestPrintsTheOutOfMemoryReport)
{
    LogCapture capture;
    ConsoleCapture console;
    // An alignment of 20 is requested and 32 is expected in the text, so the report shows the
    // rounded value.
    EXPECT_EQ(nullptr, MallocAlignedWithLabel(kTooLargeForAnyAllocator, 20, kMemTexture, 0, "Runtime/Foo.cpp", 42));
    const std::string text = console.Stop();

    // The text is matched letter for letter, spelling and line breaks included, so any change to
    // the report's wording must be made here as well.
    const std::string report = "Could not allocate memory: System out of memory!\n"
                               "Trying to allocate: " + std::to_string(kTooLargeForAnyAllocator) + "B with 32 alignment. MemoryLabel: Texture\n"
                               "Allocation happend at: Line:42 in Runtime/Foo.cpp\n"
                               "Memory overview\n\n";
    EXPECT_EQ(0u, text.find(report)) << text;
    size_t position = report.size();
    for (const char* name : {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"})
    {
        // Each search starts where the previous name was found, which checks the order as well as
        // the presence. Once a name is missing, position becomes npos and the names after it fail
        // too.
        const size_t at = text.find(std::string("\n[ ") + name + " ] used: ", position);
        EXPECT_NE(std::string::npos, at) << name;
        position = at;
    }

    // The console gets the whole report, while the log must receive exactly one error entry.
    const std::vector<CapturedLog> entries = capture.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_EQ(0u, entries[0].message.find("Could not allocate memory"));
}

TEST(MemoryManager, CustomLabelsHaveNoAllocatorAndFailCleanly)
{
    for (MemLabelId label : {155, 200})
    {
        SCOPED_TRACE(label);
        LogCapture capture;
        ConsoleCapture console;
        EXPECT_EQ(nullptr, MallocWithLabel(64, label, "Runtime/Bar.cpp", 7));
        // Reallocating null counts as a new allocation, so each pass of the loop fails twice and
        // logs two messages.
        EXPECT_EQ(nullptr, ReallocWithLabel(nullptr, 64, 16, label, 0, "Runtime/Bar.cpp", 8));
        const std::string text = console.Stop();
        EXPECT_NE(std::string::npos, text.find("MemoryLabel: Custom\n")) << text;
        EXPECT_EQ(2u, capture.CountContaining("Could not allocate memory"));
    }
    // Releasing with a custom label still finds the block's owner.
    void* p = MallocWithLabel(64, kMemDefault, __FILE__, __LINE__);
    FreeWithLabel(p, 155);
    EXPECT_FALSE(Memory().GetAllocator(kMemDefault)->Contains(p));
}

TEST(MemoryManager, TempBlockReleasedOnAnotherThreadIsReportedNotFreed)
{
    ThreadTempScope temp(4096);
    void* inBlock = MallocWithLabel(64, kMemDefaultTemp, __FILE__, __LINE__);
    void* overflow = MallocWithLabel(8192, kMemDefaultTemp, __FILE__, __LINE__);   // does not fit the 4 KiB block
    ASSERT_NE(nullptr, inBlock);
    ASSERT_NE(nullptr, overflow);
    const size_t live = Memory().GetTempAllocatedSize();

    LogCapture capture;
    ConsoleCapture console;
    std::thread other([&] {
        FreeWithLabel(inBlock, kMemDefaultTemp);
        FreeWithLabel(overflow, kMemDefaultTemp);
        // The label here is kMemDefault, so the block has to be recognised as another thread's
        // temp memory from its pointer. Null means the request was refused and the block was left
        // as it was.
        EXPECT_EQ(nullptr, ReallocWithLabel(overflow, 16384, 16, kMemDefault, 0, __FILE__, __LINE__));
    });
    other.join();
    console.Stop();

    // Two frees and one reallocation, each reported once.
    EXPECT_EQ(3u, capture.CountContaining("on a thread that does not own it"));
    // The owner still has both blocks and releases them itself.
    EXPECT_EQ(live, Memory().GetTempAllocatedSize());
    // Released newest first, so that each free pops the top of the stack.
    FreeWithLabel(overflow, kMemDefaultTemp);
    FreeWithLabel(inBlock, kMemDefaultTemp);
    EXPECT_EQ(0u, Memory().GetTempAllocatedSize());
}

TEST(MemoryManager, ThreadInitializeIsIdempotentAndCleanupReleases)
{
    std::thread worker([] {
        Memory().ThreadInitialize(MemoryManager::kThreadTempSize);
        Memory().ThreadInitialize(1024);
        // The second call asked for 1024 bytes; an unchanged reserved size shows that the first
        // stack was kept.
        EXPECT_EQ(MemoryManager::kThreadTempSize, Memory().GetAllocator(kMemDefaultTemp)->GetReservedMemorySize());
        void* p = MallocWithLabel(10, kMemDefaultTemp, __FILE__, __LINE__);
        EXPECT_EQ(10u, Memory().GetTempAllocatedSize());
        FreeWithLabel(p, kMemDefaultTemp);
        Memory().ThreadCleanup();
        EXPECT_STREQ("ALLOC_DEFAULT", Memory().GetAllocator(kMemDefaultTemp)->GetName());
        EXPECT_EQ(0u, Memory().GetTempAllocatedSize());
    });
    worker.join();
}

TEST(MemoryManager, OverviewReportsEachAllocatorsCounters)
{
    ThreadTempScope temp(8192);
    void* gfx = MallocWithLabel(1000, kMemVertexData, __FILE__, __LINE__);
    void* scratch = MallocWithLabel(300, kMemDefaultTemp, __FILE__, __LINE__);
    BaseAllocator* gfxAllocator = Memory().GetAllocator(kMemVertexData);

    // The overview is appended to the string, so the prefix has to survive in front of it.
    std::string text = "prefix";
    Memory().WriteMemoryOverview(text);
    // 300B is the live scratch block and 8192B the size given to the scope. The expected peak for
    // this entry is 0B even while the scratch block is live.
    EXPECT_EQ(0u, text.find("prefixMemory overview\n\n\n[ ALLOC_TEMP_THREAD ] used: 300B | peak: 0B | reserved: 8192B \n")) << text;
    // The graphics numbers are read from the allocator, because its total may include more than
    // the 1000 bytes requested here; only that lower bound is checked.
    const std::string gfxLine = "\n[ ALLOC_GFX ] used: " + std::to_string(gfxAllocator->GetAllocatedMemorySize()) +
                                "B | peak: " + std::to_string(gfxAllocator->GetPeakAllocatedMemorySize()) + "B | reserved: 0B \n";
    EXPECT_NE(std::string::npos, text.find(gfxLine)) << text;
    EXPECT_GE(gfxAllocator->GetAllocatedMemorySize(), 1000u);

    FreeWithLabel(scratch, kMemDefaultTemp);
    FreeWithLabel(gfx, kMemVertexData);
}

TEST(MemoryManager, ReallocateToZeroReleases)
{
    void* p = MallocWithLabel(64, kMemDefault, __FILE__, __LINE__);
    // A size of 0 acts as a free and returns null, so p must not be released again.
    EXPECT_EQ(nullptr, ReallocWithLabel(p, 0, 16, kMemDefault, 0, __FILE__, __LINE__));
    EXPECT_FALSE(Memory().GetAllocator(kMemDefault)->Contains(p));
}

TEST(MemoryManager, ReallocatingNullIsAnAllocationOnTheLabelsAllocator)
{
    ThreadTempScope temp;
    const struct { const char* name; MemLabelId label; int alignment; } cases[] = {
        {"default", kMemDefault, 16},
        {"graphics", kMemTexture, 64},
        {"game objects", kMemBaseObject, 32},
        {"temporary", kMemUtilityTemp, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* p = ReallocWithLabel(nullptr, 200, c.alignment, c.label, 0, __FILE__, __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(c.alignment));
        EXPECT_TRUE(Memory().GetAllocator(c.label)->Contains(p));
        // Routing by label and searching by pointer are separate lookups and have to agree on the
        // owner.
        EXPECT_EQ(Memory().GetAllocator(c.label), Memory().GetAllocatorContainingPointer(p));
        // Only the temporary case may raise the stack's counter: 200 bytes there, 0 for the other
        // three.
        EXPECT_EQ(IsTempLabel(c.label) ? 200u : 0u, Memory().GetTempAllocatedSize());
        FreeWithLabel(p, c.label);
        EXPECT_FALSE(Memory().GetAllocator(c.label)->Contains(p));
    }
}

TEST(MemoryManager, StandardContainersAllocateThroughTheManager)
{
    BaseAllocator* newDelete = Memory().GetAllocator(kMemNewDelete);
    // 200 characters are too many for the string's internal buffer, so there are two blocks to
    // own: the string object and its character data.
    std::string* s = new std::string(200, 'x');
    EXPECT_TRUE(newDelete->Contains(s));
    EXPECT_TRUE(newDelete->Contains(s->data()));
    delete s;
}
