#include "Platform/QuartzCore/CADisplayLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    double Seconds(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double>(to - from).count();
    }

    // Until the link's timer has seen that many refreshes (it counts them whether or not it
    // fires); bounded.
    void WaitForRefresh(const CADisplayLink& link, long refresh)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (link.GetRefreshCount() < refresh && Clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GE(link.GetRefreshCount(), refresh) << "the timer stopped counting refreshes";
    }
}

TEST(CADisplayLink, FiresOnItsRunLoopNoFasterThanItsFrameInterval)
{
    RunLoop loop;
    std::vector<Clock::time_point> fires;
    std::thread::id firedOn;
    CADisplayLink link([&] {
        fires.push_back(Clock::now());
        firedOn = std::this_thread::get_id();
        if (fires.size() == 6)
            loop.Stop();
    });
    link.SetFrameInterval(3);   // 20 per second
    const Clock::time_point start = Clock::now();
    link.AddToRunLoop(loop, kRunLoopCommonModes);
    loop.Run();
    link.Invalidate();

    ASSERT_EQ(fires.size(), 6u);
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    // Six intervals of three refreshes each from the link's start: refreshes are only ever late,
    // so the sixth fire cannot come sooner, however late the run loop got to the earlier ones
    // (the span between the first and the last fire shrinks when the first one is late).
    EXPECT_GE(Seconds(start, fires.back()), 6 * 3 / CADisplayLink::kRefreshRate - 0.001);
    EXPECT_EQ(link.GetFrameInterval(), 3);
    link.SetFrameInterval(0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
}

TEST(CADisplayLink, APausedOrInvalidatedLinkDoesNotFireAndASlowTargetSkipsRefreshes)
{
    RunLoop loop;
    int fired = 0;
    long slowUntil = 0;         // the refresh the slow first call waits for
    long stopAt = 0;            // the refresh from which a fire stops the loop
    CADisplayLink link([&] {
        ++fired;
        if (fired == 1)
        {
            // Five refreshes long: the refreshes meanwhile are skipped, not queued.
            slowUntil = link.GetRefreshCount() + 5;
            WaitForRefresh(link, slowUntil);
            stopAt = link.GetRefreshCount() + 2;
        }
        else if (link.GetRefreshCount() >= stopAt)
            loop.Stop();
    });
    link.SetPaused(true);
    link.AddToRunLoop(loop, kRunLoopCommonModes);
    {
        // Six refreshes pass while paused; then the loop is given its stop (posted, so that it
        // runs inside the loop even when the loop has not started yet).
        std::thread stopper([&] {
            WaitForRefresh(link, 6);
            loop.Perform([&] { loop.Stop(); }, kRunLoopDefaultMode);
        });
        loop.Run();
        stopper.join();
    }
    EXPECT_EQ(fired, 0);
    EXPECT_GE(link.GetRefreshCount(), 6);

    link.SetPaused(false);
    loop.Run();
    // The slow call, then one fire per refresh at most: fires queued during the slow call would
    // all have run at once after it, before the two refreshes that end the run.
    EXPECT_GE(fired, 2);
    EXPECT_LE(fired, 1 + 2 + 1);

    link.Invalidate();
    const int afterInvalidate = fired;
    // A fire posted before the invalidation still runs, without calling the target.
    loop.Perform([&] { loop.Stop(); }, kRunLoopDefaultMode);
    loop.Run();
    EXPECT_EQ(fired, afterInvalidate);
}
