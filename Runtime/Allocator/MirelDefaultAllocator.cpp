#include "Runtime/Allocator/MirelDefaultAllocator.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
    constexpr uint32_t kGuardWord = 0xFDFDFDFD;
    constexpr uint16_t kAlignmentMarker = 0xDFA0;
    constexpr size_t kHeaderSize = 8;        // size word, allocator number, alignment word
    constexpr size_t kMaxBlockSize = 0x7FFFFFFF;
    constexpr int kMaxAlignment = 1 << 15;   // log2 must fit the alignment word's low 4 bits

    // Header and guard lie in padding that sanitizer builds poison: read and write them unchecked.
    uint32_t ReadWord(const char* at) { uint32_t v; CopyBytesUnchecked(&v, at, 4); return v; }
    void WriteWord(char* at, uint32_t v) { CopyBytesUnchecked(at, &v, 4); }

    size_t RequestedSize(const void* user) { return ReadWord(static_cast<const char*>(user) - 8) >> 1; }

    size_t GapOf(const void* user)
    {
        const char* u = static_cast<const char*>(user);
        return (ReadWord(u - 8) & 1) != 0 ? ReadWord(u - 12) : 0;
    }

    int AlignmentOf(const void* user)
    {
        uint16_t word;
        CopyBytesUnchecked(&word, static_cast<const char*>(user) - 2, 2);
        return 1 << (word & 0xF);
    }

    char* RawOf(void* user) { return static_cast<char*>(user) - kHeaderSize - GapOf(user); }

    size_t GapFor(const char* raw, int alignment)
    {
        return (-reinterpret_cast<uintptr_t>(raw) - kHeaderSize) & static_cast<uintptr_t>(alignment - 1);
    }

    size_t RawSize(size_t size, int alignment) { return size + alignment + 11; }
    size_t Overhead(int alignment) { return static_cast<size_t>(alignment) + 11; }

    // Sanitizer builds: everything of the raw block but the user data (the low-level prefix, the
    // gap, the header, the guard and the slack after it) is unaddressable for instrumented code, so
    // ASan reports an access one byte before or after the data as it would for a malloc block.
    void PoisonPadding(char* raw, size_t rawSize, size_t prefixSize, const char* user, size_t size)
    {
        PoisonMemoryRegion(raw - prefixSize, static_cast<size_t>(user - raw) + prefixSize);
        const char* end = user + size;
        PoisonMemoryRegion(end, static_cast<size_t>(raw + rawSize - end));
    }

    void ReportOverwrittenGuard(const void* user, size_t size, const char* allocatorName)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Memory corruption: the guard word after the %zu-byte block at %p of allocator %s was overwritten "
                      "(something wrote past the end of the block)",
                      size, user, allocatorName);
        LogMessage(message, 0, __FILE__, __LINE__, kLogModeAllocatorError, 0, 0);
    }
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::IsGuardIntact(const void* p) const
{
    return ReadWord(static_cast<const char*>(p) + RequestedSize(p)) == kGuardWord;
}

template<class LLAlloc>
void MirelDefaultAllocator<LLAlloc>::CheckGuard(const void* p) const
{
    if (kChecksGuardOnRelease && !IsGuardIntact(p))
        ReportOverwrittenGuard(p, RequestedSize(p), GetName());
}

template<class LLAlloc>
void* MirelDefaultAllocator<LLAlloc>::WriteHeader(char* raw, size_t size, int alignment) const
{
    const size_t gap = GapFor(raw, alignment);
    char* user = raw + gap + kHeaderSize;
    if (gap > 0)
        WriteWord(user - 12, static_cast<uint32_t>(gap));
    WriteWord(user - 8, static_cast<uint32_t>(size << 1) | (gap > 0 ? 1u : 0u));
    const uint16_t number = static_cast<uint16_t>(GetAllocatorNumber());
    const uint16_t alignmentWord = kAlignmentMarker | static_cast<uint16_t>(std::countr_zero(static_cast<unsigned>(alignment)));
    std::memcpy(user - 4, &number, 2);
    std::memcpy(user - 2, &alignmentWord, 2);
    WriteWord(user + size, kGuardWord);
    return user;
}

template<class LLAlloc>
void* MirelDefaultAllocator<LLAlloc>::Publish(char* raw, size_t rawSize, size_t size, int alignment)
{
    void* user = WriteHeader(raw, size, alignment);
    if (!Track(user, size, alignment))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    PoisonPadding(raw, rawSize, LLAlloc::kPrefixSize, static_cast<const char*>(user), size);
    return user;
}

// ---------------------------------------------------------------------------------------------
// Slabs

template<class LLAlloc>
struct MirelDefaultAllocator<LLAlloc>::Unit     // the 16-byte prefix of a carved raw block
{
    uint32_t size;      // the raw block's size, as LowLevelAllocator stores it
    uint32_t marker;    // kCarvedMarker (LowLevelAllocator leaves 0 here)
    Slab* slab;
};

template<class LLAlloc>
struct MirelDefaultAllocator<LLAlloc>::Slab
{
    Slab* next;         // in the class's list of slabs with room
    Slab* previous;
    Unit* free;         // released units; the link is the first word of the raw block
    char* carve;        // the next unit never handed out
    char* end;
    uint32_t live;      // units handed out
    uint32_t cls;
    bool hasRoomListed;
};

namespace
{
    constexpr uint32_t kCarvedMarker = 0x534C4142;
    constexpr size_t kSlabHeaderSize = 64;
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::IsCarved(const char* raw)
{
    uint32_t marker;
    CopyBytesUnchecked(&marker, raw - LLAlloc::kPrefixSize + 4, 4);
    return marker == kCarvedMarker;
}

template<class LLAlloc>
MirelDefaultAllocator<LLAlloc>::~MirelDefaultAllocator()
{
    // Slabs with blocks still live are left to them (those blocks are leaks of their owners).
    for (size_t cls = 0; cls < kSlabClassCount; ++cls)
    {
        if (char* kept = m_Kept[cls])
        {
            m_Kept[cls] = nullptr;
            LLAlloc::Free(ReturnUnit(kept));
        }
        for (Slab* slab = m_WithRoom[cls]; slab != nullptr;)
        {
            Slab* next = slab->next;
            if (slab->live == 0)
                LLAlloc::Free(slab);
            slab = next;
        }
        LLAlloc::Free(m_Spare[cls]);
    }
}

template<class LLAlloc>
size_t MirelDefaultAllocator<LLAlloc>::GetSlabBytes() const
{
    std::lock_guard<SpinLock> lock(m_Lock);
    return m_SlabBytes;
}

template<class LLAlloc>
char* MirelDefaultAllocator<LLAlloc>::TakeUnit(size_t cls)
{
    if (char* kept = m_Kept[cls])
    {
        m_Kept[cls] = nullptr;
        return kept;
    }
    Slab* slab = m_WithRoom[cls];
    if (slab == nullptr)
    {
        if ((slab = m_Spare[cls]) == nullptr)
            return nullptr;
        m_Spare[cls] = nullptr;
        slab->next = slab->previous = nullptr;
        slab->hasRoomListed = true;
        m_WithRoom[cls] = slab;
    }
    const size_t stride = LLAlloc::kPrefixSize + cls * kSlabClassBytes;
    char* unit;
    if (slab->free != nullptr)
    {
        unit = reinterpret_cast<char*>(slab->free);
        std::memcpy(&slab->free, unit + LLAlloc::kPrefixSize, sizeof(Unit*));
    }
    else
    {
        unit = slab->carve;
        slab->carve += stride;
        const Unit prefix = {static_cast<uint32_t>(cls * kSlabClassBytes), kCarvedMarker, slab};
        std::memcpy(unit, &prefix, sizeof(prefix));
    }
    slab->live++;
    if (slab->free == nullptr && slab->carve + stride > slab->end)
    {
        // Full: off the list until a unit comes back.
        m_WithRoom[cls] = slab->next;
        if (slab->next != nullptr)
            slab->next->previous = nullptr;
        slab->hasRoomListed = false;
    }
    return unit + LLAlloc::kPrefixSize;
}

template<class LLAlloc>
typename MirelDefaultAllocator<LLAlloc>::Slab* MirelDefaultAllocator<LLAlloc>::ReturnUnit(char* raw)
{
    Unit* unit = reinterpret_cast<Unit*>(raw - LLAlloc::kPrefixSize);
    Slab* slab = unit->slab;
    const size_t cls = slab->cls;
    if (slab->live == 2 && m_Kept[cls] != nullptr && reinterpret_cast<Unit*>(m_Kept[cls] - LLAlloc::kPrefixSize)->slab == slab)
    {
        // The kept block is the only other one alive here: it comes back too, and the slab
        // empties (its free list is reset with it).
        m_Kept[cls] = nullptr;
        slab->live--;
    }
    std::memcpy(raw, &slab->free, sizeof(Unit*));
    slab->free = unit;
    if (--slab->live == 0)
    {
        if (slab->hasRoomListed)
        {
            if (slab->previous != nullptr)
                slab->previous->next = slab->next;
            else
                m_WithRoom[cls] = slab->next;
            if (slab->next != nullptr)
                slab->next->previous = slab->previous;
            slab->hasRoomListed = false;
        }
        slab->free = nullptr;
        slab->carve = reinterpret_cast<char*>(slab) + kSlabHeaderSize;
        if (m_Spare[cls] == nullptr)
        {
            m_Spare[cls] = slab;
            return nullptr;
        }
        m_SlabBytes -= kSlabSize;
        return slab;
    }
    if (!slab->hasRoomListed)
    {
        slab->previous = nullptr;
        slab->next = m_WithRoom[cls];
        if (slab->next != nullptr)
            slab->next->previous = slab;
        m_WithRoom[cls] = slab;
        slab->hasRoomListed = true;
    }
    return nullptr;
}

template<class LLAlloc>
typename MirelDefaultAllocator<LLAlloc>::Slab* MirelDefaultAllocator<LLAlloc>::ReleaseUnit(char* raw)
{
    // Kept only while others of its slab are alive: a slab never holds the kept block alone, so
    // that it empties as soon as its blocks are released. Read, not written: the slab's header.
    const Slab* slab = reinterpret_cast<const Unit*>(raw - LLAlloc::kPrefixSize)->slab;
    const size_t cls = slab->cls;
    if (m_Kept[cls] == nullptr && slab->live > 1)
    {
        m_Kept[cls] = raw;
        return nullptr;
    }
    return ReturnUnit(raw);
}

template<class LLAlloc>
void* MirelDefaultAllocator<LLAlloc>::AllocateCarved(size_t size, int alignment, size_t cls)
{
    char* fresh = nullptr;
    Slab* unmapped = nullptr;
    for (;;)
    {
        {
            std::lock_guard<SpinLock> lock(m_Lock);
            if (fresh != nullptr)
            {
                Slab* slab = reinterpret_cast<Slab*>(fresh);
                *slab = Slab {m_WithRoom[cls], nullptr, nullptr, fresh + kSlabHeaderSize, fresh + kSlabSize, 0,
                              static_cast<uint32_t>(cls), true};
                if (slab->next != nullptr)
                    slab->next->previous = slab;
                m_WithRoom[cls] = slab;
                m_SlabBytes += kSlabSize;
            }
            if (char* raw = TakeUnit(cls))
            {
                // Registered before its header is written: nobody holds the pointer yet.
                char* user = raw + GapFor(raw, alignment) + kHeaderSize;
                if (TrackLocked(user, size, alignment))
                    return WriteHeader(raw, size, alignment);
                unmapped = ReturnUnit(raw);
                break;
            }
        }
        // No slab of the class has room: obtain one outside the lock, then take from it (or
        // from one that another thread added meanwhile; the new one stays listed then).
        if ((fresh = static_cast<char*>(LLAlloc::Malloc(kSlabSize))) == nullptr)
            return nullptr;
    }
    LLAlloc::Free(unmapped);    // the map could not hold the block
    return nullptr;
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::Track(void* user, size_t size, int alignment)
{
    std::lock_guard<SpinLock> lock(m_Lock);
    return TrackLocked(user, size, alignment);
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::TrackLocked(void* user, size_t size, int alignment)
{
    const size_t nodeBytes = m_Map.GetNodeBytes();
    if (!m_Map.Insert(user))
        return false;
    RegisterAllocation(size, Overhead(alignment));
    AddBookKeeping(static_cast<ptrdiff_t>(m_Map.GetNodeBytes() - nodeBytes));
    return true;
}

template<class LLAlloc>
void MirelDefaultAllocator<LLAlloc>::Untrack(void* user, size_t size, int alignment)
{
    std::lock_guard<SpinLock> lock(m_Lock);
    const size_t nodeBytes = m_Map.GetNodeBytes();
    m_Map.Remove(user);
    UnregisterAllocation(size, Overhead(alignment));
    AddBookKeeping(static_cast<ptrdiff_t>(m_Map.GetNodeBytes() - nodeBytes));
}

template<class LLAlloc>
void* MirelDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if (size == 0 || size > kMaxBlockSize || alignment > kMaxAlignment)
        return nullptr;
    const size_t rawSize = RawSize(size, alignment);
    if (kUsesSlabs && rawSize <= kSlabBlockLimit)
        return AllocateCarved(size, alignment, (rawSize + kSlabClassBytes - 1) / kSlabClassBytes);
    char* raw = static_cast<char*>(LLAlloc::Malloc(rawSize));
    if (raw == nullptr)
        return nullptr;
    return Publish(raw, rawSize, size, alignment);
}

template<class LLAlloc>
void* MirelDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (size == 0 || size > kMaxBlockSize || alignment > kMaxAlignment)
        return nullptr;

    const size_t oldSize = RequestedSize(p);
    if (kUsesSlabs && IsCarved(RawOf(p)))
    {
        // A carved block cannot grow in the C heap: move it (to a slab or the C heap alike).
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return moved;
    }
    const size_t oldGap = GapOf(p);
    const int oldAlignment = AlignmentOf(p);
    const size_t keep = oldSize < size ? oldSize : size;
    CheckGuard(p);
    Untrack(p, oldSize, oldAlignment);

    // The kept data sits at the old gap's offset until it is moved: the new raw block must reach
    // past it even when the new alignment is smaller than the old one.
    size_t rawSize = RawSize(size, alignment);
    if (rawSize < oldGap + kHeaderSize + keep)
        rawSize = oldGap + kHeaderSize + keep;
    char* raw = static_cast<char*>(LLAlloc::Realloc(RawOf(p), rawSize));
    if (raw == nullptr)
    {
        // The old block is still there: keep it owned so that its later release finds it.
        Track(p, oldSize, oldAlignment);
        return nullptr;
    }

    const size_t newGap = GapFor(raw, alignment);
    if (newGap != oldGap)
    {
        std::memmove(raw + newGap + kHeaderSize, raw + oldGap + kHeaderSize, keep);
    }
    return Publish(raw, rawSize, size, alignment);
}

template<class LLAlloc>
void MirelDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (p != nullptr)
        TryDeallocate(p);
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    char* raw;
    Slab* emptied = nullptr;
    bool carved = false;
    {
        std::lock_guard<SpinLock> lock(m_Lock);
        const size_t nodeBytes = m_Map.GetNodeBytes();
        if (!m_Map.Remove(p))
            return false;
        UnregisterAllocation(RequestedSize(p), Overhead(AlignmentOf(p)));
        AddBookKeeping(static_cast<ptrdiff_t>(m_Map.GetNodeBytes() - nodeBytes));
        raw = RawOf(p);
        if (kUsesSlabs && IsCarved(raw))
        {
            carved = true;
            emptied = ReleaseUnit(raw);
        }
    }
    if (carved)
    {
        LLAlloc::Free(emptied);
        return true;
    }
    CheckGuard(p);
    LLAlloc::Free(raw);
    return true;
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::Contains(const void* p) const
{
    std::lock_guard<SpinLock> lock(m_Lock);
    return m_Map.Contains(p);
}

template<class LLAlloc>
size_t MirelDefaultAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    return RequestedSize(p);
}

template class MirelDefaultAllocator<LowLevelAllocator>;
