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

namespace
{
    template<class T>
    T* NewNode(size_t& nodeBytes)
    {
        T* node = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
        if (node != nullptr)
            nodeBytes += sizeof(T);
        return node;
    }

    template<class T>
    void DeleteNode(T* node, size_t& nodeBytes)
    {
        nodeBytes -= sizeof(T);
        LowLevelAllocator::Free(node);
    }
}

OwnershipMap::~OwnershipMap()
{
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
                if (c != nullptr)
                    DeleteNode(static_cast<Leaf*>(c), m_NodeBytes);
            DeleteNode(level3, m_NodeBytes);
        }
        DeleteNode(level2, m_NodeBytes);
    }
    DeleteNode(m_Root, m_NodeBytes);
}

// Frees the nodes of path[0 ... deepest] whose count is zero, deepest first, and clears the
// slots that pointed at them. Nodes made for an insertion that failed have count zero too.
void OwnershipMap::PruneEmpty(Node* const* path, int deepest, const OwnershipMapLayout::Index& index)
{
    for (int level = deepest; level >= 0; --level)
    {
        if (path[level]->count != 0)
            return;
        if (level > 0)
            path[level - 1]->children[index.level[level - 1]] = nullptr;
        else
            m_Root = nullptr;
        DeleteNode(path[level], m_NodeBytes);
    }
}

bool OwnershipMap::Insert(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index))
        return false;
    if (m_Root == nullptr && (m_Root = NewNode<Node>(m_NodeBytes)) == nullptr)
        return false;

    Node* path[3] = {m_Root, nullptr, nullptr};
    for (int level = 0; level < 2; ++level)
    {
        void*& slot = path[level]->children[index.level[level]];
        if (slot == nullptr && (slot = NewNode<Node>(m_NodeBytes)) == nullptr)
        {
            PruneEmpty(path, level, index);
            return false;
        }
        path[level + 1] = static_cast<Node*>(slot);
    }
    void*& leafSlot = path[2]->children[index.level[2]];
    if (leafSlot == nullptr && (leafSlot = NewNode<Leaf>(m_NodeBytes)) == nullptr)
    {
        PruneEmpty(path, 2, index);
        return false;
    }

    Leaf* leaf = static_cast<Leaf*>(leafSlot);
    for (Node* node : path)
        node->count++;
    leaf->count++;
    leaf->bits[index.word] |= index.bit;
    return true;
}

void OwnershipMap::Remove(uintptr_t p)
{
    Index index;
    if (!Decompose(p, index) || m_Root == nullptr)
        return;
    Node* path[3] = {m_Root, nullptr, nullptr};
    for (int level = 0; level < 2; ++level)
    {
        path[level + 1] = static_cast<Node*>(path[level]->children[index.level[level]]);
        if (path[level + 1] == nullptr)
            return;
    }
    Leaf* leaf = static_cast<Leaf*>(path[2]->children[index.level[2]]);
    if (leaf == nullptr || (leaf->bits[index.word] & index.bit) == 0)
        return;

    leaf->bits[index.word] &= ~index.bit;
    if (--leaf->count == 0)
    {
        path[2]->children[index.level[2]] = nullptr;
        DeleteNode(leaf, m_NodeBytes);
    }
    for (Node* node : path)
        node->count--;
    PruneEmpty(path, 2, index);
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
