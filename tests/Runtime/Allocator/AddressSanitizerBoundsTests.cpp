// Under AddressSanitizer, an access one byte outside a block that the engine allocated through
// the memory manager is reported, whichever allocator serves the label: the default allocators
// poison their headers, guard words and slack.
#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#if MIREL_ADDRESS_SANITIZER

namespace
{
    // Reads and writes one byte. Without volatile the compiler could drop the access, and the
    // death test would have nothing to catch.
    void Touch(char* at)
    {
        volatile char* byte = at;
        *byte = static_cast<char>(*byte + 1);
    }
}

TEST(AddressSanitizerBoundsDeathTest, OneByteOutsideAnEngineBlockIsReported)
{
    // In this style the child process runs the test program anew up to the death statement,
    // instead of going on from a plain fork.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Odd sizes end inside one of the sanitizer's 8-byte granules: of 13 bytes, the last 5 share a
    // granule with the first byte outside. The last row expects another report because there the
    // sanitizer's own heap catches the access, not the engine's poisoning.
    const struct { const char* name; MemLabelId label; size_t size; int alignment; bool before; const char* report; } cases[] = {
        {"1 byte, default allocator, after", kMemDefault, 1, 16, false, "AddressSanitizer: use-after-poison"},
        {"13 bytes, default allocator, after", kMemSerialization, 13, 16, false, "AddressSanitizer: use-after-poison"},
        {"16 bytes, default allocator, after", kMemDefault, 16, 16, false, "AddressSanitizer: use-after-poison"},
        {"40 bytes, default allocator, before", kMemDefault, 40, 16, true, "AddressSanitizer: use-after-poison"},
        {"7 bytes aligned 64, game objects, after", kMemBaseObject, 7, 64, false, "AddressSanitizer: use-after-poison"},
        {"100 bytes, graphics, after", kMemTexture, 100, 32, false, "AddressSanitizer: use-after-poison"},
        {"5 bytes, graphics, before", kMemVertexData, 5, 16, true, "AddressSanitizer: use-after-poison"},
        {"3 bytes, new/delete, after", kMemNewDelete, 3, 16, false, "AddressSanitizer: heap-buffer-overflow"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        char* p = static_cast<char*>(MallocAlignedWithLabel(c.size, c.alignment, c.label, 0, __FILE__, __LINE__));
        ASSERT_NE(nullptr, p);
        // The block's own bytes are all addressable.
        Touch(p);
        // For the 1-byte block this is the same byte as p.
        Touch(p + c.size - 1);
        char* outside = c.before ? p - 1 : p + c.size;
        // The access dies in the child process, so the block is still live here and has to be
        // freed.
        EXPECT_DEATH(Touch(outside), c.report);
        FreeWithLabel(p, c.label);
    }
}

TEST(AddressSanitizerBoundsDeathTest, ReallocatedBlocksKeepExactBounds)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Growing must open the new bytes, and shrinking to 2 must close byte 2, which was usable at
    // 3000. The first round starts from null and so simply allocates.
    const size_t sizes[] = {10, 3000, 2};
    char* p = nullptr;
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        p = static_cast<char*>(ReallocWithLabel(p, size, 16, kMemDefault, 0, __FILE__, __LINE__));
        ASSERT_NE(nullptr, p);
        Touch(p + size - 1);
        EXPECT_DEATH(Touch(p + size), "AddressSanitizer: use-after-poison");
    }
    FreeWithLabel(p, kMemDefault);
}

#endif
