/*
 * Checks the process-wide clock twice: the system one against real time, then a ManualClock that
 * takes over the readings from its construction until its destruction.
 */
#include "Platform/Linux/Clock.h"

#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

TEST(Clock, SystemClockIsMonotonicAndSleepsAtLeastTheRequestedTime)
{
    double previous = GetTimeSinceStartup();
    EXPECT_GE(previous, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetTimeSinceStartup();
        ASSERT_GE(now, previous);
        previous = now;
    }

    const double before = GetTimeSinceStartup();
    GetClock().Sleep(0, 2000000);       // 2 ms, the only real wait of these tests
    EXPECT_GE(GetTimeSinceStartup() - before, 0.002);
}

TEST(Clock, InstalledClockServesEveryReadingUntilRemoved)
{
    Clock* system = &GetClock();
    {
        ManualClock clock;
        EXPECT_EQ(&clock, &GetClock());
        EXPECT_EQ(0.0, GetTimeSinceStartup());
        clock.Advance(1.25);
        GetClock().Sleep(2, 500000000);
        // 1.25 s advanced plus a sleep of 2 s and 500000000 ns make 3.75 s: sleeping on the manual
        // clock moves its time forward.
        EXPECT_DOUBLE_EQ(3.75, GetTimeSinceStartup());
        ASSERT_EQ(1u, clock.Sleeps().size());
        EXPECT_EQ(2, clock.Sleeps()[0].seconds);
        EXPECT_EQ(500000000, clock.Sleeps()[0].nanoseconds);
    }
    EXPECT_EQ(system, &GetClock());
}
