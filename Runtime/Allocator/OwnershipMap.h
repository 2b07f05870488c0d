#pragma once
// Which 16-byte-aligned addresses are live blocks of one allocator: one bit per 16-byte unit of
// the address space, in a four-level radix tree (three pointer levels and a bit-word leaf), so
// that "does this allocator own p?" is four indexed loads and never a search.
//
// 64-bit layout: user-space pointers on x86-64 Linux lie below 2^47. The 43 bits above the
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

// Counted map: a node leaves the tree when nothing is registered beneath it any more. Not thread-safe: the owning allocator calls it under its lock.
// Nodes are large on 64-bit (16 KiB for a pointer level), so the last node to leave each level
// is kept as a spare instead of being freed: a block allocated and released over and over (the
// commonest pattern) would otherwise allocate and zero three nodes every time. A node leaves the
// tree only when everything beneath it is gone, so a spare is already zero-filled. Spares are
// not part of GetNodeBytes; they are freed with the map.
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

    // Bytes held by the tree's nodes.
    size_t GetNodeBytes() const { return m_NodeBytes; }

private:
    bool Insert(uintptr_t address);
    bool Remove(uintptr_t address);
    bool Contains(uintptr_t address) const;

    struct Node;
    struct Leaf;
    void PruneEmpty(Node* const* path, int deepest, const OwnershipMapLayout::Index& index);

    template<class T> T* NewNode(T*& spare);
    template<class T> void RetireNode(T* node, T*& spare);

    Node* m_Root = nullptr;
    size_t m_NodeBytes = 0;
    Node* m_SpareNodes[3] = {nullptr, nullptr, nullptr};   // one per pointer level
    Leaf* m_SpareLeaf = nullptr;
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
