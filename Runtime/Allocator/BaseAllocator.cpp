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

