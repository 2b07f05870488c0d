#pragma once
// Allocator of the engine's standard containers and hash maps: every block is a 16-byte aligned
// request on the container's memory label. It also carries the older allocator typedefs that
// sparsehash's maps expect.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>
#include <limits>

template<class T, MemLabelId Label = kMemSTL>
struct STLAllocator
{
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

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
    size_type max_size() const { return std::numeric_limits<size_type>::max() / sizeof(T); }

    template<class U>
    bool operator==(const STLAllocator<U, Label>&) const { return true; }
    template<class U>
    bool operator!=(const STLAllocator<U, Label>&) const { return false; }
};
