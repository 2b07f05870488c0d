// The controller evaluation of a generic Pelmor: the reset of clip-driven values, the state
// machines' pass, the generic curves written into a pose, the layers blended by weight and mode,
// and the root motion accumulated, on records bound as the animator binds them.
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/ControllerEval.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "Runtime/torvane/PlugNames.h"
#include "Runtime/torvane/SkeletonPose.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "tests/Runtime/torvane/ControllerTestSupport.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"
#include "tests/Runtime/torvane/HumanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace torvane;
using namespace TorvaneTest;

namespace
{
    // Builds a pose of the given number of nodes, each set to the identity transform, in memory
    // taken from the builder. Nothing in these tests frees such a pose, so it may be used as long
    // as the builder is there. The tests use it both as a pose to fill and as the scratch poses
    // that WriteGenericCurvesToPose asks for.
    RigPose* IdentityPose(DefinitionBuilder& b, uint32_t nodes)
    {
        RigPose* pose = b.New<RigPose>();
        xform* x = b.New<xform>(nodes);
        for (uint32_t i = 0; i < nodes; ++i)
            x[i] = kIdentityXform;
        pose->m_Count = nodes;
        pose->m_X.Set(x);
        return pose;
    }

    // A generic Pelmor: a chain of nodes whose default pose puts node i at (0, i, 0) with scale 1.
    PelmorDefinition* GenericPelmor(DefinitionBuilder& b, uint32_t nodes, int32_t rootNode = -1)
    {
        // The builder hands out a const definition, and the cast lets the test replace its default
        // pose and root-motion node. Tests that need other rest rotations or scales go on to edit
        // the returned definition in the same way.
        PelmorDefinition* pelmor = const_cast<PelmorDefinition*>(b.Pelmor({.nodes = nodes}));
        RigPose* pose = IdentityPose(b, nodes);
        for (uint32_t i = 0; i < nodes; ++i)
            pose->m_X[i].t.y = static_cast<float>(i);
        pelmor->m_DefaultPose.Set(pose);
        // An index of -1 means that the Pelmor has no root-motion node. That choice changes how
        // the root transform is found, and whether a later layer may change the gravity weight, so
        // tests that depend on either pass the index explicitly.
        pelmor->m_RootMotionBoneIndex = rootNode;
        return pelmor;
    }

    // A clip of constant dense curves (two equal frames over one second), laid out by a binding
    // of as many floats; extra entries of the binding may name other values (ids).
    ClipMuscleConstant* ConstantClip(DefinitionBuilder& b, const std::vector<float>& values, const std::vector<uint32_t>& ids = {})
    {
        // The records start from their reset state, so each entry of m_IndexArray that a test does
        // not set keeps its reset value. The humanoid tests build their clips here too and then
        // point a few of those entries at the curves.
        ClipMuscleConstant* constant = b.New<ClipMuscleConstant>();
        ResetClipMuscleConstant(*constant);
        Clip* clip = b.New<Clip>();
        const uint32_t curves = static_cast<uint32_t>(values.size());
        clip->m_DenseClip.m_CurveCount = curves;
        clip->m_DenseClip.m_FrameCount = 2;
        clip->m_DenseClip.m_SampleRate = 1.0f;
        // Samples are stored frame by frame: curve k at frame f is at f * curves + k. With two
        // curves, samples[0] and samples[1] are frame 0, and samples[2] and samples[3] are frame
        // 1. Tests that need a moving curve rewrite those later places, so the order must stay as
        // it is.
        float* samples = b.New<float>(2 * curves);
        for (uint32_t f = 0; f < 2; ++f)
            for (uint32_t k = 0; k < curves; ++k)
                samples[f * curves + k] = values[k];
        clip->m_DenseClip.m_SampleArrayCount = 2 * curves;
        clip->m_DenseClip.m_SampleArray.Set(samples);
        std::vector<ParameterDesc> binding;
        // A curve past the end of ids gets the identifier 500 + k, which keeps such curves apart
        // from each other. An identifier of 0 passed in ids is stored as 0 and marks a curve that
        // is not an additional one, such as a transform curve.
        for (uint32_t k = 0; k < curves; ++k)
            binding.push_back({k < ids.size() ? ids[k] : 500 + k, kFloatType});
        clip->m_Binding.Set(const_cast<ValueArrayConstant*>(b.Layout(binding)));
        constant->m_Clip.Set(clip);
        // The entries named by a non-zero id are the clip's additional (non-transform) curves.
        std::vector<int32_t> additional;
        // For ids {0, kBlend} the list becomes {1} with a count of 1: curve 0 is left to the
        // transform pairs and curve 1 is offered to the controller's values. With no ids at all
        // the list is empty.
        for (uint32_t k = 0; k < ids.size() && k < curves; ++k)
            if (ids[k] != 0)
                additional.push_back(static_cast<int32_t>(k));
        // One element more than needed is allocated, so that the array exists even when no curve
        // is additional. The count set below leaves the extra element out.
        int32_t* list = b.New<int32_t>(additional.size() + 1);
        std::copy(additional.begin(), additional.end(), list);
        constant->m_AdditionalCurveIndexCount = static_cast<uint32_t>(additional.size());
        constant->m_AdditionalCurveIndexArray.Set(list);
        return constant;
    }

    // The returned output points at the caller's result, so that result, and the value set behind
    // it, must outlive each use of the output.
    ClipEvalOutput OutputWith(ClipResult& result)
    {
        ClipEvalOutput output;
        InitClipEvalOutput(output);
        output.m_Result = &result;
        return output;
    }

    // The records of one animator bound to a generic Pelmor and a controller, every leaf of
    // layer l playing clipOfLayer[l] with its curves bound by pairsOfLayer[l].
    struct Animator
    {
        // Makes the records in the order in which they depend on each other: those of the Pelmor,
        // those of the controller, then one clip entry, one output and one scratch for each leaf
        // of each layer. Both lists need an entry for each layer of the controller, and the
        // Pelmor, controller and clips are kept by reference or pointer, so they must outlive the
        // Animator.
        Animator(const PelmorDefinition& p, const ControllerDefinition& c, const std::vector<const ClipMuscleConstant*>& clipOfLayer,
                 const std::vector<std::vector<ClipCurvePair>>& pairsOfLayer)
            : pelmor(p), controller(c)
        {
            runtime = CreatePelmorRuntimeState(pelmor, allocator);
            args = CreatePelmorUpdateArgs(pelmor, allocator);
            scratch = CreatePelmorScratch(pelmor, allocator);
            result = CreatePelmorPoseResult(pelmor, allocator);
            controllerScratch = CreateControllerScratch(controller, pelmor, allocator);
            clips = CreateLayerLeafTable<LayerClipEntry>(controller, allocator);
            scratches = CreateLayerLeafTable<ClipEvalScratch*>(controller, allocator);
            state = CreateControllerRuntimeState(controller, pelmor, allocator);
            // The passes receive only the Pelmor's scratch and runtime state, and reach the
            // controller's records through these two links. Both must be set before the first
            // Update.
            scratch->m_Controller = controllerScratch;
            runtime->m_Controller.Set(state);
            for (uint32_t layer = 0; layer < controller.m_LayerCount; ++layer)
            {
                const bool additive = controller.m_LayerArray[layer]->m_LayerBlendingMode == 1;
                for (uint32_t leaf = 0; leaf < LayerLeafTotal(controller, layer); ++leaf)
                {
                    const ClipMuscleConstant& constant = *clipOfLayer[layer];
                    // Each leaf of a layer starts with the same clip. A test that wants another
                    // clip on one leaf, or none, writes this entry afterwards and leaves the
                    // leaf's output and scratch as they were made here.
                    clips->m_Layers[layer][leaf] = LayerClipEntry {&constant, 0};
                    controllerScratch->m_LayerOutputs[layer][leaf] = CreateClipEvalOutput(constant, allocator);
                    // Only the leaves of an additive layer are given the skeleton. Their scratch
                    // then has a reference rig pose, which LayersBlendByWeightAndMode fills in to
                    // decide what the layer's difference is measured from.
                    ClipEvalScratch* leafScratch = CreateClipEvalScratch(constant, false, additive ? pelmor.m_AvatarSkeleton.Get() : nullptr, allocator);
                    // The pairs say which node and channel each curve drives, in the order of the
                    // clip's curves. They are written straight into the cache of the scratch,
                    // whose records were made for this clip, so a layer must not list more pairs
                    // than its clip has curves. A pair of {-1, -1} stands for a curve that moves
                    // no node.
                    for (size_t k = 0; k < pairsOfLayer[layer].size(); ++k)
                        leafScratch->m_Cache->m_Pairs[k] = pairsOfLayer[layer][k];
                    scratches->m_Layers[layer][leaf] = leafScratch;
                }
            }
        }
        ~Animator()
        {
            // The leaf records go first, because the tables and the controller scratch destroyed
            // below hold the pointers to them. The loops must visit the same layers and leaves as
            // the constructor.
            for (uint32_t layer = 0; layer < controller.m_LayerCount; ++layer)
                for (uint32_t leaf = 0; leaf < LayerLeafTotal(controller, layer); ++leaf)
                {
                    DestroyClipEvalScratch(scratches->m_Layers[layer][leaf], allocator);
                    DestroyClipEvalOutput(controllerScratch->m_LayerOutputs[layer][leaf], allocator);
                }
            DestroyLayerLeafTable(scratches, allocator);
            DestroyLayerLeafTable(clips, allocator);
            DeleteRecord(runtime, allocator);
            DestroyControllerRuntimeState(state, allocator);
            DeleteRecord(args, allocator);
            DestroyPelmorPoseResult(result, allocator);
            DestroyControllerScratch(controllerScratch, allocator);
            DestroyPelmorScratch(scratch, allocator);
        }
        // Runs one whole update. The state machines decide which leaves play, at what time and
        // weight; the layers evaluate and blend those leaves into the result pose, the values and
        // the root motion of this update; the last pass adds that root motion to the remembered
        // root. Each pass reads what the one before it wrote, so the order is fixed.
        void Update(float dt)
        {
            args->m_DeltaTime = dt;
            EvaluateStateMachines(pelmor, *args, *result, *runtime, *scratch, &controller);
            EvaluateLayers(pelmor, *args, *result, *runtime, *scratch, &controller, clips, scratches);
            AccumulateRootMotion(pelmor, *args, *result, *runtime, *scratch, &controller);
        }
        // Takes the position of a parameter in the controller's list and goes through its m_Index
        // to the place in the float array. It is meant for float parameters, since the index of
        // another type counts within that type's own array.
        float Parameter(uint32_t entry) const { return state->m_Values->m_FloatValues[controller.m_Values->m_ValueArray[entry].m_Index]; }

        // Declared first, so it is constructed before the other members and destroyed after them.
        // Each Animator has its own allocator, which lets the parallel test count the allocations
        // of one animator without seeing those of the others.
        LoggingTorvaneAllocator allocator;
        const PelmorDefinition& pelmor;
        const ControllerDefinition& controller;
        PelmorRuntimeState* runtime;
        PelmorUpdateArgs* args;
        PelmorScratch* scratch;
        PelmorPoseResult* result;
        ControllerScratch* controllerScratch;
        LayerClipTable* clips;
        LayerScratchTable* scratches;
        ControllerRuntimeState* state;
    };

    // Two layers over one state machine of one clip state per motion set.
    const ControllerDefinition* TwoLayers(DefinitionBuilder& b, uint32_t blending, std::vector<ParameterDesc> parameters = {})
    {
        // The three numbers of a layer are its state machine, its motion set and its blending
        // mode, where 0 is override and 1 is additive. Both motion sets play leaf 0, but of
        // different layers, so each layer can have a clip of its own. Tests set the weight of
        // layer 1 through m_LayerWeights[1].
        return b.Controller({.layers = {{0, 0, 0}, {0, 1, blending}},
                             .stateMachines = {{.states = {{.trees = {SingleClip(0), SingleClip(0)}}}, .motionSets = 2}},
                             .parameters = parameters});
    }
}

// ---- Clip-driven values ---------------------------------------------------------------------

TEST(ControllerEvaluation, ClipDrivenValuesAreResetToTheirDefaults)
{
    DefinitionBuilder b;
    const std::vector<ParameterDesc> parameters = {{kSpeed, kFloatType, 2.0f}, {kBlend, kFloatType, 3.0f}, {kCount, kIntType, 4.0f}};
    const ValueArrayConstant* layout = b.Layout(parameters);
    const ValueSet* defaults = b.Values(parameters);
    ValueSet* values = b.Values({{kSpeed, kFloatType, 7.0f}, {kBlend, kFloatType, 8.0f}, {kCount, kIntType, 9.0f}});
    // One flag for each entry of the layout, in its order. Entry 0 is reset from 7 to 2 and entry
    // 1 keeps 8. Entry 2 is flagged too, but it is the integer, and its index 0 is taken as float
    // slot 0, which only receives the default 2 again; the integer 9 stays.
    const uint8_t flags[] = {1, 0, 1};
    ResetClipDrivenValues(*values, *layout, *defaults, flags);
    EXPECT_EQ(2.0f, values->m_FloatValues[0]) << "flagged: the default";
    EXPECT_EQ(8.0f, values->m_FloatValues[1]) << "not flagged: kept";
    // The integer entry's m_Index 0 names float slot 0 (the float array whatever the type).
    EXPECT_EQ(9, values->m_IntValues[0]);
}

// Checks that a driven value does not stick. The first update writes 4 from the clip. In the
// second no clip drives the value, and it must read 0.5 because each update starts flagged values
// from their defaults; without that reset it would still read 4.
TEST(ControllerEvaluation, AClipThatStopsDrivingAValueLeavesItsDefault)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 3);
    const ControllerDefinition* controller =
        b.Controller({.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {SingleClip(0)}}}}}, .parameters = {{kBlend, kFloatType, 0.5f}}});
    // The clip's only curve drives the parameter kBlend.
    Animator animator(*pelmor, *controller, {ConstantClip(b, {4.0f}, {kBlend})}, {{{-1, -1}}});
    // The flags are indexed by the parameter's place in the controller and are set by hand in
    // these tests. They tell the reset which values belong to the clips and which belong to the
    // user.
    animator.state->m_ClipDriven[0] = 1;
    animator.Update(0.1f);
    EXPECT_FLOAT_EQ(4.0f, animator.Parameter(0)) << "driven by the clip";
    // Without the clip's leaf the value starts from its default and nothing drives it.
    animator.clips->m_Layers[0][0].m_Constant = nullptr;
    animator.Update(0.1f);
    EXPECT_FLOAT_EQ(0.5f, animator.Parameter(0));
}

TEST(ControllerEvaluation, ALeafWhoseClipIsReplacedIsLookedUpAfresh)
{
    // A leaf's scratch keeps what it found in its clip's binding (the gravity weight entry, and
    // whether the binding holds any of the controller's values). Layer 0 blends two leaves at 0.5
    // each, both first playing one clip; then leaf 1 plays another clip. The kept records must
    // report what records made for the new clips report, bit for bit.
    const uint32_t gravity = PlugId(kPlugGravityWeight);
    struct Case
    {
        const char* name;
        std::vector<uint32_t> first, second;    // the identifiers of each clip's two curves
    };
    // The four cases cover losing a controller value, gaining one, and exchanging one for the
    // gravity weight in both directions. A result remembered from the first clip would give a
    // different answer in each of them.
    const Case cases[] = {
        {"a clip of the controller's value replaced by one without", {0, kAim}, {0, kTurn}},
        {"a clip without the controller's values replaced by one with", {0, kTurn}, {0, kAim}},
        {"a gravity weight replaced by the controller's value", {0, gravity}, {0, kAim}},
        {"the controller's value replaced by a gravity weight", {0, kAim}, {0, gravity}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, 3, 1);
        // The speed 0.5 lies halfway between the thresholds 0 and 1 of the blend tree, so both
        // leaves play at weight 0.5. Replacing the clip of leaf 1 thus changes half of the layer
        // while leaf 0 goes on with the first clip.
        const ControllerDefinition* controller = b.Controller({.layers = {{0, 0, 0}},
                                                               .stateMachines = {{.states = {{.trees = {Tree1D(kSpeed, {0, 1}, {0, 1})}}}}},
                                                               .parameters = {{kSpeed, kFloatType, 0.5f}, {kAim, kFloatType, 0.25f}}});
        const ClipMuscleConstant* first = ConstantClip(b, {1.0f, 0.75f}, c.first);
        const ClipMuscleConstant* second = ConstantClip(b, {1.0f, 0.35f}, c.second);
        // Both animators are built for the first clip, but only kept is updated with it. When the
        // second clip comes in, kept has lookups from the first clip behind it, and the scratches
        // of fresh have not been evaluated yet.
        Animator kept(*pelmor, *controller, {first}, {{{1, 0}, {-1, -1}}});
        Animator fresh(*pelmor, *controller, {first}, {{{1, 0}, {-1, -1}}});
        for (Animator* animator : {&kept, &fresh})
            animator->state->m_ClipDriven[1] = 1;
        kept.Update(0.1f);
        for (Animator* animator : {&kept, &fresh})
            animator->clips->m_Layers[0][1].m_Constant = second;
        kept.Update(0.1f);
        fresh.Update(0.1f);
        // The records compared are worked out anew in each update, so it does not matter that kept
        // has run two updates and fresh one. The clips are constant, so the differing state times
        // do not matter either. The root transform accumulates and is therefore not compared.
        EXPECT_EQ(fresh.Parameter(1), kept.Parameter(1)) << "the controller's value";
        EXPECT_EQ(fresh.result->m_GravityWeight, kept.result->m_GravityWeight);
        EXPECT_EQ(fresh.controllerScratch->m_ValueWeights[1], kept.controllerScratch->m_ValueWeights[1]);
    }
}

// ---- State machines ----------------------------------------------------------------------------

TEST(ControllerEvaluation, ANullControllerOnlyClearsTheChangedFlagAndResetsTheResult)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 2);
    const ControllerDefinition* controller = b.Controller({.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {SingleClip(0)}}}}}});
    Animator animator(*pelmor, *controller, {ConstantClip(b, {1.0f})}, {{{1, 0}}});
    // Old values are planted in the records first, so that the checks can tell a field that was
    // reset from one that happened to hold its starting value.
    animator.scratch->m_Changed = 1;
    animator.result->m_GravityWeight = 0.7f;
    animator.result->m_RootMotionX.t.x = 3.0f;
    animator.result->m_Pose->m_X[1].t.x = 5.0f;
    EvaluateStateMachines(*pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, nullptr);
    EvaluateLayers(*pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, nullptr, animator.clips, animator.scratches);
    EXPECT_EQ(0, animator.scratch->m_Changed);
    EXPECT_EQ(0.0f, animator.result->m_GravityWeight);
    EXPECT_EQ(0.0f, animator.result->m_RootMotionX.t.x);
    EXPECT_EQ(5.0f, animator.result->m_Pose->m_X[1].t.x) << "the pose is left";
    // Without a controller the node still ends with its mask bit set and its update bits clear: it
    // counts as affected by the update, but as not animated by any clip in it.
    EXPECT_EQ(kChannelInMask, animator.scratch->m_NodeChannels[1] & (kChannelUpdateBits | kChannelInMask));
}

// A state marked as a foot state raises the changed flag, which RetargetHumanPose later turns into
// goal weights of 1 for both feet.
TEST(ControllerEvaluation, AFootStateSetsTheChangedFlagAndStateTimeAdvances)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 2);
    const ControllerDefinition* controller =
        b.Controller({.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {SingleClip(0, 2.0f)}, .foot = true}}}}});
    Animator animator(*pelmor, *controller, {ConstantClip(b, {1.0f})}, {{{1, 0}}});
    animator.Update(0.5f);
    EXPECT_EQ(1, animator.scratch->m_Changed);
    // State time is normalised by the length of the clip: half a second into a state of two
    // seconds is 0.25.
    EXPECT_FLOAT_EQ(0.25f, animator.controllerScratch->m_StateMachineResults[0]->m_Source.m_Time);
}

// ---- Generic curves into a pose ----------------------------------------------------------------

TEST(WriteGenericCurvesToPose, CurvesDefaultsAndLoopBlend)
{
    // One run of WriteGenericCurvesToPose on a chain of three nodes. A pair is a node and a
    // channel: channels 0 to 2 are translation x, y, z, 4 to 7 are rotation x, y, z, w, and 8 to
    // 10 are scale x, y, z. Channels 3 and 11 are the unused fourth lanes.
    struct Case
    {
        const char* name;
        std::vector<float> values;
        std::vector<ClipCurvePair> pairs;
        std::vector<ValueDelta> deltas;     // with m_LoopBlend
        float normalizedTime;
        float4 expectT, expectQ, expectS;   // node 1
        uint32_t expectChannels;            // node 1, without bits 24 and 25
    };
    const float r2 = std::sqrt(2.0f);
    // Written channels show twice in the channel word: bit c for the clip and bit c + 12 for the
    // whole update. Translation y, channel 1, gives 0x2 and 0x2000; rotation x, y, z, channels 4
    // to 6, give 0x70 and 0x70000. With w taken as 1 from the default, the rotation (1, 0, 0, 1)
    // is then normalised by the root of 2.
    const Case cases[] = {
        {"an unwritten node takes the default pose", {9.0f}, {{2, 0}}, {}, 0.0f, {0, 1, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0},
        {"a translation curve", {0.75f}, {{1, 1}}, {}, 0.0f, {0, 0.75f, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0x2u | 0x2000u},
        {"node -1 is skipped", {0.75f}, {{-1, 1}}, {}, 0.0f, {0, 1, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0},
        {"x, y, z rotation curves take w from the default", {1.0f, 0.0f, 0.0f}, {{1, 4}, {1, 5}, {1, 6}}, {}, 0.0f, {0, 1, 0, 0},
         {1 / r2, 0, 0, 1 / r2}, {1, 1, 1, 1}, 0x70u | 0x70000u},
        {"loop blend of a translation", {1.0f}, {{1, 0}}, {{0.5f, 0.1f}}, 0.5f, {1.2f, 1, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 0x1u | 0x1000u},
        {"loop blend of a scale", {2.0f}, {{1, 8}}, {{3.0f, 1.5f}}, 0.5f, {0, 1, 0, 0}, {0, 0, 0, 1}, {2 * r2, 1, 1, 1}, 0x100u | 0x100000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, 3);
        ClipMuscleConstant* constant = ConstantClip(b, c.values);
        if (!c.deltas.empty())
        {
            // The loop blend moves a value by the normalised time's share of the delta between its
            // two ends. The translation case gives 1 + 0.5 * (0.5 - 0.1) = 1.2. A scale is blended
            // by ratio instead of difference: 2 * (3 / 1.5) to the power 0.5 is 2 times the root
            // of 2.
            constant->m_LoopBlend = true;
            ValueDelta* deltas = b.New<ValueDelta>(c.deltas.size());
            std::copy(c.deltas.begin(), c.deltas.end(), deltas);
            constant->m_ValueArrayDeltaCount = static_cast<uint32_t>(c.deltas.size());
            constant->m_ValueArrayDelta.Set(deltas);
        }
        // An empty value set is pointed at the test's own floats, one for each curve, so the
        // function reads chosen numbers without a clip being evaluated. The vector must stay alive
        // and unresized until the call is done.
        ValueSet* values = b.Values({});
        std::vector<float> floats = c.values;
        values->m_FloatCount = static_cast<uint32_t>(floats.size());
        values->m_FloatValues.Set(floats.data());
        ClipResult clipResult {values};
        ClipEvalOutput output = OutputWith(clipResult);
        output.m_NormalizedTime = c.normalizedTime;
        RigPose* pose = IdentityPose(b, 3);
        pose->m_X[1].t = {7, 7, 7, 0};   // stale values the curves do not write
        RigPose *global = IdentityPose(b, 3), *start = IdentityPose(b, 3), *stop = IdentityPose(b, 3);
        uint32_t channels[3] = {0, 0, 0};
        WriteGenericCurvesToPose(*pelmor, *pose, *global, channels, *start, *stop, *pelmor->m_DefaultPose.Get(), *constant, output, c.pairs.data());
        const xform& x = pose->m_X[1];
        // The lanes are compared by walking on from x, which relies on a float4 being four floats
        // in a row.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR((&c.expectT.x)[i], (&x.t.x)[i], 1e-5f) << "t " << i;
            EXPECT_NEAR((&c.expectQ.x)[i], (&x.q.x)[i], 1e-5f) << "q " << i;
            EXPECT_NEAR((&c.expectS.x)[i], (&x.s.x)[i], 1e-5f) << "s " << i;
        }
        EXPECT_EQ(c.expectChannels, channels[1] & ~(kChannelInMask | kChannelInLayer));
        // The layer bit is expected on the node exactly when some curve wrote it. Later blending
        // uses this bit to leave alone the nodes that a layer's clip does not animate.
        EXPECT_EQ(c.expectChannels != 0, (channels[1] & kChannelInLayer) != 0);
    }
}

// The clip moves node 0, the parent of the root-motion node 1, and node 1 itself. The root motion
// is carried outside the pose, so the curve of the parent is dropped and the motion is taken out
// of node 1, which would otherwise be moved twice.
TEST(WriteGenericCurvesToPose, TheRootMotionNodeKeepsItsPlaceAndNodesAboveItLoseTheirBits)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 3, 1);
    ClipMuscleConstant* constant = ConstantClip(b, {2.0f, 5.0f});
    std::vector<float> floats = {2.0f, 5.0f};
    ValueSet* values = b.Values({});
    values->m_FloatCount = 2;
    values->m_FloatValues.Set(floats.data());
    ClipResult clipResult {values};
    ClipEvalOutput output = OutputWith(clipResult);
    // The clip's root-motion transform at the current time: 3 along z. Node 1 is animated to z =
    // 5, so 2 is what must remain in the pose.
    output.m_CurrentX.t = {0, 0, 3, 0};
    RigPose *pose = IdentityPose(b, 3), *global = IdentityPose(b, 3), *start = IdentityPose(b, 3), *stop = IdentityPose(b, 3);
    uint32_t channels[3] = {0, 0, 0};
    const ClipCurvePair pairs[] = {{0, 0}, {1, 2}};   // node 0 x = 2, node 1 z = 5
    WriteGenericCurvesToPose(*pelmor, *pose, *global, channels, *start, *stop, *pelmor->m_DefaultPose.Get(), *constant, output, pairs);
    // Dropping the parent's curve clears its clip bits, so the layer's blend sees no curve there.
    // The update bit 0x1000, translation x shifted by 12, remains and still tells the later passes
    // that a clip animated the node.
    EXPECT_EQ(0u, channels[0] & kChannelClipBits) << "below the root-motion node";
    EXPECT_EQ(0x1000u, channels[0] & kChannelUpdateBits) << "the update's bits stay";
    EXPECT_EQ(0x4u, channels[1] & kChannelClipBits);
    // Node 0 lost its curve and took the default (0, 0, 0), so node 1 was at (0, 1, 5) in the
    // world; node 0 took currentX at (0, 0, 3) and was then set to identity: node 1 keeps
    // (0, 1, 5) - (0, 0, 3).
    const xform& x = pose->m_X[1];
    EXPECT_NEAR(0.0f, x.t.x, 1e-5f);
    EXPECT_NEAR(1.0f, x.t.y, 1e-5f);
    EXPECT_NEAR(2.0f, x.t.z, 1e-5f);
    EXPECT_EQ(0.0f, pose->m_X[0].t.x);
}

// Compares the function with a plain reference that handles one curve at a time. The layouts are
// chosen to begin, break, repeat and end runs of curves in places where copying in groups could go
// wrong.
TEST(WriteGenericCurvesToPose, EveryBindingLayoutWritesWhatItsCurvesSay)
{
    // Runs of a node's curves are copied in groups; whatever the layout, the pose and the words
    // are those of writing each curve on its own, then the defaults and the normalisation.
    struct Case
    {
        const char* name;
        std::vector<ClipCurvePair> pairs;
    };
    const auto nodeRun = [](int32_t node, std::initializer_list<int32_t> channels) {
        std::vector<ClipCurvePair> run;
        for (const int32_t channel : channels)
            run.push_back({node, channel});
        return run;
    };
    const auto join = [](std::initializer_list<std::vector<ClipCurvePair>> runs) {
        std::vector<ClipCurvePair> all;
        for (const auto& run : runs)
            all.insert(all.end(), run.begin(), run.end());
        return all;
    };
    // Besides whole runs, the cases hold channels that name no curve (3, 11 and -1) and nodes
    // outside the six of the skeleton (-1 and 9). Such curves must be passed over without
    // disturbing their neighbours. With repeated channels the last one wins: in that case rotation
    // x is first 0.3 and then 0.5 from the ninth curve.
    const Case cases[] = {
        {"translation and rotation of every node",
         join({nodeRun(0, {0, 1, 2, 4, 5, 6, 7}), nodeRun(1, {0, 1, 2, 4, 5, 6, 7}), nodeRun(2, {0, 1, 2, 4, 5, 6, 7}), nodeRun(3, {0, 1, 2, 4, 5, 6, 7})})},
        {"with scale", join({nodeRun(0, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}), nodeRun(3, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10})})},
        {"rotation first, then translation", join({nodeRun(1, {4, 5, 6, 7, 0, 1, 2}), nodeRun(2, {4, 5, 6, 7})})},
        {"partial groups", join({nodeRun(1, {0, 1, 4, 5, 8, 9}), nodeRun(2, {1, 2, 5, 6, 7, 9, 10})})},
        {"a node in two runs", join({nodeRun(1, {0, 1}), nodeRun(2, {4, 5, 6, 7}), nodeRun(1, {2, 4, 5, 6, 7})})},
        {"channels naming no curve inside a run",
         join({nodeRun(1, {0, 3, 1, 2, 11, 4, 5, -1, 6, 7}), nodeRun(2, {0, 1, 2, 3, 4, 5, 6, 7}), nodeRun(3, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11})})},
        {"an invalid node inside a run", join({nodeRun(1, {0, 1}), nodeRun(-1, {2}), nodeRun(1, {2, 4, 5, 6, 7}), nodeRun(9, {0, 1, 2, 4, 5, 6, 7})})},
        {"a run at the end of the clip", join({nodeRun(0, {0, 1, 2, 4, 5, 6, 7}), nodeRun(3, {4, 5, 6})})},
        {"repeated channels", join({nodeRun(1, {0, 0, 1, 2, 4, 5, 6, 7, 4})})},
        {"nodes past the first four", join({nodeRun(4, {0, 1, 2, 4, 5, 6, 7}), nodeRun(5, {4, 5, 6, 7}), nodeRun(2, {0, 4, 5, 6, 7})})},
    };
    constexpr uint32_t kNodes = 6;   // four completed together, two on their own
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, kNodes);
        // Each curve gets a value of its own, 0.1, 0.15, 0.2 and so on, so a value copied to the
        // wrong lane shows up. None of them is 0, which also keeps the rotations away from length
        // 0.
        std::vector<float> floats;
        for (size_t k = 0; k < c.pairs.size(); ++k)
            floats.push_back(0.1f + 0.05f * static_cast<float>(k));
        ClipMuscleConstant* constant = ConstantClip(b, floats);
        ValueSet* values = b.Values({});
        values->m_FloatCount = static_cast<uint32_t>(floats.size());
        values->m_FloatValues.Set(floats.data());
        ClipResult clipResult {values};
        ClipEvalOutput output = OutputWith(clipResult);
        RigPose* pose = IdentityPose(b, kNodes);
        RigPose *global = IdentityPose(b, kNodes), *start = IdentityPose(b, kNodes), *stop = IdentityPose(b, kNodes);
        // The reference: each curve on its own into stale values, then the default's lanes.
        double expect[kNodes][12];
        uint32_t expectBits[kNodes] = {};
        // The pose and the reference both start from 7 in each lane. A lane that is neither
        // written by a curve nor completed from the default pose would keep the 7 and fail.
        for (uint32_t node = 0; node < kNodes; ++node)
            for (int lane = 0; lane < 12; ++lane)
            {
                (&pose->m_X[node].t.x)[lane] = 7.0f;
                expect[node][lane] = 7.0f;
            }
        for (size_t k = 0; k < c.pairs.size(); ++k)
        {
            const ClipCurvePair& pair = c.pairs[k];
            // The same curves that the function must skip: a node outside the skeleton, a channel
            // outside 0 to 10, or channel 3. They leave neither a value nor a bit in the
            // reference.
            if (pair.m_First < 0 || pair.m_First >= static_cast<int32_t>(kNodes) || pair.m_Second < 0 || pair.m_Second > 10 || pair.m_Second == 3)
                continue;
            expect[pair.m_First][pair.m_Second] = floats[k];
            expectBits[pair.m_First] |= 1u << pair.m_Second;
        }
        for (uint32_t node = 0; node < kNodes; ++node)
        {
            const float* d = &pelmor->m_DefaultPose->m_X[node].t.x;
            // Lanes 3 and 11 have no curve and come from the default pose whatever was written;
            // each other lane does so only if its bit is missing. This must happen before the
            // rotation is normalised, because a lane taken from the default counts in the length.
            for (int lane = 0; lane < 12; ++lane)
                if (lane == 3 || lane == 11 || (expectBits[node] & 1u << lane) == 0)
                    expect[node][lane] = d[lane];
            const double length = std::sqrt(expect[node][4] * expect[node][4] + expect[node][5] * expect[node][5] + expect[node][6] * expect[node][6] +
                                            expect[node][7] * expect[node][7]);
            for (int lane = 4; lane < 8; ++lane)
                expect[node][lane] /= length;
        }
        uint32_t channels[kNodes] = {};
        WriteGenericCurvesToPose(*pelmor, *pose, *global, channels, *start, *stop, *pelmor->m_DefaultPose.Get(), *constant, output, c.pairs.data());
        for (uint32_t node = 0; node < kNodes; ++node)
        {
            SCOPED_TRACE(node);
            for (int lane = 0; lane < 12; ++lane)
                EXPECT_NEAR(expect[node][lane], (&pose->m_X[node].t.x)[lane], 1e-6) << "lane " << lane;
            // A node with all of translation and rotation has the clip bits 0xf7, repeated 12 bits
            // higher, and the layer bit. A node that no valid curve names keeps the word 0 it
            // began with; the mask bit is not set by this function.
            const uint32_t word = expectBits[node] != 0 ? expectBits[node] | expectBits[node] << 12 | kChannelInLayer : 0u;
            EXPECT_EQ(word, channels[node]);
        }
    }
}

TEST(WriteGenericCurvesToPose, NodesPastTheDefaultPoseKeepWhatNoCurveWrote)
{
    // Runs of translation and rotation on every node. The nodes the default pose holds are
    // completed from it (fourth translation lane, scale, the rotation normalised); those past it
    // keep every lane no curve names as it was, whatever is stored with the run.
    constexpr uint32_t kNodes = 4;
    // The counts cover a default pose of no nodes, of one node, of all nodes but one and of the
    // whole skeleton. Nodes completed in a group can thus lie wholly or partly outside the default
    // pose.
    const uint32_t defaultCounts[] = {0, 1, 3, kNodes};
    for (const uint32_t defaultCount : defaultCounts)
    {
        SCOPED_TRACE(testing::Message() << "default pose of " << defaultCount << " nodes");
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, kNodes);
        std::vector<ClipCurvePair> pairs;
        std::vector<float> floats;
        // Seven curves for each node, so the values of a node start at 7 times its index: three
        // for translation, then four for rotation. The values rise from 0.2 in steps of 0.1.
        for (uint32_t node = 0; node < kNodes; ++node)
            for (const int32_t channel : {0, 1, 2, 4, 5, 6, 7})
            {
                pairs.push_back({static_cast<int32_t>(node), channel});
                floats.push_back(0.2f + 0.1f * static_cast<float>(floats.size()));
            }
        ClipMuscleConstant* constant = ConstantClip(b, floats);
        ValueSet* values = b.Values({});
        values->m_FloatCount = static_cast<uint32_t>(floats.size());
        values->m_FloatValues.Set(floats.data());
        ClipResult clipResult {values};
        ClipEvalOutput output = OutputWith(clipResult);
        RigPose* pose = IdentityPose(b, kNodes);
        for (uint32_t node = 0; node < kNodes; ++node)
            for (int lane = 0; lane < 12; ++lane)
                (&pose->m_X[node].t.x)[lane] = 7.0f;
        RigPose *global = IdentityPose(b, kNodes), *start = IdentityPose(b, kNodes), *stop = IdentityPose(b, kNodes);
        // The default values differ both from the curves and from the old 7s, so the source of
        // each lane can be told from its value: -4 in the fourth translation lane means that the
        // default pose was used there.
        RigPose* defaults = IdentityPose(b, kNodes);
        for (uint32_t node = 0; node < kNodes; ++node)
        {
            defaults->m_X[node].t = {-1.0f, -2.0f, -3.0f, -4.0f};
            defaults->m_X[node].s = {2.0f, 3.0f, 4.0f, 5.0f};
        }
        // The count is lowered while the array still holds all four nodes. Reading a node past the
        // count would therefore not fail by itself, but would bring in -4 or the default scale and
        // be caught by the checks.
        defaults->m_Count = defaultCount;
        uint32_t channels[kNodes] = {};
        WriteGenericCurvesToPose(*pelmor, *pose, *global, channels, *start, *stop, *defaults, *constant, output, pairs.data());
        for (uint32_t node = 0; node < kNodes; ++node)
        {
            SCOPED_TRACE(node);
            const xform& x = pose->m_X[node];
            const float* v = floats.data() + node * 7;
            const bool completed = node < defaultCount;
            EXPECT_EQ(v[0], x.t.x);
            EXPECT_EQ(v[1], x.t.y);
            EXPECT_EQ(v[2], x.t.z);
            EXPECT_EQ(completed ? -4.0f : 7.0f, x.t.w);
            // Only a node that the default pose completes is normalised. A node past it keeps the
            // four rotation values exactly as its curves gave them, so the length to divide by is
            // 1.
            const float length = completed ? std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]) : 1.0f;
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_NEAR(v[3 + lane] / length, (&x.q.x)[lane], 1e-6f) << "q " << lane;
            const float4 scale = completed ? float4 {2.0f, 3.0f, 4.0f, 5.0f} : float4 {7.0f, 7.0f, 7.0f, 7.0f};
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ((&scale.x)[lane], (&x.s.x)[lane]) << "s " << lane;
            // The channel word does not depend on the default pose: the bits 0 to 2 and 4 to 7 are
            // set for each node, completed or not.
            EXPECT_EQ(0xf7u | 0xf7u << 12 | kChannelInLayer, channels[node]);
        }
    }
}

// ---- Layers ------------------------------------------------------------------------------------

TEST(ControllerEvaluation, LayersBlendByWeightAndMode)
{
    struct Case
    {
        const char* name;
        uint32_t blending;
        float layerWeight;
        float expectX;      // node 1 translation x
        float expectParameter;
    };
    // Layer 0 puts node 1 at x 2 and drives the parameter to 1; layer 1 puts it at x 6 and the
    // parameter at 3.
    const Case cases[] = {
        {"weight 0 changes nothing, not even the parameters", 0, 0.0f, 2.0f, 1.0f},
        {"override at 0.25", 0, 0.25f, 3.0f, 1.75f},
        {"override at 1", 0, 1.0f, 6.0f, 4.0f},
        {"additive at 0.5 adds half its difference from its reference", 1, 0.5f, 3.0f, 2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, 3);
        const ControllerDefinition* controller = TwoLayers(b, c.blending, {{kBlend, kFloatType, 0.0f}});
        Animator animator(*pelmor, *controller, {ConstantClip(b, {2.0f, 1.0f}, {0, kBlend}), ConstantClip(b, {6.0f, 3.0f}, {0, kBlend})},
                          {{{1, 0}, {-1, -1}}, {{1, 0}, {-1, -1}}});
        animator.state->m_LayerWeights[1] = c.layerWeight;
        animator.state->m_ClipDriven[0] = 1;
        if (c.blending == 1)
        {
            // The reference pose of the additive clip: node 1 at x 4, so that the layer's pose
            // differs from it by 2 in x.
            for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, 1); ++leaf)
            {
                RigPose& reference = *animator.scratches->m_Layers[1][leaf]->m_ReferenceRigPose;
                // The whole reference is first set to the default pose. The lanes that the clip
                // does not write also come from the default pose, so their difference is zero, and
                // x of node 1 is the one lane that the layer adds.
                for (uint32_t i = 0; i < reference.m_Count; ++i)
                    reference.m_X[i] = pelmor->m_DefaultPose->m_X[i];
                reference.m_X[1].t.x = 4.0f;
            }
        }
        animator.Update(0.1f);
        EXPECT_NEAR(c.expectX, animator.result->m_Pose->m_X[1].t.x, 1e-5f);
        EXPECT_NEAR(1.0f, animator.result->m_Pose->m_X[1].t.y, 1e-5f) << "the default pose's y";
        EXPECT_NEAR(c.expectParameter, animator.Parameter(0), 1e-5f);
    }
}

// Shows that the mask of one layer goes on working in the layers after it within the same update.
// Both later layers would put nodes 1 and 2 at x = 6, and node 1 must stay at 2 although the mask
// of layer 2 says nothing against it.
TEST(ControllerEvaluation, AMaskWeightOfZeroTakesTheNodeOutForLaterLayersToo)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 3);
    const ControllerDefinition* controller = b.Controller({.layers = {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
                                                           .stateMachines = {{.states = {{.trees = {SingleClip(0), SingleClip(0)}}}, .motionSets = 2}}});
    const ClipMuscleConstant* base = ConstantClip(b, {2.0f, 2.0f});
    const ClipMuscleConstant* over = ConstantClip(b, {6.0f, 6.0f});
    const std::vector<ClipCurvePair> pairs = {{1, 0}, {2, 0}};
    Animator animator(*pelmor, *controller, {base, over, over}, {pairs, pairs, pairs});
    animator.state->m_LayerWeights[1] = animator.state->m_LayerWeights[2] = 1.0f;
    // Layer 1 takes node 1 out; layer 2's mask lists only node 2, so node 1 stays out.
    const BoneWeight outOne[] = {{1, 0.0f}};
    const BoneWeight onlyTwo[] = {{2, 1.0f}};
    BoneMask* masks[] = {nullptr, CreateBoneMask(1, outOne, animator.allocator), CreateBoneMask(1, onlyTwo, animator.allocator)};
    // The state refers to the masks, but the test owns them. It takes them off again before it
    // destroys them at the end.
    for (uint32_t i = 0; i < 3; ++i)
        animator.state->m_Masks[i].Set(masks[i]);
    animator.Update(0.1f);
    EXPECT_NEAR(2.0f, animator.result->m_Pose->m_X[1].t.x, 1e-5f) << "masked out by layer 1 for layer 2";
    EXPECT_NEAR(6.0f, animator.result->m_Pose->m_X[2].t.x, 1e-5f);
    // Without masks every node is affected.
    for (uint32_t i = 0; i < 3; ++i)
        animator.state->m_Masks[i].Set(nullptr);
    // A second update without masks brings node 1 back to 6, so the nodes taken out are remembered
    // for one update and no longer.
    animator.Update(0.1f);
    EXPECT_NEAR(6.0f, animator.result->m_Pose->m_X[1].t.x, 1e-5f);
    DestroyBoneMask(masks[1], animator.allocator);
    DestroyBoneMask(masks[2], animator.allocator);
}

TEST(ControllerEvaluation, GravityWeightOfLaterLayers)
{
    struct Case
    {
        const char* name;
        uint32_t blending;
        int32_t rootNode;
        float expect;
    };
    // An override layer lerps the gravity weight: 0.2 + 0.3 * (0.9 - 0.2) = 0.41. An additive
    // layer adds its share: 0.2 + 0.3 * 0.9 = 0.47. Without a root-motion node a later layer has
    // no say in it, and 0.2 from layer 0 stays.
    const Case cases[] = {
        {"override", 0, 1, 0.41f},
        {"additive", 1, 1, 0.47f},
        {"no root-motion node keeps layer 0's", 0, -1, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, 3, c.rootNode);
        const ControllerDefinition* controller = TwoLayers(b, c.blending);
        const uint32_t gravity = PlugId(kPlugGravityWeight);
        // Each clip animates the root-motion node's translation x and its gravity weight.
        Animator animator(*pelmor, *controller, {ConstantClip(b, {1.0f, 0.2f}, {0, gravity}), ConstantClip(b, {1.0f, 0.9f}, {0, gravity})},
                          {{{1, 0}, {-1, -1}}, {{1, 0}, {-1, -1}}});
        animator.state->m_LayerWeights[1] = 0.3f;
        animator.Update(0.1f);
        EXPECT_NEAR(c.expect, animator.result->m_GravityWeight, 1e-5f);
    }
}

// The first update puts node 1 at x = 4, so the zero after the second one shows that the pose was
// written anew from the default and not merely left alone.
TEST(ControllerEvaluation, AStateWhoseLeavesHaveNoClipGivesTheDefaultPose)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 3);
    const ControllerDefinition* controller = b.Controller({.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {SingleClip(0)}}}}}});
    Animator animator(*pelmor, *controller, {ConstantClip(b, {4.0f})}, {{{1, 0}}});
    animator.Update(0.1f);
    EXPECT_NEAR(4.0f, animator.result->m_Pose->m_X[1].t.x, 1e-5f);
    animator.clips->m_Layers[0][0].m_Constant = nullptr;
    animator.Update(0.1f);
    EXPECT_EQ(0.0f, animator.result->m_Pose->m_X[1].t.x);
    EXPECT_EQ(1.0f, animator.result->m_Pose->m_X[1].t.y);
    EXPECT_EQ(0.0f, animator.result->m_GravityWeight) << "no GravityWeight curve, no root";
}

// ---- Root motion -------------------------------------------------------------------------------

TEST(AccumulateRootMotion, TheRootTransformOfAGenericPelmor)
{
    // One set of records goes through the rules for the root in turn, and each step starts from
    // the state that the step before left. The controller is null throughout, since for a generic
    // Pelmor this pass works from the records alone.
    DefinitionBuilder b;
    // Without a root-motion node nor animated node 0: the default pose's node 0 during the first
    // update, then kept.
    PelmorDefinition* pelmor = GenericPelmor(b, 2);
    pelmor->m_DefaultPose->m_X[0].t = {0, 0, 4, 0};
    LoggingTorvaneAllocator allocator;
    PelmorRuntimeState* state = CreatePelmorRuntimeState(*pelmor, allocator);
    PelmorScratch* scratch = CreatePelmorScratch(*pelmor, allocator);
    PelmorPoseResult* result = CreatePelmorPoseResult(*pelmor, allocator);
    PelmorUpdateArgs args {};
    // Node 0 is in the mask but has no update bit, which means that no clip animated it.
    scratch->m_NodeChannels[0] = kChannelInMask;
    AccumulateRootMotion(*pelmor, args, *result, *state, *scratch, nullptr);
    EXPECT_EQ(4.0f, state->m_RootX.t.z);
    // The state is created as on its first update, which is why the step above took z = 4 from the
    // default pose. With the flag cleared, the root is no longer placed from there, and the 9
    // written by hand must survive.
    state->m_FirstUpdate = 0;
    state->m_RootX.t.z = 9.0f;
    AccumulateRootMotion(*pelmor, args, *result, *state, *scratch, nullptr);
    EXPECT_EQ(9.0f, state->m_RootX.t.z) << "kept after the first update";
    // Node 0 animated by some clip of the update: the result pose's node 0.
    scratch->m_NodeChannels[0] |= 1u << 14;
    result->m_Pose->m_X[0].t.z = 2.0f;
    AccumulateRootMotion(*pelmor, args, *result, *state, *scratch, nullptr);
    EXPECT_EQ(2.0f, state->m_RootX.t.z);
    // With a root-motion node: root x delta.
    pelmor->m_RootMotionBoneIndex = 1;
    state->m_RootX = kIdentityXform;
    state->m_RootX.q = {0, 0.70710678f, 0, 0.70710678f};   // a quarter turn about y
    result->m_RootMotionX = kIdentityXform;
    result->m_RootMotionX.t = {0, 0, 1, 0};
    AccumulateRootMotion(*pelmor, args, *result, *state, *scratch, nullptr);
    EXPECT_NEAR(1.0f, state->m_RootX.t.x, 1e-5f);
    EXPECT_NEAR(0.0f, state->m_RootX.t.z, 1e-5f);
    DestroyPelmorPoseResult(result, allocator);
    DestroyPelmorScratch(scratch, allocator);
    DeleteRecord(state, allocator);
}

// ---- Humanoid Pelmor ---------------------------------------------------------------------------

namespace
{
    // A humanoid Pelmor whose whole skeleton is its human skeleton (node i mapped from human
    // node i), with the records of its humanoid pass.
    struct HumanRig
    {
        HumanRig()
        {
            // The map must be complete before its address is given to the Pelmor below, because
            // adding an entry could move the storage. The Pelmor points into this object's own
            // members, so a HumanRig has to stay where it was built.
            for (uint32_t i = 0; i < humanoid.Count(); ++i)
                map.push_back(i);
            pelmor.m_AvatarSkeleton.Set(&humanoid.skeleton.definition);
            pelmor.m_DefaultPose.Set(&humanoid.rest.pose);
            pelmor.m_Human.Set(&humanoid.human);
            pelmor.m_HumanSkeletonIndexCount = static_cast<uint32_t>(map.size());
            pelmor.m_HumanSkeletonIndexArray.Set(map.data());
            pelmor.m_RootMotionBoneIndex = -1;
            runtime = CreatePelmorRuntimeState(pelmor, allocator);
            scratch = CreatePelmorScratch(pelmor, allocator);
            result = CreatePelmorPoseResult(pelmor, allocator);
            // All channel words start from 0, so each bit a test finds afterwards was set by the
            // pass it called.
            for (uint32_t i = 0; i < humanoid.Count(); ++i)
                scratch->m_NodeChannels[i] = 0;
            args.m_DeltaTime = 0.1f;
        }
        ~HumanRig()
        {
            DestroyPelmorPoseResult(result, allocator);
            DestroyPelmorScratch(scratch, allocator);
            DeleteRecord(runtime, allocator);
        }
        LoggingTorvaneAllocator allocator;
        Humanoid humanoid;
        std::vector<uint32_t> map;
        PelmorDefinition pelmor;
        PelmorUpdateArgs args {0.1f, -1, 1.0f, 1.0f, 0, 0, 0.0f, 0};
        PelmorRuntimeState* runtime;
        PelmorScratch* scratch;
        PelmorPoseResult* result;
        // Passes that do nothing when given no controller still run with this one, because the
        // pointer is not null. It lets a test call one humanoid pass at a time without any clips
        // or layers.
        ControllerDefinition controller;   // no layers
    };
}

// Drives one foot goal from the remembered foot at the origin towards an animated goal at x = 1
// turned by 1 rad about y. With stabilising on, the goal may go only as far as the foot's own
// speed allows in the time step.
TEST(HumanoidPass, FootGoalsAreSpeedLimitedWhenFeetAreStabilised)
{
    struct Case
    {
        const char* name;
        bool stabilise;
        float speedT, speedR;       // the left foot's speeds
        float expectX;              // goal 0's translation x, from 0 towards 1
        float expectAngle;          // goal 0's rotation angle about y, from 0 towards 1 rad
    };
    // The allowance grows with the speed and is not just speed times time. At 0.5 the goal moves
    // 0.5 * 0.1 = 0.05, but at 1.5 it may move 0.3, twice 1.5 * 0.1, and at 1.8 rad/s it may turn
    // 0.36, twice 0.18.
    const Case cases[] = {
        {"not stabilised: the animation with no limit", false, 0.0f, 0.0f, 1.0f, 1.0f},
        {"a sum not above 0.1 keeps the remembered goal", true, 0.1f, 0.17f, 0.0f, 0.0f},
        {"1.5 in 0.1 s: at most 0.3", true, 1.5f, 0.0f, 0.3f, 0.0f},
        {"1.8 rad/s in 0.1 s: 0.36 rad", true, 0.0f, 1.8f, 0.0f, 0.36f},
        {"0.5 in 0.1 s: 0.05", true, 0.5f, 0.5f, 0.05f, 0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanRig rig;
        rig.args.m_StabilizeFeet = c.stabilise ? 1 : 0;
        // The limit needs a foot remembered from an earlier update, so the rig must not count as
        // being on its first one.
        rig.runtime->m_FirstUpdate = 0;
        // The expected root equals the current root: no deviation.
        rig.runtime->m_RootX.t = {3, 0, 0, 0};
        rig.scratch->m_ExpectedRootX = rig.runtime->m_RootX;
        // The speeds are kept in pairs of translation and rotation: places 0 and 1 for the root, 2
        // and 3 for the left foot, 4 and 5 for the right foot.
        rig.scratch->m_Speeds[2] = c.speedT;
        rig.scratch->m_Speeds[3] = c.speedR;
        HumanGoal& goal = rig.result->m_FullPose.m_GoalArray[0];
        goal.m_X.t = {1, 0, 0, 0};
        goal.m_X.q = {0, std::sin(0.5f), 0, std::cos(0.5f)};
        // The first argument picks the foot: 1 is the left foot with goal 0, and 0 is the right
        // foot with goal 1.
        ComputeFootGoal(1, rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
        EXPECT_NEAR(c.expectX, goal.m_X.t.x, 1e-4f);
        EXPECT_NEAR(c.expectAngle, 2.0f * std::atan2(goal.m_X.q.y, goal.m_X.q.w), 1e-4f);
        EXPECT_EQ(1.0f, goal.m_WeightT);
        EXPECT_EQ(1.0f, goal.m_WeightR);
        if (c.stabilise)
        {
            // The foot is remembered where the limit left it, not where the animation wanted it.
            // The next update goes on from there, so the foot catches up step by step.
            EXPECT_NEAR(c.expectX, rig.runtime->m_LeftFootX.t.x, 1e-4f) << "remembered";
        }
        EXPECT_EQ(0.0f, rig.result->m_FullPose.m_GoalArray[1].m_WeightT) << "the other foot untouched";
    }
}

TEST(HumanoidPass, ARootDeviationAddsToTheFeetsAllowedSpeed)
{
    HumanRig rig;
    rig.args.m_StabilizeFeet = 1;
    rig.runtime->m_FirstUpdate = 0;
    // The root is 0.05 away from where the evaluation expected it: 0.5 per second.
    rig.scratch->m_ExpectedRootX.t = {0, 0, 0.05f, 0};
    HumanGoal& goal = rig.result->m_FullPose.m_GoalArray[1];
    goal.m_X.t = {1, 0, 0, 0};
    ComputeFootGoal(0, rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    EXPECT_NEAR(0.05f, goal.m_X.t.x, 1e-4f);
    EXPECT_NEAR(0.05f, rig.runtime->m_RightFootX.t.x, 1e-4f);
}

// The spacing is given in the units of the human and is multiplied by its scale: 0.1 * 2 = 0.2.
// The left goal moves by -0.2 along z and the right one by 0.2, so the feet are spread apart
// evenly.
TEST(HumanoidPass, TheFeetSpacingOffsetsTheGoalsAcrossTheFeet)
{
    HumanRig rig;
    rig.humanoid.human.m_FeetSpacing = 0.1f;
    rig.humanoid.human.m_Scale = 2.0f;
    ComputeFootGoal(1, rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    ComputeFootGoal(0, rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    EXPECT_NEAR(-0.2f, rig.result->m_FullPose.m_GoalArray[0].m_X.t.z, 1e-6f);
    EXPECT_NEAR(0.2f, rig.result->m_FullPose.m_GoalArray[1].m_X.t.z, 1e-6f);
}

// The goal weights and the look-at weight are cleared at the end of the pass, so a caller must set
// them again for each update that is to use IK. The feet are remembered in both cases, for the
// speed limit of the next update.
TEST(HumanoidPass, IKWeightsLastOneUpdateAndTheFeetAreRemembered)
{
    for (const bool weighted : {false, true})
    {
        SCOPED_TRACE(weighted ? "goal weights above 0" : "all weights 0");
        HumanRig rig;
        HumanPose& full = rig.result->m_FullPose;
        full.m_RootX.t = {0, 1, 0, 0};
        full.m_GoalArray[0].m_X.t = {-0.1f, 0.1f, 0, 0};
        full.m_GoalArray[1].m_X.t = {0.1f, 0.1f, 0, 0};
        if (weighted)
        {
            full.m_GoalArray[0].m_WeightT = 1.0f;
            full.m_LookAtWeight = {1, 0, 0, 0};
        }
        RigPose& first = *rig.scratch->m_HumanPose;
        CopyRigPose(rig.humanoid.rest.pose, first);
        // Taken before the call, so that the test can show that the leg is left alone when all the
        // weights are 0.
        const xform beforeKnee = first.m_X[rig.humanoid.Node(kLeftLowerLeg)];
        rig.scratch->m_HumanStartPose->m_X[1].t.x = 42.0f;   // the global pose is rebuilt only for IK
        ApplyHumanIK(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
        EXPECT_EQ(1.0f, first.m_X[0].t.y) << "the root into node 0";
        EXPECT_EQ(weighted, rig.scratch->m_HumanStartPose->m_X[1].t.x != 42.0f);
        if (!weighted)
        {
            EXPECT_EQ(beforeKnee.q.x, first.m_X[rig.humanoid.Node(kLeftLowerLeg)].q.x);
        }
        EXPECT_EQ(-0.1f, rig.runtime->m_LeftFootX.t.x);
        EXPECT_EQ(0.1f, rig.runtime->m_RightFootX.t.x);
        EXPECT_EQ(0.0f, full.m_GoalArray[0].m_WeightT);
        EXPECT_EQ(0.0f, full.m_LookAtWeight.x);
    }
}

// The human skeleton is copied through the node map into the whole skeleton of the result. Here
// the map is the identity, so human node 3 must arrive as node 3.
TEST(HumanoidPass, TheHumanSkeletonIsWrittenIntoTheWholeSkeletonAndMarked)
{
    HumanRig rig;
    CopyRigPose(rig.humanoid.rest.pose, *rig.scratch->m_HumanPose);
    CopyRigPose(rig.humanoid.rest.pose, *rig.scratch->m_Pose);
    rig.scratch->m_HumanPose->m_X[3].t.z = 0.25f;
    rig.runtime->m_RootX.t = {5, 0, 0, 0};
    WriteHumanToSkeleton(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    // The bits of an animated node in the update's half of the word: three for translation x, y, z
    // from bit 12 and four for the rotation from bit 16. Scale is not marked. Node 0 gets no bits,
    // since the root transform places it.
    const uint32_t marks = (0x7u << 12) | (0xfu << 16);
    EXPECT_EQ(0u, rig.scratch->m_NodeChannels[0]) << "the node mapped from human node 0";
    for (uint32_t i = 1; i < rig.humanoid.Count(); ++i)
        EXPECT_EQ(marks, rig.scratch->m_NodeChannels[i]) << i;
    EXPECT_NEAR(0.25f, rig.result->m_Pose->m_X[3].t.z, 1e-6f);
    EXPECT_NEAR(5.0f, rig.result->m_Pose->m_X[0].t.x, 1e-6f) << "node 0 placed by the root";
}

TEST(HumanoidPass, NothingHappensWithoutControllerOrHuman)
{
    HumanRig rig;
    // Values that a pass would change if it ran: the weight would be cleared by ApplyHumanIK, and
    // the root of the full pose would be written by RetargetHumanPose.
    rig.result->m_FullPose.m_GoalArray[0].m_WeightT = 1.0f;
    rig.result->m_FullPose.m_RootX.t.x = 7.0f;
    RetargetHumanPose(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, nullptr);
    ApplyHumanIK(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, nullptr);
    EXPECT_EQ(1.0f, rig.result->m_FullPose.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(7.0f, rig.result->m_FullPose.m_RootX.t.x);
    // A human skeleton of no nodes: not even the skeleton write.
    Skeleton empty({});
    rig.humanoid.human.m_Skeleton.Set(&empty.definition);
    rig.result->m_Pose->m_X[0].t.x = 9.0f;
    // If the skeleton were written after all, node 0 would be placed by this root and read 1
    // instead of 9.
    rig.runtime->m_RootX.t.x = 1.0f;
    WriteHumanToSkeleton(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    RetargetHumanPose(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    EXPECT_EQ(9.0f, rig.result->m_Pose->m_X[0].t.x);
    EXPECT_EQ(7.0f, rig.result->m_FullPose.m_RootX.t.x);
}

// The full pose takes its root from the remembered root times the root of the root pose: 2 along x
// and 1 along y give (2, 1, 0). The result pose is also copied to the scratch, where the humanoid
// passes take the whole skeleton from.
TEST(HumanoidPass, RetargetPlacesTheFullPoseInTheWorldAndCopiesTheResultPose)
{
    HumanRig rig;
    rig.runtime->m_RootX.t = {2, 0, 0, 0};
    rig.result->m_RootPose.m_RootX.t = {0, 1, 0, 0};
    rig.result->m_Pose->m_X[4].t.x = 0.5f;
    RetargetHumanPose(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    EXPECT_NEAR(2.0f, rig.result->m_FullPose.m_RootX.t.x, 1e-5f);
    EXPECT_NEAR(1.0f, rig.result->m_FullPose.m_RootX.t.y, 1e-5f);
    EXPECT_EQ(0.5f, rig.scratch->m_Pose->m_X[4].t.x);
    EXPECT_EQ(0.0f, rig.result->m_FullPose.m_GoalArray[0].m_WeightT) << "no foot placement asked";
    // The changed flag is what asks for the feet to be placed. EvaluateStateMachines raises it for
    // a foot state; here it is set by hand, and the second call gives both goals the weight 1.
    rig.scratch->m_Changed = 1;
    RetargetHumanPose(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    EXPECT_EQ(1.0f, rig.result->m_FullPose.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(1.0f, rig.result->m_FullPose.m_GoalArray[1].m_WeightR);
}

TEST(HumanoidPass, WithoutLayersAHumanoidStillUpdatesItsPivot)
{
    HumanRig rig;
    DefinitionBuilder b;
    // The controller has a state machine but no layers, so no clip is evaluated. The pivot and the
    // expected root must still be worked out from the poses and the root already in the records.
    const ControllerDefinition* controller = b.Controller({.stateMachines = {{.states = {{.trees = {SingleClip(0)}}}}}});
    ControllerRuntimeState* state = CreateControllerRuntimeState(*controller, rig.pelmor, rig.allocator);
    ControllerScratch* controllerScratch = CreateControllerScratch(*controller, rig.pelmor, rig.allocator);
    LayerClipTable* clips = CreateLayerLeafTable<LayerClipEntry>(*controller, rig.allocator);
    LayerScratchTable* scratches = CreateLayerLeafTable<ClipEvalScratch*>(*controller, rig.allocator);
    rig.runtime->m_Controller.Set(state);
    rig.scratch->m_Controller = controllerScratch;
    rig.runtime->m_PivotWeight = 0.9f;
    rig.result->m_FullPose.m_GoalArray[0].m_X.t = {-1, 0, 0, 0};
    rig.result->m_FullPose.m_GoalArray[1].m_X.t = {1, 0, 0, 0};
    rig.runtime->m_RootX.t = {0, 0, 3, 0};
    // With both feet still, the pivot weight leaves 0.9 and becomes 0.5, the even share. The pivot
    // then lies midway between the feet at -1 and 1, which is x = 0.
    EvaluateLayers(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, controller, clips, scratches);
    EXPECT_FLOAT_EQ(0.5f, rig.runtime->m_PivotWeight) << "both feet still";
    EXPECT_NEAR(0.0f, rig.runtime->m_PivotPosition.x, 1e-6f);
    EXPECT_NEAR(3.0f, rig.scratch->m_ExpectedRootX.t.z, 1e-6f) << "the root times an identity root motion";
    DestroyLayerLeafTable(scratches, rig.allocator);
    DestroyLayerLeafTable(clips, rig.allocator);
    DestroyControllerRuntimeState(state, rig.allocator);
    DestroyControllerScratch(controllerScratch, rig.allocator);
}

// The root motion of a human clip is in human units: 1.5 along z becomes 1.5 * 2 = 3 in the world.
// The scale belongs to the humanoid path, so the rig's definition with a human is needed here.
TEST(AccumulateRootMotion, AHumanoidsRootMotionIsScaledByTheHumanScale)
{
    HumanRig rig;
    rig.humanoid.human.m_Scale = 2.0f;
    rig.result->m_RootMotionX.t = {0, 0, 1.5f, 0};
    AccumulateRootMotion(rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
    EXPECT_NEAR(3.0f, rig.runtime->m_RootX.t.z, 1e-6f);
}

// ---- Slots -------------------------------------------------------------------------------------

namespace
{
    // The state machine's result for layer 0 written by hand: leaf 0 in the source state, leaf 1
    // in the destination state, transition weight t.
    void PlayLeaves(Animator& animator, float t, float time, float previousTime)
    {
        // This replaces what EvaluateStateMachines would have written, so a test that uses it
        // calls EvaluateLayers directly. Running the state machines afterwards would overwrite
        // these results.
        StateMachineResult& result = *animator.controllerScratch->m_StateMachineResults[0];
        result.m_TransitionWeight = t;
        StateLeafEntry& source = result.m_Source.m_Leaves[0];
        source.m_Count = 1;
        source.m_LeafIndices[0] = 0;
        source.m_Weights[0] = 1.0f;
        source.m_Reverse[0] = 0;
        result.m_Source.m_Time = time;
        result.m_Source.m_PreviousTime = previousTime;
        StateLeafEntry& destination = result.m_Destination.m_Leaves[0];
        // With t = 0 there is no transition, so the destination plays no leaf. Within its state
        // each leaf has weight 1; the share between the states comes from t, giving 1 - t to leaf
        // 0 and t to leaf 1.
        destination.m_Count = t > 0.0f ? 1 : 0;
        destination.m_LeafIndices[0] = 1;
        destination.m_Weights[0] = 1.0f;
        destination.m_Reverse[0] = 0;
        result.m_Destination.m_Time = time;
        result.m_Destination.m_PreviousTime = previousTime;
    }

    const ControllerDefinition* TwoStates(DefinitionBuilder& b)
    {
        // Each state plays one leaf of its own, leaf 0 in the first and leaf 1 in the second. An
        // Animator gives both leaves the clip of the layer, and a test puts the second clip into
        // leaf 1 by hand.
        return b.Controller({.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {SingleClip(0)}}, {.trees = {SingleClip(1)}}}}}});
    }
}

TEST(LayerSlots, ATransitionWeighsTheSourceAndTheDestination)
{
    struct Case
    {
        const char* name;
        float t;
        float4 q0, q1;
        float expectX;
        float4 expectQ;
    };
    // In the first case x is 0.75 * 2 + 0.25 * 6 = 3. In the second the two quaternions are each
    // other's negative and so mean the same rotation. Added as they are at 0.5 each they would
    // cancel to zero, so the blend has to bring them to one sign first.
    const Case cases[] = {
        {"t = 0.25", 0.25f, {0, 0, 0, 1}, {0, 0, 0, 1}, 3.0f, {0, 0, 0, 1}},
        {"opposite quaternions of one rotation blend to it", 0.5f, {0, 0.6f, 0, 0.8f}, {0, -0.6f, 0, -0.8f}, 4.0f, {0, 0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const PelmorDefinition* pelmor = GenericPelmor(b, 3);
        const ControllerDefinition* controller = TwoStates(b);
        const std::vector<ClipCurvePair> pairs = {{1, 0}, {1, 4}, {1, 5}, {1, 6}, {1, 7}};
        Animator animator(*pelmor, *controller, {ConstantClip(b, {2.0f, c.q0.x, c.q0.y, c.q0.z, c.q0.w})}, {pairs});
        // The new clip has five curves in the same order as the first, so the pairs already stored
        // for leaf 1 fit it unchanged.
        animator.clips->m_Layers[0][1].m_Constant = ConstantClip(b, {6.0f, c.q1.x, c.q1.y, c.q1.z, c.q1.w});
        PlayLeaves(animator, c.t, 0.5f, 0.4f);
        animator.args->m_DeltaTime = 0.1f;
        EvaluateLayers(*pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller, animator.clips, animator.scratches);
        const BlendScratch& blend = *animator.controllerScratch->m_Blend;
        EXPECT_FLOAT_EQ(1.0f - c.t, blend.m_SlotWeights[0]);
        EXPECT_FLOAT_EQ(c.t, blend.m_SlotWeights[1]);
        const xform& x = animator.result->m_Pose->m_X[1];
        EXPECT_NEAR(c.expectX, x.t.x, 1e-5f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR((&c.expectQ.x)[i], (&x.q.x)[i], 1e-5f) << i;
    }
}

TEST(LayerSlots, RootAndFootSpeedsOfAHumanoidAndThePivotBetweenTheFeet)
{
    HumanRig rig;
    DefinitionBuilder b;
    const ControllerDefinition* controller = TwoStates(b);
    // Curve 0 moves the body root along x by 10 per second; curve 1 the left foot goal by 1000.
    ClipMuscleConstant* constant = ConstantClip(b, {0.0f, 0.0f});
    float* samples = constant->m_Clip->m_DenseClip.m_SampleArray.Get();
    // Places 2 and 3 are the two curves at frame 1. Both curves start from 0 at frame 0, so over
    // the first tenth of a second the root moves 1 and the left foot goal 100.
    samples[2] = 10.0f;
    samples[3] = 1000.0f;
    // Entry 7 names the curve of the body root's translation x, and entry 14 that of the left foot
    // goal's translation x. The right foot goal has no curve.
    constant->m_IndexArray[7] = 0;
    constant->m_IndexArray[14] = 1;
    for (const float dt : {0.1f, 0.0f})
    {
        SCOPED_TRACE(dt);
        Animator animator(rig.pelmor, *controller, {constant}, {{}});
        animator.runtime->m_FirstUpdate = 0;
        PlayLeaves(animator, 0.0f, 0.1f, 0.0f);
        animator.args->m_DeltaTime = dt;
        EvaluateLayers(rig.pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller, animator.clips, animator.scratches);
        const float* speeds = animator.scratch->m_Speeds;
        // With no time passed there is no speed to work out. The speeds must come out as 0 instead
        // of a division by zero, and feet that are still share the pivot evenly.
        if (dt == 0.0f)
        {
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(0.0f, speeds[k]) << k;
            EXPECT_FLOAT_EQ(0.5f, animator.runtime->m_PivotWeight);
            continue;
        }
        EXPECT_NEAR(10.0f, speeds[0], 1e-3f) << "the root moved 1 in 0.1 s";
        EXPECT_NEAR(0.0f, speeds[1], 1e-5f);
        // The foot goals are held relative to the body root. The right one has no curve of its
        // own, so in the world it moves exactly as fast as the root.
        EXPECT_NEAR(10.0f, speeds[4], 1e-3f) << "the right foot goes with the root";
        EXPECT_GT(speeds[2], 50.0f * speeds[4]);
        // The pivot goes to the foot that moves less, since that is the one the body rests on. A
        // weight of 0 means the left foot and 1 the right, and here the left one is about a
        // hundred times faster.
        EXPECT_GT(animator.runtime->m_PivotWeight, 0.98f) << "towards the right foot";
        EXPECT_LE(animator.runtime->m_PivotWeight, 1.0f);
    }
}

TEST(ControllerEvaluation, AnAdditiveRootRotationAtWeightOneMultipliesByIt)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 3, 1);
    const ControllerDefinition* controller = TwoLayers(b, 1);
    // The motion curves (slots 0 to 6: t, then q) of the additive clip turn by q about y.
    ClipMuscleConstant* turning = ConstantClip(b, {0.0f, 0.0f});
    float* samples = turning->m_Clip->m_DenseClip.m_SampleArray.Get();
    samples[3] = 1.0f;   // curve 1 at frame 1: the yaw's sine grows
    // Entries 0 to 2 are the translation of the motion and 3 to 6 its rotation, so entry 4 is
    // rotation y. The curve goes from 0 to 1 over the clip, which turns the root a little further
    // in each update.
    turning->m_IndexArray[0] = 0;
    turning->m_IndexArray[4] = 1;
    // Both layers play it: layer 0 turns by q, the additive layer by q again.
    Animator animator(*pelmor, *controller, {turning, turning}, {{{-1, -1}, {-1, -1}}, {{-1, -1}, {-1, -1}}});
    animator.state->m_LayerWeights[1] = 1.0f;
    animator.Update(0.1f);
    // The turn of the additive layer in this update is read from its own output, because its size
    // depends on the time step and the shape of the curve. The check below makes sure that it is
    // not the identity, for which the test would hold trivially.
    const float4 q = animator.controllerScratch->m_LayerOutputs[1][0]->m_DeltaX.q;
    ASSERT_GT(std::fabs(q.y), 1e-3f) << "the clip turns";
    const xform& motion = animator.result->m_RootMotionX;
    EXPECT_NEAR(0.0f, motion.q.x, 1e-5f);
    // Both layers turn by q, so the result has to be q times q. For a rotation about y alone that
    // is y = 2 y w and w = w w - y y, the same axis with twice the angle.
    EXPECT_NEAR(2.0f * q.y * q.w, motion.q.y, 1e-5f);
    EXPECT_NEAR(0.0f, motion.q.z, 1e-5f);
    EXPECT_NEAR(q.w * q.w - q.y * q.y, motion.q.w, 1e-5f);
}

// ---- Animators in parallel ---------------------------------------------------------------------

namespace
{
    // One animator's work for the scheduler. The caller sets allocationsDuring to -1, so a job
    // that did not run fails the check for 0 allocations.
    struct Job
    {
        Animator* animator;
        int updates;
        int allocationsDuring;
    };
    int32_t RunAnimator(void* data)
    {
        Job& job = *static_cast<Job*>(data);
        // The count is read before and after the updates, so what the constructor allocated is
        // left out. The allocator belongs to this animator alone, and the threads do not share the
        // counter.
        const int before = job.animator->allocator.allocations;
        for (int i = 0; i < job.updates; ++i)
            job.animator->Update(0.05f);
        job.allocationsDuring = job.animator->allocator.allocations - before;
        return 0;
    }
}

// All animators read the same Pelmor, controller and clip while each writes records of its own. If
// an evaluation wrote to a definition, or kept anything outside those records, the parallel
// results could differ from the serial ones.
TEST(ControllerEvaluation, AnimatorsEvaluatedInParallelShareOnlyTheirDefinitionsAndAllocateNothing)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 4);
    const ControllerDefinition* controller = b.Controller(
        {.layers = {{0, 0, 0}, {0, 1, 0}},
         .stateMachines = {{.states = {{.trees = {Tree1D(kSpeed, {0, 1}, {0, 1}), SingleClip(0)}}}, .motionSets = 2}},
         .parameters = {{kSpeed, kFloatType, 0.0f}}});
    const ClipMuscleConstant* clip = ConstantClip(b, {2.0f, 3.0f});
    const std::vector<ClipCurvePair> pairs = {{1, 0}, {2, 1}};
    constexpr int kAnimators = 6;
    std::vector<std::unique_ptr<Animator>> animators;
    for (int i = 0; i < kAnimators; ++i)
    {
        animators.push_back(std::make_unique<Animator>(*pelmor, *controller, std::vector<const ClipMuscleConstant*> {clip, clip},
                                                       std::vector<std::vector<ClipCurvePair>> {pairs, pairs}));
        // Each animator gets its own layer weight and speed, from 0 to 0.5 and from 0 to 1, so a
        // value taken from another animator would change its pose.
        animators.back()->state->m_LayerWeights[1] = 0.1f * static_cast<float>(i);
        animators.back()->state->m_Values->m_FloatValues[0] = 0.2f * static_cast<float>(i);
    }
    Animator reference(*pelmor, *controller, {clip, clip}, {pairs, pairs});

    JobScheduler scheduler(3, JobScheduler::kDefaultGroupCount, -1);
    // The vector has its full size from the start, because the scheduler is given the address of
    // each job and those addresses must hold until the group is done.
    std::vector<Job> jobs(kAnimators);
    const int group = scheduler.BeginGroup(kAnimators);
    ASSERT_GE(group, 0);
    for (int i = 0; i < kAnimators; ++i)
    {
        jobs[i] = Job {animators[i].get(), 20, -1};
        ASSERT_TRUE(scheduler.SubmitJob(group, RunAnimator, &jobs[i], nullptr));
    }
    // The animators and the jobs may be read only after the whole group has finished.
    ASSERT_TRUE(scheduler.WaitForGroup(group));
    for (int i = 0; i < kAnimators; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, jobs[i].allocationsDuring);
        // The same updates one after the other on a fresh animator give the same records.
        reference.state->m_LayerWeights[1] = animators[i]->state->m_LayerWeights[1];
        reference.state->m_Values->m_FloatValues[0] = animators[i]->state->m_Values->m_FloatValues[0];
        // One reference animator is used again for each comparison. Setting the first-update flag
        // makes it place its root afresh. Its state time carries on from the run before, which
        // changes nothing because the curves of the clip are constant.
        reference.runtime->m_FirstUpdate = 1;
        Job serial {&reference, 20, -1};
        RunAnimator(&serial);
        for (uint32_t node = 0; node < 4; ++node)
            for (int c = 0; c < 12; ++c)
                EXPECT_EQ((&reference.result->m_Pose->m_X[node].t.x)[c], (&animators[i]->result->m_Pose->m_X[node].t.x)[c]) << node << " " << c;
        EXPECT_EQ(reference.runtime->m_RootX.t.x, animators[i]->runtime->m_RootX.t.x);
    }
}

// While a transition runs, the layer keeps its blended result. If the transition is then
// interrupted, that snapshot takes the place of the source state, so the pose goes on from where
// it was instead of jumping back to the source clip.
TEST(LayerSlots, AnInterruptedTransitionStartsFromTheLayersSnapshot)
{
    DefinitionBuilder b;
    const PelmorDefinition* pelmor = GenericPelmor(b, 3);
    const ControllerDefinition* controller = b.Controller(
        {.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {SingleClip(0)}}, {.trees = {SingleClip(1)}}}}}, .parameters = {{kBlend, kFloatType, 0.0f}}});
    Animator animator(*pelmor, *controller, {ConstantClip(b, {2.0f, 5.0f}, {0, kBlend})}, {{{1, 0}, {-1, -1}}});
    animator.clips->m_Layers[0][1].m_Constant = ConstantClip(b, {6.0f, 1.0f}, {0, kBlend});
    StateMachineRuntimeState& machine = *animator.state->m_StateMachines[0];
    // The state machines are not run here, so the flags they would set are written by hand: first
    // that a transition is running, later that it was interrupted.
    machine.m_InTransition = 1;
    PlayLeaves(animator, 0.5f, 0.5f, 0.4f);
    EvaluateLayers(*pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller, animator.clips, animator.scratches);
    const LayerBlendSlot& snapshot = animator.state->m_Layers[0];
    // Leaf 0 holds x at 2 and leaf 1 at 6, so halfway through the transition the snapshot holds 4.
    EXPECT_NEAR(4.0f, snapshot.m_Pose->m_X[1].t.x, 1e-5f) << "the layer's result while the transition runs";
    EXPECT_EQ(1u, snapshot.m_ValueIndexCount) << "the one value the clips drive";
    // The transition is interrupted: the source is the snapshot, not leaf 0's clip.
    machine.m_Interrupted = 1;
    PlayLeaves(animator, 0.25f, 0.5f, 0.4f);
    EvaluateLayers(*pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller, animator.clips, animator.scratches);
    EXPECT_FLOAT_EQ(0.75f, animator.controllerScratch->m_Blend->m_SlotWeights[0]);
    // Blending from the snapshot gives 0.75 * 4 + 0.25 * 6 = 4.5. Had leaf 0's clip still been the
    // source, it would be 0.75 * 2 + 0.25 * 6 = 3.
    EXPECT_NEAR(0.75f * 4.0f + 0.25f * 6.0f, animator.result->m_Pose->m_X[1].t.x, 1e-5f);
}

// A layer blending clip slots gives the blend of the poses each slot's clip writes on its own
// (WriteGenericCurvesToPose into a pose of its own, then BlendRigPosesWeighted), bit for bit,
// whatever channels the clips' curves name; the layer's channel words get the bits of both.
TEST(LayerSlots, ClipSlotsBlendAsThePosesTheirClipsWriteAlone)
{
    // Two runs of translation x, y, z and rotation x, y, z, w per clip, or other layouts.
    const auto run = [](int32_t node) {
        return std::vector<ClipCurvePair> {{node, 0}, {node, 1}, {node, 2}, {node, 4}, {node, 5}, {node, 6}, {node, 7}};
    };
    // Takes the first list by value and appends the second to that copy, so lists such as others
    // can be used in several cases without being changed.
    const auto join = [](std::vector<ClipCurvePair> a, const std::vector<ClipCurvePair>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Fourteen pairs, as many as two joined runs, so any of the lists fits a clip of fourteen
    // curves. No node here has a whole run of translation and rotation, and some of the curves are
    // scales.
    const std::vector<ClipCurvePair> others = {{2, 0}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 9}, {3, 1}, {3, 2}, {1, 8}, {1, 9}, {1, 10}, {1, 4}, {1, 5}, {1, 6}};
    struct Case
    {
        const char* name;
        std::vector<ClipCurvePair> pairs0, pairs1;
        float t;
    };
    // The cases mix clips made of whole runs with clips that have none, and add the awkward runs:
    // the same node twice, where the second run replaces the first, and node 7, which a skeleton
    // of four nodes does not have.
    const Case cases[] = {
        {"runs of distinct nodes in both", join(run(1), run(2)), join(run(3), run(1)), 0.3f},
        {"runs in one, other channels in the other", join(run(1), run(2)), others, 0.6f},
        {"other channels in the first", others, join(run(2), run(3)), 0.45f},
        {"one node's run twice", join(run(1), run(1)), join(run(2), run(3)), 0.5f},
        {"a run past the last node", join(run(1), run(7)), join(run(2), run(3)), 0.5f},
        {"a run of node 0", join(run(0), run(2)), join(run(2), run(3)), 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        PelmorDefinition* pelmor = GenericPelmor(b, 4);
        // A default pose of rotations to normalise and scales other than 1.
        RigPose& defaults = *pelmor->m_DefaultPose.Get();
        // This rotation has the length 0.95 and the one below 1.19, so a node that takes its
        // rotation from the default is right only if it is normalised before the blend.
        defaults.m_X[2].q = {0.0f, 0.3f, 0.0f, 0.9f};
        defaults.m_X[3].q = {0.2f, 0.0f, 0.4f, 1.1f};
        defaults.m_X[1].s = {1.0f, 2.0f, 0.5f, 1.0f};
        defaults.m_X[3].s = {3.0f, 1.0f, 1.0f, 1.0f};
        const ControllerDefinition* controller = TwoStates(b);
        // Positive where the other layout names a scale (places 5, 8, 9 and 10).
        const std::vector<float> values0 = {0.5f, 1.5f, -2.0f, 0.1f, 0.7f, 0.2f, 0.6f, 3.0f, 1.0f, 0.25f, 0.3f, 0.5f, 0.4f, -0.9f};
        const std::vector<float> values1 = {-1.0f, 0.75f, 2.5f, -0.6f, 0.2f, 0.3f, -0.5f, 1.25f, 0.5f, 4.0f, 0.8f, -0.1f, -0.3f, 0.35f};
        const ClipMuscleConstant* clip0 = ConstantClip(b, values0);
        const ClipMuscleConstant* clip1 = ConstantClip(b, values1);
        Animator animator(*pelmor, *controller, {clip0}, {c.pairs0});
        animator.clips->m_Layers[0][1].m_Constant = clip1;
        // The Animator gave both leaves the pairs of the first clip. Leaf 1 now plays another
        // clip, so its own pairs are written over them; both lists have fourteen entries.
        std::copy(c.pairs1.begin(), c.pairs1.end(), animator.scratches->m_Layers[0][1]->m_Cache->m_Pairs);
        PlayLeaves(animator, c.t, 0.5f, 0.4f);
        animator.args->m_DeltaTime = 0.1f;
        EvaluateLayers(*pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller, animator.clips, animator.scratches);

        // Each clip alone into a pose of its own, from its evaluated output.
        RigPose* alone[2] = {IdentityPose(b, 4), IdentityPose(b, 4)};
        RigPose* global = IdentityPose(b, 4);
        RigPose* start = IdentityPose(b, 4);
        RigPose* stop = IdentityPose(b, 4);
        uint32_t channels[2][4] = {};
        const ClipMuscleConstant* constants[2] = {clip0, clip1};
        const std::vector<ClipCurvePair>* pairs[2] = {&c.pairs0, &c.pairs1};
        // The outputs that the layer has just evaluated are used again, so both ways start from
        // exactly the same curve values and differ only in how they write and blend them.
        for (int k = 0; k < 2; ++k)
            WriteGenericCurvesToPose(*pelmor, *alone[k], *global, channels[k], *start, *stop, defaults, *constants[k],
                                     *animator.controllerScratch->m_LayerOutputs[0][k], pairs[k]->data());
        RigPose* expected = IdentityPose(b, 4);
        const RigPose* sources[2] = {alone[0], alone[1]};
        const float weights[2] = {1.0f - c.t, c.t};
        BlendRigPosesWeighted(*expected, sources, weights, 2);

        for (uint32_t node = 0; node < 4; ++node)
        {
            const float* want = &expected->m_X[node].t.x;
            const float* got = &animator.result->m_Pose->m_X[node].t.x;
            for (int lane = 0; lane < 12; ++lane)
                EXPECT_EQ(want[lane], got[lane]) << "node " << node << " lane " << lane;
            // The clip bits of both poses are moved up by 12 to where the update's bits lie. The
            // mask drops whatever the shift carries beyond them, such as the old update bits.
            EXPECT_EQ((channels[0][node] | channels[1][node]) << 12 & kChannelUpdateBits, animator.scratch->m_NodeChannels[node] & kChannelUpdateBits)
                << "node " << node;
        }
    }
}

// A later override layer of one clip slot gives the result layer 0's clip alone, then the later
// clip's pose alone lerped in over the nodes its curves write (LerpRigPoseMasked), bit for bit,
// whatever channels the later clip's curves name and whatever the layer's weight.
TEST(ControllerEvaluation, AnOverrideLayerOfOneClipLerpsAsThePoseItsClipWritesAlone)
{
    const auto run = [](int32_t node) {
        return std::vector<ClipCurvePair> {{node, 0}, {node, 1}, {node, 2}, {node, 4}, {node, 5}, {node, 6}, {node, 7}};
    };
    const auto join = [](std::vector<ClipCurvePair> a, const std::vector<ClipCurvePair>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<ClipCurvePair> others = {{2, 0}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 9}, {3, 1}, {3, 2}, {1, 8}, {1, 9}, {1, 10}, {1, 4}, {1, 5}, {1, 6}};
    struct Case
    {
        const char* name;
        std::vector<ClipCurvePair> later;
        float layerWeight;
    };
    // The weights include a full 1, where the later pose should win entirely on its nodes. The
    // layouts include one without whole runs and one that writes the same node twice.
    const Case cases[] = {
        {"runs of distinct nodes at 0.35", join(run(3), run(1)), 0.35f},
        {"runs of distinct nodes at 0.8", join(run(2), run(0)), 0.8f},
        {"runs at weight 1", join(run(3), run(1)), 1.0f},
        {"other channels at 0.35", others, 0.35f},
        {"one node's run twice at 0.5", join(run(2), run(2)), 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        PelmorDefinition* pelmor = GenericPelmor(b, 4);
        RigPose& defaults = *pelmor->m_DefaultPose.Get();
        defaults.m_X[2].q = {0.0f, 0.3f, 0.0f, 0.9f};
        defaults.m_X[3].q = {0.2f, 0.0f, 0.4f, 1.1f};
        defaults.m_X[1].s = {1.0f, 2.0f, 0.5f, 1.0f};
        const ControllerDefinition* controller = TwoLayers(b, 0);
        const ClipMuscleConstant* first = ConstantClip(b, {0.5f, 1.5f, -2.0f, 0.1f, 0.7f, 0.2f, 0.6f, 3.0f, 1.0f, 0.25f, 0.3f, 0.5f, 0.4f, -0.9f});
        const ClipMuscleConstant* later = ConstantClip(b, {-1.0f, 0.75f, 2.5f, -0.6f, 0.2f, 0.3f, -0.5f, 1.25f, 0.5f, 4.0f, 0.8f, -0.1f, -0.3f, 0.35f});
        const std::vector<ClipCurvePair> firstPairs = join(run(1), run(2));
        // Each layer plays its leaf 0, so the outputs used for the comparison below are
        // m_LayerOutputs[0][0] and m_LayerOutputs[1][0].
        Animator animator(*pelmor, *controller, {first, later}, {firstPairs, c.later});
        animator.state->m_LayerWeights[1] = c.layerWeight;
        animator.Update(0.1f);

        RigPose* expected = IdentityPose(b, 4);
        RigPose* alone = IdentityPose(b, 4);
        RigPose* global = IdentityPose(b, 4);
        RigPose* start = IdentityPose(b, 4);
        RigPose* stop = IdentityPose(b, 4);
        uint32_t firstChannels[4] = {}, laterChannels[4] = {};
        // The expected pose begins as layer 0 alone, written straight into it. A base layer of one
        // clip needs no blend.
        WriteGenericCurvesToPose(*pelmor, *expected, *global, firstChannels, *start, *stop, defaults, *first,
                                 *animator.controllerScratch->m_LayerOutputs[0][0], firstPairs.data());
        WriteGenericCurvesToPose(*pelmor, *alone, *global, laterChannels, *start, *stop, defaults, *later,
                                 *animator.controllerScratch->m_LayerOutputs[1][0], c.later.data());
        // Each node is in the mask, but the layer bit is taken only from the nodes that the later
        // clip wrote. The lerp leaves the others as layer 0 made them, instead of pulling them
        // towards the default pose that fills the rest of the later pose.
        uint32_t mask[4];
        for (uint32_t node = 0; node < 4; ++node)
            mask[node] = kChannelInMask | (laterChannels[node] & kChannelInLayer);
        LerpRigPoseMasked(*expected, *alone, c.layerWeight, mask);

        for (uint32_t node = 0; node < 4; ++node)
        {
            const float* want = &expected->m_X[node].t.x;
            const float* got = &animator.result->m_Pose->m_X[node].t.x;
            for (int lane = 0; lane < 12; ++lane)
                EXPECT_EQ(want[lane], got[lane]) << "node " << node << " lane " << lane;
        }
    }
}

TEST(ControllerEvaluation, HumanoidLayersBlendThroughTheirHumanMasks)
{
    struct Case
    {
        const char* name;
        bool hasLeftHand;
        bool maskHasRoot;
        float expectFinger, expectRootMuscle, expectGravity;
    };
    // Layer 1 plays at 0.5, so the finger becomes 0.5 * 0.8 = 0.4, the root muscle 0.5 * 0.6 = 0.3
    // and the gravity weight 1 + 0.5 * (0 - 1) = 0.5. A hand that the human does not have takes no
    // finger values even when the mask asks for it.
    const Case cases[] = {
        {"full mask", true, true, 0.4f, 0.3f, 0.5f},
        {"no left hand: the hand bit is cleared", false, true, 0.0f, 0.3f, 0.5f},
        {"no root bit: neither the root pose nor the gravity weight", true, false, 0.4f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanRig rig;
        rig.humanoid.human.m_HasLeftHand = c.hasLeftHand ? 1 : 0;
        DefinitionBuilder b;
        const ControllerDefinition* controller = TwoLayers(b, 0);
        // Bits 0 to 58 are set. Bit 0 is the root: without it the layer leaves both the root pose
        // and the gravity weight as layer 0 made them.
        const uint64_t full = 0x07ffffffffffffffull;
        const_cast<LayerDefinition*>(controller->m_LayerArray[0].Get())->m_HumanMask = full;
        const_cast<LayerDefinition*>(controller->m_LayerArray[1].Get())->m_HumanMask = c.maskHasRoot ? full : full & ~1ull;
        // Layer 0: nothing animated, its gravity weight 1 from the loop-blend flag; layer 1: a left
        // finger at 0.8, body muscle 0 at 0.6, gravity weight 0.
        ClipMuscleConstant* still = ConstantClip(b, {0.0f});
        still->m_LoopBlendPositionY = true;
        ClipMuscleConstant* moving = ConstantClip(b, {0.8f, 0.6f, 0.0f}, {0, 0, PlugId(kPlugGravityWeight)});
        // Entry 94 is the first value of the left hand and entry 42 is body muscle 0. The third
        // curve has no entry here; it is found as the gravity weight through its identifier in the
        // binding.
        moving->m_IndexArray[94] = 0;
        moving->m_IndexArray[42] = 1;
        Animator animator(rig.pelmor, *controller, {still, moving}, {{}, {}});
        animator.state->m_LayerWeights[1] = 0.5f;
        animator.Update(0.1f);
        EXPECT_NEAR(c.expectFinger, animator.result->m_FullPose.m_LeftHandPose.m_DoFArray[0], 1e-5f);
        // The full pose takes the muscle in each case, even without the root bit, since that bit
        // governs the root pose and not the body's own muscles.
        EXPECT_NEAR(0.3f, animator.result->m_FullPose.m_DoFArray[0], 1e-5f);
        EXPECT_NEAR(c.expectRootMuscle, animator.result->m_RootPose.m_DoFArray[0], 1e-5f);
        EXPECT_NEAR(c.expectGravity, animator.result->m_GravityWeight, 1e-5f);
    }
}

// ---- Half turns, the remembered root and feet, additive humanoid layers ---------------------

TEST(HumanoidPass, AHalfTurnRootDeviationCountsPiPerAxisComponent)
{
    // The root is off by a half turn from the root the evaluation expected: w is 0, which reads
    // as 0.000001, so each axis component of length 1 counts pi, and the allowed turn speed of the
    // feet rises past anything a tenth of a second can need. With no deviation the feet stay.
    struct Case
    {
        const char* name;
        float4 deviation;
        bool turns;
    };
    // The last case has a w of negative zero, which must be taken like zero and not turn the angle
    // round. The foot needs a quarter turn in 0.1 s, about 15.7 rad/s, while a deviation of pi in
    // that time allows about 31.
    const Case cases[] = {
        {"no deviation", {0, 0, 0, 1}, false},
        {"a half turn about x", {1, 0, 0, 0}, true},
        {"a half turn about y", {0, 1, 0, 0}, true},
        {"a half turn about -z, w -0", {0, 0, -1, -0.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanRig rig;
        rig.args.m_StabilizeFeet = 1;
        rig.runtime->m_FirstUpdate = 0;
        rig.runtime->m_RootX = kIdentityXform;
        rig.scratch->m_ExpectedRootX = kIdentityXform;
        rig.scratch->m_ExpectedRootX.q = c.deviation;
        rig.runtime->m_LeftFootX = kIdentityXform;
        HumanGoal& goal = rig.result->m_FullPose.m_GoalArray[0];
        goal.m_X = kIdentityXform;
        // The goal is reached in full when the deviation raises the allowed speed. Otherwise the
        // foot stays at the identity it is remembered with.
        goal.m_X.q = {0.70710678f, 0, 0, 0.70710678f};   // a quarter turn about x from the remembered foot
        ComputeFootGoal(1, rig.pelmor, rig.args, *rig.result, *rig.runtime, *rig.scratch, &rig.controller);
        EXPECT_NEAR(c.turns ? 0.70710678f : 0.0f, goal.m_X.q.x, 1e-5f);
        EXPECT_NEAR(c.turns ? 0.70710678f : 1.0f, goal.m_X.q.w, 1e-5f);
    }
}

namespace
{
    // A humanoid clip that holds the left foot goal at x = left and the right one at x = right
    // (previous time included), the root at the origin turned by roll radians about z.
    ClipMuscleConstant* FeetClip(DefinitionBuilder& b, float left, float right, float roll = 0.0f)
    {
        // A rotation by roll about z has the quaternion z = sin(roll / 2) and w = cos(roll / 2),
        // which are curves 2 and 3. With no roll they are 0 and 1, the identity.
        ClipMuscleConstant* constant = ConstantClip(b, {left, right, std::sin(roll / 2), std::cos(roll / 2)});
        // Entries 14 and 21 are translation x of the left and right foot goals; entries 12 and 13
        // are z and w of the body root's rotation.
        constant->m_IndexArray[14] = 0;
        constant->m_IndexArray[21] = 1;
        constant->m_IndexArray[12] = 2;
        constant->m_IndexArray[13] = 3;
        return constant;
    }
}

TEST(ControllerEvaluation, TheFeetPivotCorrectsTheRootMotionFromTheRememberedRootAndFeet)
{
    // Layer 0 holds the feet at -1 and 1, layer 1 at -3 and 5. The remembered pivot (1, 4, 2)
    // weighs the feet by 0.25; the root motion moves by the feet pivot weight 0.5 times the
    // pivot's offset from that point between the previous feet, on the ground plane.
    const uint64_t full = 0x07ffffffffffffffull;
    uint64_t noLegs = full;
    // Clears the bits 19 to 34, which cover both legs, so that layer 1 must not move the feet
    // while the root and all the rest still count.
    for (uint32_t bit = 19; bit <= 34; ++bit)
        noLegs &= ~(1ull << bit);
    struct Case
    {
        const char* name;
        bool firstUpdate;
        uint32_t blending;
        float layerWeight;
        uint64_t mask1;
        float feetPivotWeight;
        float expectX, expectZ;
        float roll1 = 0.0f;   // of layer 1's root
    };
    const float c45 = std::sqrt(0.5f);
    // p: the point between the previous feet; x = 0.5 (1 - p), z = 0.5 * 2.
    const Case cases[] = {
        {"first update: no correction", true, 0, 0.0f, full, 0.5f, 0.0f, 0.0f},
        {"layer 0 alone: p = -1 + 0.25 * 2", false, 0, 0.0f, full, 0.5f, 0.75f, 1.0f},
        {"feet pivot weight 0", false, 0, 0.0f, full, 0.0f, 0.0f, 0.0f},
        {"override 0.5: feet at -2 and 3, p = -0.75", false, 0, 0.5f, full, 0.5f, 0.875f, 1.0f},
        {"additive 0.5: feet at -2.5 and 3.5, p = -1", false, 1, 0.5f, full, 0.5f, 1.0f, 1.0f},
        {"a later layer without legs keeps layer 0's feet", false, 0, 0.5f, noLegs, 0.5f, 0.75f, 1.0f},
        {"a later layer without the root bit keeps layer 0's feet", false, 0, 0.5f, full & ~1ull, 0.5f, 0.75f, 1.0f},
        // The previous roots blend to a roll of 45 degrees, which turns the feet off the x axis.
        {"override 0.5 of a root rolled by 90 degrees: p = -0.75 cos 45", false, 0, 0.5f, full, 0.5f, 0.5f * (1.0f + 0.75f * c45), 1.0f,
         1.5707963f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanRig rig;
        DefinitionBuilder b;
        const ControllerDefinition* controller = TwoLayers(b, c.blending);
        const_cast<LayerDefinition*>(controller->m_LayerArray[0].Get())->m_HumanMask = full;
        const_cast<LayerDefinition*>(controller->m_LayerArray[1].Get())->m_HumanMask = c.mask1;
        Animator animator(rig.pelmor, *controller, {FeetClip(b, -1.0f, 1.0f), FeetClip(b, -3.0f, 5.0f, c.roll1)}, {{}, {}});
        animator.state->m_LayerWeights[1] = c.layerWeight;
        // The correction needs a pivot remembered from the update before. On a first update there
        // is none, so the values written below must have no effect.
        animator.runtime->m_FirstUpdate = c.firstUpdate ? 1 : 0;
        animator.runtime->m_PivotWeight = 0.25f;
        animator.runtime->m_PivotPosition = {1, 4, 2, 0};
        animator.args->m_DeltaTime = 0.1f;
        animator.args->m_FeetPivotWeight = c.feetPivotWeight;
        // Only these two passes are run, since the correction is looked for in the root motion of
        // the update, before it is added to the remembered root.
        EvaluateStateMachines(rig.pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller);
        EvaluateLayers(rig.pelmor, *animator.args, *animator.result, *animator.runtime, *animator.scratch, controller, animator.clips,
                       animator.scratches);
        const float4& t = animator.result->m_RootMotionX.t;
        EXPECT_NEAR(c.expectX, t.x, 1e-5f);
        EXPECT_NEAR(0.0f, t.y, 1e-5f) << "on the ground plane";
        EXPECT_NEAR(c.expectZ, t.z, 1e-5f);
    }
}

TEST(ControllerEvaluation, AnAdditiveHumanoidLayerAddsItsClipRelativeToTheReferencePose)
{
    // Layer 0 holds body muscle 0 at 0.1; layer 1 at 0.6, at weight 0.5, its reference pose at
    // 0.2: an additive layer adds 0.5 (0.6 - 0.2), one without a reference pose 0.5 * 0.6; an
    // override layer lerps to 0.6 whatever the reference.
    struct Case
    {
        const char* name;
        uint32_t blending;
        bool reference;
        float expect;
    };
    // The three results are 0.1 + 0.5 * (0.6 - 0.2) = 0.3, 0.1 + 0.5 * 0.6 = 0.4 and 0.1 + 0.5 *
    // (0.6 - 0.1) = 0.35.
    const Case cases[] = {
        {"additive with a reference pose", 1, true, 0.3f},
        {"additive without a reference pose", 1, false, 0.4f},
        {"override: the reference is not used", 0, true, 0.35f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanRig rig;
        DefinitionBuilder b;
        const ControllerDefinition* controller = TwoLayers(b, c.blending);
        const uint64_t full = 0x07ffffffffffffffull;
        const_cast<LayerDefinition*>(controller->m_LayerArray[0].Get())->m_HumanMask = full;
        const_cast<LayerDefinition*>(controller->m_LayerArray[1].Get())->m_HumanMask = full;
        ClipMuscleConstant* base = ConstantClip(b, {0.1f});
        base->m_IndexArray[42] = 0;
        ClipMuscleConstant* added = ConstantClip(b, {0.6f});
        added->m_IndexArray[42] = 0;
        Animator animator(rig.pelmor, *controller, {base, added}, {{}, {}});
        animator.state->m_LayerWeights[1] = 0.5f;
        HumanPose reference;
        // Resetting the whole pose first leaves muscle 0 as the one value that is set in the
        // reference, so nothing else of the layer is shifted by it.
        ResetHumanPose(reference);
        reference.m_DoFArray[0] = 0.2f;
        for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, 1); ++leaf)
            animator.scratches->m_Layers[1][leaf]->m_ReferencePose = c.reference ? &reference : nullptr;
        animator.Update(0.1f);
        EXPECT_NEAR(c.expect, animator.result->m_FullPose.m_DoFArray[0], 1e-5f);
        EXPECT_NEAR(c.expect, animator.result->m_RootPose.m_DoFArray[0], 1e-5f);
        // The reference is a local of this loop and is shared by all leaves of the layer. The
        // pointers are taken out before the Animator destroys its scratches, which would otherwise
        // still refer to it.
        for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, 1); ++leaf)
            animator.scratches->m_Layers[1][leaf]->m_ReferencePose = nullptr;   // not the scratch's own record
    }
}
