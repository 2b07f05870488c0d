#include "Runtime/torvane/Internal/FlatState.h"

#include "Runtime/torvane/BlendTree.h"
#include "Runtime/torvane/Internal/BlendWeights.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "Runtime/torvane/ValueSet.h"

#include <cmath>

namespace torvane
{
namespace
{
    // 1 / d where q / d equals q * (1 / d) for every q: d a power of two whose reciprocal is a
    // normal float (both then round the same exact value); 0 otherwise.
    float ExactReciprocal(float d)
    {
        int exponent = 0;
        const float mantissa = std::frexp(d, &exponent);
        if (!std::isnormal(d) || std::fabs(mantissa) != 0.5f)
            return 0.0f;
        const float reciprocal = 1.0f / d;
        return std::isnormal(reciprocal) ? reciprocal : 0.0f;
    }

    // The tree's float slot a node's parameter reads and the layout entry whose controller value
    // the walk copies into it last; false when no entry writes the slot (the walk would read what
    // the set's values were left holding, which the flat form does not keep).
    bool FindParameterSource(const BlendTreeDefinition& tree, const BlendTreeValues& values, uint32_t id, FlatBlendTree& flat)
    {
        const ValueArrayConstant* layout = tree.m_Parameters.Get();
        const int32_t found = FindValueIndex(layout, id);
        if (found < 0 || values.m_Values == nullptr)
        {
            flat.m_ReadsParameter = 0;
            return true;
        }
        const ValueConstant* entries = layout->m_ValueArray.Get();
        const uint32_t slot = entries[found].m_Index;
        if (slot >= values.m_Values->m_FloatCount)
        {
            flat.m_ReadsParameter = 0;
            return true;
        }
        int32_t writer = -1;
        for (uint32_t p = 0; p < layout->m_Count; ++p)
            if (entries[p].m_Type == kFloatType && entries[p].m_Index == slot)
                writer = static_cast<int32_t>(p);
        if (writer < 0)
            return false;
        flat.m_ReadsParameter = 1;
        flat.m_ParameterID = entries[writer].m_ID;
        return true;
    }
}

void FlattenTransition(const TransitionDefinition* transition, FlatTransition& flat)
{
    flat = FlatTransition {};
    if (transition == nullptr || transition->m_ConditionCount > kFlatExitTimes)
        return;
    const OffsetPtr<ConditionDefinition>* conditions = transition->m_ConditionArray.Get();
    if (transition->m_ConditionCount != 0 && conditions == nullptr)
        return;
    for (uint32_t i = 0; i < transition->m_ConditionCount; ++i)
    {
        const ConditionDefinition* condition = conditions[i].Get();
        if (condition == nullptr || condition->m_ConditionMode != kConditionExitTime)
            return;
        flat.m_ExitTimes[i] = condition->m_ExitTime;
    }
    flat.m_ConditionCount = transition->m_ConditionCount;
    flat.m_DestinationState = transition->m_DestinationState;
    flat.m_Duration = transition->m_TransitionDuration;
    flat.m_Offset = transition->m_TransitionOffset;
    flat.m_Atomic = transition->m_Atomic;
    flat.m_Flat = 1;
}

uint32_t FlatMachineMotionSets(const StateMachineDefinition& definition, const StateMachineScratch& scratch)
{
    const uint32_t sets = definition.m_MotionSetCount;
    if (definition.m_AnyStateTransitionCount != 0 || definition.m_StateCount == 0 || sets == 0 || scratch.m_StateCount != definition.m_StateCount ||
        definition.m_StateArray.IsNull() || scratch.m_States == nullptr)
        return 0;
    for (uint32_t s = 0; s < definition.m_StateCount; ++s)
    {
        const StateDefinition* state = definition.m_StateArray[s].Get();
        const StateScratch* stateScratch = scratch.m_States[s];
        if (state == nullptr || stateScratch == nullptr || state->m_MotionSetCount != sets || stateScratch->m_MotionSetCount != sets ||
            stateScratch->m_Flat == nullptr || stateScratch->m_TransitionCount != state->m_TransitionCount)
            return 0;
        for (uint32_t set = 0; set < sets; ++set)
            if (stateScratch->m_Flat[set].m_ChildCount == 0)
                return 0;
        for (uint32_t i = 0; i < stateScratch->m_TransitionCount; ++i)
            if (stateScratch->m_FlatTransitions == nullptr || stateScratch->m_FlatTransitions[i].m_Flat == 0)
                return 0;
    }
    return sets;
}

void FlattenBlendTree(const StateDefinition& state, uint32_t set, const BlendTreeDefinition& tree, const BlendTreeValues& values,
                      const BlendLeafList& list, FlatBlendTree& flat)
{
    flat = FlatBlendTree {};
    const OffsetPtr<BlendTreeNodeDefinition>* nodes = tree.m_NodeArray.Get();
    const BlendTreeNodeDefinition* root = nodes != nullptr && tree.m_NodeCount != 0 ? nodes[0].Get() : nullptr;
    if (root == nullptr || root->m_ClipIndex != -1)
        return;
    const uint32_t count = root->m_ChildCount;
    const uint32_t* children = root->m_ChildIndices.Get();
    const float* thresholds = root->m_Thresholds.Get();
    // Node 0 over nodes 1 .. count, every one a leaf: the walk reaches them in child order.
    if (count == 0 || count > kFlatTreeChildren || count + 1 != tree.m_NodeCount || children == nullptr || thresholds == nullptr)
        return;
    int32_t clips[kFlatTreeChildren];
    for (uint32_t k = 0; k < count; ++k)
    {
        const BlendTreeNodeDefinition* leaf = children[k] == k + 1 ? nodes[k + 1].Get() : nullptr;
        if (leaf == nullptr || leaf->m_ClipIndex == -1)
            return;
        flat.m_Thresholds[k] = thresholds[k];
        flat.m_Durations[k] = std::fabs(leaf->m_Duration);
        flat.m_Negative[k] = leaf->m_Duration < 0.0f ? 1 : 0;
        clips[k] = leaf->m_ClipIndex;
    }
    for (uint32_t k = 0; k < count; ++k)
    {
        flat.m_AboveScale[k] = k + 1 < count ? ExactReciprocal(thresholds[k] - thresholds[k + 1]) : 0.0f;
        flat.m_BelowScale[k] = k > 0 ? ExactReciprocal(thresholds[k] - thresholds[k - 1]) : 0.0f;
    }
    if (!FindParameterSource(tree, values, root->m_ParameterID, flat))
        return;

    // Each child's clip at its first place in the set's leaf entry. The walk looks for a clip
    // after the previous match, so the first places must rise in child order for every subset of
    // children to find the same places.
    const LeafEntry* leafEntries = state.m_LeafArray.Get();
    const LeafEntry* leafEntry = leafEntries != nullptr && set < state.m_LeafCount ? &leafEntries[set] : nullptr;
    const uint32_t* clipIDs = leafEntry != nullptr ? leafEntry->m_ClipIDs.Get() : nullptr;
    const uint32_t clipCount = clipIDs != nullptr ? leafEntry->m_Count : 0;
    int64_t last = -1;
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t position = 0;
        while (position < clipCount && clipIDs[position] != static_cast<uint32_t>(clips[k]))
            ++position;
        if (position == clipCount)
            continue;   // never matched: the walk skips it
        if (static_cast<int64_t>(position) <= last)
            return;
        last = position;
        flat.m_HasLeaf[k] = 1;
        flat.m_LeafIndex[k] = leafEntry->m_BaseIndex + position;
    }
    flat.m_Capacity = list.m_Capacity;
    flat.m_ChildCount = count;
}

void ResolveFlatParameter(FlatBlendTree& flat, const ValueArrayConstant* layout)
{
    flat.m_Resolved = 1;
    flat.m_Layout = layout;
    flat.m_FloatSlot = kFlatNoSlot;
    const ValueConstant* entries = layout != nullptr ? layout->m_ValueArray.Get() : nullptr;
    const uint32_t count = entries != nullptr ? layout->m_Count : 0;
    for (uint32_t e = 0; e < count; ++e)
    {
        if (entries[e].m_ID != flat.m_ParameterID)
            continue;
        if (entries[e].m_Type == kFloatType)
            flat.m_FloatSlot = entries[e].m_Index;
        return;   // the first entry of the identifier counts
    }
}
}
