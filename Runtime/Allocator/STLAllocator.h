#pragma once
// Allocator of the engine's standard containers: every block is a 16-byte aligned request on the
// container's memory label.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>

template<class T, MemLabelId Label = kMemSTL>
struct STLAllocator
{
    typedef T value_type;

    template<class U>
    struct rebind { typedef STLAllocator<U, Label> other; };

    STLAllocator() = default;
    template<class U>
    STLAllocator(const STLAllocator<U, Label>&) {}

    static constexpr MemLabelId label = Label;

    T* allocate(size_t n)
    {
        return static_cast<T*>(MallocAlignedWithLabel(n * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, Label, 0, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { FreeWithLabel(p, Label); }

    template<class U>
    bool operator==(const STLAllocator<U, Label>&) const { return true; }
};
