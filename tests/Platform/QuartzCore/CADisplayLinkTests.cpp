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
    CADisplayLink link([&] {
        ++fired;
        // Five refreshes long: the refreshes meanwhile are skipped, not queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(85));
    });
    link.SetPaused(true);
    link.AddToRunLoop(loop, kRunLoopCommonModes);
    loop.Perform([&] { loop.Stop(); }, kRunLoopDefaultMode, 0.1);
    loop.Run();
    EXPECT_EQ(fired, 0);

    link.SetPaused(false);
    loop.Perform([&] { loop.Stop(); }, kRunLoopDefaultMode, 0.3);
    loop.Run();
    // At most one fire per 85 ms target (plus the one that may be waiting at the end).
    EXPECT_GE(fired, 1);
    EXPECT_LE(fired, 5);

    link.Invalidate();
    const int afterInvalidate = fired;
    loop.Perform([&] { loop.Stop(); }, kRunLoopDefaultMode, 0.1);
    loop.Run();
    EXPECT_LE(fired, afterInvalidate + 1);   // one may have been posted before the invalidation
}
