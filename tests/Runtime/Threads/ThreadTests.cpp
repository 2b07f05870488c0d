/*
 * Follows a thread from Run to WaitForExit or destruction, and checks its identity, priority and
 * sleep. Entry functions get their state through a void pointer: one blocks until the test
 * releases it, another spins until it sees the quit request. Fakes stand in for scheduling and the
 * clock where exact values matter, and the captured log tells a quiet end from a reported one.
 * State handed to an entry has to outlive the join of its thread.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "tests/Support/FakeThreadScheduling.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
    // Entry that blocks until released, so that a test can act on a running thread.
    struct Gate
    {
        std::atomic<bool> started{false};
        std::atomic<bool> released{false};

        void WaitUntilStarted()
        {
            while (!started.load())
                started.wait(false);
        }
        void Release()
        {
            // The store comes before the notify, so a woken waiter finds the new value.
            released.store(true);
            released.notify_all();
        }
    };

    int GateEntry(void* data)
    {
        Gate* gate = static_cast<Gate*>(data);
        gate->started.store(true);
        gate->started.notify_all();
        // Returns at once if released is already true, so a Release that comes early is not lost.
        // This entry does not look at the quit request: a test must call Release before it joins.
        gate->released.wait(false);
        return 0;
    }

    struct QuitPoll
    {
        // The thread that runs the entry, which is polled for its own quit request.
        Thread* thread;
        std::atomic<bool> started{false};
        std::atomic<bool> sawQuit{false};
    };

    int QuitPollEntry(void* data)
    {
        QuitPoll* poll = static_cast<QuitPoll*>(data);
        poll->started.store(true);
        poll->started.notify_all();
        while (!poll->thread->IsQuitSignaled())
            std::this_thread::yield();
        // Reached only through the quit request, so a true value proves that the entry saw it and
        // was not cut off.
        poll->sawQuit.store(true);
        return 0;
    }
}

TEST(Thread, RunsEntryOnAnotherThreadWithItsOwnTempAllocator)
{
    struct Observed
    {
        int userValue = 0;
        bool onMainThread = true;
        bool equalsCurrent = false;
        // The worker writes these plain fields and the test reads them only after WaitForExit, so
        // the join orders the accesses and no atomics are needed.
        size_t tempBytes = 0;
    } observed;

    struct Context
    {
        Observed* observed;
        int value;
    } context{&observed, 42};

    LogCapture capture;
    Thread thread;
    // Run takes a plain function pointer, which a lambda converts to only without captures; the
    // state therefore travels through the context pointer.
    ASSERT_TRUE(thread.Run([](void* data) {
        Context* c = static_cast<Context*>(data);
        c->observed->userValue = c->value;
        // The two checks are joined with "or", so the expected false requires both to deny that
        // this is the main thread.
        c->observed->onMainThread = Thread::EqualsCurrentThreadID(Thread::GetMainThreadID()) || ThreadIdentity::IsMainThread();
        c->observed->equalsCurrent = Thread::EqualsCurrentThreadID(Thread::GetCurrentThreadID());
        void* p = MIREL_MALLOC(kMemDefaultTemp, 100);
        // Read between allocation and free, on the worker itself, while the 100 bytes are still
        // counted. The test asks for at least 100 because an allocator may add overhead.
        c->observed->tempBytes = GetMemoryManager().GetTempAllocatedSize();
        MIREL_FREE(kMemDefaultTemp, p);
        return 0;
    }, &context));
    thread.WaitForExit(false);

    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(42, observed.userValue);
    EXPECT_FALSE(observed.onMainThread);
    EXPECT_TRUE(observed.equalsCurrent);
    EXPECT_GE(observed.tempBytes, 100u);
    EXPECT_EQ(0u, capture.Count());
}

TEST(Thread, MainThreadIdentityAgreesWithThreadIdentity)
{
    EXPECT_TRUE(ThreadIdentity::IsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetMainThreadID()));
    EXPECT_EQ(ThreadIdentity::CurrentThreadID(), Thread::GetCurrentThreadID());
}

TEST(Thread, WaitForExitWithQuitRequestEndsAPollingEntryQuietly)
{
    LogCapture capture;
    Thread thread;
    QuitPoll poll{&thread};
    // The third argument is the stack size, the fourth the processor that GetProcessor reports
    // back.
    ASSERT_TRUE(thread.Run(&QuitPollEntry, &poll, 0, 3));
    poll.started.wait(false);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(3, thread.GetProcessor());

    // Passing true raises the quit request before joining; with false this entry would spin
    // forever and the join would not return.
    thread.WaitForExit(true);
    EXPECT_TRUE(poll.sawQuit.load());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(0u, capture.Count());
}

TEST(Thread, DestroyingARunningThreadLogsAndJoinsIt)
{
    LogCapture capture;
    // Held by pointer so that the test picks the moment of destruction, while poll lives on to be
    // inspected.
    auto thread = std::make_unique<Thread>();
    QuitPoll poll{thread.get()};
    ASSERT_TRUE(thread->Run(&QuitPollEntry, &poll));
    poll.started.wait(false);

    // Destroyed while its entry runs: the entry must see the quit request and end before the
    // object is gone (under AddressSanitizer a late write would be a use after free).
    thread.reset();
    EXPECT_TRUE(poll.sawQuit.load());
    EXPECT_EQ(1u, capture.CountContaining("***Thread was not cleaned up!***"));
}

TEST(Thread, DestroyingAFinishedButUnjoinedThreadLogs)
{
    LogCapture capture;
    {
        Thread thread;
        ASSERT_TRUE(thread.Run([](void*) { return 0; }, nullptr));
        // Waits for the entry to end without joining. The closing brace then destroys a thread
        // that no longer runs but was never waited for, which must still be logged.
        while (thread.IsRunning())
            std::this_thread::yield();
    }
    EXPECT_EQ(1u, capture.CountContaining("***Thread was not cleaned up!***"));
}

TEST(Thread, FailedCreationIsReportedAndLeavesNothingToJoin)
{
    LogCapture capture;
    {
        Thread thread;
        // A one-byte stack is below the system minimum: the system refuses the thread.
        EXPECT_FALSE(thread.Run([](void*) { return 0; }, nullptr, 1));
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(capture.Contains("Failed to create a thread"));
        // With no thread created this must return without a join and without a log entry; the
        // count of 1 after the block covers it and the destructor.
        thread.WaitForExit(true);
    }
    EXPECT_EQ(1u, capture.Count());
}

TEST(Thread, PriorityMapsOntoThePolicyRange)
{
    // Policy range 15 to 47, the thread created at 31.
    struct Case
    {
        const char* name;
        int priority;
        int expected;
    };
    // Below normal is the midpoint of minimum and default: (15 + 31) / 2 = 23. The maximum of 47
    // plays no part in it.
    const Case cases[] = {
        {"high: the policy maximum", Thread::kHighPriority, 47},
        {"below normal: halfway from the minimum to the default", Thread::kBelowNormalPriority, 23},
        {"normal: the default", Thread::kNormalPriority, 31},
        {"low: the minimum", Thread::kLowPriority, 15},
        {"any other value: the minimum", 3, 15},
    };

    FakeThreadScheduling scheduling;
    LogCapture capture;
    Gate gate;
    Thread thread;
    ASSERT_TRUE(thread.Run(&GateEntry, &gate));
    gate.WaitUntilStarted();
    EXPECT_TRUE(scheduling.Changes().empty()) << "normal priority is left as the thread was created";

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Start from another stored priority, so that the call under test is a change.
        thread.SetPriority(c.priority == Thread::kLowPriority ? Thread::kHighPriority : Thread::kLowPriority);
        // Drops the preparatory change, so that exactly one change is left to check.
        scheduling.ClearChanges();
        thread.SetPriority(c.priority);
        const auto changes = scheduling.Changes();
        // An ASSERT, because the lines below index the first element.
        ASSERT_EQ(1u, changes.size());
        EXPECT_EQ(FakeThreadScheduling::kPolicy, changes[0].policy);
        EXPECT_EQ(c.expected, changes[0].priority);
        // The value is stored as given, not as mapped: after SetPriority(3) the policy gets 15 but
        // GetPriority returns 3.
        EXPECT_EQ(c.priority, thread.GetPriority());
    }

    scheduling.ClearChanges();
    thread.SetPriority(thread.GetPriority());
    EXPECT_TRUE(scheduling.Changes().empty()) << "setting the stored priority again changes nothing";

    gate.Release();
    thread.WaitForExit(false);
    EXPECT_EQ(0u, capture.Count());
}

TEST(Thread, PrioritySetBeforeRunIsAppliedWhenTheThreadStarts)
{
    FakeThreadScheduling scheduling;
    Gate gate;
    Thread thread;
    // There is no system thread yet, so the value can only be stored.
    thread.SetPriority(Thread::kHighPriority);
    EXPECT_TRUE(scheduling.Changes().empty());

    ASSERT_TRUE(thread.Run(&GateEntry, &gate));
    // Read straight after Run without waiting for the entry, so the stored priority has to be
    // applied by the time Run returns.
    const auto changes = scheduling.Changes();
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ(47, changes[0].priority);

    gate.Release();
    thread.WaitForExit(false);
}

TEST(Thread, SchedulingFailuresAreLogged)
{
    FakeThreadScheduling scheduling;
    LogCapture capture;
    Gate gate;
    Thread thread;
    ASSERT_TRUE(thread.Run(&GateEntry, &gate));

    // The first flag fails reading the current policy, the second fails setting the new one.
    scheduling.SetFailures(true, false);
    thread.SetPriority(Thread::kHighPriority);
    EXPECT_EQ(1u, capture.CountContaining("pthread_getschedparam(m_Thread, &policy, &param)"));
    EXPECT_TRUE(scheduling.Changes().empty()) << "without the policy nothing is applied";

    scheduling.SetFailures(false, true);
    // Low differs from both the initial normal and the high just attempted, so the call counts as
    // a change whichever of them is stored now.
    thread.SetPriority(Thread::kLowPriority);
    EXPECT_EQ(1u, capture.CountContaining("pthread_setschedparam(m_Thread, policy, &param)"));

    gate.Release();
    thread.WaitForExit(false);
}

TEST(Thread, SystemSchedulingAcceptsEveryPriority)
{
    // Ordinary Linux threads have the range 0 to 0: every mapping lands on 0 and is accepted.
    LogCapture capture;
    Gate gate;
    Thread thread;
    thread.SetPriority(Thread::kBelowNormalPriority);
    ASSERT_TRUE(thread.Run(&GateEntry, &gate));
    // Starting from below normal, each value differs from the one before it, so no call is skipped
    // as unchanged.
    for (int priority : {Thread::kHighPriority, Thread::kLowPriority, Thread::kNormalPriority})
        thread.SetPriority(priority);
    gate.Release();
    thread.WaitForExit(false);
    EXPECT_EQ(0u, capture.Count());
}

TEST(Thread, SleepGoesThroughTheClockToTheMicrosecond)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    // The fraction becomes nanoseconds: 2.25 gives 2 whole seconds and 0.25 * 1000000000 =
    // 250000000. A negative time is clamped to 0.
    const Case cases[] = {
        {0.2, 0, 200000000},
        {1.5, 1, 500000000},
        {2.25, 2, 250000000},
        {0.0, 0, 0},
        {-1.0, 0, 0},
    };

    ManualClock clock;
    for (const Case& c : cases)
        Thread::Sleep(c.seconds);

    const auto sleeps = clock.Sleeps();
    // Sleeps of 0 and -1 must also reach the clock, as entries of zero length, so the counts match
    // and one index serves both lists.
    ASSERT_EQ(std::size(cases), sleeps.size());
    for (size_t i = 0; i < sleeps.size(); ++i)
    {
        SCOPED_TRACE(cases[i].seconds);
        EXPECT_EQ(cases[i].wholeSeconds, sleeps[i].seconds);
        EXPECT_EQ(cases[i].nanoseconds, sleeps[i].nanoseconds);
    }
    // The manual clock moves on by the time slept: 0.2 + 1.5 + 2.25 + 0 + 0 = 3.95.
    EXPECT_DOUBLE_EQ(3.95, clock.GetTimeSinceStartup());
}
