#pragma once
// The per-thread temporary allocator behind every "Temp" label: one fixed block, used as a
// stack. Allocation bumps past the most recent live allocation (the top); freeing the top pops
// it, freeing anything else only marks it, and marked allocations are popped once everything
// above them is gone. Requests that do not fit are served from the "TempOverflow" label.
//
// 64-bit header, directly below every user pointer (24 bytes, low addresses first):
//   size word   64-bit: (requested size << 1) | freed bit
//   previous    the allocation that was top when this one was made
//   region      start of the memory the allocation was carved from (inside the block, or the
//               overflow block)
// The header space h is (alignment + 23) rounded down to the alignment: 32 for alignment 16,
// the alignment itself from 32 up.
//
// Thread: used only by the thread that created it; no lock.
#include "Runtime/Allocator/BaseAllocator.h"

#include <cstdint>

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override
    {
        void* p = TryAllocateInBlock(size, alignment);
        return p != nullptr ? p : AllocateOverflow(size, alignment);
    }

    void Deallocate(void* p) override
    {
        if (!TryReleaseTop(p))
            DeallocateSlow(p);
    }

    // The common cases, inline so that the memory manager's temporary-label path is a pointer
    // bump: an allocation that fits the block (null otherwise, nothing done), and the release
    // of the top when nothing below it waits to be popped (false otherwise, nothing done).
    void* TryAllocateInBlock(size_t size, int alignment)
    {
        const size_t h = HeaderSpace(alignment);
        char* start = RoundUp(TopEnd(), alignment);
        const size_t total = RoundUp(size + h, alignment);
        if (!InBlock(start) || total >= static_cast<size_t>(m_Block + m_BlockSize - start))
            return nullptr;
        return Push(start + h, start, size);
    }

    bool TryReleaseTop(void* p)
    {
        // The header is found only for the top block: p may be null (freeing nothing) or
        // anybody's pointer.
        if (p == nullptr || p != m_Top || !InBlock(p))
            return false;
        Header* header = HeaderOf(p);
        if ((header->sizeWord & 1) != 0 || (header->previous != nullptr && (HeaderOf(header->previous)->sizeWord & 1) != 0))
            return false;
        UnregisterAllocation(header->sizeWord >> 1, kHeaderOverhead);
        m_Top = header->previous;
        return true;
    }

    bool Contains(const void* p) const override
    {
        if (m_Top == nullptr)
            return false;
        return InBlock(p) || OverflowChainContains(p);
    }

    void* Reallocate(void* p, size_t size, int alignment) override;
    size_t GetPtrSize(const void* p) const override;

    // True when p lies in the block of any live stack allocator or is a live overflow allocation
    // of one, on whatever thread. Lets the memory manager recognise a temporary block released
    // on a thread that does not own it. Slow path only: takes a process-wide lock.
    static bool IsTemporaryAllocationOfAnyThread(const void* p);

private:
    struct Header
    {
        size_t sizeWord;    // (requested size << 1) | freed bit
        char* previous;
        char* region;
    };
    static constexpr size_t kHeaderOverhead = sizeof(Header);
    static_assert(kHeaderOverhead == 24, "two 64-bit pointers and a 64-bit size word");

    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static size_t HeaderSpace(size_t alignment) { return (alignment + kHeaderOverhead - 1) & ~(alignment - 1); }
    static char* RoundUp(char* p, size_t alignment)
    {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(uintptr_t(alignment) - 1));
    }
    static size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    char* TopEnd() const { return m_Top != nullptr ? m_Top + (HeaderOf(m_Top)->sizeWord >> 1) : m_Block; }

    char* Push(char* user, char* region, size_t size)
    {
        Header* header = HeaderOf(user);
        header->sizeWord = size << 1;
        header->previous = m_Top;
        header->region = region;
        m_Top = user;
        RegisterAllocation(size, kHeaderOverhead);
        return user;
    }

    void* AllocateOverflow(size_t size, int alignment);
    void DeallocateSlow(void* p);
    bool OverflowChainContains(const void* p) const;

    char* m_Block;          // LowLevelAllocator block of m_BlockSize bytes
    size_t m_BlockSize;
    char* m_Top = nullptr;  // most recent live allocation, or null

    // Intrusive list of live stack allocators, for IsTemporaryAllocationOfAnyThread.
    StackAllocator* m_PreviousLive = nullptr;
    StackAllocator* m_NextLive = nullptr;
};
