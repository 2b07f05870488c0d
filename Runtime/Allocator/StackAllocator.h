#pragma once
// The per-thread temporary allocator behind every "Temp" label: one fixed block, used as a
// stack. Allocation bumps past the most recent live allocation (the top); freeing the top pops
// it, freeing anything else only marks it, and marked allocations are popped once everything
// above them is gone. Requests that do not fit are served from the "TempOverflow" label.
//
// 64-bit header, directly below every user pointer (32 bytes, low addresses first):
//   size word   64-bit: (requested size << 1) | freed bit
//   previous    the allocation that was top when this one was made
//   region      start of the memory the allocation was carved from (inside the block, or the
//               overflow block)
//   totals      64-bit: (count << 32) | bytes of the live-or-marked allocations inside the block
//               from the bottom of the stack up to and including this one
// The header space h is (alignment + 31) rounded down to the alignment: 32 for alignment 16,
// the alignment itself from 32 up.
//
// Counters: the totals in the top's header say what the block holds, so the pair of a pointer
// bump and the release of the top writes no counter at all (a counter updated by both would
// chain every pair to the one before it). Overflow allocations and marked-but-not-popped ones
// are counted apart, on their slower paths. Blocks stay below 4 GiB (32-bit byte total).
//
// Thread: used only by the thread that created it; no lock.
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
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
    [[gnu::always_inline]] void* TryAllocateInBlock(size_t size, int alignment)
    {
        const size_t h = HeaderSpace(alignment);
        // Branches rather than selects: an empty stack (the common case between a pair) is
        // predicted, which keeps the top's header out of the dependency chain.
        char* top = m_Top;
        char* start;
        char* previous;
        uint64_t below;
        if (top == nullptr)
        {
            // The block is 16-byte aligned (a LowLevelAllocator block).
            start = alignment <= 16 ? m_Block : RoundUp(m_Block, alignment);
            // The previous pointer stored is a fresh null, not the top just read as null: stored
            // from that register, it would chain every pair to the release before it (top
            // stored, read back, stored in the header, read back by the release, stored as top).
            previous = OpaqueNull();
            below = 0;
        }
        else
        {
            // While the top is an overflow allocation every request overflows too. Its end is
            // not enough to tell: an overflow block mapped just below the block ends a few bytes
            // under it, and rounded up to a large alignment that end lies inside the block, on
            // top of its live allocations.
            if (!InBlock(top))
                return nullptr;
            const Header* header = HeaderOf(top);
            start = RoundUp(top + (header->sizeWord >> 1), alignment);
            previous = top;
            below = header->totals;
        }
        // start is never below the block: the block's start or the end of a block allocation,
        // rounded up.
        if (start >= m_BlockEnd)
            return nullptr;
        const size_t room = static_cast<size_t>(m_BlockEnd - start);
        const size_t total = RoundUp(size + h, alignment);
        if (size >= room || total >= room)     // the first also keeps size + h from wrapping
            return nullptr;
        char* user = start + h;
        const uint64_t totals = below + kOneAllocation + size;
        Push(user, start, size, previous, totals);
        if (static_cast<int64_t>(totals & kBytesMask) > m_PeakThreshold)
            NotePeak(totals);
        return user;
    }

    [[gnu::always_inline]] bool TryReleaseTop(void* p)
    {
        // The header is found only for the top block: p may be null (freeing nothing; a null p
        // equals a null top, which is not in the block) or anybody's pointer.
        if (p != m_Top || !InBlock(p))     // a null p equals a null top, and is not in the block
            return false;
        Header* header = HeaderOf(p);
        char* previous = header->previous;
        // Below an allocation inside the block lies nothing but the block's own allocations.
        const size_t previousSizeWord = previous != nullptr ? HeaderOf(previous)->sizeWord : 0;
        if (((header->sizeWord | previousSizeWord) & 1) != 0)
            return false;
        m_Top = previous;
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

    size_t GetAllocatedMemorySize() const override
    {
        return static_cast<size_t>(TopTotals() & kBytesMask) + m_OverflowBytes - m_MarkedBytes;
    }
    size_t GetAllocatorSizeTotalUsed() const override { return GetAllocatedMemorySize() + GetBookKeepingMemorySize(); }
    size_t GetPeakAllocatedMemorySize() const override { return m_PeakBytes; }
    size_t GetBookKeepingMemorySize() const override { return static_cast<size_t>(GetNumberOfAllocations()) * kHeaderOverhead; }
    int GetNumberOfAllocations() const override
    {
        return static_cast<int>((TopTotals() >> 32) + m_OverflowCount - m_MarkedCount);
    }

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
        uint64_t totals;    // (count << 32) | bytes, block allocations up to this one
    };
    static constexpr size_t kHeaderOverhead = sizeof(Header);
    static_assert(kHeaderOverhead == 32, "two 64-bit pointers, a 64-bit size word and the totals");
    static constexpr uint64_t kOneAllocation = uint64_t(1) << 32;
    static constexpr uint64_t kBytesMask = kOneAllocation - 1;

    static Header* HeaderOf(const void* p)
    {
        // Through an integer: inlined at a caller, the compiler would otherwise take the header
        // below the caller's object for an access outside that object.
        return reinterpret_cast<Header*>(reinterpret_cast<uintptr_t>(p) - sizeof(Header));
    }
    static size_t HeaderSpace(size_t alignment) { return (alignment + kHeaderOverhead - 1) & ~(alignment - 1); }
    static char* RoundUp(char* p, size_t alignment)
    {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(uintptr_t(alignment) - 1));
    }
    static size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    // One compare: below the block, the difference wraps to a huge value.
    bool InBlock(const void* p) const
    {
        return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_Block) < m_BlockSize;
    }
    // A null made on the spot, which the compiler cannot replace by another register known to
    // hold null (it does so for a plain constant on the branch where that register was tested).
    static char* OpaqueNull()
    {
        char* p;
#if defined(__x86_64__)
        asm("xorl %k0, %k0" : "=r"(p));
#else
        p = nullptr;
        asm("" : "+r"(p));
#endif
        return p;
    }
    char* TopEnd() const { return m_Top != nullptr ? m_Top + (HeaderOf(m_Top)->sizeWord >> 1) : m_Block; }

    uint64_t TopTotals() const { return m_Top != nullptr ? HeaderOf(m_Top)->totals : 0; }

    void Push(char* user, char* region, size_t size, char* previous, uint64_t totals)
    {
        Header* header = HeaderOf(user);
        header->sizeWord = size << 1;
        // A single store of its own: compilers like to join the two neighbouring pointers into
        // one 16-byte store, which the release of the top, reading previous back at once,
        // cannot be forwarded from (a stall of a dozen cycles per pair).
        std::atomic_ref<char*>(header->previous).store(previous, std::memory_order_relaxed);
        header->region = region;
        header->totals = totals;
        m_Top = user;
    }

    // Stores are made only when the peak grows: the common pair reads one threshold, and
    // writes nothing.
    void NotePeak(uint64_t topTotals)
    {
        const size_t live = static_cast<size_t>(topTotals & kBytesMask) + m_OverflowBytes - m_MarkedBytes;
        if (live > m_PeakBytes)
            m_PeakBytes = live;
        RefreshPeakThreshold();
    }
    // The block total above which the peak grows; after every change of the three counters.
    void RefreshPeakThreshold()
    {
        m_PeakThreshold = static_cast<int64_t>(m_PeakBytes) + static_cast<int64_t>(m_MarkedBytes) - static_cast<int64_t>(m_OverflowBytes);
    }

    void* AllocateOverflow(size_t size, int alignment);
    void DeallocateSlow(void* p);
    bool OverflowChainContains(const void* p) const;

    char* m_Block;          // LowLevelAllocator block of m_BlockSize bytes
    size_t m_BlockSize;
    char* m_BlockEnd;
    char* m_Top = nullptr;  // most recent live allocation, or null
    size_t m_PeakBytes = 0;
    int64_t m_PeakThreshold = 0;
    size_t m_OverflowBytes = 0;     // requested bytes of live overflow allocations
    size_t m_MarkedBytes = 0;       // requested bytes of marked block allocations not yet popped
    int m_OverflowCount = 0;
    int m_MarkedCount = 0;
    StackAllocator* m_PreviousLive = nullptr;   // see m_NextLive

    // Intrusive list of live stack allocators, for IsTemporaryAllocationOfAnyThread.
    StackAllocator* m_NextLive = nullptr;
};
