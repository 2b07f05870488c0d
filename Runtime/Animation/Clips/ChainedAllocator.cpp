/*
 * Hands out memory by moving a cursor through a chain of blocks taken from the labelled engine
 * memory. Allocate and Reserve get blocks from NewBlock and link them with Append, which moves the
 * cursor into the new block, so space left in an earlier block is not used again. Release walks
 * the chain and returns each block under the label it was taken with. Nothing here locks, so calls
 * on one allocator must not overlap.
 */
#include "Runtime/Animation/Clips/ChainedAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace torvane
{
namespace memory
{
namespace
{
    constexpr size_t kUsableAlignment = 16;
    // The label of clip lists and clip-constant blocks.
    constexpr MemLabelId kBlockLabel = kMemAnimation;
    static_assert(kMemAnimation == 13);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t usableSize)
{
    // Room for the header plus at most 15 bytes of rounding, so the usable area keeps its full
    // size wherever the header ends.
    const size_t overhead = sizeof(Block) + kUsableAlignment - 1;
    if (usableSize > SIZE_MAX - overhead)
        return nullptr;
    void* memory = MallocAlignedWithLabel(usableSize + overhead, static_cast<int>(kUsableAlignment), kBlockLabel, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->usableStart = static_cast<char*>(AlignAddress(static_cast<char*>(memory) + sizeof(Block), kUsableAlignment));
    block->usableSize = usableSize;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_Current != nullptr)
    {
        block->next = m_Current->next;   // the current block is the last one
        m_Current->next = block;
    }
    else
    {
        m_First = block;
    }
    m_Current = block;
    m_Cursor = block->usableStart;
}

void ChainedAllocator::EnsureFirstBlock()
{
    if (m_First != nullptr)
        return;
    if (Block* block = NewBlock(m_BlockSize))
        Append(block);
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    EnsureFirstBlock();
    // Capping both values at half the range keeps size + alignment - 1 below from wrapping round.
    if (m_Current == nullptr || size > SIZE_MAX / 2 || alignment > SIZE_MAX / 2)
        return nullptr;
    const size_t left = static_cast<size_t>(m_Current->usableStart + m_Current->usableSize - m_Cursor);
    // Counts the worst-case padding, not what the cursor really needs: with 20 bytes left, 16
    // bytes at alignment 8 ask for 23 and go to a new block even when the cursor is already
    // aligned.
    if (size + alignment - 1 > left)
    {
        // The usable start is 16-aligned: larger alignments need room to move up.
        const size_t needed = size + (alignment > kUsableAlignment ? alignment - 1 : 0);
        Block* block = NewBlock(needed > m_BlockSize ? needed : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    char* result = static_cast<char*>(AlignAddress(m_Cursor, alignment));
    m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    if (m_First == nullptr)
    {
        if (Block* block = NewBlock(size))
            Append(block);
        return;
    }
    if (Block* block = NewBlock(size > m_BlockSize ? size : m_BlockSize))
        Append(block);
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // Read before the free, as the link lies inside the block being freed.
        Block* next = block->next;
        FreeWithLabel(block, kBlockLabel);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Cursor = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

size_t ChainedAllocator::GetBlockUsableSize(size_t index) const
{
    const Block* block = m_First;
    for (; block != nullptr && index > 0; block = block->next)
        --index;
    return block != nullptr ? block->usableSize : 0;
}

bool ChainedAllocator::Contains(const void* address) const
{
    const char* p = static_cast<const char*>(address);
    for (const Block* block = m_First; block != nullptr; block = block->next)
        if (p >= block->usableStart && p < block->usableStart + block->usableSize)
            return true;
    return false;
}
}
}
