/*
 * Plays animation states over short in-memory clips and checks the sampled time, the weight, the
 * stop and the events that result. A test builds a clip with MakeClip, starts a state on it at
 * global time 0 and then drives it by passing growing global times to UpdateTime. Events crossed
 * on the way reach RecordEvent, which runs the test's optional Handler and logs the firing in
 * FiredEvents. That log, the handler and the two engine callbacks are global, so the fixture sets
 * them up before a test and resets the handler and callbacks after it. Fade and mixing tests that
 * need no clip use a bare state.
 */
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // What the event function saw: the event's method name and the state's sampling time.
    struct Fired
    {
        std::string name;
        float time;
    };
    // The event function is a plain function that isn't given the fixture, so the log and the
    // handler are reached through function-local statics.
    std::vector<Fired>& FiredEvents()
    {
        static std::vector<Fired> fired;
        return fired;
    }
    // Run inside the event function, after the firing is recorded.
    std::function<void(AnimationEvent&, AnimationState&)>& Handler()
    {
        static std::function<void(AnimationEvent&, AnimationState&)> handler;
        return handler;
    }
    bool RecordEvent(AnimationEvent& event, AnimationState& state, Component*)
    {
        // Taken before the handler runs, because a handler may call SetTime and the log should
        // hold the time at which the event fired.
        const float time = state.GetTime();
        if (Handler())
            Handler()(event, state);
        // Read after the handler ran, as the scripting bridge does when it cuts the event loose.
        FiredEvents().push_back({ event.functionName, time });
        return true;
    }

    class AnimationStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            SetAnimationEventFunction(&RecordEvent);
            // Lets a change to a clip reach the states playing it. The test that adds an event to
            // a clip already in play depends on this.
            AnimationClip::SetDidModifyClipCallback(&AnimationState::OnClipDidModify);
            FiredEvents().clear();
            Handler() = nullptr;
        }
        void TearDown() override
        {
            SetAnimationEventFunction(nullptr);
            AnimationClip::SetDidModifyClipCallback(nullptr);
            // A handler may capture a raw pointer to a clip owned by the finished test, so it must
            // not live on into the next one.
            Handler() = nullptr;
        }

        // A clip over [0, 1] (one float curve), with events at the given times.
        ClipHandle MakeClip(const std::vector<std::pair<float, const char*>>& events = {})
        {
            ClipHandle clip = NewClip("clip");
            // The two keys give the clip its range of 0 to 1. An event past the last key lengthens
            // the range, as the test that adds one at 2.0 shows.
            const AnimationCurve curve = FloatCurveOf({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
            clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
            // Events are appended in the order given, without sorting here, so callers list them
            // by rising time.
            for (const auto& [time, name] : events)
                clip->GetEventsForEditing().push_back(EventAt(time, name));
            return clip;
        }

        // A playing state of clip at weight 1, started at global time 0.
        static void Start(AnimationState& state, AnimationClip& clip, int wrapMode)
        {
            // Starting at global time 0 with speed 1 makes the time passed to UpdateTime equal to
            // the unwrapped time, until a test changes the speed or sets the time. Init leaves the
            // weight at 0, so enabling the state and setting its weight are separate steps.
            state.Init("clip", &clip, 0.0, wrapMode, false);
            state.SetEnabled(true);
            state.SetWeight(1.0f, false);
        }

        static std::vector<std::string> FiredNames()
        {
            std::vector<std::string> names;
            for (const Fired& fired : FiredEvents())
                names.push_back(fired.name);
            return names;
        }
    };
}

// ---- Wrap modes ------------------------------------------------------------------------------

TEST_F(AnimationStateTest, WrapTableMapsTimesIntoTheRange)
{
    struct Case
    {
        int mode;
        float t;
        float expected;
    };
    // Over [0, 1], modes 1 and 8 clamp. Mode 2 repeats, so -0.25 becomes 0.75 and the end itself
    // maps to 0. Mode 4 reflects: 1.25 is 0.25 past the turn and gives 0.75, while 2.25 is on the
    // next upward leg and gives 0.25. Mode 0 and the unknown values 3 and 9 pass the time through.
    const Case cases[] = {
        { 0, 2.5f, 2.5f }, { 0, -0.5f, -0.5f }, { 0, 0.25f, 0.25f },
        { 1, 2.5f, 1.0f }, { 1, -0.5f, 0.0f }, { 1, 0.25f, 0.25f }, { 1, 1.0f, 1.0f },
        { 2, 2.25f, 0.25f }, { 2, -0.25f, 0.75f }, { 2, 1.0f, 0.0f },
        { 4, 1.25f, 0.75f }, { 4, 2.25f, 0.25f }, { 4, -0.25f, 0.25f },
        { 8, 3.0f, 1.0f }, { 8, -3.0f, 0.0f },
        { 3, 2.5f, 2.5f }, { 9, -1.0f, -1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " t " + std::to_string(c.t));
        EXPECT_NEAR(AnimationState::WrapTime(c.t, 0.0f, 1.0f, c.mode), c.expected, 1e-6f);
    }
}

TEST_F(AnimationStateTest, WrapOfAnEmptyRangeIsItsStart)
{
    // These two modes repeat by the length of the range, which is zero here. A remainder by zero
    // would be NaN, and since NaN equals nothing, the exact comparison below catches that as well.
    for (int mode : { 2, 4 })
    {
        SCOPED_TRACE(mode);
        const float wrapped = AnimationState::WrapTime(3.0f, 1.0f, 1.0f, mode);
        EXPECT_EQ(wrapped, 1.0f);
    }
}

TEST_F(AnimationStateTest, UpdateAdvancesBySpeedAndWrapsByMode)
{
    ClipHandle clip = MakeClip();
    struct Case
    {
        int mode;
        double globalTime;
        float expected;
        bool stopped;
    };
    // A single update covers the whole distance from 0. Mode 8 at 5.0 holds the sampled time at 1
    // while the unwrapped time runs on to 5, and the state stays enabled. Mode 1 at 1.5 has passed
    // its end, so the state stops and both times return to 0.
    const Case cases[] = {
        { 0, 0.5, 0.5f, false }, { 1, 0.5, 0.5f, false }, { 2, 2.25, 0.25f, false },
        { 4, 1.25, 0.75f, false }, { 8, 5.0, 1.0f, false }, { 1, 1.5, 0.0f, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.globalTime));
        AnimationState state;
        Start(state, *clip, c.mode);
        // UpdateTime returns true in the update that stops the state, not merely while it is
        // stopped.
        EXPECT_EQ(state.UpdateTime(c.globalTime, nullptr), c.stopped);
        EXPECT_NEAR(state.GetTime(), c.expected, 1e-5f);
        EXPECT_NEAR(state.GetUnwrappedTime(), c.stopped ? 0.0 : c.globalTime, 1e-9);
        EXPECT_EQ(state.IsEnabled(), !c.stopped);
    }
}

TEST_F(AnimationStateTest, UnknownWrapModeAdvancesAndLogsEveryUpdate)
{
    ClipHandle clip = MakeClip();
    for (int mode : { 3, 5, 6, 7, 9 })
    {
        SCOPED_TRACE(mode);
        AnimationState state;
        Start(state, *clip, mode);
        // Created after Start, so the count below covers just the two updates, with one message
        // for each.
        LogCapture log;
        state.UpdateTime(0.75, nullptr);
        state.UpdateTime(1.5, nullptr);
        EXPECT_FLOAT_EQ(state.GetTime(), 1.5f);
        EXPECT_EQ(log.CountContaining("Unknown wrapMode"), 2u);
        EXPECT_TRUE(state.IsEnabled());
    }
}

TEST_F(AnimationStateTest, ChangingTheWrapModeKeepsTheUnwrappedTime)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    state.UpdateTime(2.25, nullptr);
    // At 2.25 a loop is 0.25 into its third pass and a ping-pong is 0.25 up its third leg, so the
    // sampled time happens to agree. Switching to once then clamps the same 2.25 to the end of the
    // clip and gives the state a finite stop time.
    state.SetWrapMode(AnimationState::kWrapPingPong);
    EXPECT_DOUBLE_EQ(state.GetUnwrappedTime(), 2.25);
    EXPECT_FLOAT_EQ(state.GetTime(), 0.25f);
    state.SetWrapMode(AnimationState::kWrapOnce);
    EXPECT_FLOAT_EQ(state.GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(state.GetStopTime(), 1.0f);
}

// ---- Initial values and stopping ---------------------------------------------------------------

TEST_F(AnimationStateTest, InitSetsStartValuesAndLinksIntoTheClip)
{
    ClipHandle clip = MakeClip({ { 0.5f, "A" } });
    AnimationState state;
    state.Init("walk", clip.get(), 3.0, AnimationState::kWrapLoop, true);
    EXPECT_EQ(state.GetName(), "walk");
    EXPECT_EQ(state.GetClip(), clip.get());
    EXPECT_EQ(clip->GetPlayingStates().size(), 1);
    // Compares the whole flag word, so a stray fading or queued bit would fail too. The event walk
    // is a small value stored inside the flags, which is why it is shifted into place.
    EXPECT_EQ(state.GetFlags(), AnimationState::kHasEvents | AnimationState::kIsClone | (AnimationState::kEventSearch << AnimationState::kEventWalkShift));
    EXPECT_EQ(state.GetOwnerDirty(), 3);
    // No event has been picked yet: the walk starts in its search mode and has to find its place
    // from the current time.
    EXPECT_EQ(state.GetNextEvent(), -1);
    EXPECT_EQ(state.GetLastGlobalTime(), 3.0);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetSpeed(), 1.0f);
    EXPECT_EQ(state.GetEffectiveSpeed(), 1.0f);
    // A looping state has no end to pass, and infinity keeps comparisons with the stop time from
    // ever succeeding.
    EXPECT_EQ(state.GetStopTime(), std::numeric_limits<float>::infinity());
}

TEST_F(AnimationStateTest, StoppingAPlayingQueuedStateMarksItForDeletion)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    state.SetFlag(AnimationState::kQueued, true);
    state.UpdateTime(0.5, nullptr);
    state.Stop();
    // Stop only marks the state. Deleting it is left to others, which is what lets this one live
    // on the stack.
    EXPECT_TRUE(state.HasFlag(AnimationState::kDeleteWhenStopped));
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetTime(), 0.0f);
    EXPECT_EQ(state.GetUnwrappedTime(), 0.0);
    // An explicit Stop keeps the weight, unlike the stop inside UpdateTime at the end of a once
    // clip, which leaves it at 0.
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_EQ(state.GetEventWalk(), AnimationState::kEventSearch);
}

TEST_F(AnimationStateTest, ClipChangesReachItsStatesAndDestructionUnlinksThem)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapOnce);
    // Taking the dirty bits clears them, so the bits left by Start don't mix with those the clip
    // change sets.
    state.TakeOwnerDirty();
    // The event lies beyond the last key at 1.0, so the clip's range grows to 2.0 and the stop
    // time of the once state must follow.
    clip->AddEvent(EventAt(2.0f, "Late"));
    EXPECT_EQ(state.GetRange(), std::make_pair(0.0f, 2.0f));
    EXPECT_EQ(state.GetStopTime(), 2.0f);
    EXPECT_TRUE(state.HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(state.TakeOwnerDirty(), AnimationState::kDirtyBindings);
    // The state outlives its clip here. Destroying the clip has to clear the state's pointer, or
    // the update below would use freed memory.
    clip.reset();
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_FALSE(state.HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(state.TakeOwnerDirty(), AnimationState::kDirtyBindings);
    // Still advances without its clip.
    state.UpdateTime(0.5, nullptr);
    EXPECT_FLOAT_EQ(state.GetTime(), 0.5f);
}

// ---- Fades -------------------------------------------------------------------------------------

TEST_F(AnimationStateTest, OnceWithoutFadeStopsInTheUpdatePassingTheStopTime)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapOnce);
    EXPECT_FALSE(state.UpdateTime(0.5, nullptr));
    EXPECT_FALSE(state.UpdateTime(1.0, nullptr));   // at the stop time, not past it
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_FLOAT_EQ(state.GetTime(), 1.0f);
    EXPECT_TRUE(state.UpdateTime(1.01, nullptr));
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    // The time at stop is the clamped end of the clip, not the 1.01 that the update was heading
    // for.
    EXPECT_FLOAT_EQ(state.GetTimeAtStop(), 1.0f);
}

TEST_F(AnimationStateTest, OnceWithFadeFadesOutBeforeTheStopTime)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapOnce);
    // The stop time is 1.0, so a fade-out of 0.5 s begins at 0.5. The update landing exactly there
    // doesn't start it yet.
    state.SetFadeOutLength(0.5f);
    EXPECT_FALSE(state.UpdateTime(0.5, nullptr));
    EXPECT_FALSE(state.IsFading());
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);
    // 0.125 s past the fade-out's start: the fade begins with the overshoot and then runs this
    // update's delta as well.
    EXPECT_FALSE(state.UpdateTime(0.625, nullptr));
    EXPECT_TRUE(state.IsFading());
    EXPECT_TRUE(state.HasFlag(AnimationState::kAutoFadeOutBegun));
    EXPECT_EQ(state.GetFadeSpeed(), -2.0f);
    // The overshoot of 0.125 s at speed -2 takes the weight from 1 to 0.75, and this update's
    // delta of 0.125 s takes it to 0.5. These values are exact in binary, hence the exact
    // comparisons.
    EXPECT_EQ(state.GetWeight(), 0.5f);
    EXPECT_FALSE(state.UpdateTime(0.75, nullptr));
    EXPECT_EQ(state.GetWeight(), 0.25f);
    EXPECT_FALSE(state.UpdateTime(0.875, nullptr));   // at 0, not below it
    EXPECT_TRUE(state.IsEnabled());
    // Time 1.0 is not past the stop time, so it is the fade that ends the play: the weight would
    // fall below 0, is held at 0, and the state stops.
    EXPECT_TRUE(state.UpdateTime(1.0, nullptr));
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
}

TEST_F(AnimationStateTest, LoopsAndPingPongsNeverFadeOut)
{
    ClipHandle clip = MakeClip();
    for (int mode : { 2, 4 })
    {
        SCOPED_TRACE(mode);
        AnimationState state;
        Start(state, *clip, mode);
        state.SetFadeOutLength(0.5f);
        // Runs for 10 s, ten lengths of the clip, so a fade-out wrongly tied to the end of a pass
        // would have had many chances to begin.
        for (int step = 1; step <= 40; ++step)
            EXPECT_FALSE(state.UpdateTime(step * 0.25, nullptr));
        EXPECT_TRUE(state.IsEnabled());
        EXPECT_FALSE(state.IsFading());
        EXPECT_EQ(state.GetWeight(), 1.0f);
    }
}

TEST_F(AnimationStateTest, FadeToTheCurrentWeightEndsInTheNextUpdate)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    state.SetWeightTarget(1.0f, 0.3f, false);
    // Target and weight are equal, so dividing their difference by the fade time would give speed
    // 0 and a fade that never ends. A large fixed speed is used in place of the 0.3 s, and the
    // next update overshoots and lands on the target.
    EXPECT_EQ(state.GetFadeSpeed(), 100000.0f);
    state.UpdateTime(0.01, nullptr);
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 1.0f);
}

TEST_F(AnimationStateTest, FadeSpeedsFollowTheFadeTime)
{
    struct Case
    {
        const char* name;
        float from, target, fadeTime, expected;
    };
    // The speed is the weight difference divided by the fade time, so going from 1 to 0 over 2 s
    // gives -0.5. Fade times of 0.001 and 0 count as immediate and multiply the difference by
    // 100000 instead: from 0.5 to 0 that is -50000.
    const Case cases[] = {
        { "in over 0.5", 0.0f, 1.0f, 0.5f, 2.0f },
        { "out over 2", 1.0f, 0.0f, 2.0f, -0.5f },
        { "at once", 0.0f, 1.0f, 0.001f, 100000.0f },
        { "at once, out", 0.5f, 0.0f, 0.0f, -50000.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationState state;
        state.SetWeight(c.from, false);
        state.SetWeightTarget(c.target, c.fadeTime, true);
        EXPECT_FLOAT_EQ(state.GetFadeSpeed(), c.expected);
        EXPECT_EQ(state.GetFlags() & (AnimationState::kFading | AnimationState::kStopWhenFaded),
                  AnimationState::kFading | AnimationState::kStopWhenFaded);
    }
}

TEST_F(AnimationStateTest, SecondFadeToTheSameTargetKeepsTheFasterSpeed)
{
    AnimationState state;
    state.SetWeight(0.0f, false);
    state.SetWeightTarget(1.0f, 0.25f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 4.0f);
    // Fading from 0 to 1 over 1 s would need speed 1, slower than the running 4, so the request
    // changes nothing. No update runs in this test, so the weight stays at 0 throughout.
    state.SetWeightTarget(1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 4.0f);
    // A slower running fade is replaced, and so is a fade to another target.
    state.SetWeightTarget(1.0f, 0.125f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 8.0f);
    // The new target gives 0.5 / 1 = 0.5. It replaces the faster 8 because speeds are only
    // compared between fades to the same target.
    state.SetWeightTarget(0.5f, 1.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 0.5f);
}

TEST_F(AnimationStateTest, FadeWithStopEndsThePlayAtItsTarget)
{
    ClipHandle clip = MakeClip();
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    state.SetWeightTarget(0.0f, 0.5f, true);
    EXPECT_FALSE(state.UpdateTime(0.25, nullptr));
    EXPECT_NEAR(state.GetWeight(), 0.5f, 1e-6f);
    // The delta of 0.35 s at speed -2 would take the weight from 0.5 to -0.2. Passing the target
    // ends the fade, and the stop requested with it ends a loop that would otherwise run on.
    EXPECT_TRUE(state.UpdateTime(0.6, nullptr));
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(state.GetTimeAtStop(), 0.6f);
}

// ---- The event walk ----------------------------------------------------------------------------

TEST_F(AnimationStateTest, LoopFiresAStartEventAfterEveryWrap)
{
    ClipHandle clip = MakeClip({ { 0.0f, "Start" }, { 0.5f, "Middle" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    for (int step = 1; step <= 12; ++step)
        state.UpdateTime(step * 0.25, nullptr);   // 3 s: wraps at 1, 2 and 3
    // The first "Start" fires as play begins at time 0, the other three at the wraps. The last
    // update lands exactly on 3.0 and already counts as wrapped.
    const std::vector<std::string> expected = { "Start", "Middle", "Start", "Middle", "Start", "Middle", "Start" };
    EXPECT_EQ(FiredNames(), expected);
}

TEST_F(AnimationStateTest, LoopBackwardsWrapsBelowTheStart)
{
    ClipHandle clip = MakeClip({ { 0.25f, "A" }, { 0.75f, "B" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    state.SetEffectiveSpeed(-1.0f);
    // Play begins at 0 and moves down, so the first step wraps to the end of the clip and goes
    // from 1 to 0.5. That is why "B" at 0.75 comes before "A".
    for (int step = 1; step <= 4; ++step)
        state.UpdateTime(step * 0.5, nullptr);   // unwrapped 0 → -2
    const std::vector<std::string> expected = { "B", "A", "B", "A" };
    EXPECT_EQ(FiredNames(), expected);
    EXPECT_NEAR(state.GetTime(), 0.0f, 1e-6f);
}

TEST_F(AnimationStateTest, PingPongFiresATurningPointEventOncePerTurn)
{
    ClipHandle clip = MakeClip({ { 0.0f, "Low" }, { 1.0f, "High" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapPingPong);
    for (int step = 1; step <= 21; ++step)
        state.UpdateTime(step * 0.2, nullptr);   // 4.2 s: turns at 1, 2, 3 and 4
    // A turning point ends one leg and begins the next, so a walk that handled the legs separately
    // would fire its event twice. "High" belongs to the turns at 1 and 3, "Low" to the start and
    // the turns at 2 and 4.
    const std::vector<std::string> expected = { "Low", "High", "Low", "High", "Low" };
    EXPECT_EQ(FiredNames(), expected);
}

TEST_F(AnimationStateTest, PingPongFiresInnerEventsInBothDirections)
{
    ClipHandle clip = MakeClip({ { 0.25f, "A" }, { 0.75f, "B" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapPingPong);
    // The extra 0.01 keeps the samples off the events and turns, so all of them are crossed in the
    // middle of an update.
    for (int step = 1; step <= 16; ++step)
        state.UpdateTime(step * 0.25 + 0.01, nullptr);   // turns at 1, 2, 3 and 4
    const std::vector<std::string> expected = { "A", "B", "B", "A", "A", "B", "B", "A" };
    EXPECT_EQ(FiredNames(), expected);
}

TEST_F(AnimationStateTest, OnceFiresEachEventOnceAndThenNoMore)
{
    ClipHandle clip = MakeClip({ { 0.5f, "A" }, { 1.0f, "End" } });
    for (int mode : { 1, 8, 0 })
    {
        SCOPED_TRACE(mode);
        // The three modes share one test body and SetUp runs once, so the log has to be emptied by
        // hand.
        FiredEvents().clear();
        AnimationState state;
        Start(state, *clip, mode);
        // Mode 1 stops in the update from 0.9 to 1.2, and "End" at 1.0 must still fire in it. Mode
        // 8 then rests at 1.0 for two more updates and must not fire "End" again, while mode 0
        // runs on past it to 1.8.
        for (int step = 1; step <= 6 && state.IsEnabled(); ++step)
            state.UpdateTime(step * 0.3, nullptr);
        const std::vector<std::string> expected = { "A", "End" };
        EXPECT_EQ(FiredNames(), expected);
    }
}

TEST_F(AnimationStateTest, HandlerSettingTheTimeEndsTheWalkAndTheTimeStays)
{
    ClipHandle clip = MakeClip({ { 0.25f, "Jump" }, { 0.5f, "Skipped" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapLoop);
    Handler() = [](AnimationEvent& event, AnimationState& firing) {
        if (event.functionName == "Jump")
            firing.SetTime(0.9f);
    };
    // The update was heading for 0.6. The jump made at 0.25 wins, so the rest of the move is
    // dropped along with the event at 0.5.
    state.UpdateTime(0.6, nullptr);
    const std::vector<std::string> expected = { "Jump" };
    EXPECT_EQ(FiredNames(), expected);
    EXPECT_FLOAT_EQ(state.GetTime(), 0.9f);
    EXPECT_DOUBLE_EQ(state.GetUnwrappedTime(), 0.9f);
    // The walk searches from the handler's time at the next update.
    Handler() = nullptr;
    // Global time 0.6 was used up by the previous update, so the delta is 0.2: from 0.9 to 1.1,
    // which wraps to 0.1. No event lies on that stretch.
    state.UpdateTime(0.8, nullptr);
    EXPECT_EQ(FiredNames().size(), 1u);
    EXPECT_NEAR(state.GetTime(), 0.1f, 1e-5f);
}

TEST_F(AnimationStateTest, HandlerReversingTheSpeedTurnsOnTheEvent)
{
    ClipHandle clip = MakeClip({ { 0.25f, "A" }, { 0.5f, "Turn" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapDefault);
    Handler() = [](AnimationEvent& event, AnimationState& firing) {
        if (event.functionName == "Turn")
            firing.SetEffectiveSpeed(-1.0f);
    };
    state.UpdateTime(0.75, nullptr);
    // The move towards 0.75 ends on the event that reversed the speed, and the remaining 0.25 s is
    // not played backwards in this update.
    EXPECT_FLOAT_EQ(state.GetTime(), 0.5f);
    EXPECT_DOUBLE_EQ(state.GetUnwrappedTime(), 0.5);
    Handler() = nullptr;
    state.UpdateTime(1.25, nullptr);   // back to 0
    // The second update goes from 0.5 down to 0. "Turn", where it sets out, doesn't fire again,
    // but "A" is crossed a second time.
    const std::vector<std::string> expected = { "A", "Turn", "A" };
    EXPECT_EQ(FiredNames(), expected);
}

TEST_F(AnimationStateTest, EventsAddedByAHandlerDoNotDisturbTheWalk)
{
    ClipHandle clip = MakeClip({ { 0.1f, "A" }, { 0.2f, "B" } });
    AnimationState state;
    Start(state, *clip, AnimationState::kWrapDefault);
    AnimationClip* raw = clip.get();
    Handler() = [raw](AnimationEvent& event, AnimationState&) {
        // Sixty-four additions are enough to make a growing array move its storage while the walk
        // is between "A" and "B". RecordEvent also reads the event's name after this handler, so
        // the event it was handed must survive the growth. The new times begin at 5.0, far past
        // this update's end at 0.5.
        if (event.functionName == "A")
            for (int i = 0; i < 64; ++i)
                raw->AddEvent(EventAt(5.0f + i, "Later"));
    };
    state.UpdateTime(0.5, nullptr);
    const std::vector<std::string> expected = { "A", "B" };
    EXPECT_EQ(FiredNames(), expected);
}

// ---- Mixing transforms ---------------------------------------------------------------------------

TEST_F(AnimationStateTest, MixingTransformsChooseTheAnimatedPartOfTheHierarchy)
{
    GameObject* root = NewGameObjectWithTransform("Root");
    GameObject* arm = NewGameObjectWithTransform("Arm", root);
    GameObject* hand = NewGameObjectWithTransform("Hand", arm);
    GameObject* leg = NewGameObjectWithTransform("Leg", root);
    Transform& rootT = *root->QueryComponent<Transform>();
    Transform& armT = *arm->QueryComponent<Transform>();
    Transform& handT = *hand->QueryComponent<Transform>();
    Transform& legT = *leg->QueryComponent<Transform>();

    AnimationState everything;
    // A state without mixing transforms animates the whole hierarchy. Adding the first one turns
    // the list into a filter.
    EXPECT_TRUE(everything.ShouldMixTransform(legT));

    AnimationState withDescendants;
    withDescendants.AddMixingTransform(armT.GetInstanceID(), true);
    AnimationState alone;
    alone.AddMixingTransform(armT.GetInstanceID(), false);
    struct Case
    {
        const char* name;
        Transform* transform;
        bool withDescendants, alone;
    };
    // The flag passed to AddMixingTransform decides whether children such as the hand are
    // included. Being the parent of a chosen transform doesn't include the root.
    const Case cases[] = {
        { "arm", &armT, true, true },
        { "hand", &handT, true, false },
        { "leg", &legT, false, false },
        { "root", &rootT, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withDescendants.ShouldMixTransform(*c.transform), c.withDescendants);
        EXPECT_EQ(alone.ShouldMixTransform(*c.transform), c.alone);
    }
    // The fixture doesn't track these objects, so the test destroys them itself, starting from the
    // root.
    DestroyHierarchy(root);
}
