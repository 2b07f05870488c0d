#include "Runtime/Allocator/BaseAllocator.h"

namespace
{
    // Allocator numbers in construction order, starting at 0.
    std::atomic<int> g_NextAllocatorNumber{0};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorNumber(g_NextAllocatorNumber.fetch_add(1, std::memory_order_relaxed))
{
}

void BaseAllocator::RegisterAllocation(size_t size, size_t overhead)
{
    Add(m_AllocatedBytes, size);
    Add(m_BookKeepingBytes, overhead);
    const size_t allocated = m_AllocatedBytes.load(std::memory_order_relaxed);
    if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
        m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void BaseAllocator::UnregisterAllocation(size_t size, size_t overhead)
{
    Add(m_AllocatedBytes, -size);
    Add(m_BookKeepingBytes, -overhead);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
