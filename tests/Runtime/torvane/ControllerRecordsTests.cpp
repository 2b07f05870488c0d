// The per-animator records of a Pelmor, its controller, its state machines and its clips: what
// each builder makes, the defaults, the order blocks are taken and given back, and that a
// builder whose memory runs out partway gives back what it took and yields null.
#include "Runtime/torvane/BlendTree.h"
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "tests/Runtime/torvane/ControllerTestSupport.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace torvane;
using namespace TorvaneTest;

namespace
{
    // Compares with exact equality, which works because a reset transform is assigned, not
    // computed. The unused fourth lanes count too: t.w must be 0 while s.w must be 1, so a scale
    // reset to (1, 1, 1, 0) would fail here.
    bool IsIdentity(const xform& x)
    {
        return x.t.x == 0 && x.t.y == 0 && x.t.z == 0 && x.t.w == 0 && x.q.x == 0 && x.q.y == 0 && x.q.z == 0 && x.q.w == 1 && x.s.x == 1 &&
               x.s.y == 1 && x.s.z == 1 && x.s.w == 1;
    }
    // Stops at the first value that isn't zero. A NaN also counts as nonzero, since NaN != 0
    // holds, and a count of 0 yields true without reading the pointer.
    bool IsZero(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            if (values[i] != 0.0f)
                return false;
        return true;
    }
    bool IsZero(const float4& v) { return v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0; }
    // Gathers the reset state of a whole human pose into one bool, so a failed expectation says
    // that some part differs but not which. A field added to HumanPose or HandPose goes unnoticed
    // by these tests until it is checked here as well.
    bool IsResetPose(const HumanPose& pose)
    {
        // IsZero for an array relies on kBodyDoFCount being the length of m_DoFArray. The hands
        // below use their own count, kHandDoFCount.
        bool reset = IsIdentity(pose.m_RootX) && IsZero(pose.m_LookAtPosition) && IsZero(pose.m_LookAtWeight) && IsZero(pose.m_DoFArray, kBodyDoFCount);
        for (const HumanGoal& goal : pose.m_GoalArray)
            reset = reset && IsIdentity(goal.m_X) && goal.m_WeightT == 0 && goal.m_WeightR == 0;
        for (const HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
            reset = reset && IsIdentity(hand->m_GrabX) && IsZero(hand->m_DoFArray, kHandDoFCount) && hand->m_Override == 0 &&
                    hand->m_CloseOpen == 0 && hand->m_InOut == 0 && hand->m_Grab == 0;
        return reset;
    }

    // A tree whose root blends two 1D nodes of three clips: five clips weighted at once at most.
    TreeDesc FiveLeafTree()
    {
        // Children are given as positions in the nodes vector, so the order of the push_backs is
        // part of the tree's meaning. Node 0 is the root, node 1 owns the leaves at 2 to 4, node 5
        // owns nodes 6 and 7, and node 6 owns the leaves at 8 to 10. Inserting a node anywhere but
        // at the end means renumbering the child lists.
        TreeDesc tree;
        tree.nodes.push_back(NodeDesc {.parameter = kSpeed, .children = {1, 5}, .thresholds = {0, 1}});
        tree.nodes.push_back(NodeDesc {.parameter = kTurn, .children = {2, 3, 4}, .thresholds = {0, 1, 2}});
        for (int32_t clip : {0, 1, 2})
            tree.nodes.push_back(NodeDesc {.clip = clip});
        // A 1D node weights at most two neighbouring children. Node 6 therefore gives two clips
        // and node 7 is one clip, so this node reaches three at once. With two more from node 1
        // the root reaches five, although the tree has seven leaves.
        tree.nodes.push_back(NodeDesc {.parameter = kTurn, .children = {6, 7}, .thresholds = {0, 1}});
        tree.nodes.push_back(NodeDesc {.parameter = kSpeed, .children = {8, 9, 10}, .thresholds = {0, 1, 2}});
        tree.nodes.push_back(NodeDesc {.clip = 3});
        for (int32_t clip : {4, 5, 6})
            tree.nodes.push_back(NodeDesc {.clip = clip});
        return tree;
    }

    // Two layers over two state machines: the first of three states with three-clip trees (two
    // clips at once) and an any-state transition, the second of two motion sets.
    ControllerDesc TwoLayers()
    {
        ControllerDesc desc;
        // The layout holds values by kind, so the two floats get float indices 0 (kSpeed, 0.5) and
        // 1 (kTurn, 0.75) even though three other parameters stand between them in this list. The
        // tests of the defaults depend on these values and on this order.
        desc.parameters = {{kSpeed, kFloatType, 0.5f}, {kFlag, kBoolType, 1.0f}, {kCount, kIntType, 4.0f}, {kAim, kVectorType, 2.0f}, {kTurn, kFloatType, 0.75f}};
        StateMachineDesc first {.anyState = {{.destination = 0, .conditions = {If(kFlag)}}}};
        // Each state gets one tree of three leaves, so the machine has 3 * 3 = 9 leaves for motion
        // set 0. Clip numbers are spread by state: state 1 uses 10, 11 and 12.
        for (int s = 0; s < 3; ++s)
            first.states.push_back(StateDesc {.trees = {Tree1D(kSpeed, {0, 1, 2}, {10 * s, 10 * s + 1, 10 * s + 2})},
                                              .transitions = {{.destination = 1, .conditions = {If(kFlag), ExitTime(0.5f)}}}});
        // treeIndices maps a motion set to a tree, with -1 for none. State 1 therefore has no tree
        // for set 0 and uses its tree 0 for set 1, while state 0 has one single-clip tree for each
        // set. Set 0 has one leaf over the whole machine and set 1 has two.
        StateMachineDesc second {.states = {StateDesc {.trees = {SingleClip(0), SingleClip(1)}}, StateDesc {.trees = {SingleClip(2)}, .treeIndices = {-1, 0}}},
                                 .motionSets = 2};
        desc.stateMachines = {first, second};
        // The second layer reads motion set 1 and carries blending mode 1, which the binding test
        // treats as additive. That gives it a different leaf total and different clip scratch from
        // the first layer.
        desc.layers = {{.stateMachine = 0, .motionSet = 0}, {.stateMachine = 1, .motionSet = 1, .blending = 1}};
        return desc;
    }

    // A clip constant of a dense clip of two curves, laid out by a binding of two floats.
    const ClipMuscleConstant* ClipConstantOf(DefinitionBuilder& b)
    {
        // The constant and its parts come from the DefinitionBuilder and not from the logging
        // allocator, so they never show up in the block counts or the free order that the tests
        // check.
        ClipMuscleConstant* constant = b.New<ClipMuscleConstant>();
        ResetClipMuscleConstant(*constant);
        Clip* clip = b.New<Clip>();
        clip->m_DenseClip.m_CurveCount = 2;
        clip->m_DenseClip.m_FrameCount = 2;
        clip->m_DenseClip.m_SampleRate = 1.0f;
        float* samples = b.New<float>(4);
        // Two curves over two frames need 2 * 2 = 4 samples. The three counts have to be changed
        // together with the size of the block.
        clip->m_DenseClip.m_SampleArrayCount = 4;
        clip->m_DenseClip.m_SampleArray.Set(samples);
        // The binding has to name as many floats as the clip has curves, here two, and it is what
        // the clip output's value set is sized from. The const_cast is needed because the builder
        // returns its layouts as const while the link takes a mutable pointer.
        clip->m_Binding.Set(const_cast<ValueArrayConstant*>(b.Layout({{1, kFloatType}, {2, kFloatType}})));
        constant->m_Clip.Set(clip);
        return constant;
    }
}

// ---- State machine records ------------------------------------------------------------------

TEST(StateMachineRecords, AMachineWithoutStatesHasANullStateArray)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    const StateMachineDefinition* machine = b.StateMachine({.defaultState = 0, .motionSets = 2});
    StateMachineRuntimeState* memory = CreateStateMachineRuntimeState(*machine, allocator);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(0u, memory->m_StateCount);
    EXPECT_TRUE(memory->m_StateArray.IsNull());
    EXPECT_EQ(2u, memory->m_MotionSetCount);
    // An empty state array must cost no block at all. An allocation of size zero would leave the
    // array link non-null and raise this count to three.
    EXPECT_EQ(2u, allocator.live.size()) << "the record and its weights only";
    DestroyStateMachineRuntimeState(memory, allocator);
}

TEST(StateMachineRecords, MemoryStartsInTheDefaultStateWithZeroedStates)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    // The default state is 2 and not 0, so a record that was merely zeroed would fail the check of
    // m_CurrentState.
    const StateMachineDefinition* machine = b.StateMachine({.states = {{}, {}, {}}, .defaultState = 2});
    StateMachineRuntimeState* memory = CreateStateMachineRuntimeState(*machine, allocator);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(2u, memory->m_CurrentState);
    EXPECT_EQ(0, memory->m_InTransition);
    EXPECT_EQ(0.0f, memory->m_TransitionProgress);
    ASSERT_EQ(3u, memory->m_StateCount);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The state array holds links to separate records, so each link is checked before it is
        // followed. The assertion stops the test here and avoids a null dereference in the next
        // two lines.
        ASSERT_FALSE(memory->m_StateArray[i].IsNull());
        EXPECT_EQ(0.0f, memory->m_StateArray[i]->m_Time);
        EXPECT_EQ(0.0f, memory->m_StateArray[i]->m_Duration);
    }
    DestroyStateMachineRuntimeState(memory, allocator);
}

TEST(StateMachineRecords, AMotionSetWithoutTreeGetsNullTreeRecords)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    // Set 0 has no tree (-1) and set 1 uses tree 0. The two transitions carry two conditions and
    // none, and the any-state transition carries one, so each count checked below is told apart
    // from its neighbours.
    const StateMachineDefinition* machine =
        b.StateMachine({.states = {{.trees = {SingleClip(4)}, .treeIndices = {-1, 0}, .transitions = {{.conditions = {If(1), If(2)}}, {}}}},
                        .anyState = {{.conditions = {If(3)}}},
                        .motionSets = 2});
    StateMachineScratch* scratch = CreateStateMachineScratch(*machine, 4, allocator);
    ASSERT_NE(nullptr, scratch);
    ASSERT_EQ(1u, scratch->m_StateCount);
    const StateScratch& state = *scratch->m_States[0];
    // The per-set arrays keep one entry for each motion set even where there is no tree, so a set
    // number can index them directly. A reader has to test the entry for null first, as set 0
    // shows.
    ASSERT_EQ(2u, state.m_MotionSetCount);
    EXPECT_EQ(nullptr, state.m_Values[0]);
    EXPECT_EQ(nullptr, state.m_Leaves[0]);
    EXPECT_EQ(nullptr, state.m_Weights[0]);
    ASSERT_NE(nullptr, state.m_Leaves[1]);
    // The leaf record takes the capacity passed to the builder, 4, and not the tree's own leaf
    // count, which is 1.
    EXPECT_EQ(4u, state.m_Leaves[1]->m_Capacity);
    ASSERT_EQ(2u, state.m_TransitionCount);
    EXPECT_EQ(2u, *state.m_Transitions[0]) << "a transition's record holds its condition count";
    // A transition without conditions still gets a record of its own, holding 0. Its entry is not
    // null, so it can be dereferenced like the others.
    EXPECT_EQ(0u, *state.m_Transitions[1]);
    ASSERT_EQ(1u, scratch->m_AnyStateTransitionCount);
    EXPECT_EQ(1u, *scratch->m_AnyStateTransitions[0]);
    DestroyStateMachineScratch(scratch, allocator);
}

TEST(StateMachineRecords, ACapacityOfZeroGivesNullLeafArrays)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    const StateMachineDefinition* machine = b.StateMachine({.states = {{.trees = {SingleClip(0)}}}, .motionSets = 2});
    // The tree has a single leaf in both rounds. What decides whether the leaf arrays exist is the
    // capacity argument alone, for the source half as well as the destination half.
    for (uint32_t capacity : {0u, 3u})
    {
        SCOPED_TRACE(capacity);
        StateMachineResult* output = CreateStateMachineResult(*machine, capacity, allocator);
        ASSERT_NE(nullptr, output);
        ASSERT_EQ(2u, output->m_MotionSetCount);
        for (const StateOutput* half : {&output->m_Source, &output->m_Destination})
            for (uint32_t set = 0; set < 2; ++set)
            {
                const StateLeafEntry& entry = half->m_Leaves[set];
                EXPECT_EQ(0u, entry.m_Count);
                // Comparing two bools checks both directions in one line: the array must be null
                // at capacity 0 and must not be null at capacity 3.
                EXPECT_EQ(capacity == 0, entry.m_LeafIndices == nullptr);
                EXPECT_EQ(capacity == 0, entry.m_Weights == nullptr);
                EXPECT_EQ(capacity == 0, entry.m_Reverse == nullptr);
            }
        DestroyStateMachineResult(output, allocator);
    }
}

// ---- Pelmor records -------------------------------------------------------------------------

TEST(PelmorRecords, UpdateArgsAndRuntimeStateHoldTheirDefaults)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = b.Pelmor({});
    PelmorUpdateArgs* args = CreatePelmorUpdateArgs(*pelmor, allocator);
    PelmorRuntimeState* state = CreatePelmorRuntimeState(*pelmor, allocator);
    ASSERT_NE(nullptr, args);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(0.0f, args->m_DeltaTime);
    // The fields that don't default to zero are the ones to watch when this record changes: -1 for
    // the target index and 1 for the target time and the feet pivot weight. Zeroing the whole
    // record would not be enough.
    EXPECT_EQ(-1, args->m_TargetIndex);
    EXPECT_EQ(1.0f, args->m_TargetTime);
    EXPECT_EQ(1.0f, args->m_FeetPivotWeight);
    // One check covers three fields, since their sum is 0 when each of them is 0.
    EXPECT_EQ(0, args->m_StabilizeFeet + args->m_Request + args->m_CopyPose);
    EXPECT_EQ(0.0f, args->m_RequestedTime);
    // The builder leaves the controller link null. Whoever binds the animator makes the controller
    // state separately and sets the link afterwards, as the binding test does.
    EXPECT_TRUE(state->m_Controller.IsNull());
    EXPECT_TRUE(IsIdentity(state->m_RootX) && IsIdentity(state->m_LeftFootX) && IsIdentity(state->m_RightFootX));
    EXPECT_EQ(0.5f, state->m_PivotWeight);
    EXPECT_EQ(1, state->m_FirstUpdate);
    EXPECT_EQ(0.0f, state->m_PivotPosition.x);
    // Both records are given back with DeleteRecord because they own no further blocks. The
    // controller link in the runtime state is not followed.
    DeleteRecord(state, allocator);
    DeleteRecord(args, allocator);
}

TEST(PelmorRecords, HumanPoseLinksOnlyForAHumanWithNodes)
{
    struct Case
    {
        const char* name;
        // -1 stands for a pelmor without a human and 0 for a human whose skeleton is empty. The
        // two are different definitions but must give the same result, no human poses, so the
        // condition in the builder is on the node count and not just on the presence of a human.
        int32_t humanNodes;
    } const cases[] = {{"generic", -1}, {"a human of no nodes", 0}, {"a human of 4 nodes", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggingTorvaneAllocator allocator;
        DefinitionBuilder b;
        PelmorScratch* scratch = CreatePelmorScratch(*b.Pelmor({.nodes = 5, .humanNodes = c.humanNodes}), allocator);
        ASSERT_NE(nullptr, scratch);
        // The three whole-skeleton poses exist in each case and have the size of the avatar
        // skeleton, 5. The human poses further down are sized by the human's own node count, so
        // with 4 human nodes the two groups differ in length.
        for (RigPose* pose : {scratch->m_Pose, scratch->m_StartPose, scratch->m_StopPose})
        {
            ASSERT_NE(nullptr, pose);
            EXPECT_EQ(5u, pose->m_Count);
        }
        EXPECT_NE(nullptr, scratch->m_NodeChannels);
        for (RigPose* pose : {scratch->m_HumanPose, scratch->m_HumanStartPose, scratch->m_HumanStopPose})
        {
            EXPECT_EQ(c.humanNodes <= 0, pose == nullptr);
            if (pose != nullptr)
            {
                EXPECT_EQ(static_cast<uint32_t>(c.humanNodes), pose->m_Count);
            }
        }
        EXPECT_EQ(nullptr, scratch->m_Controller);
        EXPECT_TRUE(IsIdentity(scratch->m_ExpectedRootX));
        // Reads an element well past the first, so zeroing just the start of the array would not
        // be enough to pass reliably.
        EXPECT_EQ(0.0f, scratch->m_Speeds[5]);
        EXPECT_EQ(0, scratch->m_Changed);
        DestroyPelmorScratch(scratch, allocator);
    }
}

TEST(PelmorRecords, PoseResultHasResetPosesAndAWholeSkeletonPose)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    PelmorPoseResult* result = CreatePelmorPoseResult(*b.Pelmor({.nodes = 6}), allocator);
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(IsResetPose(result->m_RootPose));
    EXPECT_TRUE(IsResetPose(result->m_FullPose));
    ASSERT_NE(nullptr, result->m_Pose);
    EXPECT_EQ(6u, result->m_Pose->m_Count);
    // Index 5 is the last of the six nodes. An initialisation that stopped one node early would
    // leave this transform unset.
    EXPECT_TRUE(IsIdentity(result->m_Pose->m_X[5]));
    EXPECT_TRUE(IsIdentity(result->m_RootMotionX) && IsIdentity(result->m_TargetX));
    EXPECT_EQ(0.0f, result->m_GravityWeight);
    DestroyPelmorPoseResult(result, allocator);
}

// ---- Controller records ---------------------------------------------------------------------

TEST(ControllerRecords, BlendSlotsAreTwiceTheMostLeavesWeightedAtOnceAndAtLeastTwo)
{
    struct Case
    {
        const char* name;
        TreeDesc tree;
        uint32_t slots;
    } const cases[] = {
        {"one clip", SingleClip(0), 2},
        {"a 1D tree of three clips weights two", Tree1D(kSpeed, {0, 1, 2}, {0, 1, 2}), 4},
        {"a tree weighting five", FiveLeafTree(), 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggingTorvaneAllocator allocator;
        DefinitionBuilder b;
        const ControllerDefinition* controller =
            b.Controller({.layers = {{}}, .stateMachines = {{.states = {{.trees = {SingleClip(9)}}, {.trees = {c.tree}}}}}, .parameters = {{kSpeed, kFloatType}}});
        ControllerScratch* scratch = CreateControllerScratch(*controller, *b.Pelmor({.nodes = 4}), allocator);
        ASSERT_NE(nullptr, scratch);
        const BlendScratch& blend = *scratch->m_Blend;
        ASSERT_EQ(c.slots, blend.m_SlotCount);
        for (uint32_t i = 0; i < c.slots; ++i)
        {
            // The pelmor is built with four nodes and no human nodes, so the human pose entries
            // stay null while the skeleton poses are made for each slot.
            EXPECT_EQ(nullptr, blend.m_HumanPoses[i]);
            ASSERT_NE(nullptr, blend.m_Poses[i]);
            EXPECT_EQ(4u, blend.m_Poses[i]->m_Count);
            EXPECT_NE(nullptr, blend.m_NodeChannels[i]);
            EXPECT_TRUE(IsIdentity(blend.m_RootMotionX[i]) && IsIdentity(blend.m_TargetX[i]) && IsIdentity(blend.m_PreviousRootX[i]) &&
                        IsIdentity(blend.m_PreviousLeftFootX[i]) && IsIdentity(blend.m_PreviousRightFootX[i]));
            EXPECT_EQ(0.0f, blend.m_GravityWeights[i] + blend.m_SlotWeights[i]);
            // The layout, value and curve index entries start as null links with a count of zero.
            // The blend scratch makes the arrays for them but nothing for them to point to.
            EXPECT_EQ(nullptr, blend.m_ClipLayouts[i]);
            EXPECT_EQ(nullptr, blend.m_Values[i]);
            EXPECT_EQ(nullptr, blend.m_AdditionalCurveIndices[i]);
            EXPECT_EQ(0u, blend.m_AdditionalCurveCounts[i]);
        }
        // The state machine records are made with the slot count as their leaf capacity.
        EXPECT_EQ(c.slots, scratch->m_StateMachineScratch[0]->m_States[1]->m_Leaves[0]->m_Capacity);
        EXPECT_NE(nullptr, scratch->m_StateMachineResults[0]->m_Source.m_Leaves[0].m_Weights);
        DestroyControllerScratch(scratch, allocator);
    }
}

TEST(ControllerRecords, AControllerWithoutLayersHasEmptyLayerArrays)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    // The controller has a state machine but no layer that plays it. State machine records are
    // made per machine in the controller, not per layer, so one is still expected.
    const ControllerDefinition* controller = b.Controller({.stateMachines = {{.states = {{}}}}, .parameters = {{kSpeed, kFloatType}}});
    const PelmorDefinition* pelmor = b.Pelmor({});
    ControllerRuntimeState* state = CreateControllerRuntimeState(*controller, *pelmor, allocator);
    ControllerScratch* scratch = CreateControllerScratch(*controller, *pelmor, allocator);
    ASSERT_NE(nullptr, state);
    ASSERT_NE(nullptr, scratch);
    EXPECT_EQ(0u, state->m_LayerCount);
    EXPECT_TRUE(state->m_Layers.IsNull());
    EXPECT_TRUE(state->m_LayerWeights.IsNull());
    EXPECT_TRUE(state->m_Masks.IsNull());
    EXPECT_EQ(1u, state->m_StateMachineCount);
    EXPECT_FALSE(state->m_StateMachines[0].IsNull());
    EXPECT_EQ(0u, scratch->m_LayerCount);
    EXPECT_EQ(nullptr, scratch->m_LayerOutputs);
    // The one state has no tree, so no leaf is ever weighted and doubling would give 0. The lower
    // bound of two slots applies.
    EXPECT_EQ(2u, scratch->m_Blend->m_SlotCount);
    DestroyControllerScratch(scratch, allocator);
    DestroyControllerRuntimeState(state, allocator);
}

TEST(ControllerRecords, RuntimeStateCopiesTheDefaultsItHasAndZeroesTheRest)
{
    struct Case
    {
        const char* name;
        int32_t defaultFloats;
        // With one default float, the first value is copied as 0.5 and the second, whose default
        // would be 0.75, has to be zeroed. Copying by the layout's count of two would read past
        // the end of the defaults.
        float second;       // the layout's second float after the copy
    } const cases[] = {{"as many floats as the layout", -1, 0.75f}, {"one float fewer", 1, 0.0f}, {"no floats", 0, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggingTorvaneAllocator allocator;
        DefinitionBuilder b;
        ControllerDesc desc = TwoLayers();
        desc.defaultFloats = c.defaultFloats;
        const ControllerDefinition* controller = b.Controller(desc);
        ControllerRuntimeState* state = CreateControllerRuntimeState(*controller, *b.Pelmor({.nodes = 3, .humanNodes = 2}), allocator);
        ASSERT_NE(nullptr, state);
        const ValueSet& values = *state->m_Values;
        ASSERT_EQ(2u, values.m_FloatCount);
        EXPECT_EQ(c.defaultFloats == 0 ? 0.0f : 0.5f, values.m_FloatValues[0]);
        EXPECT_EQ(c.second, values.m_FloatValues[1]);
        // The shortened default list concerns the floats alone. The bool, the int and the vector
        // keep their defaults in each of the three cases, so each kind has to be copied by its own
        // count.
        EXPECT_EQ(1, values.m_BoolValues[0]);
        EXPECT_EQ(4, values.m_IntValues[0]);
        EXPECT_EQ(2.0f, values.m_VectorValues[0].z);
        // The clip-driven flags are indexed over the parameters of all kinds together: 2 floats, 1
        // bool, 1 int and 1 vector make 5.
        ASSERT_EQ(5u, state->m_ValueCount);
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(0, state->m_ClipDriven[i]);
        ASSERT_EQ(2u, state->m_LayerCount);
        for (uint32_t i = 0; i < 2; ++i)
        {
            const LayerBlendSlot& slot = state->m_Layers[i];
            EXPECT_EQ(0.0f, state->m_LayerWeights[i]);
            // The mask array exists, with one entry per layer, but the entries are null links.
            // That differs from a controller without layers, where the array itself is null.
            EXPECT_TRUE(state->m_Masks[i].IsNull());
            EXPECT_TRUE(IsResetPose(*slot.m_HumanPose));
            EXPECT_EQ(3u, slot.m_Pose->m_Count);
            EXPECT_FALSE(slot.m_NodeChannels.IsNull());
            EXPECT_EQ(2u, slot.m_Values->m_FloatCount);
            // A layer's value set has the same layout as the controller's values but starts at
            // zero. The default of 0.5 for the first float must not be copied into it.
            EXPECT_EQ(0.0f, slot.m_Values->m_FloatValues[0]);
            // There is one index per parameter of the controller, so this count has to agree with
            // m_ValueCount above.
            EXPECT_EQ(5u, slot.m_ValueIndexCount);
            EXPECT_FALSE(slot.m_ValueIndices.IsNull());
            EXPECT_TRUE(IsIdentity(slot.m_RootMotionX) && IsIdentity(slot.m_PreviousRightFootX));
            EXPECT_EQ(0.0f, slot.m_GravityWeight);
        }
        ASSERT_EQ(2u, state->m_StateMachineCount);
        EXPECT_EQ(3u, state->m_StateMachines[0]->m_StateCount);
        EXPECT_EQ(2u, state->m_StateMachines[1]->m_MotionSetCount);
        DestroyControllerRuntimeState(state, allocator);
    }
}

TEST(ControllerRecords, LeafTotalsPerLayerComeFromTheStatesLeafEntries)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    ControllerDesc desc = TwoLayers();
    desc.layers.push_back({.stateMachine = 1, .motionSet = 0});
    // An index beyond the controller's state machines has to be counted as no leaves, not
    // followed. The builders use the same total, so such a layer gets a null array in each of the
    // tables.
    desc.layers.push_back({.stateMachine = 5, .motionSet = 0});   // no such state machine
    const ControllerDefinition* controller = b.Controller(desc);
    // The totals count leaves over all states of the layer's machine, for the layer's motion set.
    // Layer 0 has 3 states of 3 leaves, which is 9. Layer 1 reads set 1 with one leaf in each of
    // two states, which is 2. Layer 2 reads set 0 of the same machine, where the second state has
    // no tree, which is 1.
    const uint32_t expected[] = {9, 2, 1, 0};
    LayerClipTable* clips = CreateLayerLeafTable<LayerClipEntry>(*controller, allocator);
    LayerScratchTable* scratches = CreateLayerLeafTable<ClipEvalScratch*>(*controller, allocator);
    ControllerScratch* scratch = CreateControllerScratch(*controller, *b.Pelmor({}), allocator);
    ASSERT_NE(nullptr, clips);
    ASSERT_NE(nullptr, scratches);
    ASSERT_NE(nullptr, scratch);
    ASSERT_EQ(4u, clips->m_LayerCount);
    ASSERT_EQ(4u, scratch->m_LayerCount);
    for (uint32_t layer = 0; layer < 4; ++layer)
    {
        SCOPED_TRACE(layer);
        EXPECT_EQ(expected[layer], LayerLeafTotal(*controller, layer));
        // The clip table, the scratch table and the layer outputs must agree on which layers have
        // an array and on its length, because one pair of layer and leaf numbers indexes all
        // three.
        EXPECT_EQ(expected[layer] == 0, clips->m_Layers[layer] == nullptr);
        EXPECT_EQ(expected[layer] == 0, scratches->m_Layers[layer] == nullptr);
        EXPECT_EQ(expected[layer] == 0, scratch->m_LayerOutputs[layer] == nullptr);
        if (expected[layer] != 0)   // the array holds the total (ASan watches the edge)
        {
            clips->m_Layers[layer][expected[layer] - 1] = LayerClipEntry {nullptr, 0};
            scratches->m_Layers[layer][expected[layer] - 1] = nullptr;
            // The outputs start as null pointers. They are made one per leaf when clips are bound,
            // so the controller scratch can be given back before any leaf has an output.
            EXPECT_EQ(nullptr, scratch->m_LayerOutputs[layer][expected[layer] - 1]);
        }
    }
    DestroyControllerScratch(scratch, allocator);
    DestroyLayerLeafTable(scratches, allocator);
    DestroyLayerLeafTable(clips, allocator);
    DefinitionBuilder none;
    // The layer refers to a state machine while the controller has none at all. The total must be
    // 0 here too, which means that the index is compared with the machine count before it is used.
    EXPECT_EQ(0u, LayerLeafTotal(*none.Controller({.layers = {{}}}), 0)) << "no state machine";
}

// ---- Clip records ---------------------------------------------------------------------------

TEST(ClipEvalRecords, AFreshOutputIsReset)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    ClipEvalOutput* output = CreateClipEvalOutput(*ClipConstantOf(b), allocator);
    ASSERT_NE(nullptr, output);
    EXPECT_TRUE(IsResetPose(output->m_Pose));
    // Eight transforms are checked through one list of pointers. A transform added to the output
    // has to be added here to be covered.
    for (const xform* x : {&output->m_DeltaX, &output->m_CurrentX, &output->m_StartX, &output->m_StopX, &output->m_PreviousX,
                           &output->m_PreviousLeftFootX, &output->m_PreviousRightFootX, &output->m_TargetX})
        EXPECT_TRUE(IsIdentity(*x));
    EXPECT_EQ(0.0f, output->m_NormalizedTime);
    ASSERT_NE(nullptr, output->m_Result);
    EXPECT_EQ(2u, output->m_Result->m_Values->m_FloatCount);

    // The record is made dirty in a scalar, a transform and the embedded pose, so the reset below
    // has something to undo in each kind of field.
    output->m_NormalizedTime = 0.5f;
    output->m_TargetX.t.x = 3.0f;
    output->m_Pose.m_DoFArray[7] = 1.0f;
    ClipResult* result = output->m_Result;
    InitClipEvalOutput(*output);
    EXPECT_EQ(0.0f, output->m_NormalizedTime);
    EXPECT_TRUE(IsIdentity(output->m_TargetX));
    EXPECT_TRUE(IsResetPose(output->m_Pose));
    // Resetting must keep the link, since the output owns the result block. Clearing the link
    // would lose the block, and DestroyClipEvalOutput could no longer free it.
    EXPECT_EQ(result, output->m_Result) << "the link is left";
    DestroyClipEvalOutput(output, allocator);
}

TEST(ClipEvalRecords, ScratchReferencesOnlyWhereAsked)
{
    struct Case
    {
        const char* name;
        bool humanPose;
        bool skeleton;
        // The record is one block and the cache two, which makes 3. A reference human pose adds
        // one block, for 4, and a reference rig pose adds two more, for 6.
        size_t blocks;      // record, cache (2), then the asked-for references
    } const cases[] = {{"neither", false, false, 3}, {"both", true, true, 6}, {"pose only", true, false, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggingTorvaneAllocator allocator;
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = b.Pelmor({.nodes = 7});
        // The two references are asked for in different ways: the human pose by a bool, the rig
        // pose by passing a skeleton, where null means none. The skeleton also gives the rig pose
        // its node count, 7.
        ClipEvalScratch* scratch = CreateClipEvalScratch(*ClipConstantOf(b), c.humanPose, c.skeleton ? pelmor->m_AvatarSkeleton.Get() : nullptr, allocator);
        ASSERT_NE(nullptr, scratch);
        EXPECT_NE(nullptr, scratch->m_Cache);
        EXPECT_EQ(c.humanPose, scratch->m_ReferencePose != nullptr);
        EXPECT_EQ(c.skeleton, scratch->m_ReferenceRigPose != nullptr);
        if (c.humanPose)
        {
            EXPECT_TRUE(IsResetPose(*scratch->m_ReferencePose));
        }
        if (c.skeleton)
        {
            EXPECT_EQ(7u, scratch->m_ReferenceRigPose->m_Count);
        }
        // Counting live blocks catches a reference that was made without being asked for, even if
        // its link were left null.
        EXPECT_EQ(c.blocks, allocator.live.size());
        DestroyClipEvalScratch(scratch, allocator);
    }
}

// ---- All builders ---------------------------------------------------------------------------

namespace
{
    // Makes one record and destroys it again; false when the builder yielded null.
    struct Builder
    {
        const char* name;
        std::function<bool(DefinitionBuilder&, memory::Allocator&)> makeAndDestroy;
    };

    const ControllerDefinition* Controller(DefinitionBuilder& b) { return b.Controller(TwoLayers()); }
    // Has both a skeleton and human nodes, so the builders also take the steps for the human poses
    // and those allocations get their turn to fail.
    const PelmorDefinition* Human(DefinitionBuilder& b) { return b.Pelmor({.nodes = 4, .humanNodes = 3}); }

    // Calls the destroyer even for a null record, so each failed build also exercises the
    // destroyer's null case. Record is deduced from both arguments, which ties a builder to the
    // destroyer of the same type.
    template<class Record>
    bool Made(Record* record, void (*destroy)(Record*, memory::Allocator&), memory::Allocator& allocator)
    {
        destroy(record, allocator);
        return record != nullptr;
    }

    // A builder belongs in this list if it makes more than one allocation, because the test
    // asserts a total above 1. The arguments are picked so that optional parts are made as well,
    // such as both references of the clip scratch.
    const Builder kBuilders[] = {
        {"StateMachineRuntimeState",
         [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateStateMachineRuntimeState(*Controller(b)->m_StateMachineArray[0], a), DestroyStateMachineRuntimeState, a); }},
        {"StateMachineResult",
         [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateStateMachineResult(*Controller(b)->m_StateMachineArray[1], 4, a), DestroyStateMachineResult, a); }},
        {"StateMachineScratch",
         [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateStateMachineScratch(*Controller(b)->m_StateMachineArray[0], 4, a), DestroyStateMachineScratch, a); }},
        {"StateScratch",
         [](DefinitionBuilder& b, memory::Allocator& a) {
             // State 1 of the first machine has a three-clip tree and a transition with two
             // conditions, so the state's tree and transition records are both part of the
             // sequence that can fail.
             return Made(CreateStateScratch(*Controller(b)->m_StateMachineArray[0]->m_StateArray[1], 4, a), DestroyStateScratch, a);
         }},
        {"PelmorScratch", [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreatePelmorScratch(*Human(b), a), DestroyPelmorScratch, a); }},
        {"PelmorPoseResult", [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreatePelmorPoseResult(*Human(b), a), DestroyPelmorPoseResult, a); }},
        {"BlendScratch", [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateBlendScratch(3, *Human(b), a), DestroyBlendScratch, a); }},
        {"ControllerScratch",
         [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateControllerScratch(*Controller(b), *Human(b), a), DestroyControllerScratch, a); }},
        {"ControllerRuntimeState",
         [](DefinitionBuilder& b, memory::Allocator& a) {
             return Made(CreateControllerRuntimeState(*Controller(b), *Human(b), a), DestroyControllerRuntimeState, a);
         }},
        {"LayerClipTable",
         [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateLayerLeafTable<LayerClipEntry>(*Controller(b), a), DestroyLayerLeafTable<LayerClipEntry>, a); }},
        {"LayerScratchTable",
         [](DefinitionBuilder& b, memory::Allocator& a) {
             return Made(CreateLayerLeafTable<ClipEvalScratch*>(*Controller(b), a), DestroyLayerLeafTable<ClipEvalScratch*>, a);
         }},
        {"ClipEvalScratch",
         [](DefinitionBuilder& b, memory::Allocator& a) {
             return Made(CreateClipEvalScratch(*ClipConstantOf(b), true, Human(b)->m_AvatarSkeleton.Get(), a), DestroyClipEvalScratch, a);
         }},
        {"ClipEvalOutput", [](DefinitionBuilder& b, memory::Allocator& a) { return Made(CreateClipEvalOutput(*ClipConstantOf(b), a), DestroyClipEvalOutput, a); }},
    };
}

TEST(TorvaneRecordBuilders, AFailedAllocationPartwayGivesBackWhatWasMadeAndYieldsNull)
{
    for (const Builder& builder : kBuilders)
    {
        SCOPED_TRACE(builder.name);
        int total = 0;
        {
            // The first run lets all allocations succeed. It shows that a full make and destroy is
            // balanced and measures how many allocations the builder needs, so the loop below
            // adapts when a builder gains or loses a step.
            LoggingTorvaneAllocator allocator;
            DefinitionBuilder b;
            ASSERT_TRUE(builder.makeAndDestroy(b, allocator));
            EXPECT_TRUE(allocator.live.empty()) << "every block made is freed";
            total = allocator.allocations;
        }
        ASSERT_GT(total, 1);
        // failFrom is the index of the first allocation that fails, and the later ones fail too.
        // With a total of 6 the rounds run from 0, where not even the record is made, to 5, where
        // just the last block is missing. A round at 6 would fail nothing and so is left out.
        for (int failFrom = 0; failFrom < total; ++failFrom)
        {
            SCOPED_TRACE("allocations from " + std::to_string(failFrom) + " of " + std::to_string(total) + " fail");
            // Each round needs a new allocator, since its allocation count is what failFrom is
            // compared with.
            LoggingTorvaneAllocator allocator;
            allocator.failFrom = failFrom;
            DefinitionBuilder b;
            // False means that the builder yielded null. Together with the empty live set this
            // shows that it returned its blocks itself, because the caller has no pointer left to
            // free them through.
            EXPECT_FALSE(builder.makeAndDestroy(b, allocator));
            EXPECT_TRUE(allocator.live.empty());
        }
    }
}

TEST(TorvaneRecordBuilders, DestroyersAcceptNull)
{
    LoggingTorvaneAllocator allocator;
    DestroyStateMachineRuntimeState(nullptr, allocator);
    DestroyStateMachineResult(nullptr, allocator);
    DestroyStateMachineScratch(nullptr, allocator);
    DestroyStateScratch(nullptr, allocator);
    DestroyPelmorScratch(nullptr, allocator);
    DestroyPelmorPoseResult(nullptr, allocator);
    DestroyControllerScratch(nullptr, allocator);
    DestroyBlendScratch(nullptr, allocator);
    DestroyControllerRuntimeState(nullptr, allocator);
    // The type argument is spelled out because it can't be deduced from nullptr.
    DestroyLayerLeafTable<LayerClipEntry>(nullptr, allocator);
    DestroyLayerLeafTable<ClipEvalScratch*>(nullptr, allocator);
    DestroyClipEvalScratch(nullptr, allocator);
    DestroyClipEvalOutput(nullptr, allocator);
    DeleteRecord<PelmorUpdateArgs>(nullptr, allocator);
    // Accepting null means doing nothing at all: no block is requested and none is handed to the
    // allocator to be freed.
    EXPECT_EQ(0, allocator.allocations);
    EXPECT_TRUE(allocator.freed.empty());
}

// ---- Order ----------------------------------------------------------------------------------

TEST(TorvaneRecordBuilders, ControllerScratchIsMadeAndFreedInItsStepsOrder)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    ControllerScratch* scratch = CreateControllerScratch(*Controller(b), *Human(b), allocator);
    ASSERT_NE(nullptr, scratch);
    // Made: the record, both per-state-machine arrays, the value set, the weights, the
    // per-layer array and its leaf arrays, the blend scratch, then per state machine its result
    // and its scratch.
    const std::vector<const void*> made = {scratch,
                                           scratch->m_StateMachineScratch,
                                           scratch->m_StateMachineResults,
                                           scratch->m_Values,
                                           scratch->m_ValueWeights,
                                           scratch->m_LayerOutputs,
                                           scratch->m_LayerOutputs[0],
                                           scratch->m_LayerOutputs[1],
                                           scratch->m_Blend,
                                           scratch->m_StateMachineResults[0],
                                           scratch->m_StateMachineScratch[0],
                                           scratch->m_StateMachineResults[1],
                                           scratch->m_StateMachineScratch[1]};
    // Comparing neighbours is enough, because "made before" carries over from one pair to the
    // next.
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_LT(allocator.MadeAt(made[i - 1]), allocator.MadeAt(made[i])) << "step " << i;
    // The record comes first of all allocations, not just first in this list, so its links have a
    // place to be stored as the later steps run.
    EXPECT_EQ(0, allocator.MadeAt(scratch));
    // Freed: the leaf arrays, per state machine its result and scratch, the blend scratch, the
    // per-layer array, the two per-state-machine arrays, the value set, the weights, the record.
    const std::vector<const void*> freed = {scratch->m_LayerOutputs[0],  scratch->m_LayerOutputs[1],
                                            scratch->m_StateMachineResults[0], scratch->m_StateMachineScratch[0],
                                            scratch->m_StateMachineResults[1], scratch->m_StateMachineScratch[1],
                                            scratch->m_Blend,             scratch->m_LayerOutputs,
                                            scratch->m_StateMachineScratch, scratch->m_StateMachineResults,
                                            scratch->m_Values,            scratch->m_ValueWeights,
                                            scratch};
    DestroyControllerScratch(scratch, allocator);
    // FreedAt gives -1 for a block that was not freed, so a step that is skipped also fails this
    // comparison with the step before it.
    for (size_t i = 1; i < freed.size(); ++i)
        EXPECT_LT(allocator.FreedAt(freed[i - 1]), allocator.FreedAt(freed[i])) << "step " << i;
    // The record must be the last entry in the whole log, so unlisted inner blocks can't be freed
    // after it either.
    EXPECT_EQ(static_cast<int>(allocator.freed.size()) - 1, allocator.FreedAt(freed.back()));
}

TEST(TorvaneRecordBuilders, ControllerRuntimeStateIsMadeAndFreedInItsStepsOrder)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    ControllerRuntimeState* state = CreateControllerRuntimeState(*Controller(b), *Human(b), allocator);
    ASSERT_NE(nullptr, state);
    // The slots live inside one array block, and their links are read for both lists below before
    // that block is freed.
    const LayerBlendSlot* slots = state->m_Layers.Get();
    // The controller-wide arrays and values come first, then the layers one after the other, each
    // with its own blocks, and the state machines last. Slot 1 is named by its first block only,
    // which is enough to show that slot 0 was finished before it was begun.
    const std::vector<const void*> made = {state,
                                           state->m_StateMachines.Get(),
                                           slots,
                                           state->m_LayerWeights.Get(),
                                           state->m_Masks.Get(),
                                           state->m_Values.Get(),
                                           state->m_ClipDriven.Get(),
                                           slots[0].m_HumanPose.Get(),
                                           slots[0].m_Pose.Get(),
                                           slots[0].m_NodeChannels.Get(),
                                           slots[0].m_Values.Get(),
                                           slots[0].m_ValueIndices.Get(),
                                           slots[1].m_HumanPose.Get(),
                                           state->m_StateMachines[0].Get(),
                                           state->m_StateMachines[1].Get()};
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_LT(allocator.MadeAt(made[i - 1]), allocator.MadeAt(made[i])) << "step " << i;
    // Within a slot the node channels are freed last although they are made before the values.
    // Slot 1 is named by that last block. The state machine records follow, and the slot array and
    // the machine array come near the end because their entries are needed until then.
    const std::vector<const void*> freed = {slots[0].m_HumanPose.Get(),
                                            slots[0].m_Pose.Get(),
                                            slots[0].m_Values.Get(),
                                            slots[0].m_ValueIndices.Get(),
                                            slots[0].m_NodeChannels.Get(),
                                            slots[1].m_NodeChannels.Get(),
                                            state->m_StateMachines[0].Get(),
                                            state->m_StateMachines[1].Get(),
                                            state->m_Values.Get(),
                                            state->m_Masks.Get(),
                                            state->m_LayerWeights.Get(),
                                            state->m_ClipDriven.Get(),
                                            slots,
                                            state->m_StateMachines.Get(),
                                            state};
    DestroyControllerRuntimeState(state, allocator);
    for (size_t i = 1; i < freed.size(); ++i)
        EXPECT_LT(allocator.FreedAt(freed[i - 1]), allocator.FreedAt(freed[i])) << "step " << i;
}

TEST(TorvaneRecordBuilders, TheAnimatorsBindingAndUnbindingOrderMakesAndFreesEveryRecord)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    const ControllerDefinition* controller = Controller(b);
    const PelmorDefinition* pelmor = Human(b);
    const ClipMuscleConstant* constant = ClipConstantOf(b);

    // Binding: the records in the animator's order, then one output and scratch per leaf.
    PelmorRuntimeState* runtime = CreatePelmorRuntimeState(*pelmor, allocator);
    PelmorUpdateArgs* args = CreatePelmorUpdateArgs(*pelmor, allocator);
    PelmorScratch* pelmorScratch = CreatePelmorScratch(*pelmor, allocator);
    PelmorPoseResult* result = CreatePelmorPoseResult(*pelmor, allocator);
    ControllerScratch* controllerScratch = CreateControllerScratch(*controller, *pelmor, allocator);
    LayerClipTable* clips = CreateLayerLeafTable<LayerClipEntry>(*controller, allocator);
    LayerScratchTable* scratches = CreateLayerLeafTable<ClipEvalScratch*>(*controller, allocator);
    ControllerRuntimeState* state = CreateControllerRuntimeState(*controller, *pelmor, allocator);
    const std::vector<const void*> records = {runtime, args, pelmorScratch, result, controllerScratch, clips, scratches, state};
    for (size_t i = 0; i < records.size(); ++i)
    {
        ASSERT_NE(nullptr, records[i]) << i;
        if (i != 0)
        {
            EXPECT_LT(allocator.MadeAt(records[i - 1]), allocator.MadeAt(records[i])) << i;
        }
    }
    // The builders leave both links null, so the two halves are joined by hand. The links don't
    // transfer ownership: the controller's records are destroyed through their own destroyers
    // below.
    pelmorScratch->m_Controller = controllerScratch;
    runtime->m_Controller.Set(state);
    for (uint32_t layer = 0; layer < controller->m_LayerCount; ++layer)
    {
        // Of the two layers, the second has blending mode 1 and is additive. Only its leaves get a
        // reference pose and a reference rig pose.
        const bool additive = controller->m_LayerArray[layer]->m_LayerBlendingMode == 1;
        // Layer 0 has 9 leaves and layer 1 has 2, so 11 outputs and 11 scratches are made. At 3
        // blocks for a plain scratch and 6 for one with both references, the scratches take 9 * 3
        // + 2 * 6 = 39 blocks.
        for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, layer); ++leaf)
        {
            clips->m_Layers[layer][leaf] = LayerClipEntry {constant, 0};
            controllerScratch->m_LayerOutputs[layer][leaf] = CreateClipEvalOutput(*constant, allocator);
            scratches->m_Layers[layer][leaf] =
                CreateClipEvalScratch(*constant, additive, additive ? pelmor->m_AvatarSkeleton.Get() : nullptr, allocator);
            ASSERT_NE(nullptr, controllerScratch->m_LayerOutputs[layer][leaf]);
            ASSERT_NE(nullptr, scratches->m_Layers[layer][leaf]);
        }
    }

    // Unbinding: the leaves' records and the tables, then the records in the animator's order.
    for (uint32_t layer = 0; layer < controller->m_LayerCount; ++layer)
        for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, layer); ++leaf)
        {
            DestroyClipEvalScratch(scratches->m_Layers[layer][leaf], allocator);
            DestroyClipEvalOutput(controllerScratch->m_LayerOutputs[layer][leaf], allocator);
        }
    DestroyLayerLeafTable(scratches, allocator);
    DestroyLayerLeafTable(clips, allocator);
    // The runtime state goes before the controller state it links to, and the link is not
    // followed.
    DeleteRecord(runtime, allocator);
    DestroyControllerRuntimeState(state, allocator);
    DeleteRecord(args, allocator);
    DestroyPelmorPoseResult(result, allocator);
    DestroyControllerScratch(controllerScratch, allocator);
    // The pelmor scratch is destroyed last, so what is live now should be its own blocks alone.
    // Its m_Controller still holds the address of the scratch freed just above, so its destroyer
    // must not read through it.
    const size_t beforePelmorScratch = allocator.live.size();
    DestroyPelmorScratch(pelmorScratch, allocator);
    // The pelmor has human nodes, so there are three skeleton poses and three human poses of two
    // blocks each. With the record and the node words that is 1 + 12 + 1 = 14 blocks.
    EXPECT_EQ(beforePelmorScratch - 1 - 6 * 2 - 1, allocator.live.size()) << "the record, six poses and the node words";
    EXPECT_TRUE(allocator.live.empty());
    // The freed pointers serve only as keys into the allocator's log here and are not
    // dereferenced.
    const std::vector<const void*> unbound = {scratches, clips, runtime, state, args, result, controllerScratch, pelmorScratch};
    for (size_t i = 1; i < unbound.size(); ++i)
        EXPECT_LT(allocator.FreedAt(unbound[i - 1]), allocator.FreedAt(unbound[i])) << i;
}

TEST(TorvaneRecordBuilders, APelmorScratchLeavesItsControllerScratchAlone)
{
    LoggingTorvaneAllocator allocator;
    DefinitionBuilder b;
    PelmorScratch* pelmorScratch = CreatePelmorScratch(*Human(b), allocator);
    ControllerScratch* controllerScratch = CreateControllerScratch(*Controller(b), *Human(b), allocator);
    ASSERT_NE(nullptr, pelmorScratch);
    ASSERT_NE(nullptr, controllerScratch);
    // Without this link the test would show nothing, since the builder leaves m_Controller null
    // and there would be nothing for the destroyer to follow.
    pelmorScratch->m_Controller = controllerScratch;
    DestroyPelmorScratch(pelmorScratch, allocator);
    // -1 means not freed. The next line looks at a block inside the controller scratch as well, so
    // a destroyer that released just the contents would also be caught.
    EXPECT_EQ(-1, allocator.FreedAt(controllerScratch));
    EXPECT_TRUE(allocator.live.count(controllerScratch->m_Blend));
    // The controller scratch is still whole and has to be given back by its own destroyer, which
    // is the rule for whoever links the two.
    DestroyControllerScratch(controllerScratch, allocator);
}
