#pragma once
// The default heap allocator: C-library blocks (through LowLevelAllocator) with an alignment
// header, a guard word, and an ownership map that answers Contains without searching.
//
// Block layout, low addresses first:
//   LowLevelAllocator prefix        16 bytes
//   alignment gap p                 0 <= p < alignment; when p > 0, the 32-bit word just below
//                                   the size word holds p
//   size word                       32-bit: (requested size << 1) | (p > 0)
//   allocator number                16-bit
//   alignment word                  16-bit: 0xDFA0 | log2(alignment)
//   user data                       <- returned pointer
//   guard 0xFDFDFDFD                32-bit, directly after the requested size
// The raw request is size + alignment + 11 bytes; the same alignment + 11 is counted as
// bookkeeping per block. The 32-bit size word limits blocks to below 2 GiB: larger requests fail.
//
// Locking: one SpinLock per allocator around the ownership map, the counters and the block
// cache; the C library is called outside it. Nothing under the lock allocates or locks again.
//
// Block cache: a released raw block of up to kCachedBlockLimit bytes is kept, up to
// kCachedBlocksPerClass per 64-byte size class and kCachedBytesLimit in all, and handed out again
// by the next request of its class without a C-library call (blocks are obtained at their class
// size for that reason). A cached block is no block of the allocator: Contains is false for it
// and it is in no counter. Builds that check the guard word keep no cache, so that every
// release checks it and AddressSanitizer sees every block freed.
//
// Debug and AddressSanitizer builds check the guard word when a block is released or reallocated
// and log an overwritten one as an allocator error (the block is released all the same).
// AddressSanitizer builds also poison everything of the raw block but the user data, so that ASan
// sees each block's exact bounds; the layout and the counters stay as above.
#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/OwnershipMap.h"
#include "Runtime/Allocator/SpinLock.h"

template<class LLAlloc>
class MirelDefaultAllocator final : public BaseAllocator
{
public:
    explicit MirelDefaultAllocator(const char* name) : BaseAllocator(name) {}
    ~MirelDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    bool TryDeallocate(void* p) override;
    size_t GetPtrSize(const void* p) const override;

#if !defined(NDEBUG) || MIREL_ADDRESS_SANITIZER
    static constexpr bool kChecksGuardOnRelease = true;
#else
    static constexpr bool kChecksGuardOnRelease = false;
#endif
    // Whether the guard word after the live block p still holds its value.
    bool IsGuardIntact(const void* p) const;

    static constexpr bool kCachesBlocks = !kChecksGuardOnRelease;
    static constexpr size_t kCacheClassBytes = 64;
    static constexpr size_t kCacheClassCount = 160;
    static constexpr size_t kCachedBlockLimit = (kCacheClassCount - 1) * kCacheClassBytes;
    static constexpr int kCachedBlocksPerClass = 16;
    static constexpr size_t kCachedBytesLimit = size_t(1) << 20;
    // Bytes of raw blocks held by the cache.
    size_t GetCachedBytes() const { return m_CachedBytes; }

private:
    void* WriteHeader(char* raw, size_t size, int alignment) const;
    // Writes the header of a fresh raw block of rawSize bytes and registers it; frees it and
    // answers null when the ownership map cannot hold it.
    void* Publish(char* raw, size_t rawSize, size_t size, int alignment);
    // With kChecksGuardOnRelease: logs an overwritten guard of the live block p.
    void CheckGuard(const void* p) const;
    // Registers a block written at user; false (nothing registered) when the map cannot hold it.
    bool Track(void* user, size_t size, int alignment);
    bool TrackLocked(void* user, size_t size, int alignment);
    void Untrack(void* user, size_t size, int alignment);
    // Under the lock: a cached raw block of class cls, or null.
    char* TakeCached(size_t cls);
    // Under the lock: keeps the raw block when the cache has room for it.
    bool KeepCached(char* raw);

    struct CachedBlock
    {
        CachedBlock* next;
    };

    mutable SpinLock m_Lock;
    OwnershipMap m_Map;     // guarded by m_Lock
    CachedBlock* m_Cache[kCacheClassCount] = {};  // guarded by m_Lock, as are the two below
    uint8_t m_CachedCount[kCacheClassCount] = {};
    size_t m_CachedBytes = 0;
};

extern template class MirelDefaultAllocator<LowLevelAllocator>;
