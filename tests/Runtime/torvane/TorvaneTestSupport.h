#pragma once
// Shared pieces of the animation library's tests: an allocator on malloc that counts its calls
// (so that a test can see that an evaluation allocates nothing), and value layouts built from a
// list of entries.
#include "Runtime/torvane/Records.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace TorvaneTest
{
    class CountingAllocator : public torvane::memory::Allocator
    {
    public:
        void* Allocate(size_t size, size_t alignment) override
        {
            ++allocations;
            if (alignment < alignof(void*))
                alignment = alignof(void*);
            return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        }
        void Deallocate(void* block) override
        {
            if (block != nullptr)
                ++deallocations;
            std::free(block);
        }
        void NoteAllocation(size_t, size_t, size_t, const char*, const char*, int) override {}

        int allocations = 0;
        int deallocations = 0;
    };

    // A layout that owns its entries.
    struct Layout
    {
        explicit Layout(std::initializer_list<torvane::ValueConstant> values) : entries(values)
        {
            layout.m_Count = static_cast<uint32_t>(entries.size());
            layout.m_ValueArray.Set(entries.empty() ? nullptr : entries.data());
        }
        Layout(const Layout&) = delete;

        std::vector<torvane::ValueConstant> entries;
        torvane::ValueArrayConstant layout;
    };

    // A value set made for a layout, destroyed with the holder.
    struct Values
    {
        Values(const torvane::ValueArrayConstant* layout, torvane::memory::Allocator& allocator)
            : allocator(allocator), set(torvane::CreateValueSet(layout, allocator)) {}
        ~Values() { torvane::DestroyValueSet(set, allocator); }
        Values(const Values&) = delete;
        torvane::ValueSet& operator*() const { return *set; }
        torvane::ValueSet* operator->() const { return set; }
        float& Float(uint32_t i) const { return set->m_FloatValues[i]; }

        torvane::memory::Allocator& allocator;
        torvane::ValueSet* set;
    };
}
