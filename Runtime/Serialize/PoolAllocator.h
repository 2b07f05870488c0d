#pragma once
// An allocator for node-based containers (std::map, std::list) that takes single nodes from a
// MemoryPool shared by several containers; larger or array requests go to the memory manager on
// the pool's label. The pool is borrowed and must outlive every container that uses it.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstddef>

template<class T>
class PoolAllocator
{
public:
    typedef T value_type;

    explicit PoolAllocator(MemoryPool* pool, MemLabelId label) : m_Pool(pool), m_Label(label) {}
    template<class U>
    PoolAllocator(const PoolAllocator<U>& other) : m_Pool(other.m_Pool), m_Label(other.m_Label) {}

    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 8)
            return static_cast<T*>(m_Pool->Allocate());
        return static_cast<T*>(MallocAlignedWithLabel(n * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, m_Label, 0, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 8)
            m_Pool->Deallocate(p);
        else
            FreeWithLabel(p, m_Label);
    }

    template<class U>
    bool operator==(const PoolAllocator<U>& other) const { return m_Pool == other.m_Pool; }
    template<class U>
    bool operator!=(const PoolAllocator<U>& other) const { return m_Pool != other.m_Pool; }

    MemoryPool* m_Pool;
    MemLabelId m_Label;
};
