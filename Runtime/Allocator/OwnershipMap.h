#pragma once
// Which 16-byte-aligned addresses are live blocks of one allocator: one bit per 16-byte unit of
// the address space, so that "does this allocator own p?" is a few indexed loads and never a
// search. OwnershipMap (the default allocators, under their lock) is a flat chunk table;
// ConcurrentOwnershipMap (lock-free) is a four-level radix tree.
//
// 64-bit layout of the radix tree: user-space pointers on x86-64 Linux lie below 2^47. The 43 bits above the
// 16-byte unit are split 11 / 11 / 11 / 10:
//   root   bits 36-46   2048 children
//   level2 bits 25-35   2048 children
//   level3 bits 14-24   2048 children
//   leaf   bits  4-13   1024 bits in sixteen 64-bit words
// A pointer at or above 2^47, or not 16-byte aligned, is never owned; Insert refuses it.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace OwnershipMapLayout
{
    constexpr int kUnitShift = 4;
    constexpr int kLeafBits = 10;
    constexpr int kLevelBits = 11;
    constexpr int kAddressBits = 47;
    constexpr size_t kFanOut = size_t(1) << kLevelBits;
    constexpr size_t kLeafWords = (size_t(1) << kLeafBits) / 64;
    static_assert(kUnitShift + kLeafBits + 3 * kLevelBits == kAddressBits, "levels cover the user address space");

    struct Index
    {
        size_t level[3];
        size_t word;
        uint64_t bit;
    };

    // False when the pointer cannot be a block start (misaligned or outside the user space).
    inline bool Decompose(uintptr_t address, Index& index)
    {
        if ((address & ((uintptr_t(1) << kUnitShift) - 1)) != 0 || (address >> kAddressBits) != 0)
            return false;
        const uintptr_t unit = address >> kUnitShift;
        index.bit = uint64_t(1) << (unit & 63);
        index.word = (unit >> 6) & (kLeafWords - 1);
        index.level[2] = (unit >> kLeafBits) & (kFanOut - 1);
        index.level[1] = (unit >> (kLeafBits + kLevelBits)) & (kFanOut - 1);
        index.level[0] = (unit >> (kLeafBits + 2 * kLevelBits)) & (kFanOut - 1);
        return true;
    }
}

// Counted map of the default allocators: a flat table of 4 MiB chunks, each a bitmap of its
// 262,144 units, found through a two-level directory (bits 35-46, then 22-34) whose few live
// entries stay in cache, so that a question about p costs one cold load: the bitmap word.
// Each chunk counts its set bits and each directory node its chunks; an emptied one leaves the
// table, so the table holds memory exactly while blocks are registered in it. The last chunk
// and node to leave are kept as zero-filled spares (a block allocated and released over and
// over would otherwise allocate and zero one every time); spares are not part of GetNodeBytes
// and are freed with the map. Not thread-safe: the owning allocator calls it under its lock.
class OwnershipMap
{
public:
    OwnershipMap() = default;
    ~OwnershipMap();
    OwnershipMap(const OwnershipMap&) = delete;
    OwnershipMap& operator=(const OwnershipMap&) = delete;

    // False when p cannot be mapped (bad address, or no memory for a node). p must not be in the map.
    bool Insert(const void* p) { return Insert(reinterpret_cast<uintptr_t>(p)); }
    // True when p was in the map (and is no longer).
    bool Remove(const void* p) { return Remove(reinterpret_cast<uintptr_t>(p)); }
    bool Contains(const void* p) const { return Contains(reinterpret_cast<uintptr_t>(p)); }

    // Bytes held by the table's chunks and directory nodes.
    size_t GetNodeBytes() const { return m_NodeBytes; }

    static constexpr int kChunkShift = 22;
    static constexpr int kMiddleBits = 13;
    static constexpr int kTopBits = OwnershipMapLayout::kAddressBits - kChunkShift - kMiddleBits;   // 12
    static constexpr size_t kChunkWords = (size_t(1) << (kChunkShift - OwnershipMapLayout::kUnitShift)) / 64;

private:
    struct Chunk
    {
        uint64_t bits[kChunkWords];
        uint32_t count;
    };
    struct Middle
    {
        Chunk* chunks[size_t(1) << kMiddleBits];
        uint32_t count;
    };
    struct Top
    {
        Middle* middles[size_t(1) << kTopBits];
        uint32_t count;
    };

    // The common cases inline (the chunk exists; it stays non-empty); node changes out of line.
    bool Insert(uintptr_t address)
    {
        if (IsBlockAddress(address) && m_Top != nullptr)
            if (Middle* middle = m_Top->middles[TopIndex(address)])
                if (Chunk* chunk = middle->chunks[MiddleIndex(address)])
                {
                    uint64_t& word = chunk->bits[WordIndex(address)];
                    const uint64_t bit = Bit(address);
                    if ((word & bit) == 0)
                    {
                        word |= bit;
                        chunk->count++;
                    }
                    return true;
                }
        return InsertSlow(address);
    }
    bool Remove(uintptr_t address)
    {
        if (IsBlockAddress(address) && m_Top != nullptr)
            if (Middle* middle = m_Top->middles[TopIndex(address)])
                if (Chunk* chunk = middle->chunks[MiddleIndex(address)]; chunk != nullptr && chunk->count > 1)
                {
                    uint64_t& word = chunk->bits[WordIndex(address)];
                    const uint64_t bit = Bit(address);
                    if ((word & bit) == 0)
                        return false;
                    word &= ~bit;
                    chunk->count--;
                    return true;
                }
        return RemoveSlow(address);
    }
    bool InsertSlow(uintptr_t address);
    bool RemoveSlow(uintptr_t address);
    bool Contains(uintptr_t address) const
    {
        if (!IsBlockAddress(address) || m_Top == nullptr)
            return false;
        const Middle* middle = m_Top->middles[TopIndex(address)];
        if (middle == nullptr)
            return false;
        const Chunk* chunk = middle->chunks[MiddleIndex(address)];
        return chunk != nullptr && (chunk->bits[WordIndex(address)] & Bit(address)) != 0;
    }

    static bool IsBlockAddress(uintptr_t address)
    {
        return (address & ((uintptr_t(1) << OwnershipMapLayout::kUnitShift) - 1)) == 0 && (address >> OwnershipMapLayout::kAddressBits) == 0;
    }
    static size_t TopIndex(uintptr_t address) { return address >> (kChunkShift + kMiddleBits); }
    static size_t MiddleIndex(uintptr_t address) { return (address >> kChunkShift) & ((size_t(1) << kMiddleBits) - 1); }
    static size_t WordIndex(uintptr_t address) { return (address >> (OwnershipMapLayout::kUnitShift + 6)) & (kChunkWords - 1); }
    static uint64_t Bit(uintptr_t address) { return uint64_t(1) << ((address >> OwnershipMapLayout::kUnitShift) & 63); }

    template<class T> T* NewNode(T*& spare);
    template<class T> void RetireNode(T* node, T*& spare);

    Top* m_Top = nullptr;
    size_t m_NodeBytes = 0;
    Top* m_SpareTop = nullptr;
    Middle* m_SpareMiddle = nullptr;
    Chunk* m_SpareChunk = nullptr;
};

// Lock-free map for allocators without a lock: bits are set and cleared atomically, nodes are
// created by compare-and-swap and only freed with the map (their number is bounded by the
// address ranges the heap has ever used). A block's bit is set after it was obtained and cleared
// before it is released, so a reader that was handed the pointer sees it set. The process-wide
// maps are never destroyed: late releases during exit still find them.
class ConcurrentOwnershipMap
{
public:
    constexpr ConcurrentOwnershipMap() = default;
    // Only when no other thread uses the map any more.
    ~ConcurrentOwnershipMap();
    ConcurrentOwnershipMap(const ConcurrentOwnershipMap&) = delete;
    ConcurrentOwnershipMap& operator=(const ConcurrentOwnershipMap&) = delete;

    bool Insert(const void* p) { return Insert(reinterpret_cast<uintptr_t>(p)); }
    void Remove(const void* p) { Remove(reinterpret_cast<uintptr_t>(p)); }
    bool Contains(const void* p) const { return Contains(reinterpret_cast<uintptr_t>(p)); }

private:
    bool Insert(uintptr_t address);
    void Remove(uintptr_t address);
    bool Contains(uintptr_t address) const;

    struct Node;
    struct Leaf;
    std::atomic<Node*> m_Root{nullptr};
};
