// The animator's two passes per bound transform per frame: 100 generic animators of 32 bound
// transforms (the root and a chain of 31 bones) with a 2-layer controller (layer 0 a blend tree
// of two clips at equal weight, layer 1 overriding with a third clip at weight 0.5), run by the
// animator manager's frame passes on a job scheduler of 2 workers; against a hand-written loop
// on one thread that samples the same clips (dense, 61 frames at 30 Hz, translation and rotation
// of every bone), blends them with the same weights and writes the same transforms (and tells
// the root's child, as the animator does), in the same run. The two poses are checked to agree
// before timing. Goal <= 1.5x.
//
// Measured through bench/SideBySide.h in 21 rounds: each round runs 60 frames of the passes and 60
// of the hand-written loop back to back (which goes first alternates) and gives one ratio of the
// two wall-clock times, so that a slow phase of the shared machine slows both sides of a pair.
// Printed: the medians of both sides, the median ratio with its 97% interval and the verdict on
// the median. The passes with no worker are a figure measured after the rounds.
// MIREL_BENCH_ROUNDS prints every round's ratio; MIREL_BENCH_PROFILE_FRAMES=n runs only n frames
// of each side with no worker, for a profiler or an instruction count.
//
// The notes below, down to the next paragraph of this kind, were measured with the earlier
// program (best of three runs of each side), not in rounds.
// Measured 2026-12-20 on the shared 15-core machine under a load average of 19 to 27, five runs of
// the program before and after the states' flat records and the kept pose-write targets (before
// and after interleaved), ns per bound transform per frame, 2 workers / no worker / loop = ratio:
//   before: 233.0/275.5/86.6 2.69x, 216.7/236.2/72.1 3.01x, 181.0/237.0/75.2 2.41x,
//           286.7/285.2/86.9 3.30x, 224.3/306.6/90.5 2.48x (min 2.41x, median 2.69x; no worker
//           median 275.5)
//   after:  215.6/221.8/89.4 2.41x, 165.3/213.0/77.7 2.13x, 165.0/200.3/73.4 2.25x,
//           346.4/289.5/92.5 3.75x, 230.0/248.9/87.6 2.63x (min 2.13x, median 2.41x; no worker
//           median 221.8)
// Then (the same day, load average 4 to 22) six runs before and after the machine's flat update,
// the four-at-a-time value search and the look-ups a leaf's clip scratch keeps (its binding's
// gravity weight entry, and whether the binding holds any controller value), interleaved:
//   before: 117.4/157.5/67.9 1.73x, 114.4/151.5/65.7 1.74x, 100.9/147.3/65.4 1.54x,
//           129.4/162.6/70.1 1.84x, 122.5/160.3/67.8 1.81x, 138.9/157.5/73.8 1.88x (min 1.54x,
//           median 1.78x; no worker median 157.5)
//   after:  105.4/138.0/66.4 1.59x, 93.2/129.5/71.7 1.30x, 107.4/147.8/73.6 1.46x,
//           145.9/175.2/71.2 2.05x, 88.2/132.5/64.8 1.36x, 130.2/156.7/68.4 1.90x (min 1.30x,
//           median 1.53x; no worker median 142.9)
// Near the goal by the median, not at it; the runs at the higher loads are those above it, where
// the two workers' share of the wall clock is mostly the wait for a processor. Left, one thread:
// the curves written to each slot's pose and completed from the default pose (a quarter of the
// time), the transforms' rotation columns (a sixth, engine side), the weighted and masked pose
// blends (an eighth).
// Then (2026-12-20, load average 13 to 22) six runs before and after the rotations normalised four
// at a time, a worker leaving its polls for a new group's jobs at once, the generic layers without
// a muscle pose, the one-division pose-write normalisation, a one-slot layer handing its pose on,
// the translation run stored without reading the node, and the layer result set member by member,
// interleaved:
//   before: 127.6/163.9/71.1 1.79x, 143.2/178.2/82.8 1.73x, 165.2/194.1/84.5 1.96x,
//           132.5/184.0/84.0 1.58x, 128.0/163.9/86.3 1.48x, 118.3/147.9/75.1 1.57x (min 1.48x,
//           median 1.65x; no worker median 171.1)
//   after:  111.1/161.0/83.0 1.34x, 110.4/141.6/80.0 1.38x, 106.5/154.1/79.0 1.35x,
//           129.7/142.8/76.8 1.69x, 112.6/154.3/78.2 1.44x, 98.9/183.8/77.2 1.28x (min 1.28x,
//           median 1.37x; no worker median 154.2)
// A second six right after (load average 14 falling to 6, both sides slowed twofold in the last
// three pairs by whatever else ran):
//   before: 118.0/143.1/70.1 1.68x, 109.8/143.5/75.1 1.46x, 140.9/177.3/71.3 1.97x,
//           136.7/181.5/90.2 1.52x, 173.3/173.3/82.1 2.11x, 184.7/215.0/88.0 2.10x (min 1.46x,
//           median 1.83x)
//   after:  95.1/130.2/67.4 1.41x, 92.6/136.9/80.7 1.15x, 102.8/188.8/82.1 1.25x,
//           164.3/159.6/86.3 1.90x, 160.5/167.4/86.9 1.85x, 244.2/185.4/92.2 2.65x (min 1.15x,
//           median 1.63x)
// Under the goal by the median of the first six, above it in the second; the after side wins
// nine of the twelve pairs. One thread, the instructions per bound transform per frame went from
// 1162 to 1074. The main thread still runs the larger share of both job groups (the second
// worker sleeps between groups and is woken late), and the transform-changed messages after the
// pose writes are its own.
//
// Measured in rounds (this program), 2026-12-20, load average 10 to 20 on the shared 15-core
// machine: three runs after the clip slots blended from their clips' values (no slot pose
// written in the usual layout, the single-slot override layer lerped in from the values) and,
// interleaved, three of the library before them; ratio median [97% interval], 2 workers / no
// worker / loop in ns per bound transform per frame:
//   after:  1.58x [1.34-1.97] 101.6/133.9/60.0, 1.83x [1.73-1.95] 141.1/92.8/76.4,
//           1.43x [1.25-1.61] 89.8/89.5/57.3
//   before: 1.90x [1.75-2.10] 130.5/94.9/71.5, 1.67x [1.16-2.20] 99.1/99.4/61.5,
//           1.40x [1.21-1.51] 85.8/107.5/58.4
// Met in one run of three; the two sides' wall clocks swing by half from run to run with the
// machine's load, and so does the ratio. Counted instead (callgrind, no worker, per bound
// transform per frame): the first pass went from 842 to 647 instructions, the pose write stays
// at 154, the hand-written loop takes 409 in all. On this machine the 2 workers often take
// longer than no worker: a first-pass job runs 4.2 to 4.5 us on a worker or beside one against
// 2.5 us alone (each animator's records and transforms move to whichever thread takes it), the
// second worker is woken after the group has begun, and the transform-changed messages after the
// pose writes (main thread) take 60 to 75 us a frame instead of 40 when the workers wrote the
// transforms.
//
// Measured 2026-12-20 (this program, through SideBySide.h) after the scheduler's idle workers
// spin for their wake-ups (they had slept in the kernel between the passes' groups and came up
// 15 to 40 us late, a millisecond at times on this machine), long jobs start one at a time, and
// each pass's animators are shared out in chunks that stay with the same thread: three runs in a
// row at a load average of 4 (15-minute 36), 2 workers / no worker / loop in ns per bound
// transform per frame: 0.94x [0.90x-0.98x] 71.4/116.8/78.4, 1.19x [1.13x-1.26x] 70.3/92.9/57.9,
// 1.35x [1.28x-1.38x] 77.2/104.1/57.8. On a saturated machine (load average 30 and more) the two
// workers still often take longer than none: they get a share of a processor and join late.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "bench/SideBySide.h"
#include "tests/Runtime/Animation/AnimatorTestTool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace AnimatorTest;

constexpr int kAnimators = 100;
constexpr int kBones = 31;                 // below the root: 32 bound transforms
constexpr int kBound = kBones + 1;
constexpr int kCurves = kBones * 7;        // translation x, y, z and rotation x, y, z, w of every bone
constexpr int kFrames = 61;
constexpr float kRate = 30.0f;
constexpr float kClipLength = (kFrames - 1) / kRate;
constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kBlend = 40;            // the blend tree's parameter
constexpr int kRounds = 21;
constexpr int kRoundFrames = 60;           // frames a side in each round

float CurveValue(int clip, int curve, int frame)
{
    const float t = static_cast<float>(frame) / kRate;
    const int channel = curve % 7;
    const float wave = 0.2f * std::sin(1.3f * t + 0.37f * static_cast<float>(curve) + 0.9f * static_cast<float>(clip));
    return channel == 6 ? 1.0f : (channel < 3 && channel == 1 ? 0.5f + wave : wave);
}

std::string BoneName(int bone) { return "bone" + std::to_string(bone); }

struct Scene
{
    Scene()
    {
        InitializeEngine();
        Object::InitializeInstanceIDCounter();
        GetMessageHandler().InheritHandlers();
        CreateJobScheduler(2);
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        time = 1.0;
        GetTimeManager().SetTime(time);

        std::vector<RigNode> nodes = {{"root", -1}};
        for (int b = 0; b < kBones; ++b)
            nodes.push_back({BoneName(b), b, {0, 0.5f, 0, 0}});
        Pelmor& pelmor = tool.MakePelmor(nodes);
        std::vector<CurveDesc> curves;
        for (int k = 0; k < kCurves; ++k)
        {
            const int channel = k % 7;   // PositionX .. QuaternionW
            curves.push_back({NodeID(BoneName(k / 7)), torvane::kPlugPositionX + channel, 0, 0});
        }
        for (int c = 0; c < 3; ++c)
        {
            std::vector<float> values(size_t(kFrames) * kCurves);
            for (int f = 0; f < kFrames; ++f)
                for (int k = 0; k < kCurves; ++k)
                    values[size_t(f) * kCurves + k] = CurveValue(c, k, f);
            samples[c] = values;
            clips[c] = &tool.MakeDenseClip(("clip" + std::to_string(c)).c_str(), curves, kFrames, kRate, values);
        }
        TorvaneTest::ControllerDesc desc;
        desc.layers = {{0, 0, 0}, {1, 0, 0}};
        desc.stateMachines = {{.states = {{.trees = {TorvaneTest::Tree1D(kBlend, {0, 1}, {0, 1}, kClipLength)}}}},
                              {.states = {{.trees = {TorvaneTest::SingleClip(0, kClipLength)}}}}};
        desc.parameters = {{kBlend, torvane::kFloatType, 0.5f}};
        AnimatorController& controller = tool.MakeController(desc, {clips[0], clips[1], clips[2]});
        controller.SetDefaultLayerWeights({1.0f, 0.5f});

        for (int a = 0; a < kAnimators; ++a)
        {
            GameObject& root = CreateGameObject("character", "Transform", "Animator", nullptr);
            Transform* parent = root.QueryComponent<Transform>();
            std::vector<Transform*> bones;
            for (int b = 0; b < kBones; ++b)
            {
                GameObject& bone = CreateGameObject(BoneName(b), "Transform", nullptr);
                Transform* transform = bone.QueryComponent<Transform>();
                transform->SetParent(parent, 0);
                bones.push_back(transform);
                parent = transform;
            }
            Animator* animator = root.QueryComponent<Animator>();
            animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
            animator->SetApplyRootMotion(false);
            animator->SetPelmor(&pelmor);
            animator->SetController(&controller);
            animator->IsBound();
            animators.push_back(animator);
            roots.push_back(root.QueryComponent<Transform>());
            boneTransforms.push_back(bones);
        }
    }

    void AnimatorFrame()
    {
        time += kDt;
        GetTimeManager().SetTime(time);
        GetAnimatorManager()->UpdateFirstPass();
        GetAnimatorManager()->UpdateSecondPass();
    }

    // The hand-written loop at normalised time u: both layers of every character.
    void HandFrame(float u)
    {
        const float clipTime = u * kClipLength;
        float frame = clipTime * kRate;
        int f = static_cast<int>(frame);
        f = f < 0 ? 0 : (f > kFrames - 2 ? kFrames - 2 : f);
        const float w = frame - static_cast<float>(f);
        for (int c = 0; c < 3; ++c)
        {
            const float* a = samples[c].data() + size_t(f) * kCurves;
            const float* b = a + kCurves;
            for (int k = 0; k < kCurves; ++k)
                values[c][k] = a[k] + (b[k] - a[k]) * w;
        }
        for (int a = 0; a < kAnimators; ++a)
        {
            for (int bone = 0; bone < kBones; ++bone)
            {
                const float* v0 = values[0] + bone * 7;
                const float* v1 = values[1] + bone * 7;
                const float* v2 = values[2] + bone * 7;
                float q0[4], q1[4], q2[4];
                Normalized(v0 + 3, q0);
                Normalized(v1 + 3, q1);
                Normalized(v2 + 3, q2);
                // Layer 0: the two leaves at 0.5 each (rotations sign aligned), normalised.
                float t[3], q[4];
                const float s1 = Dot(q0, q1) < 0.0f ? -0.5f : 0.5f;
                for (int c = 0; c < 3; ++c)
                    t[c] = 0.5f * v0[c] + 0.5f * v1[c];
                for (int c = 0; c < 4; ++c)
                    q[c] = 0.5f * q0[c] + s1 * q1[c];
                Normalize(q);
                // Layer 1 overrides at 0.5.
                for (int c = 0; c < 3; ++c)
                    t[c] += (v2[c] - t[c]) * 0.5f;
                const float s2 = Dot(q, q2) < 0.0f ? -1.0f : 1.0f;
                for (int c = 0; c < 4; ++c)
                    q[c] += (s2 * q2[c] - q[c]) * 0.5f;
                Normalize(q);
                Transform* transform = boneTransforms[a][bone];
                *transform->GetLocalPositionAddress() = Vector3f(t[0], t[1], t[2]);
                *transform->GetLocalRotationAddress() = Quaternionf(q[0], q[1], q[2], q[3]);
                transform->LocalRotationWritten();
            }
            Transform::LocalPosesWrittenDirectly();
            boneTransforms[a][0]->SendTransformChanged(11);
        }
    }
    static float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }
    static void Normalize(float* q)
    {
        const float length = std::sqrt(Dot(q, q));
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        for (int c = 0; c < 4; ++c)
            q[c] *= inverse;
    }
    static void Normalized(const float* q, float* out)
    {
        for (int c = 0; c < 4; ++c)
            out[c] = q[c];
        Normalize(out);
    }

    // The library's normalised time of the first animator's layer 0.
    float StateTime() const { return animators[0]->GetControllerScratch()->m_StateMachineResults[0]->m_Source.m_Time; }

    // Largest difference between the bones' local positions and rotations and the hand loop's
    // at the same normalised time.
    float Difference()
    {
        std::vector<Vector3f> positions;
        std::vector<Quaternionf> rotations;
        for (int a = 0; a < kAnimators; ++a)
            for (Transform* bone : boneTransforms[a])
            {
                positions.push_back(bone->GetLocalPosition());
                rotations.push_back(bone->GetLocalRotation());
            }
        HandFrame(StateTime());
        float most = 0.0f;
        size_t i = 0;
        for (int a = 0; a < kAnimators; ++a)
            for (Transform* bone : boneTransforms[a])
            {
                const Vector3f p = bone->GetLocalPosition();
                const Quaternionf q = bone->GetLocalRotation();
                const float sign = q.x * rotations[i].x + q.y * rotations[i].y + q.z * rotations[i].z + q.w * rotations[i].w < 0 ? -1.0f : 1.0f;
                most = std::max({most, std::fabs(p.x - positions[i].x), std::fabs(p.y - positions[i].y), std::fabs(p.z - positions[i].z),
                                 std::fabs(q.x - sign * rotations[i].x), std::fabs(q.y - sign * rotations[i].y), std::fabs(q.z - sign * rotations[i].z),
                                 std::fabs(q.w - sign * rotations[i].w)});
                ++i;
            }
        return most;
    }

    AnimatorTestTool tool;
    AnimationClip* clips[3];
    std::vector<float> samples[3];
    float values[3][kCurves];
    std::vector<Animator*> animators;
    std::vector<Transform*> roots;
    std::vector<std::vector<Transform*>> boneTransforms;
    double time = 0.0;
};

Scene& TheScene()
{
    static Scene* scene = new Scene();   // lives to the end of the process
    return *scene;
}

// Wall-clock nanoseconds of frames frames of the step (a frame and its number).
template<class Step>
double FramesNanoseconds(int frames, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        step(i);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    Scene& scene = TheScene();
    for (int i = 0; i < 7; ++i)
        scene.AnimatorFrame();
    std::printf("animators: %zu, bound transforms each: %zu, workers: %d\n", scene.animators.size(), scene.animators[0]->GetBoundTransforms().size(),
                GetJobScheduler()->GetWorkerCount());
    std::printf("largest difference of the animator's pose and the hand-written loop's after 7 frames: %g\n", scene.Difference());

    // Frames of the animator's passes on the current scheduler, and of the hand-written loop.
    float u = 0.1f;
    const auto animatorFrame = [&](int) {
        scene.AnimatorFrame();
        if (scene.time > 1.0 + 0.9 * kClipLength)
            scene.time = 1.0;   // the state loops on; the clock is only kept small
        benchmark::DoNotOptimize(scene.boneTransforms[0][kBones - 1]->GetLocalPosition().x);
    };
    const auto handFrame = [&](int) {
        u += kDt / kClipLength;
        if (u > 0.9f)
            u = 0.1f;
        scene.HandFrame(u);
        benchmark::DoNotOptimize(scene.boneTransforms[0][kBones - 1]->GetLocalPosition().x);
    };
    if (const char* frames = std::getenv("MIREL_BENCH_PROFILE_FRAMES"))
    {
        // For a profiler or an instruction count: only that many frames of the passes with no
        // worker, then the same of the hand-written loop.
        DestroyJobScheduler();
        CreateJobScheduler(0);
        const int count = std::atoi(frames);
        const double passes = FramesNanoseconds(count, animatorFrame), hand = FramesNanoseconds(count, handFrame);
        std::printf("no worker %.1f ns, hand-written loop %.1f ns per bound transform per frame\n", passes / (double(count) * kAnimators * kBound),
                    hand / (double(count) * kAnimators * kBound));
        DestroyJobScheduler();
        return 0;
    }
    FramesNanoseconds(kRoundFrames, animatorFrame);
    FramesNanoseconds(kRoundFrames, handFrame);

    // Each round runs both sides back to back, the side that goes first alternating, and gives
    // one ratio: a slow phase of the machine slows both sides of a pair alike.
    const SideBySide::Result result = SideBySide::Measure(kRounds, [&] { return FramesNanoseconds(kRoundFrames, animatorFrame); },
                                                          [&] { return FramesNanoseconds(kRoundFrames, handFrame); });

    // The same passes with no worker (every job on the main thread): how much the workers take
    // off. A figure, measured after the rounds.
    DestroyJobScheduler();
    CreateJobScheduler(0);
    std::vector<double> single;
    FramesNanoseconds(kRoundFrames, animatorFrame);
    for (int round = 0; round < 5; ++round)
        single.push_back(FramesNanoseconds(kRoundFrames, animatorFrame));
    DestroyJobScheduler();
    CreateJobScheduler(2);

    const double perTransform = double(kRoundFrames) * kAnimators * kBound;
    std::printf("\nAnimator passes, %d generic animators of %d bound transforms, 2 layers, per bound transform per frame (wall clock, "
                "medians of %d rounds of %d frames a side):\n",
                kAnimators, kBound, kRounds, kRoundFrames);
    std::printf("  %-52s %8.1f ns\n", "both passes, 2 workers and the main thread", result.pathMedian / perTransform);
    std::printf("  %-52s %8.1f ns\n", "both passes, no worker (every job on the main thread)", SideBySide::Median(single) / perTransform);
    std::printf("  %-52s %8.1f ns\n", "hand-written loop, one thread, same clips and writes", result.baselineMedian / perTransform);
    SideBySide::Print("goal: both passes on 2 workers against the hand-written loop", result, SideBySide::Goal::kAtMost, 1.5, "passes",
                      "loop", "ns per bound transform per frame", perTransform);
    return 0;
}
