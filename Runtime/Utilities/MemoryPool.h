#pragma once
// Fixed-size blocks handed out from large chunks ("bubbles") obtained from the memory manager,
// so that many small records of one kind cost a list pop or push each instead of a heap call.
// Blocks go back onto the pool's free list (last freed, first reused); bubbles are released
// only by DeallocateAll or destruction. Blocks whose size is a multiple of 64 bytes start on a
// 64-byte boundary (a cache line each), others on 16.
//
// Thread: one thread at a time; callers that share a pool lock around it.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    // A free block keeps the free-list link in its first bytes, so blocks are at least one
    // pointer (8 bytes) wide. threadCheck and name are accepted for callers and not kept.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelId label);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate() { return Allocate(m_BlockSize); }
    // Null (with a logged error) when amount exceeds the block size or memory is exhausted.
    void* Allocate(size_t amount);
    void Deallocate(void* block);
    // Releases every bubble; all blocks become invalid.
    void DeallocateAll();

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AddBubble();

    size_t m_BlockSize;
    size_t m_BubbleSize;
    size_t m_BlocksPerBubble;
    MemLabelId m_Label;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeList = nullptr;    // first free block; each free block starts with the next one's address
};
