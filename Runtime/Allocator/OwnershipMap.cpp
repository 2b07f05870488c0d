/*
 * Records which 16-byte-aligned addresses are live blocks, in two maps made of zero-filled nodes.
 * OwnershipMap's inline Insert and Remove fall through to the slow functions here when a node may
 * have to be added or emptied, and its per-node counts decide when a node leaves the table.
 * ConcurrentOwnershipMap walks three levels of atomic child pointers to a leaf of bits, adding
 * nodes by compare-and-swap. It never unlinks a node before its destructor, so its readers need no
 * lock.
 */
#include "Runtime/Allocator/OwnershipMap.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

using namespace OwnershipMapLayout;

// ---------------------------------------------------------------------------------------------
// OwnershipMap

template<class T>
T* OwnershipMap::NewNode(T*& spare)
{
    // Takes the spare without clearing it, which works only because a retired node has a zero
    // count and no bit or child pointer left.
    T* node = spare;
    if (node != nullptr)
        spare = nullptr;
    else if ((node = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)))) == nullptr)
        return nullptr;
    // A reused spare is added as well, since RetireNode subtracted its size when it was set aside.
    m_NodeBytes += sizeof(T);
    return node;
}

// Leaves the parent's slot untouched: the caller must null it, or the table would still reach a
// node that is now a spare or freed.
template<class T>
void OwnershipMap::RetireNode(T* node, T*& spare)
{
    // Only empty nodes retire: all zero, ready to be a spare.
    m_NodeBytes -= sizeof(T);
    if (spare == nullptr)
        spare = node;
    else
        LowLevelAllocator::Free(node);
}

// Spares are no longer linked from the table, so freeing both frees no node twice. Chunks are
// freed even if bits are still set; the blocks those bits stand for are not touched.
OwnershipMap::~OwnershipMap()
{
    LowLevelAllocator::Free(m_SpareTop);
    LowLevelAllocator::Free(m_SpareMiddle);
    LowLevelAllocator::Free(m_SpareChunk);
    if (m_Top == nullptr)
        return;
    for (Middle* middle : m_Top->middles)
    {
        if (middle == nullptr)
            continue;
        for (Chunk* chunk : middle->chunks)
            LowLevelAllocator::Free(chunk);
        LowLevelAllocator::Free(middle);
    }
    LowLevelAllocator::Free(m_Top);
}

// Builds the missing part of the path to p, then sets its bit. For p = 0x400410 the top index is
// 0, the middle index 1 (the second 4 MiB), the word 1 and the bit 1. On failure it takes back the
// nodes it added, so no empty node stays in the table.
bool OwnershipMap::InsertSlow(uintptr_t p)
{
    if (!IsBlockAddress(p))
        return false;
    bool newTop = false;
    if (m_Top == nullptr)
    {
        if ((m_Top = NewNode(m_SpareTop)) == nullptr)
            return false;
        newTop = true;
    }
    Middle*& middle = m_Top->middles[TopIndex(p)];
    bool newMiddle = false;
    if (middle == nullptr)
    {
        if ((middle = NewNode(m_SpareMiddle)) == nullptr)
        {
            if (newTop)
            {
                RetireNode(m_Top, m_SpareTop);
                m_Top = nullptr;
            }
            return false;
        }
        m_Top->count++;
        newMiddle = true;
    }
    Chunk*& chunk = middle->chunks[MiddleIndex(p)];
    if (chunk == nullptr)
    {
        if ((chunk = NewNode(m_SpareChunk)) == nullptr)
        {
            // Only a middle node made by this call is empty here; an older one holds other chunks
            // and stays. Its slot lies inside the top node, so it is nulled before the top node
            // may be retired.
            if (newMiddle)
            {
                RetireNode(middle, m_SpareMiddle);
                middle = nullptr;
                if (--m_Top->count == 0)
                {
                    RetireNode(m_Top, m_SpareTop);
                    m_Top = nullptr;
                }
            }
            return false;
        }
        middle->count++;
    }
    uint64_t& word = chunk->bits[WordIndex(p)];
    const uint64_t bit = Bit(p);
    if ((word & bit) == 0)
    {
        word |= bit;
        chunk->count++;
    }
    return true;
}

// Remove handles chunks with more than one set bit inline, so a bit cleared here is normally the
// chunk's last.
bool OwnershipMap::RemoveSlow(uintptr_t p)
{
    if (!IsBlockAddress(p) || m_Top == nullptr)
        return false;
    Middle*& middle = m_Top->middles[TopIndex(p)];
    if (middle == nullptr)
        return false;
    Chunk*& chunk = middle->chunks[MiddleIndex(p)];
    if (chunk == nullptr)
        return false;
    uint64_t& word = chunk->bits[WordIndex(p)];
    const uint64_t bit = Bit(p);
    if ((word & bit) == 0)
        return false;
    word &= ~bit;
    if (--chunk->count != 0)
        return true;

    // Emptiness travels upwards: chunk, middle, top, stopping at the first node still in use. Each
    // slot is cleared while its parent is still held, which also leaves the parent all zero for
    // reuse as a spare.
    RetireNode(chunk, m_SpareChunk);
    chunk = nullptr;
    if (--middle->count != 0)
        return true;
    RetireNode(middle, m_SpareMiddle);
    middle = nullptr;
    if (--m_Top->count != 0)
        return true;
    RetireNode(m_Top, m_SpareTop);
    m_Top = nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------------
// ConcurrentOwnershipMap

struct ConcurrentOwnershipMap::Leaf
{
    // Sixteen words of 64 bits, one bit per 16 bytes, cover 16 KiB of addresses.
    std::atomic<uint64_t> bits[kLeafWords];
};

struct ConcurrentOwnershipMap::Node
{
    std::atomic<void*> children[kFanOut];
};

namespace
{
    // Returns the child in slot, creating it (zero-filled) when absent. A thread that loses the
    // race to install its node frees it and takes the winner's.
    template<class T>
    T* GetOrCreate(std::atomic<T*>& slotAsT, bool create)
    {
        T* child = slotAsT.load(std::memory_order_acquire);
        if (child != nullptr || !create)
            return child;
        T* fresh = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
        if (fresh == nullptr)
            return nullptr;
        // The release half publishes the zeroed node before others can follow the pointer. On
        // failure child receives the winner's node. The strong form matters: a spurious failure
        // would leave child null, which callers take for lack of memory.
        if (slotAsT.compare_exchange_strong(child, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            return fresh;
        LowLevelAllocator::Free(fresh);
        return child;
    }

    template<class T>
    std::atomic<T*>& SlotAs(std::atomic<void*>& slot)
    {
        static_assert(sizeof(std::atomic<T*>) == sizeof(std::atomic<void*>));
        return reinterpret_cast<std::atomic<T*>&>(slot);
    }
}

// Relaxed loads suffice below the root because no other thread may use the map by now.
ConcurrentOwnershipMap::~ConcurrentOwnershipMap()
{
    Node* root = m_Root.load(std::memory_order_acquire);
    if (root == nullptr)
        return;
    for (std::atomic<void*>& a : root->children)
    {
        Node* level2 = static_cast<Node*>(a.load(std::memory_order_relaxed));
        if (level2 == nullptr)
            continue;
        for (std::atomic<void*>& b : level2->children)
        {
            Node* level3 = static_cast<Node*>(b.load(std::memory_order_relaxed));
            if (level3 == nullptr)
                continue;
            for (std::atomic<void*>& c : level3->children)
                LowLevelAllocator::Free(c.load(std::memory_order_relaxed));
            LowLevelAllocator::Free(level3);
        }
        LowLevelAllocator::Free(level2);
    }
    LowLevelAllocator::Free(root);
}

// If a node cannot be allocated, those already installed stay: another thread may be using them,
// and a later Insert finds them.
bool ConcurrentOwnershipMap::Insert(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index))
        return false;
    Node* node = GetOrCreate(m_Root, true);
    // Two steps lead from the root to the third level, whose slot then selects the leaf. For p =
    // 0x4010 the level indexes are 0, 0 and 1, with word 0 and bit 1.
    for (int level = 0; level < 2 && node != nullptr; ++level)
        node = GetOrCreate(SlotAs<Node>(node->children[index.level[level]]), true);
    if (node == nullptr)
        return false;
    Leaf* leaf = GetOrCreate(SlotAs<Leaf>(node->children[index.level[2]]), true);
    if (leaf == nullptr)
        return false;
    // An atomic read-modify-write, so that threads changing other bits of the same word do not
    // lose each other's updates.
    leaf->bits[index.word].fetch_or(index.bit, std::memory_order_release);
    return true;
}

// Clears the bit but leaves an emptied leaf in place, since another thread may be reading it. An
// address without a leaf is ignored.
void ConcurrentOwnershipMap::Remove(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index))
        return;
    Node* node = m_Root.load(std::memory_order_acquire);
    for (int level = 0; level < 2 && node != nullptr; ++level)
        node = SlotAs<Node>(node->children[index.level[level]]).load(std::memory_order_acquire);
    if (node == nullptr)
        return;
    Leaf* leaf = SlotAs<Leaf>(node->children[index.level[2]]).load(std::memory_order_acquire);
    if (leaf != nullptr)
        leaf->bits[index.word].fetch_and(~index.bit, std::memory_order_release);
}

bool ConcurrentOwnershipMap::Contains(uintptr_t p) const
{
    Index index;
    if (!Decompose(p, index))
        return false;
    // Acquire loads pair with the compare-and-swap that installed each node, so its zeroed
    // contents are visible before they are read. A missing node on the way means that p is not
    // registered.
    Node* node = m_Root.load(std::memory_order_acquire);
    for (int level = 0; level < 2 && node != nullptr; ++level)
        node = SlotAs<Node>(node->children[index.level[level]]).load(std::memory_order_acquire);
    if (node == nullptr)
        return false;
    const Leaf* leaf = SlotAs<Leaf>(node->children[index.level[2]]).load(std::memory_order_acquire);
    return leaf != nullptr && (leaf->bits[index.word].load(std::memory_order_acquire) & index.bit) != 0;
}
