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

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

    // True when p lies in the block of any live stack allocator or is a live overflow allocation
    // of one, on whatever thread. Lets the memory manager recognise a temporary block released
    // on a thread that does not own it. Slow path only: takes a process-wide lock.
    static bool IsTemporaryAllocationOfAnyThread(const void* p);

private:
    struct Header;
    static Header* HeaderOf(const void* p);
    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    char* TopEnd() const;

    char* m_Block;          // LowLevelAllocator block of m_BlockSize bytes
    size_t m_BlockSize;
    char* m_Top = nullptr;  // most recent live allocation, or null

    // Intrusive list of live stack allocators, for IsTemporaryAllocationOfAnyThread.
    StackAllocator* m_PreviousLive = nullptr;
    StackAllocator* m_NextLive = nullptr;
};
