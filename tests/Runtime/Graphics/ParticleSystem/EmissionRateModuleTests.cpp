// The emission rate module: the carry across steps, the interval, bursts at the end and start
// of a wrapped cycle, distance mode, and bad rates or velocities that emit nothing.
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionRateModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Sets only the switch and the rate; the type stays at its default, which the tests below rely on
// to mean emission by time. The distance test and the bad input test set the type themselves.
EmissionRateModule ByTime(float rate)
{
    EmissionRateModule m;
    m.enabled = 1;
    m.rate.scale = rate;
    return m;
}
}

TEST(EmissionRateModule, TenPerSecondAtFiftyMillisecondsEmitsEveryOtherStep)
{
    EmissionRateModule m = ByTime(10.0f);
    ParticleEmissionTiming timing;
    // Starts at 99 so that the check for 0 proves the count is written even when nothing is
    // emitted.
    uint32_t without = 99;
    // 10 per second over 0.05 s is half a particle: nothing comes out yet and the 0.5 stays in the
    // carry.
    EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f::zero, 0.0f, 0.05f, 0.05f, 5.0f, without), 0u);
    EXPECT_EQ(without, 0u);
    // The interval is the number of steps per particle: 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(timing.interval, 2.0f);
    EXPECT_FLOAT_EQ(timing.carry, 0.5f);
    // The same timing object has to be passed again, as it holds the carry: 0.5 + 0.5 makes one
    // whole particle and leaves about 0.
    EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f::zero, 0.05f, 0.1f, 0.05f, 5.0f, without), 1u);
    EXPECT_EQ(without, 1u);
    EXPECT_NEAR(timing.carry, 0.0f, 1e-6f);
}

TEST(EmissionRateModule, ATinyAmountGivesIntervalOneAndStillCarries)
{
    EmissionRateModule m = ByTime(0.001f);
    ParticleEmissionTiming timing;
    uint32_t without;
    EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f::zero, 0.0f, 0.05f, 0.05f, 5.0f, without), 0u);
    // 0.001 x 0.05 is 0.00005 of a particle per step. Its reciprocal would be an interval of 20000
    // steps; the module reports 1 instead, while the carry still keeps the tiny amount.
    EXPECT_EQ(timing.interval, 1.0f);
    EXPECT_FLOAT_EQ(timing.carry, 0.00005f);
}

TEST(EmissionRateModule, BurstsFireInTheirStepAlsoAcrossAWrap)
{
    // With a rate of 0, whatever is emitted comes from bursts, so the count without bursts must
    // stay 0 in each case.
    EmissionRateModule m = ByTime(0.0f);
    m.burstCount = 4;
    // The times are deliberately out of order, as bursts need not be sorted. The counts are powers
    // of ten, so the digits of a sum tell which bursts fired: 1101 is 1000 at 0.95, 100 at 1.0 and
    // 1 at 0.
    const float times[] = {0.0f, 0.5f, 1.0f, 0.95f};
    const uint16_t counts[] = {1, 10, 100, 1000};
    for (int i = 0; i < 4; ++i)
    {
        m.burstTime[i] = times[i];
        m.burstParticleCount[i] = counts[i];
    }
    struct Case
    {
        const char* name;
        float t0, t1;
        uint32_t expected;
    };
    // The cycle is 1 s long and an end time below the start time means a wrap. A step includes its
    // start and leaves out its end, so a burst at 0.5 is left to the step that begins there and
    // does not fire twice.
    const Case cases[] = {
        {"the burst at 0.5 lies in [0.4, 0.6)", 0.4f, 0.6f, 10},
        {"a burst at the step's end waits", 0.4f, 0.5f, 0},
        {"a wrap fires the bursts at L, before L and at 0", 0.9f, 0.05f, 1101},
        {"a wrap from 0.97 skips 0.95", 0.97f, 0.02f, 101},
        {"the first step from 0 fires the burst at 0", 0.0f, 0.02f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleEmissionTiming timing;
        uint32_t without;
        EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f::zero, c.t0, c.t1, 0.1f, 1.0f, without), c.expected);
        EXPECT_EQ(without, 0u);
    }
    // The span from 0 to 2 covers all four times, yet only the first entry may count: entries from
    // burstCount on are ignored.
    m.burstCount = 1;
    EXPECT_EQ(EmissionRateModule::CountBursts(m, 0.0f, 2.0f), 1u);
}

TEST(EmissionRateModule, ByTimeAcrossAWrapCountsBothParts)
{
    // The end time 0.2 lies below the start time 0.9, so their plain difference would be -0.7 s.
    EmissionRateModule m = ByTime(10.0f);
    ParticleEmissionTiming timing;
    uint32_t without;
    // 0.1 s before the wrap and 0.2 s after it: 3 particles.
    EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f::zero, 0.9f, 0.2f, 0.3f, 1.0f, without), 3u);
}

TEST(EmissionRateModule, DistanceModeEmitsByTheDistanceTravelled)
{
    EmissionRateModule m = ByTime(2.0f);
    m.type = EmissionRateModule::kEmissionByDistance;
    // A burst at 0 lies inside both steps below, so its 50 particles would show at once if
    // distance mode fired bursts.
    m.burstCount = 1;
    m.burstTime[0] = 0.0f;
    m.burstParticleCount[0] = 50;
    ParticleEmissionTiming timing;
    uint32_t without;
    EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f::zero, 0.0f, 0.5f, 0.5f, 1.0f, without), 0u);
    EXPECT_EQ(timing.carry, 0.0f);
    // 2 per unit, 3 units per second for 0.5 s: 3 particles, still no burst.
    EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, Vector3f(0, 3, 0), 0.0f, 0.5f, 0.5f, 1.0f, without), 3u);
}

TEST(EmissionRateModule, BadRatesAndVelocitiesEmitNothingAndKeepTheCarry)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float rate;
        int32_t type;
        Vector3f velocity;
        float t0, t1, dt, length;
    };
    // Most rows spoil a single input. The velocity rows use type 1, where the velocity counts, and
    // the row with a NaN cycle wraps from 0.9 to 0.1, so the length is needed.
    const Case cases[] = {
        {"a NaN rate", nan, 0, Vector3f::zero, 0.0f, 0.1f, 0.1f, 1.0f},
        {"an infinite rate", inf, 0, Vector3f::zero, 0.0f, 0.1f, 0.1f, 1.0f},
        {"a negative rate", -50.0f, 0, Vector3f::zero, 0.0f, 0.1f, 0.1f, 1.0f},
        {"a NaN velocity", 5.0f, 1, Vector3f(nan, 0, 0), 0.0f, 0.1f, 0.1f, 1.0f},
        {"an infinite velocity", 5.0f, 1, Vector3f(inf, 0, 0), 0.0f, 0.1f, 0.1f, 1.0f},
        {"NaN times", 5.0f, 0, Vector3f::zero, nan, nan, 0.1f, 1.0f},
        {"a NaN cycle", 5.0f, 0, Vector3f::zero, 0.9f, 0.1f, 0.1f, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EmissionRateModule m = ByTime(c.rate);
        m.type = c.type;
        ParticleEmissionTiming timing;
        // A carry other than 0 shows whether bad input resets it. 0.25 is exact in binary, so it
        // can be compared without a tolerance.
        timing.carry = 0.25f;
        uint32_t without;
        EXPECT_EQ(EmissionRateModule::ComputeEmission(timing, m, c.velocity, c.t0, c.t1, c.dt, c.length, without), 0u);
        EXPECT_EQ(timing.carry, 0.25f);
        EXPECT_TRUE(std::isfinite(timing.interval));
    }
    // A huge but finite rate is emitted within the Int32 range.
    EmissionRateModule huge = ByTime(1e30f);
    ParticleEmissionTiming timing;
    uint32_t without;
    // 1e30 x 0.1 is far beyond any 32-bit integer, and converting such a float is undefined in
    // C++, so the amount has to be limited before the conversion.
    EXPECT_LT(EmissionRateModule::ComputeEmission(timing, huge, Vector3f::zero, 0.0f, 0.1f, 0.1f, 1.0f, without), 0x80000000u);
    // The carry goes into the next step, where an infinity or NaN would spoil later counts too.
    EXPECT_TRUE(std::isfinite(timing.carry));
}
