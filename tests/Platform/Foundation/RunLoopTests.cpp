#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

TEST(RunLoop, RunsPostedWorkInOrderOnItsThreadUntilStopped)
{
    RunLoop loop;
    std::vector<int> ran;
    std::thread::id runner;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            loop.Perform([&, i] { ran.push_back(i); runner = std::this_thread::get_id(); });
        loop.Perform([&] { loop.Stop(); });
        loop.Perform([&] { ran.push_back(-1); });   // after the stop: waits for the next run
    });
    loop.Run();
    poster.join();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[i], i);
    EXPECT_EQ(runner, std::this_thread::get_id());
    EXPECT_TRUE(loop.IsStopped());

    // The next run starts with what was left.
    loop.Perform([&] { loop.Stop(); });
    loop.Run();
    EXPECT_EQ(ran.back(), -1);
}

TEST(RunLoop, DelayedWorkRunsWhenDueInTheOrderItIsDue)
{
    RunLoop loop;
    std::vector<std::string> ran;
    const auto start = std::chrono::steady_clock::now();
    loop.Perform([&] { ran.push_back("late"); loop.Stop(); }, kRunLoopDefaultMode, 0.05);
    loop.Perform([&] { ran.push_back("soon"); }, kRunLoopDefaultMode, 0.02);
    loop.Perform([&] { ran.push_back("now"); });
    loop.Run();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "soon", "late"}));
    EXPECT_GE(elapsed, 0.05);
}

// Work that fell due while the loop was busy with other work runs in the order it fell due, not
// in the order it was queued.
TEST(RunLoop, WorkThatFellDueWhileTheLoopWasBusyRunsInTheOrderItFellDue)
{
    RunLoop loop;
    std::vector<std::string> ran;
    loop.Perform([&] { ran.push_back("late"); loop.Stop(); }, kRunLoopDefaultMode, 0.05);
    loop.Perform([&] { ran.push_back("soon"); }, kRunLoopDefaultMode, 0.02);
    const auto start = std::chrono::steady_clock::now();
    loop.Perform([&] {
        // Busy until both are due.
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(80))
        {
        }
        ran.push_back("busy");
    });
    loop.Run();
    EXPECT_EQ(ran, (std::vector<std::string>{"busy", "soon", "late"}));
}

TEST(RunLoop, RunningInAModeRunsOnlyThatModesWorkAndTheCommonModes)
{
    RunLoop loop;
    std::vector<std::string> ran;
    loop.Perform([&] { ran.push_back("default"); });
    loop.Perform([&] { ran.push_back("tracking"); }, kRunLoopTrackingMode);
    loop.Perform([&] { ran.push_back("common"); }, kRunLoopCommonModes);

    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true), kRunLoopRunHandledSource);
    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true), kRunLoopRunHandledSource);
    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true), kRunLoopRunFinished);
    EXPECT_EQ(ran, (std::vector<std::string>{"tracking", "common"}));

    // Work not yet due: the run times out instead of waiting for it.
    loop.Perform([&] { ran.push_back("later"); }, kRunLoopTrackingMode, 10.0);
    EXPECT_EQ(loop.RunInMode(kRunLoopTrackingMode, 0.001, true), kRunLoopRunTimedOut);

    loop.Perform([&] { loop.Stop(); });
    loop.Run();
    EXPECT_EQ(ran.back(), "default");
}

TEST(RunLoop, PerformAndWaitReturnsOnceTheLoopRanTheWorkOrStopped)
{
    RunLoop loop;
    std::atomic<int> value{0};
    bool performed = false;
    std::thread waiter([&] {
        performed = loop.PerformAndWait([&] { value = 7; });
        loop.Stop();
    });
    loop.Run();
    waiter.join();
    EXPECT_TRUE(performed);
    EXPECT_EQ(value.load(), 7);

    // The loop stopped for good: the waiter gives up instead of waiting forever.
    loop.Stop();
    bool performedLater = true;
    std::thread late([&] { performedLater = loop.PerformAndWait([&] { value = 8; }); });
    late.join();
    EXPECT_FALSE(performedLater);
    EXPECT_EQ(value.load(), 7);
}
