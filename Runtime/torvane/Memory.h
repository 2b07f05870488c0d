#pragma once
// The animation library's memory conventions: every record is allocated through an Allocator
// that the caller supplies, by typed functions that announce the allocation, take it and write
// the type's defaults. Records are flat (no destructors, no hidden allocations), so a bump
// allocator that frees nothing on its own can hold them.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace torvane
{
namespace memory
{
    // The four operations, in this slot order. Implementations: MirelTorvaneAllocator (engine
    // memory) and ChainedAllocator (clip constants), both in Runtime/Animation.
    class Allocator
    {
    public:
        virtual ~Allocator() = default;

        // The address rounded up to the alignment (a power of two).
        virtual void* AlignAddress(void* address, size_t alignment)
        {
            const uintptr_t value = reinterpret_cast<uintptr_t>(address);
            return reinterpret_cast<void*>(value + ((0 - value) & (alignment - 1)));
        }
        // A block of at least size bytes at the alignment, or null.
        virtual void* Allocate(size_t size, size_t alignment) = 0;
        // Frees a block Allocate returned; null is accepted. May do nothing (ChainedAllocator).
        virtual void Deallocate(void* block) = 0;
        // Bookkeeping before every typed allocation; nothing it does changes the allocation.
        virtual void NoteAllocation(size_t bytes, size_t count, size_t alignment, const char* typeName, const char* file, int line) = 0;
    };

    // The type name every typed allocation passes.
    inline constexpr const char* kRecordTypeName = "unknow";
}

    // The defaults a typed allocation writes into each element. Types without defaults are left
    // unwritten for their builder to fill; types with defaults specialise this.
    template<class T>
    struct RecordDefaults
    {
        static constexpr bool kHasDefaults = false;
        static void Write(T&) {}
    };

    // The alignment a record of T is allocated at: the caller's (4 for scalars and links, 16
    // for records of four-float vectors, 1 for bytes), raised to what T needs on this machine
    // (links are pointer-wide here).
    template<class T>
    constexpr size_t RecordAlignment(size_t alignment)
    {
        return alignment < alignof(T) ? alignof(T) : alignment;
    }

    // count elements of T (null for count 0, without calling the allocator, and null when the
    // allocation fails), each with its defaults written.
    template<class T>
    T* NewRecordArray(memory::Allocator& allocator, size_t count, size_t alignment)
    {
        static_assert(std::is_trivially_destructible_v<T>, "records are flat: nothing to destroy");
        if (count == 0)
            return nullptr;
        if (count > SIZE_MAX / sizeof(T))
            return nullptr;
        const size_t bytes = count * sizeof(T);
        alignment = RecordAlignment<T>(alignment);
        allocator.NoteAllocation(bytes, count, alignment, memory::kRecordTypeName, nullptr, 0);
        void* block = allocator.Allocate(bytes, alignment);
        if (block == nullptr)
            return nullptr;
        T* elements = static_cast<T*>(block);
        if constexpr (RecordDefaults<T>::kHasDefaults)
        {
            for (size_t i = 0; i < count; ++i)
                RecordDefaults<T>::Write(*new (elements + i) T);
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                new (elements + i) T;   // starts the element's lifetime; writes nothing
        }
        return elements;
    }

    // One record of T: as NewRecordArray with count 1.
    template<class T>
    T* NewRecord(memory::Allocator& allocator, size_t alignment)
    {
        return NewRecordArray<T>(allocator, 1, alignment);
    }

    // Gives a record back to the allocator that made it; nothing for null.
    template<class T>
    void DeleteRecord(T* record, memory::Allocator& allocator)
    {
        if (record != nullptr)
            allocator.Deallocate(record);
    }
}
