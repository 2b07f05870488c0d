#pragma once
// Arrays of plain links inside scratch records. They start null, so that a destroyer can walk
// one whatever its builder reached before an allocation failed.
#include "Runtime/torvane/Memory.h"

#include <cstdint>

namespace torvane
{
    // count null links; null for count 0 and when the allocation fails.
    template<class T>
    T** NewLinkArray(uint32_t count, memory::Allocator& allocator)
    {
        T** links = NewRecordArray<T*>(allocator, count, 4);
        for (uint32_t i = 0; links != nullptr && i < count; ++i)
            links[i] = nullptr;
        return links;
    }
}
