// The force over lifetime module: a constant accumulates into the velocity step by step, the
// space rotation, per-particle numbers that stay without the randomize byte and change from step
// to step with it, and the bounds prediction with the lifetime squared.
#include "Runtime/Graphics/ParticleSystem/Modules/ForceOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/AABB.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace ParticleModuleTest;

TEST(ForceOverLifetimeModule, ConstantGrowsTheVelocityByStepsTimesDt)
{
    ParticleSystem system;
    ForceOverLifetimeModule& module = *system.forceOverLifetime;
    module.y.scale = 1.0f;
    ParticleBuffer b = MakeParticles(2);
    const float dt = 0.03f;
    for (int n = 1; n <= 6; ++n)
    {
        ForceOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 2, dt);
        // After step n the velocity is n * 0.03, so 0.03 after the first call and 0.18 after the
        // sixth. Checking inside the loop pins every intermediate sum, and the small tolerance
        // absorbs the rounding of repeated float addition.
        EXPECT_NEAR(b.velocity[1].y, n * dt, 1e-5f) << n;
    }
    // The force belongs in velocity, which persists between steps. Were it written to
    // animatedVelocity, the total speed could look right after one step yet not accumulate.
    EXPECT_TRUE(Near(b.animatedVelocity[1], Vector3f::zero));
    EXPECT_FLOAT_EQ(b.velocity[1].x, 0.0f);
}

TEST(ForceOverLifetimeModule, LocalModuleOnAWorldSystemTurnsByTheEmitter)
{
    ParticleSystem system;
    system.runtime->emitterMatrix = QuarterTurnEmitter();
    ForceOverLifetimeModule& module = *system.forceOverLifetime;
    module.x.scale = 2.0f;
    ParticleBuffer b = MakeParticles(1);
    // A force of 2 over 0.5 seconds adds 1 along the emitter's x axis, which this emitter matrix
    // turns to world -z, hence (0, 0, -1).
    ForceOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 1, 0.5f);
    EXPECT_TRUE(Near(b.velocity[0], Vector3f(0, 0, -1)));
}

TEST(ForceOverLifetimeModule, RandomizeDrawsNewNumbersEveryStepOtherwiseOnePerParticle)
{
    for (uint8_t randomize : {0, 1})
    {
        SCOPED_TRACE(int(randomize));
        ParticleSystem system;
        ForceOverLifetimeModule& module = *system.forceOverLifetime;
        module.randomize = randomize;
        MakeConstants(module.x, 0.0f, 10.0f);
        module.y.scale = module.z.scale = 0.0f;
        ParticleBuffer b = MakeParticles(4);
        // With a dt of 1 the velocity gained in a step equals the force drawn, so the results can
        // be compared with the 0 to 10 range directly.
        ForceOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 4, 1.0f);
        float first[4];
        for (size_t i = 0; i < 4; ++i)
            first[i] = b.velocity[i].x;
        ForceOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 4, 1.0f);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            // Velocity accumulates, so subtracting the first result isolates what the second step
            // added.
            const float second = b.velocity[i].x - first[i];
            EXPECT_GE(first[i], 0.0f);
            EXPECT_LE(first[i], 10.0f);
            if (randomize)
                EXPECT_NE(second, first[i]);
            else
            {
                EXPECT_NEAR(second, first[i], 1e-5f);
                // The same seed and salt reproduce the module's own draw: the force is 0 + 10 * r,
                // so r = 0.25 would give 2.5.
                EXPECT_NEAR(first[i], 10.0f * Randoms(b.randomSeed[i], kParticleSaltForceOverLifetime).x, 1e-4f);
            }
        }
    }
}

TEST(ForceOverLifetimeModule, BoundsAreTheDoubleIntegralRangesTimesTheLifetimeSquared)
{
    ParticleSystem system;
    ForceOverLifetimeModule& module = *system.forceOverLifetime;
    module.x.scale = 1.0f;
    module.z.scale = -2.0f;
    MinMaxAABB box;
    ForceOverLifetimeModule::GetBounds(module, box, Matrix4x4f::identity, 2.0f);
    // x: t^2 / 2 up to 0.5, times 4; z: -t^2 down to -1, times 4.
    EXPECT_TRUE(Near(box.m_Min, Vector3f(0, 0, -4), 1e-4f));
    EXPECT_TRUE(Near(box.m_Max, Vector3f(2, 0, 0), 1e-4f));
    module.inWorldSpace = 1;
    // The box still holds a minimum z of -4 from the first call, so the expected minimum of 0 also
    // requires GetBounds to replace the old contents instead of growing them. The world extents x
    // 0..2 and z -4..0 become z 0..2 and x 0..4 in emitter space.
    ForceOverLifetimeModule::GetBounds(module, box, QuarterTurnEmitter(), 2.0f);
    // Inverse quarter turn: world x to +z, world z to -x.
    EXPECT_TRUE(Near(box.m_Min, Vector3f(0, 0, 0), 1e-4f));
    EXPECT_TRUE(Near(box.m_Max, Vector3f(4, 0, 2), 1e-4f));
}
