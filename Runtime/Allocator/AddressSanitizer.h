#pragma once
// What the allocators need of AddressSanitizer: whether this build has it, marking the padding
// around a block as unaddressable so that ASan reports any access to it, and reading or writing
// that padding from the allocator itself without a report. Without ASan all of it compiles away.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define MIREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIREL_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef MIREL_ADDRESS_SANITIZER
#define MIREL_ADDRESS_SANITIZER 0
#endif

#if MIREL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define MIREL_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))
#else
#define MIREL_NO_SANITIZE_ADDRESS
#endif

// True in builds where ASan watches the engine's blocks.
constexpr bool kAddressSanitizerBuild = MIREL_ADDRESS_SANITIZER != 0;

// [begin, begin + size) becomes unaddressable / addressable again for instrumented code.
inline void PoisonMemoryRegion(const void* begin, size_t size)
{
#if MIREL_ADDRESS_SANITIZER
    if (size != 0)
        __asan_poison_memory_region(begin, size);
#else
    (void)begin;
    (void)size;
#endif
}

inline void UnpoisonMemoryRegion(const void* begin, size_t size)
{
#if MIREL_ADDRESS_SANITIZER
    if (size != 0)
        __asan_unpoison_memory_region(begin, size);
#else
    (void)begin;
    (void)size;
#endif
}

// Byte copies that ASan does not check: for the allocator's own headers and guard words, which
// lie in poisoned padding. Under ASan a loop over volatile bytes (the compiler cannot turn it into
// a memcpy call, whose interceptor would check); otherwise memcpy.
MIREL_NO_SANITIZE_ADDRESS inline void CopyBytesUnchecked(void* destination, const void* source, size_t size)
{
#if MIREL_ADDRESS_SANITIZER
    volatile unsigned char* to = static_cast<volatile unsigned char*>(destination);
    const volatile unsigned char* from = static_cast<const volatile unsigned char*>(source);
    for (size_t i = 0; i < size; ++i)
        to[i] = from[i];
#else
    std::memcpy(destination, source, size);
#endif
}
