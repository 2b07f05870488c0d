#pragma once
// Front for per-thread allocators: every operation goes to the calling thread's own allocator.
// The queries answer "nothing" for a thread that has none; Allocate, Reallocate, Deallocate and
// GetPtrSize assume one exists (the memory manager only routes here in that case).
#include "Runtime/Allocator/BaseAllocator.h"

template<class UnderlyingAllocator>
class TLSAllocator final : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override { return s_Current->Allocate(size, alignment); }
    void* Reallocate(void* p, size_t size, int alignment) override { return s_Current->Reallocate(p, size, alignment); }
    void Deallocate(void* p) override { s_Current->Deallocate(p); }
    bool Contains(const void* p) const override { return s_Current != nullptr && s_Current->Contains(p); }
    size_t GetPtrSize(const void* p) const override { return s_Current->GetPtrSize(p); }

    size_t GetAllocatedMemorySize() const override { return s_Current != nullptr ? s_Current->GetAllocatedMemorySize() : 0; }
    size_t GetAllocatorSizeTotalUsed() const override { return s_Current != nullptr ? s_Current->GetAllocatorSizeTotalUsed() : 0; }
    size_t GetReservedMemorySize() const override { return s_Current != nullptr ? s_Current->GetReservedMemorySize() : 0; }
    size_t GetPeakAllocatedMemorySize() const override { return 0; }

    UnderlyingAllocator* GetCurrentAllocator() const { return s_Current; }
    static UnderlyingAllocator* Current() { return s_Current; }
    void SetCurrentAllocator(UnderlyingAllocator* allocator) { s_Current = allocator; }

private:
    // One slot per thread and allocator type; the process has a single front (the memory
    // manager's), and each thread's allocator is created and destroyed by that thread.
    static inline constinit thread_local UnderlyingAllocator* s_Current = nullptr;
};
