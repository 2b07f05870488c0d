#include "Runtime/Allocator/MirelDefaultAllocator.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Utilities/Logging.h"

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

template<class LLAlloc>
MirelDefaultAllocator<LLAlloc>::~MirelDefaultAllocator()
{
    for (CachedBlock* block : m_Cache)
        while (block != nullptr)
        {
            CachedBlock* next = block->next;
            LLAlloc::Free(block);
            block = next;
        }
}

template<class LLAlloc>
char* MirelDefaultAllocator<LLAlloc>::TakeCached(size_t cls)
{
    CachedBlock* block = m_Cache[cls];
    if (block == nullptr)
        return nullptr;
    m_Cache[cls] = block->next;
    m_CachedCount[cls]--;
    m_CachedBytes -= LLAlloc::GetSize(block);
    return reinterpret_cast<char*>(block);
}

template<class LLAlloc>
bool MirelDefaultAllocator<LLAlloc>::KeepCached(char* raw)
{
    // A block serves any class up to its usable size: reallocated blocks land in the class below.
    const size_t capacity = LLAlloc::GetSize(raw);
    const size_t cls = capacity / kCacheClassBytes;
    if (cls >= kCacheClassCount || m_CachedCount[cls] >= kCachedBlocksPerClass || m_CachedBytes + capacity > kCachedBytesLimit)
        return false;
    CachedBlock* block = reinterpret_cast<CachedBlock*>(raw);
    block->next = m_Cache[cls];
    m_Cache[cls] = block;
    m_CachedCount[cls]++;
    m_CachedBytes += capacity;
    return true;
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
    size_t rawSize = RawSize(size, alignment);
    if (kCachesBlocks && rawSize <= kCachedBlockLimit)
    {
        const size_t cls = (rawSize + kCacheClassBytes - 1) / kCacheClassBytes;
        {
            std::lock_guard<SpinLock> lock(m_Lock);
            if (char* raw = TakeCached(cls))
            {
                // Registered before its header is written: nobody holds the pointer yet.
                char* user = raw + GapFor(raw, alignment) + kHeaderSize;
                if (TrackLocked(user, size, alignment))
                    return WriteHeader(raw, size, alignment);
                KeepCached(raw);
                return nullptr;
            }
        }
        // Obtained at its class size, so that its release can serve the next request of its class.
        rawSize = cls * kCacheClassBytes;
    }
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
    {
        std::lock_guard<SpinLock> lock(m_Lock);
        const size_t nodeBytes = m_Map.GetNodeBytes();
        if (!m_Map.Remove(p))
            return false;
        UnregisterAllocation(RequestedSize(p), Overhead(AlignmentOf(p)));
        AddBookKeeping(static_cast<ptrdiff_t>(m_Map.GetNodeBytes() - nodeBytes));
        raw = RawOf(p);
        if (kCachesBlocks && KeepCached(raw))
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
