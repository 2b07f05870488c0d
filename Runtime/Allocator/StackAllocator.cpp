#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/OwnershipMap.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>
#include <mutex>


namespace
{
    // Every live stack allocator and every live overflow allocation, across threads. Constant-
    // initialised, so it is usable before static construction.
    constinit std::mutex g_LiveLock;
    constinit StackAllocator* g_LiveHead = nullptr;
    // Never destroyed: threads may release temporary blocks while the process exits.
    union OverflowAllocations
    {
        constexpr OverflowAllocations() : map() {}
        ~OverflowAllocations() {}
        ConcurrentOwnershipMap map;
    };
    constinit OverflowAllocations g_Overflow;
    ConcurrentOwnershipMap& g_OverflowAllocations = g_Overflow.map;
}

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name)
    , m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize)))
    , m_BlockSize(m_Block != nullptr ? blockSize : 0)
    , m_BlockEnd(m_Block + m_BlockSize)
{
    SetReservedMemorySize(m_BlockSize);
    std::lock_guard<std::mutex> lock(g_LiveLock);
    m_NextLive = g_LiveHead;
    if (g_LiveHead != nullptr)
        g_LiveHead->m_PreviousLive = this;
    g_LiveHead = this;
}

StackAllocator::~StackAllocator()
{
    while (m_Top != nullptr)
        Deallocate(m_Top);
    {
        std::lock_guard<std::mutex> lock(g_LiveLock);
        if (m_PreviousLive != nullptr)
            m_PreviousLive->m_NextLive = m_NextLive;
        else
            g_LiveHead = m_NextLive;
        if (m_NextLive != nullptr)
            m_NextLive->m_PreviousLive = m_PreviousLive;
    }
    LowLevelAllocator::Free(m_Block);
}

void* StackAllocator::AllocateOverflow(size_t size, int alignment)
{
    // Also every request made while the top is itself an overflow allocation.
    const size_t h = HeaderSpace(alignment);
    if (size > ~size_t(0) - h - static_cast<size_t>(alignment))
        return nullptr;     // size + header space would wrap around to a small region
    const size_t total = RoundUp(size + h, alignment);
    char* region = static_cast<char*>(MallocAlignedWithLabel(total, alignment, kMemTempOverflow, 0, __FILE__, __LINE__));
    if (region == nullptr)
        return nullptr;
    g_OverflowAllocations.Insert(region + h);
    Push(region + h, region, size, m_Top, TopTotals());
    m_OverflowBytes += size;
    ++m_OverflowCount;
    NotePeak(TopTotals());
    return region + h;
}

void StackAllocator::DeallocateSlow(void* p)
{
    // A freed top uncovers the allocation below it; pop every already-freed one in a row.
    while (p != nullptr)
    {
        Header* header = HeaderOf(p);
        const size_t size = header->sizeWord >> 1;
        const bool marked = (header->sizeWord & 1) != 0;
        const bool inBlock = InBlock(p);
        if (!marked && !inBlock)
        {
            // Overflow allocations leave the counters when released; block ones when popped.
            m_OverflowBytes -= size;
            --m_OverflowCount;
            RefreshPeakThreshold();
        }
        if (p != m_Top)
        {
            if (!marked && inBlock)
            {
                m_MarkedBytes += size;
                ++m_MarkedCount;
                RefreshPeakThreshold();
            }
            header->sizeWord |= 1;
            return;
        }
        if (marked && inBlock)
        {
            m_MarkedBytes -= size;
            --m_MarkedCount;
            RefreshPeakThreshold();
        }
        m_Top = header->previous;
        if (!inBlock)
        {
            g_OverflowAllocations.Remove(p);
            FreeWithLabel(header->region, kMemTempOverflow);
        }
        p = (m_Top != nullptr && (HeaderOf(m_Top)->sizeWord & 1) != 0) ? m_Top : nullptr;
    }
}

void* StackAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);

    Header* header = HeaderOf(p);
    const size_t oldSize = header->sizeWord >> 1;
    char* user = static_cast<char*>(p);

    if (InBlock(p))
    {
        const bool aligned = (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
        if (p == m_Top && aligned)
        {
            // The top's own size counts as space: it is what the allocation already occupies.
            char* alignedEnd = RoundUp(TopEnd(), alignment);
            if (alignedEnd <= m_Block + m_BlockSize && size < static_cast<size_t>(m_Block + m_BlockSize - alignedEnd) + oldSize)
            {
                header->sizeWord = (size << 1) | (header->sizeWord & 1);
                header->totals = header->totals - oldSize + size;   // nothing lies above the top
                NotePeak(header->totals);
                return p;
            }
        }
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return moved;
    }

    // An overflow allocation: resize its region (keeping the header space it was made with, so
    // that the data stays at the same offset) and relink it where it stood in the chain.
    const size_t h = static_cast<size_t>(user - header->region);
    char* region = static_cast<char*>(ReallocWithLabel(header->region, RoundUp(size + h, alignment), alignment,
                                                       kMemTempOverflow, 0, __FILE__, __LINE__));
    if (region == nullptr)
        return nullptr;
    char* moved = region + h;
    if (moved != user)
    {
        g_OverflowAllocations.Remove(user);
        g_OverflowAllocations.Insert(moved);
        if (user == m_Top)
        {
            m_Top = moved;
        }
        else
        {
            // Find the allocation directly above: walk down from the top through overflow allocations.
            char* above = m_Top;
            while (above != nullptr && !InBlock(above) && HeaderOf(above)->previous != user)
                above = HeaderOf(above)->previous;
            if (above != nullptr && HeaderOf(above)->previous == user)
                HeaderOf(above)->previous = moved;
            else
                LogMessage("Allocation no found in temp allocation list", 0, __FILE__, __LINE__, kLogModeAllocatorError, 0, 0);
        }
    }
    Header* movedHeader = HeaderOf(moved);
    if ((movedHeader->sizeWord & 1) == 0)
        m_OverflowBytes = m_OverflowBytes - oldSize + size;
    movedHeader->sizeWord = (size << 1) | (movedHeader->sizeWord & 1);
    movedHeader->region = region;
    NotePeak(TopTotals());
    return moved;
}

bool StackAllocator::OverflowChainContains(const void* p) const
{
    for (char* allocation = m_Top; allocation != nullptr && !InBlock(allocation); allocation = HeaderOf(allocation)->previous)
        if (allocation == p)
            return true;
    return false;
}

size_t StackAllocator::GetPtrSize(const void* p) const
{
    return HeaderOf(p)->sizeWord >> 1;
}

bool StackAllocator::IsTemporaryAllocationOfAnyThread(const void* p)
{
    {
        std::lock_guard<std::mutex> lock(g_LiveLock);
        for (const StackAllocator* allocator = g_LiveHead; allocator != nullptr; allocator = allocator->m_NextLive)
            if (allocator->InBlock(p))
                return true;
    }
    return g_OverflowAllocations.Contains(p);
}
