// The Animation component's two update paths: the short one that components of plain loops and
// ping-pongs take, and the full one. The same component gives the same times, weights, wraps and
// samples through either, and leaves the short path in the very update after it gains what the
// short path does not handle.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The key is the component's address, and a later component may get the address of a destroyed
    // one, so the map has to be emptied before new components are recorded. The outer vector holds
    // one entry per sample call, the inner one entry per state in the component's own state order.
    std::map<Animation*, std::vector<std::vector<PathSample>>> g_PathSamples;

    void RecordPathSample(Animation& animation)
    {
        // The entry is made before the loop, so a sample of a component without states still
        // counts as a call. That keeps the number of calls comparable between two components,
        // whatever they hold.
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

    // Gives a test its own AnimationManager in the manager slot and routes samples and animation
    // events to the recorders above. Components and clips made through the helpers are kept here
    // until DestroyComponents or TearDown, so the references handed out stay usable up to that
    // point.
    class AnimationUpdatePathTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // The time manager is made once and then reused by later tests, since TearDown leaves
            // it in its slot. Its time therefore has to be put back to 0 here, or a test would
            // begin at the time the previous one ended with.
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
            // The order matters: the components go first, while their clips and the manager in its
            // slot still exist. The slot is emptied before the manager is deleted, so that it does
            // not hold a dangling pointer.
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
            // Clips are shared by name, and the length counts just for the first request:
            // Clip("walk", 1.0f) returns the existing walk even if its curve, events or wrap mode
            // were changed since. Callers that need a known clip have to reset those, or clear
            // m_Clips first.
            for (const ClipHandle& clip : m_Clips)
                if (clip->GetName() == std::string(name))
                    return *clip;
            ClipHandle clip = NewClip(name);
            clip->SetAnimationType(AnimationClip::kLegacyClip);
            // Two keys give the clip its range: value 0 at time 0 and value 1 at length. With
            // length 0, as for "point", both keys lie at time 0 and the range is empty.
            const AnimationCurve curve = FloatCurveOf({ { 0.0f, 0.0f }, { length, 1.0f } });
            clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
            m_Clips.push_back(std::move(clip));
            return *m_Clips.back();
        }
        void UpdateAt(double time)
        {
            // Update takes no time of its own, so the clock is set first. Passing the same time
            // twice makes an update with a step of zero, as the two updates at 3.75 do in the case
            // of several wraps.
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

// Plays each case on two components that differ just in their path, and compares their states
// after every update and their recorded samples at the end. The short path is thus checked against
// the full one, not against written-down times or weights.
TEST_F(AnimationUpdatePathTest, BothPathsGiveTheSameTimesWeightsWrapsAndSamples)
{
    const int loop = AnimationState::kWrapLoop, pingPong = AnimationState::kWrapPingPong, once = AnimationState::kWrapOnce;
    // The last field follows from what still plays at the end. The once clip "run" lasts 1 s: with
    // updates up to 1.5 it has stopped and the short path is open again, with updates up to 0.5 it
    // is still playing and the full path is expected. A zero step, a zero speed, a zero length and
    // a zero weight each have a case of their own.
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
        // Done before the new components are made, because one of them may sit at the address of a
        // component from the case before and would then inherit its samples.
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
                // The clip may come from an earlier case with another mode: "run" loops beside the
                // walk in one case and plays once in later ones. It is set before AddClip, and
                // both components get the very same clip.
                clip.SetWrapMode(s.wrapMode);
                animation->AddClip(clip, s.name);
            }
            for (const PathState& s : c.states)
            {
                AnimationState& state = *animation->GetState(s.name);
                state.SetSpeed(s.speed);
                if (!s.enabled)
                    continue;
                // A fade of 0 is not the same as a negative one: it goes through Blend and so
                // starts as a fade, which lets the "blended in" case begin with a state that is
                // still fading.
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
            // Runs before the third update, while the clock still stands at 0.5. The step to 0.75
            // is 0.25 s, longer than the 0.1 s cross-fade, so the fade-out of the wave is passed
            // in a single update. Both components get the call at the same time.
            if (std::string(c.name) == "a fade that stops a ping-pong" && step == 2)
                for (Animation* animation : { &shortOne, &fullOne })
                    animation->CrossFade("walk", 0.1f, 0);
            // One call updates both components, as both belong to the same manager, so they see
            // the same step.
            UpdateAt(c.times[step]);
            // Guards the comparison itself: if the second component slipped onto the short path,
            // the checks below would compare that path with itself and prove nothing.
            EXPECT_FALSE(fullOne.TakesShortUpdatePath());
            for (const PathState& s : c.states)
            {
                SCOPED_TRACE(s.name);
                const AnimationState& a = *shortOne.GetState(s.name);
                const AnimationState& b = *fullOne.GetState(s.name);
                // The times and weights are compared exactly, without a tolerance. Both paths have
                // to arrive at the same floating-point values, so even a reordered sum in one of
                // them can fail here.
                EXPECT_EQ(b.GetTime(), a.GetTime());
                EXPECT_EQ(b.GetUnwrappedTime(), a.GetUnwrappedTime());
                EXPECT_EQ(b.GetLastGlobalTime(), a.GetLastGlobalTime());
                EXPECT_EQ(b.GetWeight(), a.GetWeight());
                EXPECT_EQ(b.IsEnabled(), a.IsEnabled());
                EXPECT_EQ(b.IsFading(), a.IsFading());
                EXPECT_EQ(b.GetTimeAtStop(), a.GetTimeAtStop());
            }
        }
        // Asked just after the last update, because a component may change paths within a case,
        // for example while a fade is running.
        EXPECT_EQ(c.shortAtEnd, shortOne.TakesShortUpdatePath());
        // The samples, call by call, are the same (a state stopping in an update included).
        const std::vector<std::vector<PathSample>>& a = g_PathSamples[&shortOne];
        // Indexing the map adds an empty list for a component that was not sampled, so the case of
        // weight zero compares two empty lists. Adding an entry to a std::map leaves the reference
        // taken above valid.
        const std::vector<std::vector<PathSample>>& b = g_PathSamples[&fullOne];
        // An ASSERT, since the loop indexes both lists with the same number. It leaves the test at
        // once, and TearDown then destroys the components.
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
        // Without this the next case's updates would go on updating and sampling the components of
        // this one.
        DestroyComponents();
    }
}

// Brings a component onto the short path, makes one change, and requires the very next update to
// take the full path and to show the change's effect. Two further updates then tell whether the
// component may return.
TEST_F(AnimationUpdatePathTest, AComponentLeavesTheShortPathInTheUpdateAfterAChange)
{
    struct ChangeCase
    {
        const char* name;
        std::function<void(Animation&)> change;
        // What the first update after the change did that the short path does not do.
        std::function<void(Animation&)> check;
        bool backAfterASecond;       // the short path again one second later
        // Left out in most entries, which gives true. It is false where the change itself alters
        // the walk's time: a synchronised layer changes its speed, and a walk set to play once
        // stops at its end.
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
              // The walk loops, so the queued wave is still waiting after this update. It is also
              // why the component is not expected back on the short path a second later.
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
              // A synchronised layer makes its states cover the same share of their clips per
              // second. The walk lasts 1.0 s and the wave 0.7 s, so a walk speed of 1.2 would go
              // with a wave speed of 0.84: both give 1.2 when divided by the length. The second
              // check makes sure that the speeds really moved away from 1.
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
        // The "an event" case adds its event to this shared clip. Left there, it would keep the
        // components of the later cases on the full path and fail the ASSERT below.
        walk.GetEventsForEditing().clear();
        AnimationClip& wave = Clip("wave", 0.7f);
        wave.SetWrapMode(AnimationState::kWrapPingPong);
        animation.AddClip(walk, "walk");
        animation.AddClip(wave, "wave");
        animation.Play("walk", 0);
        animation.Blend("wave", 0.5f, 0.0f);
        UpdateAt(1.0);   // the blend's fade ends
        UpdateAt(1.1);
        // The premise of the case: a component that was not on the short path to begin with would
        // pass the check after the change without having left anything.
        ASSERT_TRUE(animation.TakesShortUpdatePath());
        const float walkTime = animation.GetState("walk")->GetTime();

        c.change(animation);
        // The walk goes from about 0.1 to about 0.2 of its second round. This step passes the
        // event at 0.15 exactly once and, for the clip set to play once, lies beyond its end at
        // 1.0.
        UpdateAt(1.2);
        // The answer stays false even where the cause is already gone: the walk set to play once
        // stops in this very update, yet the component is expected back on the short path just
        // after a later one.
        EXPECT_FALSE(animation.TakesShortUpdatePath());
        c.check(animation);
        if (c.walkAdvancesAsBefore)
        {
            EXPECT_FLOAT_EQ(walkTime + 0.1f, animation.GetState("walk")->GetTime());
        }
        // Two updates, because the one that ends a fade still runs on the full path. The 0.5 s
        // fades begun at 1.1 are over by 2.2, and the update at 2.3 can then take the short path.
        UpdateAt(2.2);
        UpdateAt(2.3);
        EXPECT_EQ(c.backAfterASecond, animation.TakesShortUpdatePath());
        DestroyComponents();
    }
}

namespace
{
    // The manager's flat walk against the full path: the same scene run twice, once with the
    // plain components on the short path (the manager walking their states from its flat array)
    // and once with all of them on the full path, the same change made in both.
    struct WalkLogEntry
    {
        std::string label;   // the sampled component
        std::string state;
        bool enabled;
        float weight;
        float time;
    };
    struct WalkHook
    {
        std::string trigger;   // "": before the update; "event": the leading component's event
                               // handler; else after the sample of the component of that label
        size_t update = 0;
        std::function<void()> action;
        bool done = false;
    };
    std::map<Animation*, std::string> g_WalkLabels;
    std::vector<std::vector<WalkLogEntry>> g_WalkLog;   // by update
    std::vector<std::string> g_WalkOrder;               // by update: the labels sampled, in order
    WalkHook g_WalkHook;

    void RunWalkHook(const std::string& where)
    {
        // g_WalkLog gets its entry before an update starts, so a size of update + 1 means that
        // this update is the current one: for update 3 the log holds four entries.
        if (g_WalkHook.done || g_WalkHook.trigger != where || g_WalkLog.size() != g_WalkHook.update + 1)
            return;
        // Set before the action, which may lead back here. When the action calls the manager's
        // Update, B is sampled again within it, and without this line that sample would start the
        // action again without end.
        g_WalkHook.done = true;
        g_WalkHook.action();
    }

    void LogWalkSample(Animation& animation)
    {
        const std::string label = g_WalkLabels[&animation];
        // An update nested in another writes to the same string, as no entry is added for it. That
        // is how "TAB", the inner "TABCD" and the remaining "CD" become "TABTABCDCD".
        g_WalkOrder.back() += label;
        for (int i = 0; i < animation.GetStateCount(); ++i)
        {
            const AnimationState& state = *animation.GetStateAt(i);
            g_WalkLog.back().push_back({ label, state.GetName(), state.IsEnabled(), state.GetWeight(), state.GetTime() });
        }
        // Comes last, since the action may remove states or destroy components. By now this
        // component's states are in the log.
        RunWalkHook(label);
    }

    bool WalkEvent(AnimationEvent&, AnimationState&, Component*)
    {
        RunWalkHook("event");
        return true;
    }

    // What one component's states hold after the last update.
    struct WalkStateEnd
    {
        // Read directly from the components, so it also covers what the samples cannot show: a
        // disabled component, or one whose weights are zero, is missing from the log but still has
        // to agree between the runs.
        std::string label, state;
        bool enabled;
        float weight, time;
        double unwrapped, lastGlobal;
    };
}

// Runs each case twice, first with A to D on the short path and then on the full one, with the
// same change at the same moment. The orders are checked against the written strings as well as
// between the runs, so a mistake common to both paths is still noticed.
TEST_F(AnimationUpdatePathTest, TheManagersFlatWalkFollowsEveryChangeAsTheFullPathDoes)
{
    // The scene, in list order: "T" plays a loop with an event in every update (full path in
    // both runs); "A" to "D" play a loop with a ping-pong blended in. Updates at 0.15, 0.35, ...;
    // the change comes in update 3, after three updates on the short path.
    struct WalkCase
    {
        const char* name;
        const char* trigger;
        // The arguments are get, destroy and add, in that order. The last two have the same type,
        // so swapping them would compile and do the opposite.
        std::function<void(std::function<Animation&(const char*)>, std::function<void(const char*)>, std::function<void(const char*)>)> change;
        std::string orderAtChange, orderAfter;   // the components sampled in updates 3 and 4
    };
    typedef std::function<Animation&(const char*)> Get;
    typedef std::function<void(const char*)> Act;
    const auto addRun = [this](Get get, Act, Act) {
        get("C").AddClip(Clip("run", 0.9f), "run");
        get("C").Blend("run", 0.3f, 0.0f);
    };
    const auto removeWave = [](Get get, Act, Act) { get("C").RemoveClipByName("wave"); };
    const auto replaceWalk = [this](Get get, Act, Act) {
        AnimationClip& stride = Clip("stride", 1.3f);
        stride.SetWrapMode(AnimationState::kWrapLoop);
        get("C").AddClip(stride, "walk");
        get("C").Play("walk", 0);
    };
    const auto lengthenWalk = [this](Get, Act, Act) {
        // The walk is one clip shared by A to D, so this changes the range for all four at once.
        // The last update shows it: at 1.15 a walk of 1.0 s has wrapped to 0.15, while one of 1.6
        // s stands at 1.15.
        const AnimationCurve curve = FloatCurveOf({ { 0.0f, 0.0f }, { 1.6f, 1.0f } });
        Clip("walk", 1.0f).SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
    };
    const auto weightsZero = [](Get get, Act, Act) {
        get("C").GetState("walk")->SetWeight(0.0f, false);
        get("C").GetState("wave")->SetWeight(0.0f, false);
    };
    const auto disableC = [](Get get, Act, Act) { get("C").SetEnabled(false); };
    const auto destroyC = [](Get, Act destroy, Act) { destroy("C"); };
    // The order strings tell when a change takes hold. With A and D disabled from B's sample, A
    // has already been sampled in that update and D has not, which gives "TABC" and then "TBC". A
    // change made by T's event comes before A to D are sampled, so C is missing from that same
    // update.
    const WalkCase cases[] = {
        { "a state added between updates", "", addRun, "TABCD", "TABCD" },
        { "a state removed between updates", "", removeWave, "TABCD", "TABCD" },
        { "a state's clip replaced between updates", "", replaceWalk, "TABCD", "TABCD" },
        { "a clip's range changed between updates", "", lengthenWalk, "TABCD", "TABCD" },
        { "weights set to zero between updates", "", weightsZero, "TABD", "TABD" },
        { "a component disabled between updates", "", disableC, "TABD", "TABD" },
        { "a component destroyed between updates", "", destroyC, "TABD", "TABD" },
        { "a state added by an event handler", "event", addRun, "TABCD", "TABCD" },
        { "a state removed by an event handler", "event", removeWave, "TABCD", "TABCD" },
        { "a clip's range changed by an event handler", "event", lengthenWalk, "TABCD", "TABCD" },
        { "a component disabled by an event handler", "event", disableC, "TABD", "TABD" },
        { "a component destroyed by an event handler", "event", destroyC, "TABD", "TABD" },
        { "a state removed from the sample before", "B", removeWave, "TABCD", "TABCD" },
        { "weights set to zero from the sample before", "B", weightsZero, "TABD", "TABD" },
        { "a component destroyed from the sample before", "B", destroyC, "TABD", "TABD" },
        { "components before and after disabled from a sample", "B",
          [](Get get, Act, Act) {
              get("A").SetEnabled(false);
              get("D").SetEnabled(false);
          },
          "TABC", "TBC" },
        { "a component moved to the fixed-step list from a sample", "B", [](Get get, Act, Act) { get("C").SetAnimatePhysics(true); },
          "TABD", "TABD" },
        { "a component joining during the walk waits for the next update", "B", [](Get, Act, Act add) { add("E"); }, "TABCD",
          "TABCDE" },
        // The inner update walks the whole list at the same time (nothing advances, all sample),
        // then the outer one goes on after B.
        { "the manager updated again from a sample", "B", [this](Get, Act, Act) { m_Manager->Update(); }, "TABTABCDCD", "TABCD" },
    };
    // The steps of 0.2 s match the length of T's clip, whose event lies at 0.1. The event is
    // therefore passed once per update, at 0.1, 0.3, 0.5 and so on, and update 3 meets it at 0.7.
    const double times[] = { 0.15, 0.35, 0.55, 0.75, 0.95, 1.15 };
    const size_t changeAt = 3;
    Animation::SetSampleFunction(&LogWalkSample);
    SetAnimationEventFunction(&WalkEvent);
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<WalkLogEntry> logs[2];
        std::vector<std::string> orders[2];
        std::vector<WalkStateEnd> ends[2];
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run == 0 ? "short path" : "full path");
            const bool full = run == 1;
            GetTimeManager().SetTime(0.0);
            g_WalkLabels.clear();
            g_WalkLog.clear();
            g_WalkOrder.clear();
            std::map<std::string, GameObject*> objects;
            // Keeps the order of creation, which the map, sorted by label, does not. Labels of
            // destroyed components stay in it and are skipped when the end states are read.
            std::vector<std::string> labels;
            const auto add = [&](const char* label) {
                GameObject& object = CreateGameObject(label, "Transform", "Animation", nullptr);
                objects[label] = &object;
                labels.push_back(label);
                Animation& animation = *object.QueryComponent<Animation>();
                g_WalkLabels[&animation] = label;
                if (std::string(label) == "T")
                {
                    AnimationClip& beat = Clip("beat", 0.2f);
                    beat.SetWrapMode(AnimationState::kWrapLoop);
                    if (beat.GetEvents().empty())
                        beat.AddEvent(EventAt(0.1f, "Beat"));
                    animation.AddClip(beat, "beat");
                    animation.Play("beat", 0);
                    return;
                }
                AnimationClip& walk = Clip("walk", 1.0f);
                walk.SetWrapMode(AnimationState::kWrapLoop);
                AnimationClip& wave = Clip("wave", 0.7f);
                wave.SetWrapMode(AnimationState::kWrapPingPong);
                animation.AddClip(walk, "walk");
                animation.AddClip(wave, "wave");
                animation.Play("walk", 0);
                animation.Blend("wave", 0.5f, 0.0f);
                if (full)
                    animation.SyncLayer(7);   // no state there: nothing changes but the path
            };
            // The return type has to be spelled out, or the lambda would return the component by
            // value. A label that was destroyed makes at() throw instead of giving a stale
            // pointer.
            const auto get = [&](const char* label) -> Animation& { return *objects.at(label)->QueryComponent<Animation>(); };
            // The label is erased along with the object, so that the cleanup at the end of the run
            // does not destroy it a second time.
            const auto destroy = [&](const char* label) {
                DestroyGameObjectHierarchy(*objects.at(label));
                objects.erase(label);
            };
            for (const char* label : { "T", "A", "B", "C", "D" })
                add(label);
            // A new hook also resets done for this run. The action refers to locals of this run,
            // so it must not be called once the run is over.
            g_WalkHook = WalkHook{ c.trigger, changeAt, [&] { c.change(get, destroy, add); } };
            for (size_t update = 0; update < std::size(times); ++update)
            {
                SCOPED_TRACE(testing::Message() << "update " << update);
                if (update == changeAt)
                {
                    // Confirms before the change that the two runs really are on different paths;
                    // otherwise their agreement would mean nothing.
                    for (const char* label : { "A", "B", "C", "D" })
                        EXPECT_EQ(!full, get(label).TakesShortUpdatePath()) << label;
                }
                // Both entries must exist before the hook and the update run: the sampler writes
                // to the last ones, and the hook tells the current update by the size of the log.
                // The hook for "" then acts while the clock still shows the previous update's
                // time.
                g_WalkLog.emplace_back();
                g_WalkOrder.emplace_back();
                RunWalkHook("");
                UpdateAt(times[update]);
            }
            // A change that was not made would leave both runs alike, and most of the comparisons
            // below would pass for the wrong reason.
            EXPECT_TRUE(g_WalkHook.done);
            EXPECT_EQ(c.orderAtChange, g_WalkOrder[changeAt]);
            EXPECT_EQ(c.orderAfter, g_WalkOrder[changeAt + 1]);
            for (const std::vector<WalkLogEntry>& update : g_WalkLog)
                logs[run].insert(logs[run].end(), update.begin(), update.end());
            orders[run] = g_WalkOrder;
            for (const std::string& label : labels)
            {
                if (objects.count(label) == 0)
                    continue;
                Animation& animation = get(label.c_str());
                for (int i = 0; i < animation.GetStateCount(); ++i)
                {
                    const AnimationState& s = *animation.GetStateAt(i);
                    ends[run].push_back({ label, s.GetName(), s.IsEnabled(), s.GetWeight(), s.GetTime(), s.GetUnwrappedTime(), s.GetLastGlobalTime() });
                }
            }
            // These objects are not in m_Objects, so TearDown would not destroy them. They go
            // before the clips their states play.
            for (auto& [label, object] : objects)
                DestroyGameObjectHierarchy(*object);
            // Makes the next run build its clips anew. A walk lengthened to 1.6 s in the first run
            // would otherwise still have that length at the start of the second, and the runs
            // would differ from the first update on.
            m_Clips.clear();
        }
        EXPECT_EQ(orders[1], orders[0]);
        // Compared as far as both go (a case that fails lets the others run).
        EXPECT_EQ(logs[1].size(), logs[0].size());
        for (size_t i = 0; i < std::min(logs[0].size(), logs[1].size()); ++i)
        {
            SCOPED_TRACE(testing::Message() << "sample entry " << i << " of " << logs[0][i].label << " " << logs[0][i].state);
            EXPECT_EQ(logs[1][i].label, logs[0][i].label);
            EXPECT_EQ(logs[1][i].state, logs[0][i].state);
            EXPECT_EQ(logs[1][i].enabled, logs[0][i].enabled);
            EXPECT_EQ(logs[1][i].weight, logs[0][i].weight);
            EXPECT_EQ(logs[1][i].time, logs[0][i].time);
        }
        EXPECT_EQ(ends[1].size(), ends[0].size());
        for (size_t i = 0; i < std::min(ends[0].size(), ends[1].size()); ++i)
        {
            SCOPED_TRACE(testing::Message() << "end of " << ends[0][i].label << " " << ends[0][i].state);
            EXPECT_EQ(ends[1][i].state, ends[0][i].state);
            EXPECT_EQ(ends[1][i].enabled, ends[0][i].enabled);
            EXPECT_EQ(ends[1][i].weight, ends[0][i].weight);
            EXPECT_EQ(ends[1][i].time, ends[0][i].time);
            EXPECT_EQ(ends[1][i].unwrapped, ends[0][i].unwrapped);
            EXPECT_EQ(ends[1][i].lastGlobal, ends[0][i].lastGlobal);
        }
    }
}
