// The per-frame update of particle systems: the step cut of a frame, the start delay, a
// non-looping system's stop and its leaving the list, particles that die within their birth
// step, the bounds, removal of inactive systems, the raycast budget share, the frame delta
// below which nothing happens, and a refused growth.
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace ParticleSystemTest;

namespace
{
// One particle at the origin with velocity (8, 0, 0), lifetime 10; the limit-velocity module
// (limit 0, dampen 0.5) halves its velocity once per step, which counts the steps.
void AddStepCounter(ParticleSystem& system)
{
    system.emission.enabled = 0;
    system.runtime->playing = 1;
    system.limitVelocity->enabled = 1;
    system.limitVelocity->magnitude.scale = 0.0f;
    system.limitVelocity->dampen = 0.5f;
    AddParticle(system, Vector3f::zero, Vector3f(8.0f, 0.0f, 0.0f), 10.0f);
}
}

TEST(ParticleSystemUpdate, AFrameIsCutIntoEqualStepsOfAtMostThreeHundredths)
{
    struct Case
    {
        float dt;
        float simulationSpeed;
        int steps;
        float stepLength;
    };
    const Case cases[] = {
        {0.07f, 1.0f, 3, 0.07f / 3.0f},
        {0.03f, 1.0f, 1, 0.03f},
        {0.035f, 2.0f, 3, 0.07f / 3.0f},   // the simulation speed scales the frame first
        {0.05f, -1.0f, 0, 0.0f},           // a negative speed counts as 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " speed " << c.simulationSpeed);
        ParticleSystem system;
        system.settings->duration = 100.0f;
        system.settings->simulationSpeed = c.simulationSpeed;
        AddStepCounter(system);
        if (c.steps > 0)
        {
            EXPECT_FLOAT_EQ(ParticleSystem::GetStepDelta(false, c.dt * c.simulationSpeed), c.stepLength);
        }
        system.Update(c.dt, 0);
        EXPECT_FLOAT_EQ(system.particles.velocity[0].x, 8.0f / static_cast<float>(1 << c.steps));
        EXPECT_NEAR(system.runtime->systemTime, c.steps * c.stepLength, 1e-6f);
        EXPECT_NEAR(system.runtime->accumulatedTime, 0.0f, 1e-6f);
    }
}

TEST(ParticleSystemUpdate, AStartDelayLongerThanTheFrameTakesAllOfItAndSimulatesNothing)
{
    ParticleSystem system;
    AddStepCounter(system);
    system.runtime->startDelayLeft = 1.0f;
    system.Update(0.07f, 0);
    EXPECT_EQ(system.particles.velocity[0].x, 8.0f);
    EXPECT_EQ(system.runtime->accumulatedTime, 0.0f);
    EXPECT_NEAR(system.runtime->startDelayLeft, 0.93f, 1e-6f);
    EXPECT_EQ(system.runtime->systemTime, 0.0f);
    // The rest of the delay goes the same way; what is left after it (0.07 s) is simulated in
    // the frame's steps of 1/34 s: two of them.
    system.Update(1.0f, 0);
    EXPECT_EQ(system.runtime->startDelayLeft, 0.0f);
    EXPECT_EQ(system.particles.velocity[0].x, 2.0f);
    EXPECT_NEAR(system.runtime->systemTime, 2.0f / 34.0f, 1e-5f);
    EXPECT_NEAR(system.runtime->accumulatedTime, 0.07f - 2.0f / 34.0f, 1e-5f);
}

TEST(ParticleSystemUpdate, AParticleWhoseLifetimeIsShorterThanItsAgeWithinTheStepDiesAtOnce)
{
    ParticleSystem system;
    system.runtime->playing = 1;
    system.shape.enabled = 0;
    system.startValues.lifetime.scale = 0.001f;
    system.emission.rate.scale = 100.0f;    // three per 0.03 s step, a third of the step apart
    system.Update(0.03f, 0);
    // The first is born at the step's end (age 0); the others would be 0.01 and 0.02 s old.
    ASSERT_EQ(system.particles.Count(), 1u);
    EXPECT_FLOAT_EQ(system.particles.lifetime[0], 0.001f);
    // A lifetime that covers the ages keeps all three.
    ParticleSystem longer;
    longer.runtime->playing = 1;
    longer.shape.enabled = 0;
    longer.startValues.lifetime.scale = 1.0f;
    longer.emission.rate.scale = 100.0f;
    longer.Update(0.03f, 0);
    EXPECT_EQ(longer.particles.Count(), 3u);
}

TEST(ParticleSystemUpdate, BoundsAreZeroWithoutParticlesAndHoldEveryParticleWithTheSizeMargin)
{
    ParticleSystem system;
    system.runtime->boundsMin = Vector3f(-5.0f, -5.0f, -5.0f);
    system.runtime->boundsMax = Vector3f(5.0f, 5.0f, 5.0f);
    system.ComputeBounds();
    EXPECT_EQ(system.runtime->boundsMin, Vector3f::zero);
    EXPECT_EQ(system.runtime->boundsMax, Vector3f::zero);

    AddParticle(system, Vector3f(1.0f, 2.0f, 3.0f), Vector3f::zero, 1.0f);
    AddParticle(system, Vector3f(-1.0f, 0.0f, 4.0f), Vector3f::zero, 1.0f);
    system.ComputeBounds();
    const float m = 0.71f;   // 0.71 times the start size 1
    EXPECT_NEAR(system.runtime->boundsMin.x, -1.0f - m, 1e-6f);
    EXPECT_NEAR(system.runtime->boundsMin.y, 0.0f - m, 1e-6f);
    EXPECT_NEAR(system.runtime->boundsMax.z, 4.0f + m, 1e-6f);
    EXPECT_NEAR(system.runtime->boundsMax.y, 2.0f + m, 1e-6f);
}

// Predicted bounds: the box of the travel along the emitter's axis (longest lifetime times the
// start speeds), widened by the velocity and force modules' own offsets, never replaced by them.
TEST(ParticleSystemUpdate, PredictedBoundsAddTheVelocityAndForceOffsetsToTheTravel)
{
    ParticleSystem system;
    system.runtime->usePredictedBounds = 1;
    system.shape.enabled = 0;
    system.startValues.lifetime.scale = 2.0f;
    system.startValues.speed.scale = 3.0f;
    AddParticle(system, Vector3f(100.0f, 100.0f, 100.0f), Vector3f::zero, 1.0f);   // not read
    const float m = 0.71f;   // 0.71 times the start size 1

    system.ComputeBounds();
    EXPECT_NEAR(system.runtime->boundsMin.z, -m, 1e-5f);
    EXPECT_NEAR(system.runtime->boundsMax.z, 6.0f + m, 1e-5f) << "lifetime 2 at speed 3 along +z";
    EXPECT_NEAR(system.runtime->boundsMax.y, m, 1e-5f);

    // Velocity (0, 1, 0) for lifetime 2 adds 2 upward; force (-1, 0, 0) adds -L^2 / 2 = -2 along x.
    system.velocityOverLifetime->enabled = 1;
    system.velocityOverLifetime->y.scale = 1.0f;
    system.forceOverLifetime->enabled = 1;
    system.forceOverLifetime->x.scale = -1.0f;
    system.ComputeBounds();
    EXPECT_NEAR(system.runtime->boundsMax.z, 6.0f + m, 1e-4f) << "the travel is kept";
    EXPECT_NEAR(system.runtime->boundsMax.y, 2.0f + m, 1e-4f);
    EXPECT_NEAR(system.runtime->boundsMin.y, -m, 1e-4f);
    EXPECT_NEAR(system.runtime->boundsMin.x, -2.0f - m, 1e-4f);
    EXPECT_NEAR(system.runtime->boundsMax.x, m, 1e-4f);
}

TEST(ParticleSystemUpdate, TheRaycastBudgetIsSharedEquallyThenTheRestInListOrder)
{
    struct Case
    {
        int32_t total;
        std::vector<int32_t> counts;
        std::vector<int32_t> budgets;
    };
    const Case cases[] = {
        {10, {2, 50, 50}, {2, 5, 3}},
        {10, {50, 50}, {5, 5}},
        {3, {1, 1, 1, 1}, {1, 1, 1, 0}},    // a share of 0 each, the rest in list order
        {-4, {5}, {0}},                     // a negative budget gives nothing
        {100, {7, 20}, {7, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " over " << c.counts.size());
        std::vector<int32_t> budgets(c.counts.size(), -1);
        ShareRaycastBudget(c.total, c.counts.data(), budgets.data(), c.counts.size());
        EXPECT_EQ(budgets, c.budgets);
    }
}

TEST_F(ParticleSystemFrameTest, AFrameDeltaBelowTheMinimumUpdatesAndFinishesNothing)
{
    ParticleSystem& system = MakeListed("below");
    AddStepCounter(system);
    ParticleSystem::BeginUpdateAll(5e-5f);
    EXPECT_FALSE(ParticleSystem::JobsPending());
    EXPECT_EQ(system.runtime->deferSubEmissions, 0);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system.particles.velocity[0].x, 8.0f);
    EXPECT_EQ(system.runtime->accumulatedTime, 0.0f);
    // At the minimum the frame runs.
    ParticleSystem::BeginUpdateAll(0.03f);
    EXPECT_TRUE(ParticleSystem::JobsPending());
    ParticleSystem::EndUpdateAll();
    EXPECT_FALSE(ParticleSystem::JobsPending());
    EXPECT_EQ(system.particles.velocity[0].x, 4.0f);
}

TEST_F(ParticleSystemFrameTest, RemovingAnInactiveSystemFromTheMiddleSkipsNone)
{
    ParticleSystem& a = MakeListed("a");
    ParticleSystem& b = MakeListed("b");
    ParticleSystem& c = MakeListed("c");
    ParticleSystem& d = MakeListed("d");
    b.GetGameObject().Deactivate();
    c.GetGameObject().Deactivate();
    for (ParticleSystem* s : {&a, &b, &c, &d})
        AddStepCounter(*s);
    ParticleSystem::BeginUpdateAll(0.03f);
    ParticleSystem::EndUpdateAll();
    const dynamic_array<ParticleSystem*>& list = GetParticleSystemUpdateList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &d);   // moved into b's slot, then past c's, and updated
    EXPECT_EQ(b.updateListIndex, -1);
    EXPECT_EQ(c.updateListIndex, -1);
    EXPECT_EQ(a.particles.velocity[0].x, 4.0f);
    EXPECT_EQ(d.particles.velocity[0].x, 4.0f);
    EXPECT_EQ(b.particles.velocity[0].x, 8.0f);
}

TEST_F(ParticleSystemFrameTest, ANonLoopingSystemStopsAtItsDurationAndLeavesTheListAfterItsLastParticle)
{
    ParticleSystem& system = MakeListed("once");
    system.runtime->playing = 1;
    system.settings->looping = 0;
    system.settings->duration = 0.1f;
    system.startValues.lifetime.scale = 0.2f;
    system.emission.rate.scale = 100.0f;
    size_t grownTo = 0, previous = 0;
    bool stoppedSeen = false;
    int frames = 0;
    for (; frames < 40 && system.updateListIndex >= 0; ++frames)
    {
        ParticleSystem::BeginUpdateAll(0.03f);
        ParticleSystem::EndUpdateAll();
        const float time = system.runtime->systemTime;
        if (time < 0.1f)
        {
            EXPECT_EQ(system.runtime->emissionStopped, 0);
            grownTo = system.particles.Count();
        }
        else
        {
            EXPECT_EQ(system.runtime->stopped, 1);
            EXPECT_EQ(system.runtime->emissionStopped, 1);
            if (stoppedSeen)
            {
                EXPECT_LE(system.particles.Count(), previous) << "no emission after the step that reached the duration";
            }
            stoppedSeen = true;
        }
        previous = system.particles.Count();
    }
    EXPECT_GT(grownTo, 0u);
    EXPECT_EQ(system.updateListIndex, -1);
    EXPECT_EQ(system.particles.Count(), 0u);
    EXPECT_EQ(system.runtime->playing, 0);
    // 0.1 s of emission, then at most 0.2 s of life, in frames of 0.03 s.
    EXPECT_LE(frames, 12);
}

TEST(ParticleSystemBadInput, HugeMaximumsAndRatesClampAndARefusedGrowthKeepsTheLiveParticles)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators stop the process on a refused request instead of returning null";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers' allocators stop the process on a refused request instead of returning null";
#endif
#endif
    // A clamped count within reach: a maximum of 5 against a huge rate.
    ParticleSystem small;
    small.runtime->playing = 1;
    small.maxParticles = 5;
    small.emission.rate.scale = 3e10f;
    small.Update(0.03f, 0);
    EXPECT_EQ(small.particles.Count(), 5u);

    // A rate whose step count passes 2^30 emits nothing (the emission module drops it).
    ParticleSystem beyond;
    beyond.runtime->playing = 1;
    beyond.maxParticles = UINT32_MAX;
    beyond.emission.rate.scale = 1e30f;
    beyond.Update(0.03f, 0);
    EXPECT_EQ(beyond.particles.Count(), 0u);

    // A huge maximum: the step asks for 9 x 10^8 particles, whose arrays the allocator refuses
    // under an address-space limit; the live particle stays and nothing is written.
    ParticleSystem huge;
    huge.runtime->playing = 1;
    huge.maxParticles = UINT32_MAX;
    huge.emission.rate.scale = 3e10f;
    AddParticle(huge, Vector3f(1.0f, 2.0f, 3.0f), Vector3f::zero, 10.0f);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 16ull << 30;    // far below the 84 GiB the growth needs
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < limited.rlim_cur)
        limited.rlim_cur = saved.rlim_cur;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    huge.Update(0.03f, 0);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    ASSERT_EQ(huge.particles.Count(), 1u);
    EXPECT_EQ(huge.particles.position[0], Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(std::isfinite(huge.runtime->boundsMax.x));
}
