/*
 * Serves labelled memory requests from allocators placed in a static arena, and backs the global
 * operators new and delete. A request finds its allocator by label in one of two tables: the
 * narrow one leads straight to a default allocator, the full one also covers the temporary labels
 * and new/delete. A release or reallocation starts at the label's allocator, then asks the others,
 * and turns to the C library only when none claims the pointer and it is no temporary block.
 * Threads gain their temporary block in ThreadInitialize and give it up in ThreadCleanup.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MirelDefaultAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
    typedef TLSAllocator<StackAllocator> TempFront;
    typedef MirelDefaultAllocator<LowLevelAllocator> DefaultAllocator;

    // Rounds up to a multiple of 16, so that each object carved after another starts aligned: 40
    // gives 48, and 48 stays 48.
    constexpr size_t Slot(size_t size) { return (size + 15) & ~size_t(15); }

    // The manager and its six allocators live here: the heap cannot be used while the manager
    // that serves it is being built. Carved in creation order.
    constexpr size_t kArenaSize = Slot(sizeof(MemoryManager)) + Slot(sizeof(TempFront)) + 4 * Slot(sizeof(DefaultAllocator)) +
                                  Slot(sizeof(IphoneNewLabelAllocator));
    // Constant-initialised, so the arena and its cursor are ready before any dynamic initialiser
    // can ask for memory.
    alignas(16) constinit unsigned char g_Arena[kArenaSize] = {};
    constinit size_t g_ArenaUsed = 0;

    // Builds a T at the cursor, or returns null when the arena has no room left. The cursor moves
    // only after the constructor returns, so a constructor run from here must not carve anything
    // itself.
    template<class T, class... Args>
    T* CarveFromArena(Args&&... args)
    {
        if (g_ArenaUsed + Slot(sizeof(T)) > kArenaSize)
            return nullptr;
        T* object = new (g_Arena + g_ArenaUsed) T(static_cast<Args&&>(args)...);
        g_ArenaUsed += Slot(sizeof(T));
        return object;
    }

    // Appends printf-style text to a fixed buffer, truncating at its end.
    void AppendFormat(char* buffer, size_t capacity, size_t& length, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void AppendFormat(char* buffer, size_t capacity, size_t& length, const char* format, ...)
    {
        // Nothing fits once only the terminator's byte is left.
        if (length + 1 >= capacity)
            return;
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(buffer + length, capacity - length, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text would have had, so the sum is clamped: with
        // capacity 4096 and length 4000, a 200-character text gives 4095, not 4200. A negative
        // result leaves the length as it was.
        if (written > 0)
            length = std::min(length + static_cast<size_t>(written), capacity - 1);
    }
}

constinit MemoryManager* MemoryManagerDetail::g_Instance = nullptr;

MemoryManager& MemoryManagerDetail::CreateInstance()
{
    // The first call happens during static initialisation, on the main thread, before any other
    // thread exists.
    if (g_Instance == nullptr)
    {
        // The manager's own slot is reserved before its constructor runs, because that constructor
        // carves the allocators from the same arena. g_Instance stays null until the constructor
        // returns, so nothing in there may allocate through GetMemoryManager: it would enter
        // CreateInstance again.
        g_ArenaUsed = Slot(sizeof(MemoryManager));
        g_Instance = new (g_Arena) MemoryManager();
    }
    return *g_Instance;
}

MemoryManager::MemoryManager()
    : m_FrontAllocator(nullptr)
    , m_Allocators{}
    , m_NumAllocators(0)
    , m_AllocatorMap{}
    , m_DefaultAllocatorMap{}
{
    m_FrontAllocator = CarveFromArena<TempFront>("ALLOC_TEMP_THREAD");
    // The positions matter: the label assignments below refer to these entries by index, and the
    // list order is also the order of ownership searches and of the overview.
    BaseAllocator* created[] = {
        m_FrontAllocator,
        CarveFromArena<DefaultAllocator>("ALLOC_DEFAULT"),
        CarveFromArena<IphoneNewLabelAllocator>("IOS new_delete"),
        CarveFromArena<DefaultAllocator>("ALLOC_GAMEOBJECT"),
        CarveFromArena<DefaultAllocator>("ALLOC_GFX"),
        CarveFromArena<DefaultAllocator>("ALLOC_PROFILER"),
    };
    // Failed carves are skipped, so the list has no null entries and its indices can differ from
    // those of created.
    for (BaseAllocator* allocator : created)
        if (allocator != nullptr)
            m_Allocators[m_NumAllocators++] = allocator;

    BaseAllocator* defaultAllocator = created[1];
    for (int label = 0; label < kMemLabelSeperator; ++label)
        m_AllocatorMap[label] = defaultAllocator;
    // The separator label goes to the front as well, in keeping with IsTempLabel, which counts it
    // as temporary.
    for (int label = kMemLabelSeperator; label < kMemLabelCount; ++label)
        m_AllocatorMap[label] = m_FrontAllocator;

    // These assignments override the default set above, so they have to come after the loops.
    m_AllocatorMap[kMemNewDelete] = created[2];
    m_AllocatorMap[kMemBaseObject] = created[3];
    for (MemLabelId label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_AllocatorMap[label] = created[4];
    for (MemLabelId label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_AllocatorMap[label] = created[5];

    // Only entries 1, 3, 4 and 5 are of type DefaultAllocator, which is what makes the static_cast
    // in the out-of-line functions valid. Labels served by anything else, such as NewDelete, keep
    // null here and take the slow path.
    for (int label = 0; label < kMemLabelSeperator; ++label)
        for (int i : {1, 3, 4, 5})
            if (m_AllocatorMap[label] == created[i] && created[i] != nullptr)
                m_DefaultAllocatorMap[label] = created[i];
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    // Labels 155 and above are custom labels; no custom allocator is registered in this engine.
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    BaseAllocator* allocator = m_AllocatorMap[label];
    if (allocator != m_FrontAllocator)
        return allocator;
    // A thread without a stack block has nothing reserved in the front, so its temporary labels
    // are served by the default label's allocator: label 78 then comes from ALLOC_DEFAULT.
    return m_FrontAllocator->GetReservedMemorySize() != 0 ? allocator : m_AllocatorMap[kMemDefault];
}

BaseAllocator* MemoryManager::GetAllocatorContainingPointer(const void* p)
{
    // The first allocator in list order that claims the address wins; null means that none does.
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i]->Contains(p))
            return m_Allocators[i];
    return nullptr;
}

void* MemoryManagerDetail::AllocateOutOfLine(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    // A fixed label on a default allocator (most requests): straight to it, a direct call.
    if (static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelSeperator) && size != 0)
        if (BaseAllocator* allocator = manager.m_DefaultAllocatorMap[label])
        {
            // The unsigned comparison also rejects negative labels: -1 becomes 4294967295, far
            // above 77. Size 0 goes on to AllocateSlow, which returns null without a report.
            const int rounded = MemoryManager::RoundAlignment(alignment);
            void* p = static_cast<DefaultAllocator*>(allocator)->Allocate(size, rounded);
            if (p == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                manager.OutOfMemoryError(size, rounded, label, line, file);
            return p;
        }
    return manager.AllocateSlow(size, alignment, label, options, file, line);
}

void MemoryManagerDetail::DeallocateOutOfLine(void* p, MemLabelId label)
{
    MemoryManager& manager = GetMemoryManager();
    // TryDeallocate checks ownership and releases in one step, and returns false without touching
    // a block that is not its own, so a block released under the wrong label still reaches the
    // search below.
    if (static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelSeperator) && p != nullptr)
        if (BaseAllocator* allocator = manager.m_DefaultAllocatorMap[label])
            if (static_cast<DefaultAllocator*>(allocator)->TryDeallocate(p))
                return;
    // Not the label's allocator's (the search asks it once more: a rare path).
    manager.DeallocateSlow(p, label);
}

void* MemoryManager::AllocateSlow(size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    if (size == 0)
        return nullptr;
    const int rounded = RoundAlignment(alignment);
    BaseAllocator* allocator = GetAllocator(label);
    void* p = nullptr;
    if (allocator == m_FrontAllocator)
        p = m_FrontAllocator->Allocate(size, rounded);
    else if (allocator != nullptr)
        p = allocator->Allocate(size, rounded);
    // A label without an allocator, such as 155, ends here too: p is still null, so it is reported
    // like exhausted memory unless the caller asked for a plain null.
    if (p == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, rounded, label, line, file);
    return p;
}

// Resizes a block in the allocator that owns it, even when the label maps to another one; the
// label decides only for a null p or a block its allocator already holds.
void* MemoryManager::Reallocate(void* p, size_t size, int alignment, MemLabelId label, int options, const char* file, int line)
{
    // Shrinking to nothing is a release, and its null result is not a failure, so no report is
    // made.
    if (p != nullptr && size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (p != nullptr && (allocator == nullptr || !allocator->Contains(p)))
    {
        // Reallocate with the allocator that owns the block, never with one that does not.
        allocator = GetAllocatorContainingPointer(p);
        if (allocator == nullptr)
        {
            if (StackAllocator::IsTemporaryAllocationOfAnyThread(p))
            {
                ReportUnownedTemporaryBlock(p, "reallocated");
                return nullptr;
            }
            // Claimed by no allocator and not temporary: the pointer is treated as a C library
            // block, just as DeallocateSlow does with free.
            return std::realloc(p, size);
        }
    }

    const int rounded = RoundAlignment(alignment);
    void* result = allocator != nullptr ? allocator->Reallocate(p, size, rounded) : nullptr;
    // When a default allocator fails here, the old block is still valid and owned, so the caller
    // keeps its data and must still release it.
    if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, rounded, label, line, file);
    return result;
}

void MemoryManager::DeallocateSlow(void* p, MemLabelId label)
{
    if (p == nullptr)
        return;
    // This need not be the allocator that made the block. A temporary block made before the thread
    // had its stack came from ALLOC_DEFAULT; once the stack exists the label leads to the front,
    // which does not contain it, and the loop below finds the owner.
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == m_FrontAllocator)
    {
        if (m_FrontAllocator->Contains(p))     // direct calls: the front's type is final
        {
            m_FrontAllocator->Deallocate(p);
            return;
        }
    }
    else if (allocator != nullptr && allocator->TryDeallocate(p))
    {
        return;
    }

    // Not the label's: ask every allocator in list order.
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != allocator && m_Allocators[i]->TryDeallocate(p))
            return;
    // Another thread's temporary block is not the C library's: freeing it there would corrupt
    // the heap. Leave it to its owner (it is reclaimed when that thread's allocator goes away).
    if (StackAllocator::IsTemporaryAllocationOfAnyThread(p))
    {
        ReportUnownedTemporaryBlock(p, "released");
        return;
    }
    std::free(p);
}

void MemoryManager::ReportUnownedTemporaryBlock(const void* p, const char* operation)
{
    // A fixed buffer, so the message text itself needs no heap; snprintf cuts it at 255
    // characters.
    char text[256];
    snprintf(text, sizeof(text),
             "A temporary allocation (%p) was %s on a thread that does not own it; it is left to the thread that made it",
             p, operation);
    LogMessage(text, 0, __FILE__, __LINE__, kLogModeAllocatorError, 0, 0);
}

void MemoryManager::ThreadInitialize(size_t blockSize)
{
    if (m_FrontAllocator->GetReservedMemorySize() != 0)
        return;
    // The StackAllocator object itself lives under NewDelete, and both places that destroy it must
    // release it under that label. It is obtained before the previous one is destroyed, so a
    // failure leaves the thread as it was.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemNewDelete, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* previous = m_FrontAllocator->GetCurrentAllocator();
    if (previous != nullptr)
    {
        // A thread whose block could not be obtained earlier: replace its empty allocator.
        previous->~StackAllocator();
        Deallocate(previous, kMemNewDelete);
    }
    m_FrontAllocator->SetCurrentAllocator(new (memory) StackAllocator(blockSize, "ALLOC_TEMP_THREAD"));
}

void MemoryManager::ThreadCleanup()
{
    StackAllocator* allocator = m_FrontAllocator->GetCurrentAllocator();
    if (allocator == nullptr)
        return;
    // Detached first, so that the thread's temporary requests no longer find an allocator that is
    // being destroyed. The object was built by placement new, hence the explicit destructor call
    // followed by the release of its memory.
    m_FrontAllocator->SetCurrentAllocator(nullptr);
    allocator->~StackAllocator();
    Deallocate(allocator, kMemNewDelete);
}

size_t MemoryManager::GetTempAllocatedSize()
{
    return m_FrontAllocator->GetAllocatedMemorySize();
}

// Writes the overview into the caller's buffer and returns its length without the terminator. The
// capacity must be at least 1, since the first byte is written unconditionally; text that does not
// fit is cut off.
size_t MemoryManager::FormatMemoryOverview(char* buffer, size_t capacity)
{
    size_t length = 0;
    buffer[0] = '\0';
    AppendFormat(buffer, capacity, length, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        const BaseAllocator* allocator = m_Allocators[i];
        AppendFormat(buffer, capacity, length, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                     allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                     allocator->GetReservedMemorySize());
    }
    return length;
}

void MemoryManager::WriteMemoryOverview(std::string& text)
{
    char buffer[4096];
    const size_t length = FormatMemoryOverview(buffer, sizeof(buffer));
    // The figures are already formatted at this point, so an allocation made by the append cannot
    // alter them.
    text.append(buffer, length);
}

void MemoryManager::OutOfMemoryError(size_t size, int alignment, MemLabelId label, int line, const char* file)
{
    // Built without the heap: the heap is what just failed.
    char text[4096];
    size_t length = 0;
    AppendFormat(text, sizeof(text), length, "Could not allocate memory: System out of memory!\n");
    AppendFormat(text, sizeof(text), length, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment,
                 GetMemoryLabelName(label));
    AppendFormat(text, sizeof(text), length, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    // AppendFormat keeps length at 4095 or less, so at least one byte remains for the overview's
    // terminator even when the text above has filled the buffer.
    length += FormatMemoryOverview(text + length, sizeof(text) - length);

    // Passed as an argument rather than as the format, so a percent sign in a file name is printed
    // as it is.
    LogPrintf("%s", text);
    LogMessage(text, 0, __FILE__, __LINE__, kLogModeAllocatorError, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Replacement global operators new and delete, on label NewDelete. They never throw: a failed
// request returns null after the out-of-memory report. (The over-aligned forms stay the C++
// library's own; they pair with each other.)

void* operator new(size_t size)
{
    // Allocate returns null for size 0, but a successful new must yield a pointer even then, so an
    // empty request takes 4 bytes. The other three forms do the same.
    return GetMemoryManager().Allocate(size == 0 ? 4 : size, 16, kMemNewDelete, 0, "Overloaded New", 0);
}

void* operator new[](size_t size)
{
    return GetMemoryManager().Allocate(size == 0 ? 4 : size, 16, kMemNewDelete, 0, "Overloaded New[]", 0);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Options 0 means that a failure is reported in the nothrow forms too, before null is
    // returned.
    return GetMemoryManager().Allocate(size == 0 ? 4 : size, 16, kMemNewDelete, 0, "Overloaded New", 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return GetMemoryManager().Allocate(size == 0 ? 4 : size, 16, kMemNewDelete, 0, "Overloaded New[]", 0);
}

// Null is accepted: DeallocateSlow returns at once for it.
void operator delete(void* p) noexcept { GetMemoryManager().Deallocate(p, kMemNewDelete); }
void operator delete[](void* p) noexcept { GetMemoryManager().Deallocate(p, kMemNewDelete); }
// The size argument is not used, since the owner is found from the address alone.
void operator delete(void* p, size_t) noexcept { GetMemoryManager().Deallocate(p, kMemNewDelete); }
void operator delete[](void* p, size_t) noexcept { GetMemoryManager().Deallocate(p, kMemNewDelete); }
void operator delete(void* p, const std::nothrow_t&) noexcept { GetMemoryManager().Deallocate(p, kMemNewDelete); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { GetMemoryManager().Deallocate(p, kMemNewDelete); }
