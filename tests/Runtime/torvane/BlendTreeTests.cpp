// Blend tree weights: one-dimensional blends, clamping, single leaves, empty trees, nested
// trees whose entries' weights sum to 1, equal neighbouring thresholds, the largest number of
// contributing leaves, and no allocation while evaluating.
#include "Runtime/torvane/BlendTree.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace torvane;
using namespace TorvaneTest;

namespace
{
    // Nodes name their parameter by id, and the layout in Tree maps the id to a float slot.
    constexpr uint32_t kParameterA = 0x1111;
    constexpr uint32_t kParameterB = 0x2222;

    // Describes one node by value. Children are indices into the same list of specs, and
    // thresholds belong to them by position.
    struct NodeSpec
    {
        uint32_t parameter;
        std::vector<uint32_t> children;
        std::vector<float> thresholds;
        int32_t clip;        // -1: a blend node
        float duration;
    };

    // A tree whose records live in the holder; parameters A (float slot 0) and B (slot 1).
    struct Tree
    {
        explicit Tree(const std::vector<NodeSpec>& specs) : parameters({{kParameterA, 0, kFloatType, 0}, {kParameterB, 0, kFloatType, 1}})
        {
            const size_t count = specs.size();
            children.resize(count);
            thresholds.resize(count);
            nodes.reset(new BlendTreeNodeDefinition[count != 0 ? count : 1]);
            links.reset(new OffsetPtr<BlendTreeNodeDefinition>[count != 0 ? count : 1]);
            for (size_t i = 0; i < count; ++i)
            {
                // The node is pointed at these copies and not at the specs, which are often a
                // temporary that is gone once the constructor returns, as in Tree
                // tree(ThreeLeaves()).
                children[i] = specs[i].children;
                thresholds[i] = specs[i].thresholds;
                BlendTreeNodeDefinition& node = nodes[i];
                node.m_ParameterID = specs[i].parameter;
                node.m_ChildCount = static_cast<uint32_t>(children[i].size());
                node.m_ChildIndices.Set(children[i].empty() ? nullptr : children[i].data());
                node.m_Thresholds.Set(thresholds[i].empty() ? nullptr : thresholds[i].data());
                node.m_ClipIndex = specs[i].clip;
                node.m_Duration = specs[i].duration;
                links[i].Set(&node);
            }
            tree.m_NodeCount = static_cast<uint32_t>(count);
            tree.m_NodeArray.Set(count != 0 ? links.get() : nullptr);
            tree.m_Parameters.Set(&parameters.layout);
            // The definition has to be complete by now, because the records are made to fit it:
            // two parameters give two float values. The leaf list takes its capacity from the
            // caller instead.
            values = CreateBlendTreeValues(tree, allocator);
            weights = CreateBlendNodeWeights(tree, allocator);
            list = CreateBlendLeafList(tree, 8, allocator);
        }
        ~Tree()
        {
            // A test that frees the records itself must set the pointers to null. The destroy
            // functions accept null, so this then does nothing.
            DestroyBlendTreeValues(values, allocator);
            DestroyBlendNodeWeights(weights, allocator);
            DestroyBlendLeafList(list, allocator);
        }

        void Evaluate(float a, float b = 0.0f)
        {
            // Writes straight into the value slots, so the order must match the layout given in
            // the constructor: A in slot 0, B in slot 1.
            values->m_Values->m_FloatValues[0] = a;
            values->m_Values->m_FloatValues[1] = b;
            EvaluateBlendTree(tree, *values, *list, *weights);
        }
        struct Entry
        {
            int32_t clip;
            float weight;
            bool negative;
        };
        std::vector<Entry> Entries() const
        {
            std::vector<Entry> entries;
            // Clip index -1 ends the list. A full list has no such mark, so the capacity has to
            // bound the loop as well.
            for (uint32_t i = 0; i < list->m_Capacity && list->m_Leaves[i].m_ClipIndex != -1; ++i)
                entries.push_back({list->m_Leaves[i].m_ClipIndex, list->m_Leaves[i].m_Weight, list->m_Leaves[i].m_NegativeDuration});
            // Checks the whole remainder, because a leaf behind a gap would be missed by a reader
            // that stops at the first empty entry.
            for (uint32_t i = static_cast<uint32_t>(entries.size()); i < list->m_Capacity; ++i)
                EXPECT_EQ(-1, list->m_Leaves[i].m_ClipIndex) << "an entry after an empty one";
            return entries;
        }

        CountingAllocator allocator;
        Layout parameters;
        std::vector<std::vector<uint32_t>> children;
        std::vector<std::vector<float>> thresholds;
        std::unique_ptr<BlendTreeNodeDefinition[]> nodes;
        std::unique_ptr<OffsetPtr<BlendTreeNodeDefinition>[]> links;
        BlendTreeDefinition tree;
        BlendTreeValues* values = nullptr;
        BlendNodeWeights* weights = nullptr;
        BlendLeafList* list = nullptr;
    };

    // Root over A with thresholds 0, 1, 2 and three leaves (clips 10, 11, 12; durations 1, 2, 4).
    std::vector<NodeSpec> ThreeLeaves()
    {
        return {{kParameterA, {1, 2, 3}, {0, 1, 2}, -1, 0}, {0, {}, {}, 10, 1.0f}, {0, {}, {}, 11, 2.0f}, {0, {}, {}, 12, 4.0f}};
    }
}

TEST(BlendTree, OneDimensionalBlend)
{
    struct Case
    {
        const char* name;
        float parameter;
        std::vector<std::pair<int32_t, float>> entries;
    };
    // Between two thresholds the weights follow the distance: at 0.25 child 0 gets (1 - 0.25) / (1
    // - 0) = 0.75 and child 1 the rest. Exactly on a threshold a single leaf remains, as leaves of
    // weight 0 are not listed.
    const Case cases[] = {
        {"0.25: children 0 and 1, child 2 skipped", 0.25f, {{10, 0.75f}, {11, 0.25f}}},
        {"on threshold 1", 1.0f, {{11, 1.0f}}},
        {"1.5", 1.5f, {{11, 0.5f}, {12, 0.5f}}},
        {"5: clamped to 2, child 2 only", 5.0f, {{12, 1.0f}}},
        {"-3: clamped to 0, child 0 only", -3.0f, {{10, 1.0f}}},
    };
    // One tree serves all cases, so each evaluation must also remove what the one before it
    // listed. The case on threshold 1 leaves one entry where there were two.
    Tree tree(ThreeLeaves());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tree.Evaluate(c.parameter);
        const std::vector<Tree::Entry> entries = tree.Entries();
        ASSERT_EQ(c.entries.size(), entries.size());
        float duration = 0.0f;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(c.entries[i].first, entries[i].clip);
            EXPECT_FLOAT_EQ(c.entries[i].second, entries[i].weight);
            EXPECT_FALSE(entries[i].negative);
            // The shift gives the durations 1, 2 and 4 for clips 10, 11 and 12. At 0.25 the sum is
            // 0.75 * 1 + 0.25 * 2 = 1.25.
            duration += c.entries[i].second * static_cast<float>(1 << (c.entries[i].first - 10));
        }
        EXPECT_FLOAT_EQ(duration, tree.list->m_Duration);
    }
}

TEST(BlendTree, SingleLeavesAndEmptyTrees)
{
    struct Case
    {
        const char* name;
        std::vector<NodeSpec> nodes;
        size_t entries;
        float duration;
        bool negative;
    };
    // A negative clip duration comes out as a positive list duration plus a flag on the leaf. A
    // tree without active leaves reports duration 1, not 0.
    const Case cases[] = {
        {"a single leaf", {{0, {}, {}, 3, 2.5f}}, 1, 2.5f, false},
        {"a single leaf of negative duration", {{0, {}, {}, 3, -2.5f}}, 1, 2.5f, true},
        {"no nodes", {}, 0, 1.0f, false},
        {"a blend without children", {{kParameterA, {}, {}, -1, 0}}, 0, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tree tree(c.nodes);
        // For the trees without leaves this entry has to disappear, or Entries would report clip
        // 7. For the single leaf the flag has to be overwritten too.
        tree.list->m_Leaves[0] = BlendLeaf {0.5f, 7, true};   // what the frame before left
        tree.Evaluate(0.0f);
        const std::vector<Tree::Entry> entries = tree.Entries();
        ASSERT_EQ(c.entries, entries.size());
        if (c.entries == 1)
        {
            EXPECT_EQ(1.0f, entries[0].weight);
            EXPECT_EQ(3, entries[0].clip);
            EXPECT_EQ(c.negative, entries[0].negative);
        }
        EXPECT_EQ(c.duration, tree.list->m_Duration);
    }
}

TEST(BlendTree, MaxActiveLeaves)
{
    struct Case
    {
        const char* name;
        std::vector<NodeSpec> nodes;
        uint32_t expected;
    };
    // A blend has at most two neighbouring children active, so its bound is the largest sum over
    // two neighbours. Three leaves give 1 + 1 = 2, a leaf beside a node of two gives 1 + 2 = 3,
    // and two such nodes give 2 + 2 = 4.
    const Case cases[] = {
        {"no nodes", {}, 0},
        {"one leaf", {{0, {}, {}, 0, 1}}, 1},
        {"three leaf children", ThreeLeaves(), 2},
        {"a leaf beside a node of two leaves",
         {{kParameterA, {1, 2}, {0, 1}, -1, 0}, {0, {}, {}, 0, 1}, {kParameterB, {3, 4}, {0, 1}, -1, 0}, {0, {}, {}, 1, 1}, {0, {}, {}, 2, 1}},
         3},
        {"two nodes of two leaves beside each other",
         {{kParameterA, {1, 2}, {0, 1}, -1, 0},
          {kParameterB, {3, 4}, {0, 1}, -1, 0},
          {kParameterB, {5, 6}, {0, 1}, -1, 0},
          {0, {}, {}, 0, 1},
          {0, {}, {}, 1, 1},
          {0, {}, {}, 2, 1},
          {0, {}, {}, 3, 1}},
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tree tree(c.nodes);
        EXPECT_EQ(c.expected, MaxActiveLeaves(tree.tree));
    }
}

TEST(BlendTree, EqualNeighbouringThresholdsKeepTheChildrensSum)
{
    struct Case
    {
        const char* name;
        std::vector<float> thresholds;
        float x;
    };
    // Equal thresholds leave a gap of 0 to divide by. How the children on the same threshold share
    // the weight is left open here; only the range of each weight and the sum are fixed.
    const Case cases[] = {
        {"0, 1, 1, 2 at 1", {0, 1, 1, 2}, 1.0f},
        {"0, 1, 1 at 1 (the last two)", {0, 1, 1}, 1.0f},
        {"1, 1, 1 at 1", {1, 1, 1}, 1.0f},
        {"0, 0, 1 at 0 (the first two)", {0, 0, 1}, 0.0f},
        {"0, 1, 1, 2 at 0.5", {0, 1, 1, 2}, 0.5f},
        {"0, 1, 1, 2 at 1.5", {0, 1, 1, 2}, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float sum = 0.0f;
        for (uint32_t k = 0; k < c.thresholds.size(); ++k)
        {
            const float w = BlendWeight1D(c.thresholds.data(), static_cast<uint32_t>(c.thresholds.size()), k, c.x);
            // Written as two comparisons that must hold, so that a NaN from 0 / 0 fails: any
            // comparison with NaN is false.
            EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << "child " << k << ": " << w;
            sum += w;
        }
        EXPECT_FLOAT_EQ(1.0f, sum);
    }
    // Inside a tree with a node of weight 0.5 (root at 0.5 between a leaf and the node).
    Tree tree({{kParameterA, {1, 2}, {0, 1}, -1, 0}, {0, {}, {}, 0, 1}, {kParameterB, {3, 4, 5}, {0, 1, 1}, -1, 0},
               {0, {}, {}, 1, 1}, {0, {}, {}, 2, 1}, {0, {}, {}, 3, 1}});
    // A at 0.5 gives the inner node half of the root's weight, and B at 1 lies on its two equal
    // thresholds. Weights are stored by node index with the parent's share already multiplied in,
    // so nodes 3 to 5 add up to 0.5 and not to 1.
    tree.Evaluate(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(0.5f, tree.weights->m_Weights[3] + tree.weights->m_Weights[4] + tree.weights->m_Weights[5]);
}

TEST(BlendTree, NestedTreesWeighToOneWithinMaxActiveLeaves)
{
    // Root over A: a leaf, a node over B of three leaves, a leaf, a node over B of two leaves.
    Tree tree({{kParameterA, {1, 2, 3, 4}, {-1, 0, 0.5f, 3}, -1, 0},
               {0, {}, {}, 0, 1.0f},
               {kParameterB, {5, 6, 7}, {0, 0.5f, 1}, -1, 0},
               {0, {}, {}, 1, -2.0f},
               {kParameterB, {8, 9}, {-1, 1}, -1, 0},
               {0, {}, {}, 2, 3.0f},
               {0, {}, {}, 3, 4.0f},
               {0, {}, {}, 4, 5.0f},
               {0, {}, {}, 5, 6.0f},
               {0, {}, {}, 6, 7.0f}});
    // Indexed by clip, as magnitudes: clip 1 has duration -2 in the tree but counts as 2 in the
    // sum.
    const float durations[] = {1, 2, 3, 4, 5, 6, 7};
    // The root's children can have 1, 2, 1 and 2 active leaves. The two nodes of 2 are not
    // neighbours, so the bound is 3 and not 4.
    const uint32_t most = MaxActiveLeaves(tree.tree);
    EXPECT_EQ(3u, most);   // a node of two active leaves beside a leaf
    std::mt19937 random(3);
    // Reaches past the root's thresholds (-1 to 3) and those of both inner nodes, so that clamping
    // at either end is covered too.
    std::uniform_real_distribution<float> parameter(-2.0f, 4.0f);
    // Read after the tree is built, because making the records allocates. From here on the count
    // must not move.
    const int allocations = tree.allocator.allocations;
    for (int i = 0; i < 500; ++i)
    {
        const float a = parameter(random), b = parameter(random);
        SCOPED_TRACE(::testing::Message() << "a " << a << ", b " << b);
        tree.Evaluate(a, b);
        const std::vector<Tree::Entry> entries = tree.Entries();
        ASSERT_LE(entries.size(), most);
        ASSERT_FALSE(entries.empty());
        float sum = 0.0f, duration = 0.0f;
        for (const Tree::Entry& entry : entries)
        {
            EXPECT_GT(entry.weight, 0.0f);
            // Only clip 1 was given a negative duration, so the flag has to follow that leaf
            // through changing list positions.
            EXPECT_EQ(entry.clip == 1, entry.negative);
            sum += entry.weight;
            duration += entry.weight * durations[entry.clip];
        }
        // The weights are products and sums of rounded floats, hence a tolerance. The duration
        // gets a wider one because it is scaled by up to 7.
        EXPECT_NEAR(1.0f, sum, 1e-5f);
        EXPECT_NEAR(duration, tree.list->m_Duration, 1e-4f);
    }
    EXPECT_EQ(allocations, tree.allocator.allocations);   // nothing allocates while evaluating
}

TEST(BlendTree, RecordsAreMadeAndFreedThroughTheAllocator)
{
    Tree tree(ThreeLeaves());
    ASSERT_NE(nullptr, tree.values);
    ASSERT_NE(nullptr, tree.weights);
    ASSERT_NE(nullptr, tree.list);
    EXPECT_EQ(2u, tree.values->m_Values->m_FloatCount);
    EXPECT_EQ(8u, tree.list->m_Capacity);
    EXPECT_EQ(0.0f, tree.list->m_Duration);
    // A new list is all zeros, which is not the empty state: 0 is a clip index and -1 marks an
    // empty entry. The list therefore means nothing before the first evaluation.
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(0, tree.list->m_Leaves[i].m_ClipIndex);
        EXPECT_EQ(0.0f, tree.list->m_Leaves[i].m_Weight);
        EXPECT_FALSE(tree.list->m_Leaves[i].m_NegativeDuration);
    }
    DestroyBlendTreeValues(tree.values, tree.allocator);
    DestroyBlendNodeWeights(tree.weights, tree.allocator);
    DestroyBlendLeafList(tree.list, tree.allocator);
    // Without these resets the destructor of Tree would free the records a second time.
    tree.values = nullptr;
    tree.weights = nullptr;
    tree.list = nullptr;
    // The nodes, links and vectors of Tree do not come from this allocator, so the two counts
    // match only if the records were given back in full.
    EXPECT_EQ(tree.allocator.allocations, tree.allocator.deallocations);
    // A tree without parameter layout has no value set.
    BlendTreeDefinition bare;
    BlendTreeValues* values = CreateBlendTreeValues(bare, tree.allocator);
    ASSERT_NE(nullptr, values);
    // The outer record is still made, so code that reads m_Values has to expect null for such a
    // tree.
    EXPECT_EQ(nullptr, values->m_Values);
    DestroyBlendTreeValues(values, tree.allocator);
    DestroyBlendTreeValues(nullptr, tree.allocator);
    DestroyBlendNodeWeights(nullptr, tree.allocator);
    DestroyBlendLeafList(nullptr, tree.allocator);
}
