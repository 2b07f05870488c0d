#pragma once
// A motion set's blend tree laid out flat when a state's scratch is built, for the common shape
// (one 1D node over leaves only, at most kFlatTreeChildren of them): its thresholds, the leaves'
// durations and flags, the leaf index each child's clip takes in the set's leaf entry, and the
// controller parameter the node reads, so that an update computes the weights inline instead
// of walking the tree, copying the tree's parameters and searching the leaf entry. Trees of any
// other shape keep the general walk (EvaluateBlendTree), which stays the reference: both give
// the same leaves, weights, flags and duration, bit for bit.
//
// Lives in the state's scratch (StateScratch::m_Flat, one per motion set): one animator, one
// thread at a time.
#include "Runtime/torvane/Internal/BlendWeights.h"
#include "Runtime/torvane/Records.h"
#include "Runtime/torvane/StateMachineRecords.h"

#include <cstdint>

namespace torvane
{
    struct BlendTreeValues;
    struct BlendLeafList;

    inline constexpr uint32_t kFlatTreeChildren = 8;
    inline constexpr uint32_t kFlatNoSlot = 0xffffffffu;

    struct FlatBlendTree
    {
        uint32_t m_ChildCount;                      // 0: the set takes the general walk
        uint32_t m_Capacity;                        // the leaf list's: at most this many leaves count
        float m_Thresholds[kFlatTreeChildren];
        float m_Durations[kFlatTreeChildren];       // |duration| of each child's clip
        uint8_t m_Negative[kFlatTreeChildren];      // the child's duration is negative
        uint8_t m_HasLeaf[kFlatTreeChildren];       // the set's leaf entry holds the child's clip
        uint32_t m_LeafIndex[kFlatTreeChildren];    // then its leaf index
        uint8_t m_ReadsParameter;                   // 0: the node's parameter reads 0 whatever the controller holds
        uint32_t m_ParameterID;                     // the controller parameter's identifier
        // The parameter's float slot in the controller's values, resolved against the layout
        // last seen (the first update with a layout, and again when the layout changes).
        uint8_t m_Resolved;
        const ValueArrayConstant* m_Layout;
        uint32_t m_FloatSlot;                       // kFlatNoSlot: the layout has no float of that identifier
    };

    // Fills flat for the tree of one motion set of the state, whose records (values, list) were
    // made for it; m_ChildCount stays 0 when the tree is not of the flat shape, or when the flat
    // form could differ from the walk in any case (a parameter slot the tree's layout leaves
    // unwritten, clips the leaf entry holds out of the children's order).
    void FlattenBlendTree(const StateDefinition& state, uint32_t set, const BlendTreeDefinition& tree, const BlendTreeValues& values,
                          const BlendLeafList& list, FlatBlendTree& flat);

    // Finds the parameter's float slot in the controller's layout (the first entry of its
    // identifier; kFlatNoSlot when that entry is not a float or there is none) and keeps it with
    // the layout.
    void ResolveFlatParameter(FlatBlendTree& flat, const ValueArrayConstant* layout);

    // One update of a flattened set: appends its weighted leaves (weight times weight) to out
    // as EvaluateStateBlendTrees does, and returns the weighted duration of the blend. Inline:
    // it is the state machine's inner step.
    [[gnu::always_inline]] inline float EvaluateFlatBlendTree(FlatBlendTree& flat, const ValueArrayConstant* layout, const ValueSet* values, bool reverseState,
                                       float weight, StateLeafEntry& out)
    {
        float parameter = 0.0f;
        if (flat.m_ReadsParameter != 0)
        {
            if (flat.m_Resolved == 0 || flat.m_Layout != layout)
                ResolveFlatParameter(flat, layout);
            const float* floats = values != nullptr ? values->m_FloatValues.Get() : nullptr;
            if (floats != nullptr && flat.m_FloatSlot < values->m_FloatCount)
                parameter = floats[flat.m_FloatSlot];
        }
        const uint32_t count = flat.m_ChildCount, capacity = flat.m_Capacity;
        const float* thresholds = flat.m_Thresholds;
        const float x = ClampToThresholds(parameter, thresholds[0], thresholds[count - 1]);
        uint32_t* leafIndices = out.m_LeafIndices;
        float* weights = out.m_Weights;
        uint8_t* reverse = out.m_Reverse;
        uint32_t entries = 0, written = out.m_Count;
        float duration = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float w = Weight1DOf(thresholds, count, k, x);
            if (!(w > 0.0f) || entries >= capacity)
                continue;
            ++entries;
            duration += flat.m_Durations[k] * w;
            if (flat.m_HasLeaf[k] == 0)
                continue;
            leafIndices[written] = flat.m_LeafIndex[k];
            weights[written] = w * weight;
            reverse[written] = reverseState != (flat.m_Negative[k] != 0) ? 1 : 0;
            ++written;
        }
        out.m_Count = written;
        return entries == 0 ? 1.0f : duration;
    }

    template<>
    struct RecordDefaults<FlatBlendTree>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(FlatBlendTree& flat) { flat = FlatBlendTree {}; }
    };
}
