// The particle system's construction (every module present, the referenced ones disabled, the
// defaults a new system needs to emit), the global update list's swap removal, and the advance
// of the system time.
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

TEST(ParticleSystem, ANewSystemHasEveryModuleWithTheReferencedOnesDisabled)
{
    ParticleSystem system(7);
    // These modules are reached through pointers, unlike startValues, emission and shape, which
    // are part of the system itself and start enabled.
    const ParticleSystemModule* referenced[] = {
        system.sizeOverLifetime, system.rotationOverLifetime, system.colorOverLifetime, system.textureSheet, system.velocityOverLifetime,
        system.forceOverLifetime, system.externalForces, system.limitVelocity, system.speedSize, system.speedRotation,
        system.speedColor, system.collision, system.subEmitters,
    };
    for (const ParticleSystemModule* module : referenced)
    {
        // The assert ends the test on a null pointer, before the next line would read through it.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->enabled, 0);
    }
    ASSERT_NE(system.settings, nullptr);
    ASSERT_NE(system.runtime, nullptr);
    EXPECT_EQ(system.startValues.enabled, 1);
    EXPECT_EQ(system.emission.enabled, 1);
    EXPECT_EQ(system.shape.enabled, 1);
    // An index of -1 marks a system that is not on the update list; the constructor does not list
    // it.
    EXPECT_EQ(system.updateListIndex, -1);
    EXPECT_EQ(system.particles.Count(), 0u);
    EXPECT_GT(system.maxParticles, 0u);
    EXPECT_GT(system.settings->duration, 0.0f);
    // The curves are the default curve with the module's value as the scale.
    EXPECT_EQ(system.startValues.lifetime.mode, kParticleCurveConstant);
    EXPECT_GT(system.startValues.lifetime.Evaluate(0.5f, 0.5f), 0.0f);
    EXPECT_GT(system.startValues.size.Evaluate(0.5f, 0.5f), 0.0f);
    EXPECT_GT(system.emission.rate.Evaluate(0.5f, 1.0f), 0.0f);
    EXPECT_EQ(system.startValues.lifetime.maxCurve.GetKeyCount(), 2);
    EXPECT_EQ(system.runtime->emitterMatrix.GetPtr()[0], 1.0f);
    // The two generators differ, and the seed decides them.
    ParticleSystem same(7), other(8);
    // Next advances the generator, so the comparison takes a fresh system with seed 7 each time
    // instead of reusing one that has already stepped.
    EXPECT_EQ(same.startValuesRandom.Next(), ParticleSystem(7).startValuesRandom.Next());
    EXPECT_NE(same.startValuesRandom.w, same.shape.random.w);
    EXPECT_NE(other.startValuesRandom.w, ParticleSystem(7).startValuesRandom.w);
}

TEST(ParticleSystemUpdateList, RemovalSwapsTheLastEntryIntoTheSlot)
{
    // The list is global, so sizes and slots are checked relative to what it held at the start.
    const size_t base = GetParticleSystemUpdateList().size();
    EXPECT_GE(GetParticleSystemUpdateList().capacity(), 32u);
    ParticleSystem a, b, c, d;
    for (ParticleSystem* s : {&a, &b, &c, &d})
        AddToParticleSystemUpdateList(*s);
    AddToParticleSystemUpdateList(b);   // listed already: nothing
    ASSERT_EQ(GetParticleSystemUpdateList().size(), base + 4);

    struct Step
    {
        ParticleSystem* removed;
        std::vector<ParticleSystem*> remaining;
    };
    // The steps build on each other. From a, b, c, d, removing a moves d into slot 0 and gives d,
    // b, c; removing c then drops the last entry. Removing c again finds index -1 and must leave
    // the list alone.
    const Step steps[] = {
        {&a, {&d, &b, &c}},   // the last one moves into the first slot
        {&c, {&d, &b}},       // the last one: only the count drops
        {&c, {&d, &b}},       // not listed: nothing
    };
    for (const Step& step : steps)
    {
        RemoveFromParticleSystemUpdateList(*step.removed);
        EXPECT_EQ(step.removed->updateListIndex, -1);
        const dynamic_array<ParticleSystem*>& list = GetParticleSystemUpdateList();
        ASSERT_EQ(list.size(), base + step.remaining.size());
        for (size_t i = 0; i < step.remaining.size(); ++i)
        {
            EXPECT_EQ(list[base + i], step.remaining[i]) << i;
            // Each entry's stored index has to equal its slot. Removal relies on it to find the
            // slot without a search, so the entry that is moved must have its index rewritten.
            EXPECT_EQ(step.remaining[i]->updateListIndex, static_cast<int32_t>(base + i)) << i;
        }
    }
    {
        // A listed system that goes away leaves the list, and the moved one's index follows.
        ParticleSystem e;
        // The list goes from d, b to d, b, e. Removing d moves e into slot 0, and when e is
        // destroyed at the end of the block b moves there in turn, leaving b alone.
        AddToParticleSystemUpdateList(e);
        RemoveFromParticleSystemUpdateList(d);
        ASSERT_EQ(GetParticleSystemUpdateList()[base], &e);
    }
    ASSERT_EQ(GetParticleSystemUpdateList().size(), base + 1);
    EXPECT_EQ(GetParticleSystemUpdateList()[base], &b);
    EXPECT_EQ(b.updateListIndex, static_cast<int32_t>(base));
    // The local systems are about to go out of scope, and the list must be back at its starting
    // size for whatever runs next.
    RemoveFromParticleSystemUpdateList(b);
    EXPECT_EQ(GetParticleSystemUpdateList().size(), base);
    // The per-frame steps run on the empty list.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

TEST(ParticleSystem, AdvanceTimeWrapsOrStopsAtTheDuration)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        bool looping;
        float time, dt;
        float expectedTime;
        int expectedLoops;
    };
    // The wrap keeps the remainder: 0.9 + 0.3 = 1.2 becomes 0.2 with one loop counted. Only a time
    // beyond the duration wraps, so 0.5 + 0.5 stays at 1.0. Without looping the same 1.2 is held
    // at 1.0 and no loop is counted.
    const Case cases[] = {
        {"inside the cycle", true, 0.2f, 0.3f, 0.5f, 0},
        {"a looping system wraps once", true, 0.9f, 0.3f, 0.2f, 1},
        {"exactly at the duration does not wrap", true, 0.5f, 0.5f, 1.0f, 0},
        {"a non-looping system stops", false, 0.9f, 0.3f, 1.0f, 0},
        {"a negative step counts as 0", true, 0.4f, -0.3f, 0.4f, 0},
        {"a NaN step counts as 0", true, 0.4f, nan, 0.4f, 0},
        {"an infinite step counts as 0", false, 0.4f, std::numeric_limits<float>::infinity(), 0.4f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemSettings settings;
        settings.duration = 1.0f;
        settings.looping = c.looping;
        ParticleSystemRuntime runtime;
        runtime.systemTime = c.time;
        // A waiting sub-emission has its own clock, which starts at 0.25 so that a reset would be
        // noticed as well as a missing step.
        runtime.pendingSubEmissions.push_back(SubEmission{});
        runtime.pendingSubEmissions[0].forwardTime = 0.25f;
        ParticleSystem::AdvanceTime(runtime, settings, c.dt);
        EXPECT_NEAR(runtime.systemTime, c.expectedTime, 1e-6f);
        EXPECT_EQ(runtime.loopCount, c.expectedLoops);
        // Pending emissions advance by the whole accepted step even when the system time wraps or
        // stops: for the non-looping case 0.25 + 0.3 = 0.55, although the system itself moved only
        // 0.1. A rejected step leaves them at 0.25.
        const float step = std::isfinite(c.dt) && c.dt > 0 ? c.dt : 0.0f;
        EXPECT_FLOAT_EQ(runtime.pendingSubEmissions[0].forwardTime, 0.25f + step);
    }
}
