/*
 * Wraps the C heap and keeps m_Blocks in step with it, so that Contains recognises the blocks
 * handed out.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <malloc.h>

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* p = std::malloc(size);
    if (p == nullptr)
        return nullptr;
    // An unrecorded block would fail Contains later, so it is given back.
    if (!m_Blocks.Insert(p))
    {
        std::free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int alignment)
{
    // Removed before realloc: once the old address is freed, another thread may receive and insert
    // it, and a late Remove would erase that entry.
    if (p != nullptr)
        m_Blocks.Remove(p);
    void* moved = std::realloc(p, size);
    if (moved == nullptr)
    {
        if (p != nullptr)
            m_Blocks.Insert(p);    // the old block is unchanged and still ours
        return nullptr;
    }
    if (!m_Blocks.Insert(moved))
    {
        std::free(moved);
        return nullptr;
    }
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    // Unrecorded before the free, as in Reallocate.
    m_Blocks.Remove(p);
    std::free(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) const
{
    // Only asked for blocks this allocator owns, which malloc returned.
    return Contains(p) ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
