#pragma once
// The allocator behind operators new and delete: the C library's heap, unchanged (malloc already
// returns 16-byte aligned blocks here, so the alignment argument is not needed). Ownership is
// kept in a lock-free bit map of the blocks it handed out, so Contains never asks the C library
// about a pointer that malloc did not return. Keeps no counters.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/OwnershipMap.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override { return m_Blocks.Contains(p); }
    size_t GetPtrSize(const void* p) const override;

private:
    ConcurrentOwnershipMap m_Blocks;
};
