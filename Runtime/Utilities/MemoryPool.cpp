#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Blocks need not be pointer-aligned (a 12-byte block size is common), so the free-list link
    // in a block's first bytes is read and written bytewise.
    void* NextOf(const void* block)
    {
        void* next;
        std::memcpy(&next, block, sizeof(next));
        return next;
    }

    void SetNext(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }

    constexpr int kCacheLineSize = 64;
}

MemoryPool::MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabelId label)
    : m_BlockSize(blockSize < static_cast<int>(sizeof(void*)) ? sizeof(void*) : static_cast<size_t>(blockSize))
    , m_BubbleSize(bubbleSize > 0 ? static_cast<size_t>(bubbleSize) : 0)
    , m_BlocksPerBubble(m_BubbleSize / m_BlockSize)
    , m_Label(label)
    , m_Bubbles(label)
{
    if (m_BlocksPerBubble == 0)
    {
        char text[160];
        snprintf(text, sizeof(text), "MemoryPool: bubble size %d holds no block of %zu bytes; the pool hands out nothing",
                 bubbleSize, m_BlockSize);
        ErrorString(text);
    }
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t amount)
{
    if (amount > m_BlockSize)
    {
        char text[128];
        snprintf(text, sizeof(text), "requested larger amount than block size! requested: %d, blocksize: %d",
                 static_cast<int>(amount), static_cast<int>(m_BlockSize));
        ErrorString(text);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        if (m_BlocksPerBubble == 0)
            return nullptr;
        AddBubble();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    void* block = m_FreeList;
    m_FreeList = NextOf(block);
    return block;
}

void MemoryPool::AddBubble()
{
    // Blocks of whole cache lines start on a line each (the bubble on one), so that what a
    // record keeps in its first 64 bytes is one line; other blocks need no more than 16.
    const int alignment = m_BlockSize % kCacheLineSize == 0 ? kCacheLineSize : 16;
    char* bubble = static_cast<char*>(MallocAlignedWithLabel(m_BubbleSize, alignment, m_Label, 0, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);

    // Chain the blocks in address order; the last one links to the previous head.
    for (size_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNext(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
    SetNext(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    SetNext(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    m_FreeList = nullptr;
}
