#pragma once
// Every engine allocation goes through the MemoryManager with a memory label. The manager maps
// each label to one of six allocators, routes "Temp" labels to the calling thread's stack
// allocator, aligns every block to a multiple of 16 and replaces the global operators new and
// delete (label NewDelete). It builds itself on first use, which may be during static
// initialisation, inside a static arena; it is never destroyed.
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <string>

class BaseAllocator;
class StackAllocator;
template<class T> class TLSAllocator;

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

    static int RoundAlignment(int alignment) { return ((alignment - 1) | 15) + 1; }

private:
    // Fixed-capacity text for reports made while memory may be short.
    size_t FormatMemoryOverview(char* buffer, size_t capacity);
    void ReportUnownedTemporaryBlock(const void* p, const char* operation);

    TLSAllocator<StackAllocator>* m_FrontAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
};

MemoryManager& GetMemoryManager();

void* MallocWithLabel(size_t size, MemLabelId label, const char* file, int line);
void* MallocAlignedWithLabel(size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
void* ReallocWithLabel(void* p, size_t size, int alignment, MemLabelId label, int options, const char* file, int line);
void FreeWithLabel(void* p, MemLabelId label);
// Same as FreeWithLabel, for callers outside the engine's own allocation paths.
void FreeAllocWithLabel(void* p, MemLabelId label);

#define MIREL_MALLOC(label, size) MallocWithLabel((size), (label), __FILE__, __LINE__)
#define MIREL_MALLOC_ALIGNED(label, size, alignment) MallocAlignedWithLabel((size), (alignment), (label), 0, __FILE__, __LINE__)
#define MIREL_REALLOC_ALIGNED(label, p, size, alignment) ReallocWithLabel((p), (size), (alignment), (label), 0, __FILE__, __LINE__)
#define MIREL_FREE(label, p) FreeWithLabel((p), (label))
