#pragma once
// Every engine allocation goes through the MemoryManager with a memory label. The manager maps
// each label to one of six allocators, routes "Temp" labels to the calling thread's stack
// allocator, aligns every block to a multiple of 16 and replaces the global operators new and
// delete (label NewDelete). It builds itself on first use, which may be during static
// initialisation, inside a static arena; it is never destroyed.
//
// 64-bit layout decisions (details at the top of each allocator's header):
// - Ownership of default-allocator blocks is one bit per 16-byte unit of the 47-bit user address
//   space in a flat table of 4 MiB chunks (OwnershipMap.h); the new/delete allocator keeps a
//   lock-free radix tree of the same bits, so ownership is never asked of the C library.
// - The stack allocator's header holds a 64-bit size word, two 64-bit pointers and the stack's
//   running totals (32 bytes; header space 32 for 16-byte alignment) (StackAllocator.h).
// - Temporary labels are served inline at the caller (Allocate and Deallocate below).
// - Counters are 64-bit; the default allocator keeps its 32-bit size word, so its blocks stay
//   below 2 GiB.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"

#include <bit>
#include <cstddef>
#include <string>

class BaseAllocator;

namespace MemoryManagerDetail
{
    // Out of line: everything but the temporary labels' common path.
    void* AllocateOutOfLine(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
    void DeallocateOutOfLine(void* p, MemLabelId label);
}

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,   // a failed request returns null without the report
};

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempSize = 262144;
    static constexpr size_t kThreadTempSize = 131072;

    MemoryManager();

    void* Allocate(size_t size, int alignment, MemLabelId label, int options = 0, const char* file = nullptr, int line = 0);
    void* Reallocate(void* p, size_t size, int alignment, MemLabelId label, int options = 0, const char* file = nullptr, int line = 0);
    void Deallocate(void* p, MemLabelId label);

    // The allocator serving label (the stack-allocator front only when the calling thread has a
    // stack allocator), or null when the label has none.
    BaseAllocator* GetAllocator(MemLabelId label);
    BaseAllocator* GetAllocatorContainingPointer(const void* p);

    // Gives the calling thread its temporary stack allocator (nothing when it has one already).
    void ThreadInitialize(size_t blockSize);
    // Destroys the calling thread's stack allocator.
    void ThreadCleanup();
    // Bytes live in the calling thread's stack allocator (0 without one).
    size_t GetTempAllocatedSize();

    // Appends "Memory overview" and one line per allocator, in creation order.
    void WriteMemoryOverview(std::string& text);
    // Prints the out-of-memory report and logs it as an error; the failing request returns null.
    void OutOfMemoryError(size_t size, int alignment, MemLabelId label, int line, const char* file);

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const { return m_Allocators[index]; }

    // Alignment actually used: at least 16, and a power of two (the allocators mask with
    // alignment - 1). 0 ... 16 give 16, 17 ... 32 give 32, 33 ... 64 give 64.
    static int RoundAlignment(int alignment) { return alignment <= 16 ? 16 : static_cast<int>(std::bit_ceil(static_cast<unsigned>(alignment))); }

private:
    friend void* MemoryManagerDetail::AllocateOutOfLine(size_t, int, MemLabelId, int, const char*, int);
    friend void MemoryManagerDetail::DeallocateOutOfLine(void*, MemLabelId);
    void* AllocateSlow(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
    void DeallocateSlow(void* p, MemLabelId label);
    // Fixed-capacity text for reports made while memory may be short.
    size_t FormatMemoryOverview(char* buffer, size_t capacity);
    void ReportUnownedTemporaryBlock(const void* p, const char* operation);

    TLSAllocator<StackAllocator>* m_FrontAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
    // Per fixed label (0 ... 76): its allocator when that is a default allocator, else null. Lets
    // the common requests call the default allocator directly, without the virtual call.
    BaseAllocator* m_DefaultAllocatorMap[kMemLabelSeperator];
};

namespace MemoryManagerDetail
{
    // Temporary labels first, inline at every caller: a pointer bump in the calling thread's
    // stack allocator (null when it does not fit, or the label is not temporary), and the
    // release of its top (false otherwise). Everything else is out of line. They need no
    // manager: a thread has a stack allocator only once the manager exists.
    [[gnu::always_inline]] inline void* TryAllocateTemporary(size_t size, int alignment, MemLabelId label)
    {
        if (IsTempLabel(label) && size != 0)
            if (StackAllocator* stack = TLSAllocator<StackAllocator>::Current())
                return stack->TryAllocateInBlock(size, MemoryManager::RoundAlignment(alignment));
        return nullptr;
    }

    [[gnu::always_inline]] inline bool TryReleaseTemporary(void* p, MemLabelId label)
    {
        if (IsTempLabel(label))
            if (StackAllocator* stack = TLSAllocator<StackAllocator>::Current())
                return stack->TryReleaseTop(p);
        return false;
    }
}

inline void* MemoryManager::Allocate(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (void* p = MemoryManagerDetail::TryAllocateTemporary(size, alignment, label))
        return p;
    return AllocateSlow(size, alignment, label, options, file, line);
}

inline void MemoryManager::Deallocate(void* p, MemLabelId label)
{
    if (!MemoryManagerDetail::TryReleaseTemporary(p, label))
        DeallocateSlow(p, label);
}

namespace MemoryManagerDetail
{
    extern constinit MemoryManager* g_Instance;
    MemoryManager& CreateInstance();
}

// The process-wide manager, built on first call.
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* instance = MemoryManagerDetail::g_Instance;
    return __builtin_expect(instance != nullptr, 1) ? *instance : MemoryManagerDetail::CreateInstance();
}

[[gnu::always_inline]] inline void* MallocWithLabel(size_t size, MemLabelId label, const char* file, int line)
{
    if (void* p = MemoryManagerDetail::TryAllocateTemporary(size, 16, label))
        return p;
    return MemoryManagerDetail::AllocateOutOfLine(size, 16, label, 0, file, line);
}

[[gnu::always_inline]] inline void* MallocAlignedWithLabel(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (void* p = MemoryManagerDetail::TryAllocateTemporary(size, alignment, label))
        return p;
    return MemoryManagerDetail::AllocateOutOfLine(size, alignment, label, options, file, line);
}

// Growing from nothing (an empty container's first reserve) is the allocation it amounts to, on
// the allocation's inline path.
inline void* ReallocWithLabel(void* p, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (p == nullptr && size != 0)
        return MallocAlignedWithLabel(size, alignment, label, options, file, line);
    return GetMemoryManager().Reallocate(p, size, alignment, label, options, file, line);
}

[[gnu::always_inline]] inline void FreeWithLabel(void* p, MemLabelId label)
{
    if (!MemoryManagerDetail::TryReleaseTemporary(p, label))
        MemoryManagerDetail::DeallocateOutOfLine(p, label);
}

// Same as FreeWithLabel, for callers outside the engine's own allocation paths.
inline void FreeAllocWithLabel(void* p, MemLabelId label)
{
    FreeWithLabel(p, label);
}

#define MIREL_MALLOC(label, size) MallocWithLabel((size), (label), __FILE__, __LINE__)
#define MIREL_MALLOC_ALIGNED(label, size, alignment) MallocAlignedWithLabel((size), (alignment), (label), 0, __FILE__, __LINE__)
#define MIREL_REALLOC_ALIGNED(label, p, size, alignment) ReallocWithLabel((p), (size), (alignment), (label), 0, __FILE__, __LINE__)
#define MIREL_FREE(label, p) FreeWithLabel((p), (label))
