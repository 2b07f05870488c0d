/*
 * Turns a tree of one-parameter blends into a flat list of weighted clips. The create functions
 * allocate the records up front and release their partial work when an allocation fails.
 * EvaluateBlendTree then makes one forward pass over the nodes, handing each node's weight down to
 * its children and collecting leaves as it meets them. That pass, like the recursion behind
 * MaxActiveLeaves, relies on children having higher indices than their parents, so links to the
 * same or an earlier node are ignored.
 */
#include "Runtime/torvane/BlendTree.h"

#include "Runtime/torvane/Internal/BlendWeights.h"
#include "Runtime/torvane/ValueSet.h"

#include <cmath>

namespace torvane
{
// ---- Records --------------------------------------------------------------------------------

BlendTreeValues* CreateBlendTreeValues(const BlendTreeDefinition& tree, memory::Allocator& allocator)
{
    BlendTreeValues* values = NewRecord<BlendTreeValues>(allocator, 4);
    if (values == nullptr)
        return nullptr;
    // A tree without a parameter layout is not an error: its record simply has no value set, and
    // Parameter then reads 0.
    values->m_Values = nullptr;
    if (const ValueArrayConstant* layout = tree.m_Parameters.Get())
    {
        values->m_Values = CreateValueSet(layout, allocator);
        if (values->m_Values == nullptr)
        {
            DeleteRecord(values, allocator);
            return nullptr;
        }
    }
    return values;
}

void DestroyBlendTreeValues(BlendTreeValues* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // The contents go before the record, because the pointer to them is read from it.
    DestroyValueSet(values->m_Values, allocator);
    DeleteRecord(values, allocator);
}

BlendNodeWeights* CreateBlendNodeWeights(const BlendTreeDefinition& tree, memory::Allocator& allocator)
{
    BlendNodeWeights* weights = NewRecord<BlendNodeWeights>(allocator, 4);
    if (weights == nullptr)
        return nullptr;
    weights->m_Weights = NewRecordArray<float>(allocator, tree.m_NodeCount, 4);
    // A null array is a failure only when entries were asked for; a tree without nodes still gets
    // a valid record.
    if (tree.m_NodeCount != 0 && weights->m_Weights == nullptr)
    {
        DeleteRecord(weights, allocator);
        return nullptr;
    }
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        weights->m_Weights[i] = 0.0f;
    return weights;
}

void DestroyBlendNodeWeights(BlendNodeWeights* weights, memory::Allocator& allocator)
{
    if (weights == nullptr)
        return;
    DeleteRecord(weights->m_Weights, allocator);
    DeleteRecord(weights, allocator);
}

// The tree plays no part here: capacity alone sets the size, so one list can serve several trees
// if it is large enough for the largest.
BlendLeafList* CreateBlendLeafList(const BlendTreeDefinition&, uint32_t capacity, memory::Allocator& allocator)
{
    BlendLeafList* list = NewRecord<BlendLeafList>(allocator, 4);
    if (list == nullptr)
        return nullptr;
    list->m_Leaves = NewRecordArray<BlendLeaf>(allocator, capacity, 4);
    if (capacity != 0 && list->m_Leaves == nullptr)
    {
        DeleteRecord(list, allocator);
        return nullptr;
    }
    for (uint32_t i = 0; i < capacity; ++i)
        list->m_Leaves[i] = BlendLeaf {0.0f, 0, false};
    list->m_Capacity = capacity;
    list->m_Duration = 0.0f;
    return list;
}

void DestroyBlendLeafList(BlendLeafList* list, memory::Allocator& allocator)
{
    if (list == nullptr)
        return;
    DeleteRecord(list->m_Leaves, allocator);
    DeleteRecord(list, allocator);
}

// ---- Weights --------------------------------------------------------------------------------

namespace
{
    // Null for an index outside the tree or a missing node array, so callers need only one test.
    const BlendTreeNodeDefinition* NodeAt(const BlendTreeDefinition& tree, uint32_t index)
    {
        const OffsetPtr<BlendTreeNodeDefinition>* nodes = tree.m_NodeArray.Get();
        return nodes != nullptr && index < tree.m_NodeCount ? nodes[index].Get() : nullptr;
    }

    // The clip index alone decides: a node with a clip is evaluated as a leaf even if it also
    // lists children.
    bool IsLeaf(const BlendTreeNodeDefinition& node) { return node.m_ClipIndex != -1; }

    // Children come after their parents: descending only to later nodes keeps a damaged tree
    // from looping.
    uint32_t MaxActiveLeavesOfNode(const BlendTreeDefinition& tree, uint32_t index)
    {
        const BlendTreeNodeDefinition* node = NodeAt(tree, index);
        if (node == nullptr)
            return 0;
        uint32_t result = IsLeaf(*node) ? 1 : 0, previous = 0;
        const uint32_t* children = node->m_ChildIndices.Get();
        for (uint32_t k = 0; children != nullptr && k < node->m_ChildCount; ++k)
        {
            const uint32_t depth = children[k] > index ? MaxActiveLeavesOfNode(tree, children[k]) : 0;
            // Only two neighbouring children can carry weight together, so the bound is the
            // largest sum of adjacent children, not the sum of all. Children with bounds 1, 2 and
            // 1 give sums 1, 3 and 3, hence 3.
            if (depth + previous > result)
                result = depth + previous;
            previous = depth;
        }
        return result;
    }

    float Parameter(const BlendTreeDefinition& tree, const BlendTreeValues& values, uint32_t id)
    {
        const ValueArrayConstant* layout = tree.m_Parameters.Get();
        const int32_t found = FindValueIndex(layout, id);
        if (found < 0 || values.m_Values == nullptr)
            return 0.0f;
        // The position found in the layout is not the position of the value: m_Index gives the
        // slot among the floats, and a slot outside the set reads as 0.
        const uint32_t slot = layout->m_ValueArray[found].m_Index;
        return slot < values.m_Values->m_FloatCount ? values.m_Values->m_FloatValues[slot] : 0.0f;
    }
}

uint32_t MaxActiveLeaves(const BlendTreeDefinition& tree)
{
    return tree.m_NodeCount == 0 ? 0 : MaxActiveLeavesOfNode(tree, 0);
}

float BlendWeight1D(const float* thresholds, uint32_t count, uint32_t index, float x) { return Weight1DOf(thresholds, count, index, x); }

void EvaluateBlendTree(const BlendTreeDefinition& tree, const BlendTreeValues& values, BlendLeafList& list, BlendNodeWeights& weights)
{
    // Only the clip index is reset. Weights and flags of unused entries may be left from an
    // earlier call, so readers must check for -1 first.
    for (uint32_t i = 0; i < list.m_Capacity; ++i)
        list.m_Leaves[i].m_ClipIndex = -1;
    list.m_Duration = 0.0f;
    uint32_t entries = 0;
    if (tree.m_NodeCount != 0 && tree.m_NodeArray.Get() != nullptr)
    {
        float* weight = weights.m_Weights;
        // The root carries the whole blend. The array must hold one entry for each node of this
        // same tree.
        weight[0] = 1.0f;
        for (uint32_t j = 1; j < tree.m_NodeCount; ++j)
            weight[j] = 0.0f;   // a node no parent reaches gets nothing
        // Ascending order makes a node's weight final before it is used, since only earlier nodes
        // write to it.
        for (uint32_t j = 0; j < tree.m_NodeCount; ++j)
        {
            const BlendTreeNodeDefinition* node = NodeAt(tree, j);
            if (node == nullptr)
                continue;
            if (IsLeaf(*node))
            {
                // When the list is full, a further leaf is dropped together with its share of the
                // duration.
                if (weight[j] > 0.0f && entries < list.m_Capacity)
                {
                    list.m_Leaves[entries++] = BlendLeaf {weight[j], node->m_ClipIndex, node->m_Duration < 0.0f};
                    // The magnitude is summed and the sign survives only in the flag: a duration
                    // of -2 at weight 0.25 adds 0.5.
                    list.m_Duration += std::fabs(node->m_Duration) * weight[j];
                }
                continue;
            }
            const uint32_t count = node->m_ChildCount;
            const uint32_t* children = node->m_ChildIndices.Get();
            const float* thresholds = node->m_Thresholds.Get();
            // This also protects thresholds[count - 1] below, which needs at least one child. The
            // weight of a node skipped here reaches no leaf, so the listed weights then sum to
            // less than 1.
            if (count == 0 || children == nullptr || thresholds == nullptr)
                continue;
            // Clamped to the thresholds (a parameter that is not a number takes the last).
            const float x = ClampToThresholds(Parameter(tree, values, node->m_ParameterID), thresholds[0], thresholds[count - 1]);
            // Weights multiply on the way down. With 0.5 at this node, thresholds 0 and 1 and x =
            // 0.25, the two children get 0.375 and 0.125.
            for (uint32_t k = 0; k < count; ++k)
                if (children[k] > j && children[k] < tree.m_NodeCount)
                    weight[children[k]] = Weight1DOf(thresholds, count, k, x) * weight[j];
        }
    }
    // Tests the entry count rather than the sum, so contributing clips of zero length still give a
    // duration of 0.
    if (entries == 0)
        list.m_Duration = 1.0f;
}
}
