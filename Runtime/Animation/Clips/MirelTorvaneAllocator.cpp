/*
 * Wraps the labelled engine memory so that a block can be freed from the address handed out alone:
 * Allocate stores the true start in the word before its result, and Deallocate reads it back, so
 * it must only get addresses that came from Allocate. The byte total is one counter shared by all
 * adapters; NoteAllocation alone feeds it and Deallocate does not lower it.
 */
#include "Runtime/Animation/Clips/MirelTorvaneAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<uint64_t> s_AllocatedBytes {0};
constexpr size_t kWord = sizeof(void*);
}

void* MirelTorvaneAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (size > SIZE_MAX - alignment - kWord)
        return nullptr;
    // With 8-byte words, 10 bytes at alignment 16 take 33: from a start of 0x1000 the result is
    // 0x1008 rounded up to 0x1010, and the start is stored at 0x1008.
    void* start = MallocAlignedWithLabel(size + alignment + kWord - 1, static_cast<int>(alignment < kWord ? kWord : alignment), m_Label, 0,
                                         __FILE__, __LINE__);
    if (start == nullptr)
        return nullptr;
    void* result = AlignAddress(static_cast<char*>(start) + kWord, alignment);
    std::memcpy(static_cast<char*>(result) - kWord, &start, kWord);   // the word may lie unaligned for alignments below 8
    return result;
}

void MirelTorvaneAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    void* start;
    std::memcpy(&start, static_cast<char*>(block) - kWord, kWord);
    FreeWithLabel(start, m_Label);
}

void MirelTorvaneAllocator::NoteAllocation(size_t bytes, size_t, size_t, const char*, const char*, int)
{
    s_AllocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

uint64_t MirelTorvaneAllocator::AllocatedByteTotal()
{
    return s_AllocatedBytes.load(std::memory_order_relaxed);
}
