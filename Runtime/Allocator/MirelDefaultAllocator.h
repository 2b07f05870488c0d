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
// Locking: one SpinLock per allocator around the ownership map, the counters and the slabs;
// the C library is called outside it. Nothing under the lock allocates or locks again.
//
// Slabs: a raw block of up to kSlabBlockLimit bytes is carved from a slab of kSlabSize bytes
// obtained from LowLevelAllocator, in units of its 64-byte size class, instead of being requested
// from the C library one by one: a run of allocations (a level's objects, a frame's containers)
// then costs a pointer pop each, whatever state the C heap is in. A carved block carries the
// same 16-byte prefix as a LowLevelAllocator block (its size word, then a marker and its slab),
// so the layout above holds for every block. Released units go back on their slab's free list;
// a slab whose units are all free is returned to the C library, except for one spare per class.
// The block released last in each class is kept aside and handed out first (m_Kept).
// The slabs' free space is in no counter (the counters describe blocks, as with the C heap).
// Builds that check the guard word carve no slabs, so that every release checks it and
// AddressSanitizer sees every block freed.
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

    static constexpr bool kUsesSlabs = !kChecksGuardOnRelease;
    static constexpr size_t kSlabClassBytes = 64;
    static constexpr size_t kSlabClassCount = 129;      // classes 1 ... 128: raw blocks up to 8 KiB
    static constexpr size_t kSlabBlockLimit = (kSlabClassCount - 1) * kSlabClassBytes;
    static constexpr size_t kSlabSize = size_t(64) << 10;
    // Bytes of the slabs held (carved or not).
    size_t GetSlabBytes() const;

private:
    [[gnu::always_inline]] inline void* WriteHeader(char* raw, size_t size, int alignment) const;
    // Writes the header of a fresh raw block of rawSize bytes and registers it; frees it and
    // answers null when the ownership map cannot hold it.
    void* Publish(char* raw, size_t rawSize, size_t size, int alignment);
    // With kChecksGuardOnRelease: logs an overwritten guard of the live block p.
    void CheckGuard(const void* p) const;
    // Registers a block written at user; false (nothing registered) when the map cannot hold it.
    bool Track(void* user, size_t size, int alignment);
    [[gnu::always_inline]] inline bool TrackLocked(void* user, size_t size, int alignment);
    void Untrack(void* user, size_t size, int alignment);

    struct Slab;
    struct Unit;
    // Under the lock: a raw block of class cls from a slab with room, or null when none has.
    [[gnu::always_inline]] inline char* TakeUnit(size_t cls);
    // Under the lock: gives a carved raw block back to its slab; returns a slab that became
    // empty and is to be freed (after the lock), or null.
    [[gnu::always_inline]] inline Slab* ReturnUnit(char* raw);
    // Under the lock: keeps a released carved raw block as its class's kept block, or gives it
    // back to its slab (the result as for ReturnUnit).
    [[gnu::always_inline]] inline Slab* ReleaseUnit(char* raw);
    static bool IsCarved(const char* raw);
    // Allocation from a slab: obtains a new one for the class when none has room.
    void* AllocateCarved(size_t size, int alignment, size_t cls);

    mutable SpinLock m_Lock;
    OwnershipMap m_Map;                         // guarded by m_Lock, as is everything below
    Slab* m_WithRoom[kSlabClassCount] = {};     // per class: slabs with a free or uncarved unit
    Slab* m_Spare[kSlabClassCount] = {};        // per class: one empty slab kept
    // Per class: a raw block released, kept out of its slab's free list (still counted live
    // there) and handed out first. An allocate-release pair of one class then writes neither
    // the slab's header nor a free-list link. Its slab always has other live blocks: the last
    // of them to go takes the kept one back, and the slab empties as before.
    char* m_Kept[kSlabClassCount] = {};
    size_t m_SlabBytes = 0;
};

extern template class MirelDefaultAllocator<LowLevelAllocator>;
