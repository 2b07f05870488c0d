#include "Runtime/Allocator/OwnershipMap.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

using namespace OwnershipMapLayout;

// ---------------------------------------------------------------------------------------------
// OwnershipMap

struct OwnershipMap::Leaf
{
    uint32_t count;
    uint64_t bits[kLeafWords];
};

struct OwnershipMap::Node
{
    uint32_t count;
    void* children[kFanOut];   // Node* above the last level, Leaf* on it
};

template<class T>
T* OwnershipMap::NewNode(T*& spare)
{
    T* node = spare;
    if (node != nullptr)
        spare = nullptr;
    else if ((node = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)))) == nullptr)
        return nullptr;
    m_NodeBytes += sizeof(T);
    return node;
}

template<class T>
void OwnershipMap::RetireNode(T* node, T*& spare)
{
    m_NodeBytes -= sizeof(T);
    if (spare == nullptr)
        spare = node;
    else
        LowLevelAllocator::Free(node);
}

OwnershipMap::~OwnershipMap()
{
    for (Node* spare : m_SpareNodes)
        LowLevelAllocator::Free(spare);
    LowLevelAllocator::Free(m_SpareLeaf);
    if (m_Root == nullptr)
        return;
    for (void* a : m_Root->children)
    {
        Node* level2 = static_cast<Node*>(a);
        if (level2 == nullptr)
            continue;
        for (void* b : level2->children)
        {
            Node* level3 = static_cast<Node*>(b);
            if (level3 == nullptr)
                continue;
            for (void* c : level3->children)
                LowLevelAllocator::Free(c);
            LowLevelAllocator::Free(level3);
        }
        LowLevelAllocator::Free(level2);
    }
    LowLevelAllocator::Free(m_Root);
}

// Each node counts what lies directly beneath it: a leaf its set bits, a pointer node its
// non-null children. A node whose count returns to zero leaves the tree, so a node exists exactly
// while blocks are registered beneath it.

// Detaches and retires the nodes of path[0 ... deepest] that became empty, deepest first.
void OwnershipMap::PruneEmpty(Node* const* path, int deepest, const OwnershipMapLayout::Index& index)
{
    for (int level = deepest; level >= 0; --level)
    {
        if (path[level]->count != 0)
            return;
        RetireNode(path[level], m_SpareNodes[level]);
        if (level == 0)
            m_Root = nullptr;
        else
        {
            path[level - 1]->children[index.level[level - 1]] = nullptr;
            path[level - 1]->count--;
        }
    }
}

bool OwnershipMap::Insert(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index))
        return false;
    if (m_Root == nullptr && (m_Root = NewNode(m_SpareNodes[0])) == nullptr)
        return false;

    Node* path[3] = {m_Root, nullptr, nullptr};
    for (int level = 0; level < 2; ++level)
    {
        void*& slot = path[level]->children[index.level[level]];
        if (slot == nullptr)
        {
            if ((slot = NewNode(m_SpareNodes[level + 1])) == nullptr)
            {
                PruneEmpty(path, level, index);
                return false;
            }
            path[level]->count++;
        }
        path[level + 1] = static_cast<Node*>(slot);
    }
    void*& leafSlot = path[2]->children[index.level[2]];
    if (leafSlot == nullptr)
    {
        if ((leafSlot = NewNode(m_SpareLeaf)) == nullptr)
        {
            PruneEmpty(path, 2, index);
            return false;
        }
        path[2]->count++;
    }

    Leaf* leaf = static_cast<Leaf*>(leafSlot);
    uint64_t& word = leaf->bits[index.word];
    if ((word & index.bit) == 0)
    {
        word |= index.bit;
        leaf->count++;
    }
    return true;
}

bool OwnershipMap::Remove(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index) || m_Root == nullptr)
        return false;
    Node* path[3] = {m_Root, nullptr, nullptr};
    for (int level = 0; level < 2; ++level)
    {
        path[level + 1] = static_cast<Node*>(path[level]->children[index.level[level]]);
        if (path[level + 1] == nullptr)
            return false;
    }
    Leaf* leaf = static_cast<Leaf*>(path[2]->children[index.level[2]]);
    if (leaf == nullptr || (leaf->bits[index.word] & index.bit) == 0)
        return false;

    leaf->bits[index.word] &= ~index.bit;
    if (--leaf->count == 0)
    {
        RetireNode(leaf, m_SpareLeaf);
        path[2]->children[index.level[2]] = nullptr;
        path[2]->count--;
        PruneEmpty(path, 2, index);
    }
    return true;
}

bool OwnershipMap::Contains(uintptr_t p) const
{
    Index index;
    if (!Decompose(p, index) || m_Root == nullptr)
        return false;
    const Node* level2 = static_cast<const Node*>(m_Root->children[index.level[0]]);
    if (level2 == nullptr)
        return false;
    const Node* level3 = static_cast<const Node*>(level2->children[index.level[1]]);
    if (level3 == nullptr)
        return false;
    const Leaf* leaf = static_cast<const Leaf*>(level3->children[index.level[2]]);
    return leaf != nullptr && (leaf->bits[index.word] & index.bit) != 0;
}

// ---------------------------------------------------------------------------------------------
// ConcurrentOwnershipMap

struct ConcurrentOwnershipMap::Leaf
{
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

bool ConcurrentOwnershipMap::Insert(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index))
        return false;
    Node* node = GetOrCreate(m_Root, true);
    for (int level = 0; level < 2 && node != nullptr; ++level)
        node = GetOrCreate(SlotAs<Node>(node->children[index.level[level]]), true);
    if (node == nullptr)
        return false;
    Leaf* leaf = GetOrCreate(SlotAs<Leaf>(node->children[index.level[2]]), true);
    if (leaf == nullptr)
        return false;
    leaf->bits[index.word].fetch_or(index.bit, std::memory_order_release);
    return true;
}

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
    Node* node = m_Root.load(std::memory_order_acquire);
    for (int level = 0; level < 2 && node != nullptr; ++level)
        node = SlotAs<Node>(node->children[index.level[level]]).load(std::memory_order_acquire);
    if (node == nullptr)
        return false;
    const Leaf* leaf = SlotAs<Leaf>(node->children[index.level[2]]).load(std::memory_order_acquire);
    return leaf != nullptr && (leaf->bits[index.word].load(std::memory_order_acquire) & index.bit) != 0;
}
