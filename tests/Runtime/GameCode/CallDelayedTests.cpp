/*
 * Tests the queue of delayed calls: a call is queued with a delay, a repeat rate and a run-point
 * mode, and Update(mask) runs those that are due and share a bit with the mask. The callbacks
 * write to one global log, so that a test can compare the exact order of calls and cleanups. The
 * fixture builds a fresh time manager, call manager and target object for each test, and tests
 * move the clock by hand through SetTime or NextFrame. The last test checks random schedules
 * against a simple model.
 */
#include "Runtime/GameCode/CallDelayed.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
    // What ran, in order: "A" for a call, "~A" for a cleanup. User data is a Tag.
    std::vector<std::string> g_Log;

    struct Tag
    {
        std::string name;
        std::function<void()> action;   // run inside the call
    };

    void Record(Object*, void* userData)
    {
        Tag* tag = static_cast<Tag*>(userData);
        g_Log.push_back(tag->name);
        if (tag->action)
            tag->action();
    }

    // Logs just as Record does but has its own address, which lets the cancelling test tell calls
    // apart by callback.
    void OtherRecord(Object* object, void* userData) { Record(object, userData); }

    void Cleanup(void* userData) { g_Log.push_back("~" + static_cast<Tag*>(userData)->name); }

    bool NameMatches(void* userData, void* matchData)
    {
        return static_cast<Tag*>(userData)->name == *static_cast<std::string*>(matchData);
    }

    class DelayedCallTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            g_Log.clear();
            time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kTimeManagerSlot, time);
            calls = static_cast<DelayedCallManager*>(
                CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
            // A fatal failure here leaves SetUp early but TearDown still runs, with object still
            // null; hence the null test there.
            ASSERT_NE(calls, nullptr);
            SetGameManager(kDelayedCallManagerSlot, calls);
            object = NewRegisteredFakeObject(ClassID(GameObject));
            time->Update();   // the frame clock stands at 0, frame 1
        }
        void TearDown() override
        {
            // The call manager goes first: its destruction runs pending cleanups, which read the
            // Tags, and those live until the fixture itself is destroyed after TearDown.
            DeleteObjectWithLabel(calls);
            DeleteObjectWithLabel(time);
            if (object != nullptr)
                DeleteObjectWithLabel(object);
        }

        Tag* NewTag(const std::string& name)
        {
            tags.push_back(std::make_unique<Tag>(Tag { name, nullptr }));
            return tags.back().get();
        }

        // A null target means the fixture's object. Record and Cleanup are fixed here, so tests
        // that need another callback, no cleanup or a Tag with an action call ScheduleCall
        // directly.
        void Schedule(const std::string& name, float delay, int mode, float repeatRate = 0.0f, Object* target = nullptr)
        {
            calls->ScheduleCall(&Record, target != nullptr ? target : object, delay, NewTag(name), repeatRate, &Cleanup, mode);
        }

        // The next frame: the frame count goes up, the clock moves by the pause step.
        void NextFrame()
        {
            time->SetFirstFrameAfterPause();
            time->Update();
        }

        ManualClock clock;
        TimeManager* time = nullptr;
        DelayedCallManager* calls = nullptr;
        Object* object = nullptr;
        // Held by pointer, so a Tag keeps its address when the vector grows; queued calls hold
        // that raw address as their user data.
        std::vector<std::unique_ptr<Tag>> tags;
    };

    constexpr int kAllModes = 0x37;   // every run point, not frame-bound
}

TEST_F(DelayedCallTest, DueCallsRunInDueTimeThenQueueingOrder)
{
    Schedule("A", 1.0f, kRunDynamicFrameRate);
    Schedule("B", 0.0f, kRunDynamicFrameRate);      // due at once (counts as -1)
    Schedule("C", 1.0f, kRunDynamicFrameRate);
    Schedule("D", 0.5f, kRunDynamicFrameRate);
    // A negative delay counts as it stands: -10 sorts ahead of B's -1, though S was queued later.
    Schedule("S", -10.0f, kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame);   // a delayed start
    Schedule("L", 5.0f, kRunDynamicFrameRate);

    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "S", "~S", "B", "~B" }));

    g_Log.clear();
    // A due time equal to the clock counts as due, so A and C at 1.0 run, after D at 0.5 and in
    // the order they were queued. L, due at 5.0, is the one call left.
    time->SetTime(1.0);
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "D", "~D", "A", "~A", "C", "~C" }));
    EXPECT_EQ(calls->GetCallCount(), 1u);
}

TEST_F(DelayedCallTest, MaskSelectsTheRunPoint)
{
    Schedule("fixed", 0.0f, kRunFixedFrameRate);
    Schedule("end", 0.0f, kEndOfFrame);
    Schedule("destroy", 0.0f, kRunFixedFrameRate | kRunDynamicFrameRate);
    calls->Update(kRunStartupFrame);
    EXPECT_TRUE(g_Log.empty());
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "destroy", "~destroy" }));
    calls->Update(kEndOfFrame);
    calls->Update(kRunFixedFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "destroy", "~destroy", "end", "~end", "fixed", "~fixed" }));
}

TEST_F(DelayedCallTest, FrameBoundCallWaitsForTheNextFrame)
{
    Schedule("next", 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
    calls->Update(kRunDynamicFrameRate);
    calls->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(g_Log.empty());
    NextFrame();
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "next", "~next" }));
}

TEST_F(DelayedCallTest, CallsQueuedDuringAnUpdateWaitForTheNextOne)
{
    Tag* outer = NewTag("outer");
    // inner gets the same due time as outer (-1) and sorts behind it, where the running walk could
    // still reach it; it has to wait for the second Update all the same.
    outer->action = [this] { Schedule("inner", 0.0f, kRunDynamicFrameRate); };
    calls->ScheduleCall(&Record, object, 0.0f, outer, 0.0f, &Cleanup, kRunDynamicFrameRate);
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "outer", "~outer" }));
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "outer", "~outer", "inner", "~inner" }));
}

TEST_F(DelayedCallTest, PollRunsOncePerUpdateUntilCancelled)
{
    // A negative repeat rate keeps the record queued after each run, and kWaitForNextFrame limits
    // it to one run per frame: eight updates over four frames give four entries. No "~poll" is
    // among them, since cleanup comes with the end of the record, not with each run.
    Schedule("poll", 0.0f, kRunDynamicFrameRate | kWaitForNextFrame, -1.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        NextFrame();
        calls->Update(kRunDynamicFrameRate);
        calls->Update(kRunDynamicFrameRate);   // the second run point of the frame
    }
    EXPECT_EQ(g_Log, std::vector<std::string>(4, "poll"));
    calls->CancelAllCalls(object);
    EXPECT_EQ(g_Log.back(), "~poll");
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, RepeatingCallCatchesUpWithinOneUpdate)
{
    Schedule("every half second", 0.5f, kRunDynamicFrameRate, 0.5f);
    Schedule("frame bound", 0.5f, kRunDynamicFrameRate | kWaitForNextFrame, 0.5f);
    // The frame-bound call was queued in frame 1 and needs a later frame to run at all. SetTime
    // follows because NextFrame moves the clock too.
    NextFrame();
    time->SetTime(1.6);
    calls->Update(kRunDynamicFrameRate);
    // Due at 0.5, 1.0 and 1.5: three runs; the frame-bound one once.
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "every half second"), 3);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "frame bound"), 1);
    EXPECT_EQ(calls->GetCallCount(), 2u);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "~every half second"), 0);
}

TEST_F(DelayedCallTest, CallbackMayCancelTheRecordTheWalkVisitsNext)
{
    Tag* first = NewTag("first");
    first->action = [this] { calls->CancelAllCalls(object); };
    calls->ScheduleCall(&Record, object, 0.0f, first, 0.0f, &Cleanup, kRunDynamicFrameRate);
    Schedule("second", 0.0f, kRunDynamicFrameRate);
    Schedule("third", 0.0f, kRunDynamicFrameRate);
    calls->Update(kRunDynamicFrameRate);
    // Cancelling cleans up the waiting calls at once, inside the callback, while the running
    // call's own cleanup waits until its callback has returned, so its user data stays usable
    // until then.
    EXPECT_EQ(g_Log, (std::vector<std::string> { "first", "~second", "~third", "~first" }));
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CancellingSelectsByObjectCallbackAndMatch)
{
    Object* other = NewRegisteredFakeObject(ClassID(GameObject));
    Schedule("a", 1.0f, kAllModes);
    Schedule("b", 1.0f, kAllModes);
    Schedule("c", 1.0f, kAllModes, 0.0f, other);
    calls->ScheduleCall(&OtherRecord, object, 1.0f, NewTag("d"), 0.0f, &Cleanup, kAllModes);
    calls->ScheduleCall(&Record, object, 1.0f, NewTag("no cleanup"), 0.0f, nullptr, kAllModes);

    std::string match = "b";
    // a and "no cleanup" fail the match, c has another target and d another callback, which leaves
    // b.
    calls->CancelCalls(object, &Record, &NameMatches, &match);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "~b" }));
    calls->CancelCalls(object, &OtherRecord, nullptr, nullptr);
    EXPECT_EQ(g_Log.back(), "~d");
    // Takes a and "no cleanup"; the latter was queued with a null cleanup and leaves no trace in
    // the log.
    calls->CancelCallsMatchingEither(object, &OtherRecord, &Record);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "~b", "~d", "~a" }));
    EXPECT_EQ(calls->GetCallCount(), 1u);   // the other object's

    time->SetTime(2.0);
    calls->Update(kAllModes);
    EXPECT_EQ(g_Log.back(), "~c");
    DeleteObjectWithLabel(other);
}

TEST_F(DelayedCallTest, CallOfADestroyedObjectIsDroppedWithItsCleanup)
{
    Schedule("orphan", 0.0f, kRunDynamicFrameRate);
    calls->Update(kRunFixedFrameRate);   // not its run point: stays
    DeleteObjectWithLabel(object);
    object = nullptr;
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(g_Log, (std::vector<std::string> { "~orphan" }));
    EXPECT_EQ(calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, DestructionRunsEveryPendingCleanup)
{
    Schedule("x", 3.0f, kAllModes);
    Schedule("y", 0.0f, kRunFixedFrameRate, 1.0f);
    DeleteObjectWithLabel(calls);
    calls = nullptr;
    // Cleanups follow the due order, not the queueing order: y counts as -1, x is due at 3.
    EXPECT_EQ(g_Log, (std::vector<std::string> { "~y", "~x" }));
    EXPECT_EQ(FindGameManager(kDelayedCallManagerSlot), nullptr);
    // TearDown deletes calls without a null test, so it gets a new manager.
    calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
}

// Oracle: random one-shot calls against a stable sort of (due time, queueing order).
TEST_F(DelayedCallTest, RandomOneShotCallsMatchAStableSortByDueTime)
{
    struct Expected
    {
        float due;
        int mode;
        std::string name;
        bool done;
    };
    std::mt19937 random(7);
    std::vector<Expected> model;
    std::vector<std::string> expectedLog;
    const float delays[] = { 0.0f, 0.25f, 0.5f, 0.5f, 1.0f, 2.0f };
    const int modes[] = { kRunFixedFrameRate, kRunDynamicFrameRate, kRunStartupFrame, kRunDynamicFrameRate | kRunFixedFrameRate };
    for (int step = 0; step < 40; ++step)
    {
        for (int i = 0; i < 5; ++i)
        {
            const float delay = delays[random() % 6];
            const int mode = modes[random() % 4];
            const std::string name = std::to_string(step) + "." + std::to_string(i);
            const double now = time->GetCurTime();
            // A zero delay counts as -1 from the current time, not as a fixed -1: queued at 1.5 it
            // is due at 0.5, behind an older call due at 0.25.
            model.push_back({ static_cast<float>((delay == 0.0f ? -1.0 : delay) + now), mode, name, false });
            Schedule(name, delay, mode);
        }
        time->SetTime(time->GetCurTime() + 0.1 * (random() % 5));
        const int mask = modes[random() % 4];
        const float now = static_cast<float>(time->GetCurTime());

        // These pointers into model hold because nothing is added to it before the next step, when
        // they are collected anew.
        std::vector<Expected*> due;
        for (Expected& e : model)
            if (!e.done && e.due <= now && (e.mode & mask) != 0)
                due.push_back(&e);
        // model is in queueing order, so a stable sort leaves calls with equal due times in that
        // order.
        std::stable_sort(due.begin(), due.end(), [](const Expected* a, const Expected* b) { return a->due < b->due; });
        for (Expected* e : due)
        {
            e->done = true;
            expectedLog.push_back(e->name);
            expectedLog.push_back("~" + e->name);
        }
        calls->Update(mask);
        // Neither log is cleared between steps, so each comparison covers the whole history.
        ASSERT_EQ(g_Log, expectedLog) << "step " << step;
    }
}
