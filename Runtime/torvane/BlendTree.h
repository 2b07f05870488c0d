#pragma once
// Blend tree weights: from a BlendTreeDefinition (Records.h) and its parameter values, the
// clips that contribute, each with its weight, and the weighted duration of the blend. Each
// node blends its children along one float parameter (weights rising linearly from the
// neighbouring thresholds to 1 at a child's own); at most two neighbouring children of a node
// carry weight at once. The three records are made once per state and motion set with the
// caller's allocator; evaluating allocates nothing. Runtime records of one animator: one
// thread at a time.
#include "Runtime/torvane/Records.h"

#include <cstdint>

namespace torvane
{
    // The parameter values a tree's nodes read.
    struct BlendTreeValues
    {
        ValueSet* m_Values = nullptr;   // made for the tree's parameter layout; null without one
    };

    struct BlendNodeWeights
    {
        float* m_Weights = nullptr;     // one per node
    };

    // One contributing clip. 12 bytes.
    struct BlendLeaf
    {
        float m_Weight;
        int32_t m_ClipIndex;            // -1: an empty entry
        bool m_NegativeDuration;
    };

    struct BlendLeafList
    {
        BlendLeaf* m_Leaves = nullptr;  // m_Capacity entries, in node order, then empty ones
        uint32_t m_Capacity = 0;
        float m_Duration = 0.0f;        // the weighted sum of the contributing clips' |duration|
    };

    // Null when an allocation fails; the destroy operations accept null.
    BlendTreeValues* CreateBlendTreeValues(const BlendTreeDefinition& tree, memory::Allocator& allocator);
    void DestroyBlendTreeValues(BlendTreeValues* values, memory::Allocator& allocator);
    BlendNodeWeights* CreateBlendNodeWeights(const BlendTreeDefinition& tree, memory::Allocator& allocator);
    void DestroyBlendNodeWeights(BlendNodeWeights* weights, memory::Allocator& allocator);
    // capacity entries (weight 0, clip 0, flag false), duration 0. Builders pass 2 L (at least
    // 2), L the largest MaxActiveLeaves of the controller's trees.
    BlendLeafList* CreateBlendLeafList(const BlendTreeDefinition& tree, uint32_t capacity, memory::Allocator& allocator);
    void DestroyBlendLeafList(BlendLeafList* list, memory::Allocator& allocator);

    // The most clips that can contribute at once: 0 without nodes.
    uint32_t MaxActiveLeaves(const BlendTreeDefinition& tree);

    // The weight of child index among count children with increasing thresholds at parameter
    // x: 1 at its own threshold, falling linearly to 0 at the neighbouring ones (1 beyond the
    // first and last). Where a child's threshold equals the next child's and x equals both, the
    // child gets 0 and the later one takes the weight, so the children's weights still sum to 1.
    float BlendWeight1D(const float* thresholds, uint32_t count, uint32_t index, float x);

    // Fills the list with the leaves of weight above 0, in node order, and its duration (1 when
    // no leaf contributes). A node's parameter is clamped to its thresholds; a parameter the
    // layout lacks reads as 0 (builders never make one).
    void EvaluateBlendTree(const BlendTreeDefinition& tree, const BlendTreeValues& values, BlendLeafList& list, BlendNodeWeights& weights);
}
