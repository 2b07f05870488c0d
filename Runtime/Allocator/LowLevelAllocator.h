#pragma once
// The C library heap with a 16-byte prefix whose first 32-bit word holds the requested size
// (the second is 0).
// The prefix keeps the returned address 16-byte aligned (malloc's own alignment on this platform).
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct LowLevelAllocator
{
    static constexpr size_t kPrefixSize = 16;

    static void* Malloc(size_t size)
    {
        char* raw = static_cast<char*>(std::malloc(size + kPrefixSize));
        return raw != nullptr ? Prefix(raw, size) : nullptr;
    }

    static void* Calloc(size_t count, size_t elementSize)
    {
        const size_t size = count * elementSize;
        char* raw = static_cast<char*>(std::calloc(1, size + kPrefixSize));
        return raw != nullptr ? Prefix(raw, size) : nullptr;
    }

    static void* Realloc(void* p, size_t size)
    {
        char* raw = static_cast<char*>(std::realloc(p != nullptr ? static_cast<char*>(p) - kPrefixSize : nullptr,
                                                    size + kPrefixSize));
        return raw != nullptr ? Prefix(raw, size) : nullptr;
    }

    static void Free(void* p)
    {
        if (p != nullptr)
            std::free(static_cast<char*>(p) - kPrefixSize);
    }

    // The size a live block was requested with (its usable size).
    static size_t GetSize(const void* p)
    {
        uint32_t stored;
        std::memcpy(&stored, static_cast<const char*>(p) - kPrefixSize, sizeof(stored));
        return stored;
    }

private:
    // The words after the size are zero: allocators that carve blocks of their own mark theirs there.
    static void* Prefix(char* raw, size_t size)
    {
        const uint32_t stored[2] = {static_cast<uint32_t>(size), 0};
        std::memcpy(raw, stored, sizeof(stored));
        return raw + kPrefixSize;
    }
};
