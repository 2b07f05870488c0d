// AnimationManager::Update over 1,000 Animation components, each playing two states (a loop and
// a ping-pong blended in), against a hand-written loop that advances the same 2,000 times with
// the same wrap formulas, in the same run. Nothing is sampled (a sampling entry point that does
// nothing is installed), so the
// difference is what the manager and the components add to advancing the times: walking the
// list, the per-state fades, flags and event checks. Goal: <= 1.5x.
//
// Both components here take the short update path (plain loop and ping-pong, no events, fades,
// queue or synchronised layers). Measured on the shared 15-core machine, each run's figure the
// best of its three rounds.
// First round, the manager's walk running each component's update inline: seven runs of this
// binary interleaved with seven of the one before the short path, load average 11-26:
//   before: ratio 2.50-3.09x, median 2.68x (manager 1501-2032 us, hand-written loop 596-771 us)
//   after:  ratio 1.50-2.09x, median 1.79x (manager 1026-1420 us, hand-written loop 673-750 us)
// Second round, the manager walking the short-path components' enabled states from its flat
// array (the components themselves untouched but for their sample): two sets of seven runs
// interleaved with seven of the first round's binary.
//   load 11-17: first round 1.64-2.13x, median 1.88x (manager 924-1198 us, median 1069 us)
//               flat walk   1.31-1.48x, median 1.38x (manager 775-1079 us, median 808 us)
//   load 8-14:  first round 1.17-2.19x, median 1.76x (manager 873-1190 us, median 946 us; the
//               1.17x with a disturbed hand-written loop of 761 us)
//               flat walk   1.33-1.44x, median 1.39x (manager 676-772 us, median 739 us; hand-
//               written loop 486-582 us)
// The states' UpdateTime alone in these runs: 0.92-1.30x. A profile of the flat walk: the
// ping-pong's wrap (division, floor, fabs) takes most of it, the sampling entry point's call
// 1.6%; what is left beside the states' own update is the run per component and that call.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "bench/SideBySideCases.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kComponents = 1000;
constexpr int kFrames = 60;
constexpr double kFrameStep = 1.0 / 60.0;
constexpr float kLoopLength = 1.0f, kPingPongLength = 0.7f;

AnimationClip* MakeClip(const char* name, float length, int wrapMode)
{
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kLegacyClip);
    clip->SetWrapMode(wrapMode);
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(length, 1.0f));
    clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
    return clip;
}

void SampleNothing(Animation&) {}

// The engine's side: 1,000 components on their own game objects, "walk" playing and "wave"
// blended in, all in the manager's frame list.
struct Scene
{
    Scene()
    {
        InitializeEngine();
        Object::InitializeInstanceIDCounter();
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        manager = static_cast<AnimationManager*>(CreateObjectOfClass(ClassID(AnimationManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kAnimationManagerSlot, manager);
        GetTimeManager().SetTime(0.0);
        Animation::SetSampleFunction(&SampleNothing);
        walk = MakeClip("walk", kLoopLength, AnimationState::kWrapLoop);
        wave = MakeClip("wave", kPingPongLength, AnimationState::kWrapPingPong);
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject& object = CreateGameObject("Animated", "Transform", "Animation", nullptr);
            Animation& animation = *object.QueryComponent<Animation>();
            animation.AddClip(*walk, "walk");
            animation.AddClip(*wave, "wave");
            animation.Play("walk", 0);
            animation.Blend("wave", 0.5f, 0.0f);
            objects.push_back(&object);
        }
    }

    AnimationManager* manager = nullptr;
    AnimationClip* walk = nullptr;
    AnimationClip* wave = nullptr;
    std::vector<GameObject*> objects;
    double now = 0.0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_ManagerUpdate(benchmark::State& state)
{
    Scene& scene = TheScene();
    TimeManager& time = GetTimeManager();
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scene.now += kFrameStep;
            time.SetTime(scene.now);
            scene.manager->Update();
        }
    }
    benchmark::DoNotOptimize(scene.objects.front()->QueryComponent<Animation>()->GetState("walk")->GetTime());
}

// A figure beside the pair: UpdateTime called straight on the same 2,000 states, without the
// manager's list and the components' update around it.
void BM_StatesDirect(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<AnimationState*> states;
    for (GameObject* object : scene.objects)
    {
        Animation& animation = *object->QueryComponent<Animation>();
        for (int i = 0; i < animation.GetStateCount(); ++i)
            states.push_back(animation.GetStateAt(i));
    }
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scene.now += kFrameStep;
            for (AnimationState* animationState : states)
                animationState->UpdateTime(scene.now, nullptr);
        }
    }
}
// The same wrap formulas as the states' (loop in double with floor; ping-pong in float).
double LoopTime(double t, double start, double stop)
{
    const double length = stop - start;
    if (!(length > 0.0))
        return start;
    const double offset = t - start;
    return start + (offset - std::floor(offset / length) * length);
}

float PingPongTime(float t, float start, float stop)
{
    const float length = stop - start;
    if (!(length > 0.0f))
        return start;
    const float offset = t - start;
    return start + (length - std::fabs(offset - std::floor(offset / (2.0f * length)) * 2.0f * length - length));
}

// One hand-kept time: what a state advances.
struct HandTime
{
    double lastGlobalTime = 0.0;
    double unwrapped = 0.0;
    float time = 0.0f;
    float speed = 1.0f;
    float start = 0.0f, stop = 0.0f;
    bool pingPong = false;
};

void Advance(HandTime& t, double now)
{
    const float dt = static_cast<float>(now - t.lastGlobalTime);
    t.lastGlobalTime = now;
    const float delta = dt * t.speed;
    if (delta == 0.0f)
        return;
    t.unwrapped += delta;
    const float candidate = t.time + delta;
    if (t.pingPong)
        t.time = PingPongTime(static_cast<float>(t.unwrapped), t.start, t.stop);
    else if (t.start <= candidate && candidate < t.stop)
        t.time = candidate;
    else
        t.time = static_cast<float>(LoopTime(t.unwrapped, t.start, t.stop));
}

void BM_HandLoop(benchmark::State& state)
{
    std::vector<HandTime> times(2 * kComponents);
    for (size_t i = 0; i < times.size(); ++i)
    {
        times[i].pingPong = (i % 2) == 1;
        times[i].stop = times[i].pingPong ? kPingPongLength : kLoopLength;
    }
    double now = 0.0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            now += kFrameStep;
            for (HandTime& t : times)
                Advance(t, now);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(times.front().time);
}
} // namespace

BENCHMARK(BM_ManagerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatesDirect)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TheScene();
    // The reference table, then each pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    const Case hand {"hand-written loop, same times", &BM_HandLoop};
    char heading[160];
    std::snprintf(heading, sizeof(heading), "AnimationManager::Update, %d components of two playing states, %d frames per iteration", kComponents,
                  kFrames);
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases(heading, {"AnimationManager::Update", &BM_ManagerUpdate}, hand, SideBySide::Goal::kAtMost, 1.5, SideBySide::kCaseCPU,
                             "us CPU", 1e3);
    SideBySide::CompareCases("The states' UpdateTime alone, the same states and frames", {"AnimationState::UpdateTime", &BM_StatesDirect}, hand,
                             SideBySide::Goal::kNone, 0.0, SideBySide::kCaseCPU, "us CPU", 1e3);
    benchmark::Shutdown();
    return 0;
}
