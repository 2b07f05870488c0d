#pragma once
// What a state's update re-derives from the definitions, laid out flat when the state's scratch
// is built: its transitions whose conditions are all exit times (FlatTransition), and its motion
// sets' blend trees of the common shape (FlatBlendTree). Whatever is not of these shapes keeps
// the general path, which stays the reference: both give the same results, bit for bit.
//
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
        // Where a weight's divisor (own - next threshold, own - previous) is a power of two the
        // quotient is the product with its reciprocal, bit for bit: the scale, else 0 (divide).
        float m_AboveScale[kFlatTreeChildren];
        float m_BelowScale[kFlatTreeChildren];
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

    inline constexpr uint32_t kFlatExitTimes = 4;

    // One transition of a state whose conditions are all exit times (at most kFlatExitTimes):
    // the values its test and its start read. One per transition of the state, in order.
    struct FlatTransition
    {
        uint8_t m_Flat;                             // 0: the transition takes the general test
        uint32_t m_ConditionCount;                  // 0: it never starts
        float m_ExitTimes[kFlatExitTimes];
        uint32_t m_DestinationState;
        float m_Duration;
        float m_Offset;
        uint8_t m_Atomic;                           // uninterruptible
    };

    // Fills flat from the transition (null: the general test, which finds no transition).
    void FlattenTransition(const TransitionDefinition* transition, FlatTransition& flat);

    // The motion set count every state of the machine shares when each state's scratch laid out
    // all its sets' trees and all its transitions flat and the machine has no any-state
    // transitions (StateMachineScratch::m_FlatMotionSets); 0 when anything else is present.
    uint32_t FlatMachineMotionSets(const StateMachineDefinition& definition, const StateMachineScratch& scratch);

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
        // Weight1DOf, with the exact products where the flattening found them.
        const auto weightOf = [&](uint32_t k) {
            const float own = thresholds[k];
            if (x >= own)
            {
                if (k + 1 == count)
                    return 1.0f;
                const float next = thresholds[k + 1];
                if (x > next)
                    return 0.0f;
                if (next == own)
                    return 0.0f;
                return flat.m_AboveScale[k] != 0.0f ? (x - next) * flat.m_AboveScale[k] : (x - next) / (own - next);
            }
            if (k == 0)
                return 1.0f;
            const float before = thresholds[k - 1];
            if (x < before)
                return 0.0f;
            return flat.m_BelowScale[k] != 0.0f ? (x - before) * flat.m_BelowScale[k] : (x - before) / (own - before);
        };
        uint32_t* leafIndices = out.m_LeafIndices;
        float* weights = out.m_Weights;
        uint8_t* reverse = out.m_Reverse;
        uint32_t entries = 0, written = out.m_Count;
        float duration = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float w = weightOf(k);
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
    struct RecordDefaults<FlatTransition>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(FlatTransition& flat) { flat = FlatTransition {}; }
    };
    template<>
    struct RecordDefaults<FlatBlendTree>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(FlatBlendTree& flat) { flat = FlatBlendTree {}; }
    };
}
