// The animation library's controller evaluation of a generic 64-node rig, per node per update:
// EvaluateStateMachines, EvaluateLayers and AccumulateRootMotion over a 2-layer controller whose
// layer 0 is in a transition from a 3-clip blend tree to a single clip and whose layer 1 overrides
// with one clip at weight 0.5; against a hand-written loop that samples the same clips (dense, 61
// frames, translation and rotation of every node) and blends them with the same weights, in the
// same run. The two are checked to agree before timing. Goal <= 1.5x. And, as a figure, the
// humanoid pass per animator (RetargetHumanPose with foot goals, ApplyHumanIK with two goals,
// WriteHumanToSkeleton) on the humanoid of the library's tests.
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/ControllerEval.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "bench/SideBySideCases.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"
#include "tests/Runtime/torvane/HumanTestSupport.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace torvane;
using namespace TorvaneTest;

constexpr uint32_t kNodes = 64;
constexpr uint32_t kCurves = kNodes * 7;   // translation x, y, z and rotation x, y, z, w of every node
// 61 frames at 30 a second span 60 intervals, a clip of 2 s. BM_PlainBlendLoop has that length
// written in as 2.0f, so the two change together.
constexpr int kFrames = 61;
constexpr float kRate = 30.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kClips = 5;                  // tree clips 0 to 2, destination clip 3, layer 1 clip 4

// Rotation w is a constant 1 and the other channels swing between -0.2 and 0.2, so the quaternions
// are not unit length but cannot be zero, and two of them have a dot product of at least 1 - 3 *
// 0.04 = 0.88. The phase depends on curve and clip, so a mixed-up clip or channel shows as a
// difference.
float CurveValue(int clip, uint32_t curve, int frame)
{
    const float t = static_cast<float>(frame) / kRate;
    const uint32_t channel = curve % 7;
    const float wave = 0.2f * std::sin(1.1f * t + 0.3f * static_cast<float>(curve) + static_cast<float>(clip));
    return channel == 6 ? 1.0f : wave;
}

struct Clips
{
    // The clips share one layout and differ only in their samples. constants merely points at
    // records made by the builder, which therefore has to outlive this object.
    Clips(DefinitionBuilder& b)
    {
        std::vector<ParameterDesc> binding;
        for (uint32_t k = 0; k < kCurves; ++k)
            binding.push_back({5000 + k, kFloatType});
        const ValueArrayConstant* layout = b.Layout(binding);
        for (int c = 0; c < kClips; ++c)
        {
            float* samples = b.New<float>(size_t(kFrames) * kCurves);
            for (int f = 0; f < kFrames; ++f)
                for (uint32_t k = 0; k < kCurves; ++k)
                    samples[size_t(f) * kCurves + k] = CurveValue(c, k, f);
            Clip* clip = b.New<Clip>();
            clip->m_DenseClip.m_FrameCount = kFrames;
            clip->m_DenseClip.m_CurveCount = kCurves;
            clip->m_DenseClip.m_SampleRate = kRate;
            clip->m_DenseClip.m_SampleArrayCount = uint32_t(kFrames) * kCurves;
            clip->m_DenseClip.m_SampleArray.Set(samples);
            clip->m_Binding.Set(const_cast<ValueArrayConstant*>(layout));
            ClipMuscleConstant* constant = b.New<ClipMuscleConstant>();
            ResetClipMuscleConstant(*constant);
            constant->m_Clip.Set(clip);
            constant->m_StopTime = static_cast<float>(kFrames - 1) / kRate;
            constants[c] = constant;
        }
    }
    const ClipMuscleConstant* constants[kClips];
};

// One animator's records bound to the rig and the controller.
struct BenchAnimator
{
    BenchAnimator()
    {
        PelmorDefinition* rig = const_cast<PelmorDefinition*>(b.Pelmor({.nodes = kNodes}));
        RigPose* pose = b.New<RigPose>();
        xform* x = b.New<xform>(kNodes);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            x[i] = kIdentityXform;
            x[i].t.y = 0.1f;
        }
        pose->m_Count = kNodes;
        pose->m_X.Set(x);
        rig->m_DefaultPose.Set(pose);
        pelmor = rig;
        // kFlag starts at 1, so the condition holds from the start, and the huge duration keeps
        // the transition running. Both states therefore go on being evaluated, while the
        // destination's weight grows very slowly.
        TransitionDesc transition {.destination = 1, .duration = 1e6f, .conditions = {If(kFlag)}};
        // Both layers run on state machine 0, layer 0 with motion set 0 and layer 1 with set 1, so
        // each state lists one tree per set. With kSpeed at 0.5, midway between thresholds 0 and
        // 1, clips 0 and 1 weigh 0.5 each and clip 2 nothing.
        controller = b.Controller({.layers = {{0, 0, 0}, {0, 1, 0}},
                                   .stateMachines = {{.states = {{.trees = {Tree1D(kSpeed, {0, 1, 2}, {0, 1, 2}), SingleClip(4)}, .transitions = {transition}},
                                                                 {.trees = {SingleClip(3), SingleClip(4)}}},
                                                      .motionSets = 2}},
                                   .parameters = {{kSpeed, kFloatType, 0.5f}, {kFlag, kBoolType, 1.0f}}});
        clips.reset(new Clips(b));
        runtime = CreatePelmorRuntimeState(*pelmor, allocator);
        args = CreatePelmorUpdateArgs(*pelmor, allocator);
        scratch = CreatePelmorScratch(*pelmor, allocator);
        result = CreatePelmorPoseResult(*pelmor, allocator);
        controllerScratch = CreateControllerScratch(*controller, *pelmor, allocator);
        clipTable = CreateLayerLeafTable<LayerClipEntry>(*controller, allocator);
        scratchTable = CreateLayerLeafTable<ClipEvalScratch*>(*controller, allocator);
        state = CreateControllerRuntimeState(*controller, *pelmor, allocator);
        // The evaluation calls in Update are not handed the controller's scratch and state; they
        // are reached through these two links.
        scratch->m_Controller = controllerScratch;
        runtime->m_Controller.Set(state);
        // The plain loop gets the same weight as a literal 0.5 in BM_PlainBlendLoop and main.
        // Change them together, or the agreement check fails.
        state->m_LayerWeights[1] = 0.5f;
        // The clip of each leaf, by layer. Layer 0 has the three tree clips, then the
        // destination's; layer 1 plays clip 4 in either state, so it has two leaves. The -1
        // entries only fill the row and must stay beyond LayerLeafTotal, since the value is used
        // as an index.
        const int leafClips[2][4] = {{0, 1, 2, 3}, {4, 4, -1, -1}};
        for (uint32_t layer = 0; layer < 2; ++layer)
            for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, layer); ++leaf)
            {
                const ClipMuscleConstant& constant = *clips->constants[leafClips[layer][leaf]];
                clipTable->m_Layers[layer][leaf] = LayerClipEntry {&constant, 0};
                controllerScratch->m_LayerOutputs[layer][leaf] = CreateClipEvalOutput(constant, allocator);
                ClipEvalScratch* leafScratch = CreateClipEvalScratch(constant, false, nullptr, allocator);
                for (uint32_t k = 0; k < kCurves; ++k)
                {
                    const uint32_t channel = k % 7;
                    // Curve k drives node k / 7. Target 3 is skipped, as a translation takes four
                    // floats and the rotation starts at 4: k = 10 gives node 1, channel 3, target
                    // 4, the rotation's x.
                    leafScratch->m_Cache->m_Pairs[k] = ClipCurvePair {int32_t(k / 7), int32_t(channel < 3 ? channel : channel + 1)};
                }
                scratchTable->m_Layers[layer][leaf] = leafScratch;
            }
    }
    ~BenchAnimator()
    {
        // The per-leaf records go first because their pointers are read from tables that are
        // themselves freed below.
        for (uint32_t layer = 0; layer < 2; ++layer)
            for (uint32_t leaf = 0; leaf < LayerLeafTotal(*controller, layer); ++leaf)
            {
                DestroyClipEvalScratch(scratchTable->m_Layers[layer][leaf], allocator);
                DestroyClipEvalOutput(controllerScratch->m_LayerOutputs[layer][leaf], allocator);
            }
        DestroyLayerLeafTable(scratchTable, allocator);
        DestroyLayerLeafTable(clipTable, allocator);
        DeleteRecord(runtime, allocator);
        DestroyControllerRuntimeState(state, allocator);
        DeleteRecord(args, allocator);
        DestroyPelmorPoseResult(result, allocator);
        DestroyControllerScratch(controllerScratch, allocator);
        DestroyPelmorScratch(scratch, allocator);
    }
    // The order matters: the state machine pass produces the leaf weights and times that the
    // layers are blended with, and root motion is accumulated after that. m_FirstUpdate is cleared
    // last, so all three calls of an update see the same value.
    void Update()
    {
        args->m_DeltaTime = kDt;
        EvaluateStateMachines(*pelmor, *args, *result, *runtime, *scratch, controller);
        EvaluateLayers(*pelmor, *args, *result, *runtime, *scratch, controller, clipTable, scratchTable);
        AccumulateRootMotion(*pelmor, *args, *result, *runtime, *scratch, controller);
        runtime->m_FirstUpdate = 0;
    }

    // Declared first and so destroyed last: rig, controller and clips are made by it, and the
    // destructor still needs the controller to count the leaves.
    DefinitionBuilder b {8 << 20};
    CountingAllocator allocator;
    const PelmorDefinition* pelmor;
    const ControllerDefinition* controller;
    std::unique_ptr<Clips> clips;
    PelmorRuntimeState* runtime;
    PelmorUpdateArgs* args;
    PelmorScratch* scratch;
    PelmorPoseResult* result;
    ControllerScratch* controllerScratch;
    LayerClipTable* clipTable;
    LayerScratchTable* scratchTable;
    ControllerRuntimeState* state;
};

// The plain loop: each clip sampled by linear interpolation between its two frames at the
// clip time, the weighted translations summed and the rotations summed (sign aligned) and
// normalised, then layer 1 lerped in with its weight.
struct PlainLoop
{
    struct Sample
    {
        const float* samples;
        float weight;
        float time;     // normalised
    };
    // The weighted blend of count samples into out (identity taking the rest of the weight).
    void BlendLayer(const Sample* leaves, int count, float (*out)[7])
    {
        for (uint32_t n = 0; n < kNodes; ++n)
            for (int c = 0; c < 7; ++c)
                out[n][c] = 0.0f;
        float sum = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            Read(leaves[i], values);
            const float w = leaves[i].weight;
            sum += w;
            for (uint32_t n = 0; n < kNodes; ++n)
            {
                float* v = values + n * 7;
                // Neither the samples nor a lerp between two of them is unit length, so each
                // rotation is normalised before it is weighted; otherwise longer ones would count
                // for more.
                Normalize(v + 3);
                float* p = out[n];
                // q and -q are the same rotation but cancel out when summed, so a leaf pointing
                // away from the sum so far is subtracted. For the first leaf the sum is zero, the
                // dot product is 0 and the weight stays positive.
                const float sign = p[3] * v[3] + p[4] * v[4] + p[5] * v[5] + p[6] * v[6] < 0.0f ? -w : w;
                for (int c = 0; c < 3; ++c)
                    p[c] += w * v[c];
                for (int c = 3; c < 7; ++c)
                    p[c] += sign * v[c];
            }
        }
        const float rest = sum < 1.0f ? 1.0f - sum : 0.0f;
        for (uint32_t n = 0; n < kNodes; ++n)
        {
            // Missing weight goes to the identity, whose only nonzero part is w: leaves of 0.5 and
            // 0.25 leave 0.25 to add here. Translations need no such step, as the identity's is
            // zero.
            out[n][6] += rest;
            Normalize(out[n] + 3);
        }
    }
    // Layer 0 from its leaves, then layer 1 from its leaves lerped in with overrideWeight.
    void Blend(const Sample* leaves, int count, float overrideWeight, const Sample* layer1, int count1)
    {
        BlendLayer(leaves, count, pose);
        BlendLayer(layer1, count1, layer);
        for (uint32_t n = 0; n < kNodes; ++n)
        {
            const float* v = layer[n];
            float* p = pose[n];
            for (int c = 0; c < 3; ++c)
                p[c] += (v[c] - p[c]) * overrideWeight;
            const float dot = p[3] * v[3] + p[4] * v[4] + p[5] * v[5] + p[6] * v[6];
            // Flips layer 1's rotation where needed so that the lerp takes the shorter way; the
            // lerp shortens the quaternion, hence the normalisation after it.
            const float s = dot < 0.0f ? -1.0f : 1.0f;
            for (int c = 3; c < 7; ++c)
                p[c] += (s * v[c] - p[c]) * overrideWeight;
            Normalize(p + 3);
        }
    }
    static void Normalize(float* q)
    {
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // A zero quaternion stays zero instead of turning into NaN.
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        for (int c = 0; c < 4; ++c)
            q[c] *= inverse;
    }
    static void Read(const Sample& sample, float* out)
    {
        const float clipTime = sample.time * static_cast<float>(kFrames - 1) / kRate;
        float frame = clipTime * kRate;
        int f = static_cast<int>(frame);
        // f stops at 59 so that row f + 1 exists. A time of 0.25 gives frame 15 and u = 0; a time
        // of 1 gives frame 60, so f = 59, u = 1 and the result is the last row. u itself is not
        // clamped, so times have to stay within 0 to 1.
        f = f < 0 ? 0 : (f > kFrames - 2 ? kFrames - 2 : f);
        const float u = frame - static_cast<float>(f);
        const float* a = sample.samples + size_t(f) * kCurves;
        const float* b = a + kCurves;
        for (uint32_t k = 0; k < kCurves; ++k)
            out[k] = a[k] + (b[k] - a[k]) * u;
    }
    float pose[kNodes][7];
    float layer[kNodes][7];
    float values[kCurves];
};

// The library's leaf weights and times of the update (the same for the plain loop).
int CollectLeaves(const BenchAnimator& animator, PlainLoop::Sample* leaves, PlainLoop::Sample* layer1, int& count1)
{
    // Valid only after an update, whose weights and times are still in the scratch. The samples
    // are borrowed from the animator's clips, so the animator has to outlive the lists filled
    // here.
    const StateMachineResult& result = *animator.controllerScratch->m_StateMachineResults[0];
    const float t = result.m_TransitionWeight;
    int count = 0;
    // Appends one state's leaves for one motion set, scaled by the state's share: with t = 0.25 a
    // source leaf of 0.5 enters at 0.75 * 0.5 = 0.375. n counts on across calls, and into is not
    // bounds-checked; layer 0 needs at most 4 places.
    const auto half = [&](const StateOutput& output, float weight, int set, PlainLoop::Sample* into, int& n) {
        const StateLeafEntry& leaves = output.m_Leaves[set];
        for (uint32_t u = 0; u < leaves.m_Count; ++u)
        {
            // set doubles as the layer index, which works because layer 0 uses set 0 and layer 1
            // uses set 1.
            const ClipMuscleConstant* constant = animator.clipTable->m_Layers[set][leaves.m_LeafIndices[u]].m_Constant;
            into[n++] = PlainLoop::Sample {constant->m_Clip->m_DenseClip.m_SampleArray.Get(), weight * leaves.m_Weights[u], output.m_Time};
        }
    };
    half(result.m_Source, 1.0f - t, 0, leaves, count);
    half(result.m_Destination, t, 0, leaves, count);
    count1 = 0;
    half(result.m_Source, 1.0f - t, 1, layer1, count1);
    half(result.m_Destination, t, 1, layer1, count1);
    return count;
}

void BM_ControllerEvaluation(benchmark::State& state)
{
    BenchAnimator animator;
    for (auto _ : state)
    {
        animator.Update();
        benchmark::DoNotOptimize(animator.result->m_Pose->m_X[kNodes - 1].q.w);
    }
}

void BM_PlainBlendLoop(benchmark::State& state)
{
    BenchAnimator animator;
    animator.Update();
    animator.Update();
    PlainLoop::Sample leaves[8], layer1[8];
    int count1 = 0;
    const int count = CollectLeaves(animator, leaves, layer1, count1);
    PlainLoop plain;
    float time = leaves[0].time;
    for (auto _ : state)
    {
        // Times are normalised and a clip lasts 2 s, so a step of 1/60 s advances them by 1/120.
        // Wrapping past 1 keeps them in the range that Read needs.
        time += kDt / 2.0f;
        if (time > 1.0f)
            time -= 1.0f;
        for (int i = 0; i < count; ++i)
            leaves[i].time = time;
        for (int i = 0; i < count1; ++i)
            layer1[i].time = time;
        plain.Blend(leaves, count, 0.5f, layer1, count1);
        benchmark::DoNotOptimize(plain.pose[kNodes - 1][6]);
    }
}

// The humanoid pass of one animator whose whole skeleton is its human skeleton.
void BM_HumanoidPass(benchmark::State& state)
{
    Humanoid humanoid;
    std::vector<uint32_t> map;
    for (uint32_t i = 0; i < humanoid.Count(); ++i)
        map.push_back(i);
    PelmorDefinition pelmor;
    // The definition points at humanoid and, further down, at map's storage, so both have to
    // outlive it and map must not grow once its data pointer is taken.
    pelmor.m_AvatarSkeleton.Set(&humanoid.skeleton.definition);
    pelmor.m_DefaultPose.Set(&humanoid.rest.pose);
    pelmor.m_Human.Set(&humanoid.human);
    pelmor.m_HumanSkeletonIndexCount = uint32_t(map.size());
    pelmor.m_HumanSkeletonIndexArray.Set(map.data());
    CountingAllocator allocator;
    PelmorRuntimeState* runtime = CreatePelmorRuntimeState(pelmor, allocator);
    PelmorScratch* scratch = CreatePelmorScratch(pelmor, allocator);
    PelmorPoseResult* result = CreatePelmorPoseResult(pelmor, allocator);
    for (uint32_t i = 0; i < humanoid.Count(); ++i)
        scratch->m_NodeChannels[i] = 0;
    CopyRigPose(humanoid.rest.pose, *result->m_Pose);
    PelmorUpdateArgs args {kDt, -1, 1.0f, 1.0f, 1, 0, 0.0f, 0};
    ControllerDefinition controller;
    runtime->m_FirstUpdate = 0;
    // No state machine or layer pass runs here, so this flag is set by hand.
    scratch->m_Changed = 1;
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += kDt;
        // Root and body values are rewritten for each iteration, which gives the passes a moving
        // input in place of what they left behind. Body values stay between -0.3 and 0.3, each 0.1
        // in phase ahead of the one before.
        HumanPose& root = result->m_RootPose;
        root.m_RootX.t = {0.0f, 1.0f, 0.1f * std::sin(phase), 0.0f};
        for (int m = 0; m < kBodyDoFCount; ++m)
            root.m_DoFArray[m] = 0.3f * std::sin(phase + 0.1f * float(m));
        RetargetHumanPose(pelmor, args, *result, *runtime, *scratch, &controller);
        ApplyHumanIK(pelmor, args, *result, *runtime, *scratch, &controller);
        WriteHumanToSkeleton(pelmor, args, *result, *runtime, *scratch, &controller);
        benchmark::DoNotOptimize(result->m_Pose->m_X[5].q.w);
    }
    DestroyPelmorPoseResult(result, allocator);
    DestroyPelmorScratch(scratch, allocator);
    DeleteRecord(runtime, allocator);
}

BENCHMARK(BM_ControllerEvaluation)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HumanoidPass)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainBlendLoop)->Unit(benchmark::kNanosecond);
}

// Checks agreement first and returns 1 on a mismatch, so no timing is printed for two sides that
// compute different poses. The inner block frees the check's animator before measuring starts.
int main(int argc, char** argv)
{
    {
        // The two agree on the pose over a few updates (clip times inside the first cycle).
        BenchAnimator animator;
        PlainLoop plain;
        // 30 updates of 1/60 s cover 0.5 s, a quarter of the 2 s clips, so looping plays no part
        // in the comparison.
        for (int update = 0; update < 30; ++update)
        {
            animator.Update();
            PlainLoop::Sample leaves[8], layer1[8];
            int count1 = 0;
            const int count = CollectLeaves(animator, leaves, layer1, count1);
            // Layer 0 needs two tree clips plus the destination's, and layer 1 needs clip 4 from
            // either state. Fewer would mean that the transition is not running and that a lighter
            // case would be timed.
            if (count < 3 || count1 < 2)
            {
                std::printf("expected a transition from a blend of two clips, found %d leaves at update %d\n", count, update);
                return 1;
            }
            plain.Blend(leaves, count, 0.5f, layer1, count1);
            for (uint32_t n = 0; n < kNodes; ++n)
            {
                const xform& x = animator.result->m_Pose->m_X[n];
                const float lib[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
                // Components are compared directly, so q and -q would count as different. With
                // these clips the blended w is positive, which rules that out.
                for (int c = 0; c < 7; ++c)
                    if (std::fabs(lib[c] - plain.pose[n][c]) > 1e-4f)
                    {
                        std::printf("the library and the plain loop disagree at update %d, node %u, channel %d: %f %f\n", update, n, c, lib[c],
                                    plain.pose[n][c]);
                        return 1;
                    }
            }
        }
        std::printf("library and plain loop agree over 30 updates\n");
    }
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    // kNodes comes last because the label promises time per node, while one iteration of either
    // case covers all 64.
    SideBySide::CompareCases("Controller evaluation of a 64-node generic rig, 2 layers, a 3-clip tree in a transition (5 clips), per node per update",
                             Case {"EvaluateStateMachines + EvaluateLayers + AccumulateRootMotion", &BM_ControllerEvaluation},
                             Case {"plain sample-and-blend loop", &BM_PlainBlendLoop}, SideBySide::Goal::kAtMost, 1.5, SideBySide::kCaseCPU, "ns CPU",
                             kNodes);
    // A figure: the humanoid pass's rounds alone.
    const SideBySide::Rounds human = SideBySide::MeasureSides(SideBySide::kCaseRounds, {SideBySide::CaseSide({"humanoid pass", &BM_HumanoidPass})});
    SideBySide::PrintCount("Humanoid pass per animator (retarget with foot goals, IK, skeleton write)", human.Of(0, SideBySide::kCaseCPU), -1.0,
                           "ns CPU");
    benchmark::Shutdown();
    return 0;
}
