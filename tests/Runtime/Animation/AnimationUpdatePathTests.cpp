// The Animation component's two update paths: the short one that components of plain loops and
// ping-pongs take, and the full one. The same component gives the same times, weights, wraps and
// samples through either, and leaves the short path in the very update after it gains what the
// short path does not handle.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // What one sample of a component saw of one of its states.
    struct PathSample
    {
        std::string name;
        bool enabled;
        float weight;
        float time;
    };
    std::map<Animation*, std::vector<std::vector<PathSample>>> g_PathSamples;

    void RecordPathSample(Animation& animation)
    {
        std::vector<PathSample>& call = g_PathSamples[&animation].emplace_back();
        for (int i = 0; i < animation.GetStateCount(); ++i)
        {
            const AnimationState& state = *animation.GetStateAt(i);
            call.push_back({ state.GetName(), state.IsEnabled(), state.GetWeight(), state.GetTime() });
        }
    }

    std::vector<std::string> g_PathEvents;
    bool RecordPathEvent(AnimationEvent& event, AnimationState&, Component*)
    {
        g_PathEvents.push_back(event.functionName);
        return true;
    }

    class AnimationUpdatePathTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            if (GetTimeManagerPtr() == nullptr)
                SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
            GetTimeManager().SetTime(0.0);
            m_Manager = static_cast<AnimationManager*>(CreateObjectOfClass(ClassID(AnimationManager), 0, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kAnimationManagerSlot, m_Manager);
            Animation::SetSampleFunction(&RecordPathSample);
            SetAnimationEventFunction(&RecordPathEvent);
            g_PathSamples.clear();
            g_PathEvents.clear();
        }
        void TearDown() override
        {
            DestroyComponents();
            m_Clips.clear();
            Animation::SetSampleFunction(nullptr);
            SetAnimationEventFunction(nullptr);
            SetGameManager(kAnimationManagerSlot, nullptr);
            DeleteObjectWithLabel(m_Manager);
        }

        void DestroyComponents()
        {
            for (GameObject* object : m_Objects)
                DestroyGameObjectHierarchy(*object);
            m_Objects.clear();
        }
        Animation& NewComponent()
        {
            GameObject& object = CreateGameObject("Animated", "Transform", "Animation", nullptr);
            m_Objects.push_back(&object);
            return *object.QueryComponent<Animation>();
        }
        // A legacy clip over [0, length] with one float curve, kept until the test ends.
        AnimationClip& Clip(const char* name, float length)
        {
            for (const ClipHandle& clip : m_Clips)
                if (clip->GetName() == std::string(name))
                    return *clip;
            ClipHandle clip = NewClip(name);
            clip->SetAnimationType(AnimationClip::kLegacyClip);
            const AnimationCurve curve = FloatCurveOf({ { 0.0f, 0.0f }, { length, 1.0f } });
            clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
            m_Clips.push_back(std::move(clip));
            return *m_Clips.back();
        }
        void UpdateAt(double time)
        {
            GetTimeManager().SetTime(time);
            m_Manager->Update();
        }

        AnimationManager* m_Manager = nullptr;
        std::vector<GameObject*> m_Objects;
        std::vector<ClipHandle> m_Clips;
    };

    // One state of a case: its clip, how it plays and how it starts.
    struct PathState
    {
        const char* name;
        float length;
        int wrapMode;
        float speed;
        bool enabled;
        float weight;
        float fade;   // < 0: the weight is set at once; else blended in over fade seconds
    };

    struct PathCase
    {
        const char* name;
        std::vector<PathState> states;
        std::vector<double> times;   // the manager's updates
        bool shortAtEnd;             // the path the component takes after the last update
    };
}

TEST_F(AnimationUpdatePathTest, BothPathsGiveTheSameTimesWeightsWrapsAndSamples)
{
    const int loop = AnimationState::kWrapLoop, pingPong = AnimationState::kWrapPingPong, once = AnimationState::kWrapOnce;
    const PathCase cases[] = {
        { "a loop over several wraps", { { "walk", 1.0f, loop, 1.0f, true, 1.0f, -1.0f } }, { 0.1, 0.35, 0.9, 1.2, 3.75, 3.75, 4.0 }, true },
        { "a loop and a ping-pong blended in",
          { { "walk", 1.0f, loop, 1.0f, true, 1.0f, -1.0f }, { "wave", 0.7f, pingPong, 1.0f, true, 0.5f, 0.0f } },
          { 1.0 / 60.0, 2.0 / 60.0, 0.7, 1.5, 2.2, 5.05 }, true },
        { "both backwards",
          { { "walk", 1.0f, loop, -1.0f, true, 1.0f, -1.0f }, { "wave", 0.7f, pingPong, -0.5f, true, 1.0f, -1.0f } },
          { 0.2, 0.9, 1.7, 4.1 }, true },
        { "standing still", { { "walk", 1.0f, loop, 0.0f, true, 1.0f, -1.0f } }, { 0.5, 1.0, 1.0 }, true },
        { "a stopped state beside",
          { { "walk", 1.0f, loop, 1.0f, true, 1.0f, -1.0f }, { "run", 1.0f, loop, 1.0f, false, 0.0f, -1.0f } }, { 0.4, 1.3 }, true },
        { "weight zero samples nothing", { { "walk", 1.0f, loop, 1.0f, true, 0.0f, -1.0f } }, { 0.4, 1.3 }, true },
        { "a ping-pong of zero length", { { "point", 0.0f, pingPong, 1.0f, true, 1.0f, -1.0f } }, { 0.4, 1.3 }, true },
        { "a fade that ends", { { "walk", 1.0f, loop, 1.0f, true, 1.0f, 0.25f } }, { 0.1, 0.2, 0.3, 0.6, 1.4 }, true },
        { "a once clip that stops", { { "run", 1.0f, once, 1.0f, true, 1.0f, -1.0f } }, { 0.5, 1.25, 1.5 }, true },
        { "a once clip still playing", { { "run", 1.0f, once, 1.0f, true, 1.0f, -1.0f } }, { 0.2, 0.5 }, false },
        { "a fade that stops a ping-pong",
          { { "walk", 1.0f, loop, 1.0f, true, 1.0f, -1.0f }, { "wave", 0.7f, pingPong, 1.0f, true, 1.0f, -1.0f } },
          { 0.3, 0.5, 0.75, 0.9 }, true },
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_PathSamples.clear();
        GetTimeManager().SetTime(0.0);
        // The same component twice; the second one synchronises layer 7, where it has no state:
        // that changes none of its results and keeps it on the full path.
        Animation& shortOne = NewComponent();
        Animation& fullOne = NewComponent();
        fullOne.SyncLayer(7);
        for (Animation* animation : { &shortOne, &fullOne })
        {
            for (const PathState& s : c.states)
            {
                AnimationClip& clip = Clip(s.name, s.length);
                clip.SetWrapMode(s.wrapMode);
                animation->AddClip(clip, s.name);
            }
            for (const PathState& s : c.states)
            {
                AnimationState& state = *animation->GetState(s.name);
                state.SetSpeed(s.speed);
                if (!s.enabled)
                    continue;
                if (s.fade < 0.0f)
                {
                    state.SetEnabled(true);
                    state.SetWeight(s.weight, false);
                }
                else
                    animation->Blend(s.name, s.weight, s.fade);
            }
        }
        for (size_t step = 0; step < c.times.size(); ++step)
        {
            SCOPED_TRACE(testing::Message() << "update at " << c.times[step]);
            if (std::string(c.name) == "a fade that stops a ping-pong" && step == 2)
                for (Animation* animation : { &shortOne, &fullOne })
                    animation->CrossFade("walk", 0.1f, 0);
            UpdateAt(c.times[step]);
            EXPECT_FALSE(fullOne.TakesShortUpdatePath());
            for (const PathState& s : c.states)
            {
                SCOPED_TRACE(s.name);
                const AnimationState& a = *shortOne.GetState(s.name);
                const AnimationState& b = *fullOne.GetState(s.name);
                EXPECT_EQ(b.GetTime(), a.GetTime());
                EXPECT_EQ(b.GetUnwrappedTime(), a.GetUnwrappedTime());
                EXPECT_EQ(b.GetLastGlobalTime(), a.GetLastGlobalTime());
                EXPECT_EQ(b.GetWeight(), a.GetWeight());
                EXPECT_EQ(b.IsEnabled(), a.IsEnabled());
                EXPECT_EQ(b.IsFading(), a.IsFading());
                EXPECT_EQ(b.GetTimeAtStop(), a.GetTimeAtStop());
            }
        }
        EXPECT_EQ(c.shortAtEnd, shortOne.TakesShortUpdatePath());
        // The samples, call by call, are the same (a state stopping in an update included).
        const std::vector<std::vector<PathSample>>& a = g_PathSamples[&shortOne];
        const std::vector<std::vector<PathSample>>& b = g_PathSamples[&fullOne];
        ASSERT_EQ(b.size(), a.size());
        for (size_t call = 0; call < a.size(); ++call)
        {
            ASSERT_EQ(b[call].size(), a[call].size());
            for (size_t i = 0; i < a[call].size(); ++i)
            {
                EXPECT_EQ(b[call][i].name, a[call][i].name);
                EXPECT_EQ(b[call][i].enabled, a[call][i].enabled);
                EXPECT_EQ(b[call][i].weight, a[call][i].weight);
                EXPECT_EQ(b[call][i].time, a[call][i].time);
            }
        }
        DestroyComponents();
    }
}

TEST_F(AnimationUpdatePathTest, AComponentLeavesTheShortPathInTheUpdateAfterAChange)
{
    struct ChangeCase
    {
        const char* name;
        std::function<void(Animation&)> change;
        // What the first update after the change did that the short path does not do.
        std::function<void(Animation&)> check;
        bool backAfterASecond;       // the short path again one second later
        bool walkAdvancesAsBefore = true;
    };
    const ChangeCase cases[] = {
        { "a fade",
          [](Animation& a) { a.Blend("wave", 1.0f, 0.5f); },
          [](Animation& a) { EXPECT_FLOAT_EQ(0.6f, a.GetState("wave")->GetWeight()); },   // 0.5 + 0.1 s at 1 per s
          true },
        { "a fade started on the state",
          [](Animation& a) { a.GetState("wave")->SetWeightTarget(1.0f, 0.5f, false); },
          [](Animation& a) { EXPECT_FLOAT_EQ(0.6f, a.GetState("wave")->GetWeight()); },
          true },
        { "an event",
          [this](Animation&) { Clip("walk", 1.0f).AddEvent(EventAt(0.15f, "Step")); },
          [](Animation&) { EXPECT_EQ(std::vector<std::string>{ "Step" }, g_PathEvents); },
          false },
        { "a queued clip",
          [](Animation& a) { a.Play("wave", Animation::kPlayQueued); },
          [](Animation& a) {
              EXPECT_EQ(1, a.GetQueuedCount());
              EXPECT_NE(nullptr, a.GetState("wave - Queued Clone"));
          },
          false },
        { "a queued clip that plays at once",
          [](Animation& a) { a.QueueCrossFadeByName("wave", 0.5f, 1, 0); },
          [](Animation& a) { EXPECT_TRUE(a.GetState("wave - Queued Clone")->IsFading()); },
          false },
        { "a cross-fade",
          [](Animation& a) { a.CrossFade("wave", 0.5f, 0); },
          [](Animation& a) { EXPECT_FLOAT_EQ(0.8f, a.GetState("walk")->GetWeight()); },   // 1 - 0.1 s at 2 per s
          true },   // the walk stopped, the wave no longer fades
        { "a synchronised layer",
          [](Animation& a) { a.SyncLayer(0); },
          [](Animation& a) {
              const AnimationState& walk = *a.GetState("walk");
              const AnimationState& wave = *a.GetState("wave");
              EXPECT_FLOAT_EQ(walk.GetEffectiveSpeed() / 1.0f, wave.GetEffectiveSpeed() / 0.7f);
              EXPECT_NE(1.0f, walk.GetEffectiveSpeed());
          },
          false, false },
        { "a clip that plays once",
          [](Animation& a) { a.GetState("walk")->SetWrapMode(AnimationState::kWrapOnce); },
          [](Animation& a) { EXPECT_FALSE(a.GetState("walk")->IsEnabled()); },   // past its end: stopped
          true, false },
        { "a new layer",
          [](Animation& a) { a.GetState("wave")->SetLayer(1); },
          [](Animation& a) { EXPECT_NE(0u, a.GetDirtyFlags() & Animation::kDirtySortStates); },
          true },
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_PathEvents.clear();
        GetTimeManager().SetTime(0.0);
        Animation& animation = NewComponent();
        AnimationClip& walk = Clip("walk", 1.0f);
        walk.SetWrapMode(AnimationState::kWrapLoop);
        walk.GetEventsForEditing().clear();
        AnimationClip& wave = Clip("wave", 0.7f);
        wave.SetWrapMode(AnimationState::kWrapPingPong);
        animation.AddClip(walk, "walk");
        animation.AddClip(wave, "wave");
        animation.Play("walk", 0);
        animation.Blend("wave", 0.5f, 0.0f);
        UpdateAt(1.0);   // the blend's fade ends
        UpdateAt(1.1);
        ASSERT_TRUE(animation.TakesShortUpdatePath());
        const float walkTime = animation.GetState("walk")->GetTime();

        c.change(animation);
        UpdateAt(1.2);
        EXPECT_FALSE(animation.TakesShortUpdatePath());
        c.check(animation);
        if (c.walkAdvancesAsBefore)
        {
            EXPECT_FLOAT_EQ(walkTime + 0.1f, animation.GetState("walk")->GetTime());
        }
        UpdateAt(2.2);
        UpdateAt(2.3);
        EXPECT_EQ(c.backAfterASecond, animation.TakesShortUpdatePath());
        DestroyComponents();
    }
}
