#pragma once
// Self-relative links between records: the target's address minus the link's own address, so
// that records whose links point only among themselves keep them when moved together. Beside
// the offset the link keeps the resolved address of its target, written whenever the link is
// set (and by Refresh); nothing reads it to resolve the link.
//
// 64-bit: both words are pointer-wide (16 bytes in all). Separate allocations can lie more than
// 2 GB apart, which a 32-bit offset could not span.
#include "Runtime/torvane/Memory.h"

#include <cstddef>
#include <cstdint>

namespace torvane
{
    template<class T>
    class OffsetPtr
    {
    public:
        OffsetPtr() = default;
        OffsetPtr(const OffsetPtr&) = delete;   // a copy would point elsewhere
        OffsetPtr& operator=(const OffsetPtr&) = delete;

        // offset = target - this (0 for null), resolved = target.
        void Set(T* target)
        {
            m_Offset = target != nullptr ? static_cast<intptr_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this)) : 0;
            m_Resolved = target;
        }
        OffsetPtr& operator=(T* target)
        {
            Set(target);
            return *this;
        }

        // The field's address plus the offset; null for offset 0.
        T* Get() const
        {
            if (m_Offset == 0)
                return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(m_Offset));
        }
        T* operator->() const { return Get(); }
        T& operator*() const { return *Get(); }
        T& operator[](size_t index) const { return Get()[index]; }
        bool IsNull() const { return m_Offset == 0; }

        // Writes the resolved word from the offset and returns the target.
        T* Refresh()
        {
            m_Resolved = Get();
            return m_Resolved;
        }

        intptr_t GetOffset() const { return m_Offset; }
        T* GetResolved() const { return m_Resolved; }

    private:
        intptr_t m_Offset = 0;
        T* m_Resolved = nullptr;
    };

    static_assert(sizeof(OffsetPtr<int>) == 2 * sizeof(void*));

    // Arrays of links inside persistent records start with every word 0 (null links).
    template<class T>
    struct RecordDefaults<OffsetPtr<T>>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(OffsetPtr<T>& link) { link.Set(nullptr); }
    };
}
