// The start values module: birth values (lifetime and size held at 0, rotation kept negative),
// placement at the emitter, seeds from the generator, the optional arrays, gravity from the
// physics manager (with the multiplier and in local space) and a bad emitter transform that
// reaches only the new particles.
#include "Runtime/Graphics/ParticleSystem/Modules/StartValuesModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Builds on the physics fixture because the module takes gravity from the physics manager, which
// the gravity test sets through Manager().
class StartValuesTest : public PhysicsTest::PhysicsFixture
{
protected:
    // count particles already alive (position (i, i, i), velocity (1, 0, 0)), then room for n more.
    ParticleBuffer Buffer(size_t alive, size_t n)
    {
        ParticleBuffer b;
        b.Resize(alive);
        for (size_t i = 0; i < alive; ++i)
        {
            b.position[i] = Vector3f(float(i), float(i), float(i));
            b.velocity[i] = Vector3f(1, 0, 0);
            b.animatedVelocity[i] = Vector3f(0, 0, 0);
            b.size[i] = b.lifetime[i] = b.startLifetime[i] = 1.0f;
            b.rotation[i] = 0.0f;
            b.color[i] = ColorRGBA32(1, 2, 3, 4);
            // A fixed seed marks the living particles, so a test can tell whether initialising the
            // new ones wrote over it.
            b.randomSeed[i] = 9;
        }
        // The buffer grows only after the living particles are filled in. The new entries are not
        // set here; giving them values is left to the module under test.
        b.Resize(alive + n);
        return b;
    }
};
}

TEST_F(StartValuesTest, BirthValuesHoldLifetimeAndSizeAtZeroButKeepNegativeRotation)
{
    ParticleSystem system;
    StartValuesModule& module = system.startValues;
    // All three scales are negative, but only two are held: lifetime and size must come out as 0,
    // while rotation must stay at -0.5.
    module.lifetime.scale = -3.0f;
    module.size.scale = -1.0f;
    module.rotation.scale = -0.5f;
    module.color.maxColor = ColorRGBA32(10, 20, 30, 40);
    Matrix4x4f emitter;
    // The quaternion is a quarter turn about y (0.70710677 is the sine and cosine of 45 degrees).
    // It takes +z to +x, and the translation is where the new particles must appear.
    emitter.SetTR(Vector3f(4, 5, 6), Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    ParticleBuffer b = Buffer(2, 3);
    b.EnableAxis();
    b.EnableRotationalSpeed();
    b.SetExtraCount(2);
    // Stale values are planted in the optional arrays of two new particles, so the checks for 0
    // below show that initialising clears them instead of trusting what the buffer held.
    b.rotationalSpeed[3] = 5.0f;
    b.extra[1][4] = 5.0f;

    // The generator is copied before the call because InitParticles advances the original. The
    // copy then replays the same outputs for comparison.
    ParticleRandomSequence expected = system.startValuesRandom;
    // The start index 2 leaves particles 0 and 1 alone and fills 2, 3 and 4.
    StartValuesModule::InitParticles(module, system.startValuesRandom, *system.settings, b, emitter, 2, 1.0f);
    for (size_t i = 2; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.lifetime[i], 0.0f);
        EXPECT_EQ(b.startLifetime[i], 0.0f);
        EXPECT_EQ(b.size[i], 0.0f);
        EXPECT_EQ(b.rotation[i], -0.5f);
        EXPECT_EQ(b.color[i], ColorRGBA32(10, 20, 30, 40));
        EXPECT_EQ(b.position[i], Vector3f(4, 5, 6));
        EXPECT_NEAR(b.velocity[i].x, 1.0f, 1e-6f);   // the emitter's z axis, turned 90 degrees about y
        EXPECT_NEAR(b.velocity[i].z, 0.0f, 1e-6f);
        EXPECT_EQ(b.animatedVelocity[i], Vector3f::zero);
        EXPECT_EQ(b.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(b.axisOfRotation[i], kParticleDefaultAxis);
        EXPECT_EQ(b.extra[0][i], 0.0f);
        EXPECT_EQ(b.extra[1][i], 0.0f);
        // Each particle takes two outputs even though none of these curves is random. Drawing
        // fewer would shift the seeds of the particles after it.
        expected.Next();
        EXPECT_EQ(b.randomSeed[i], expected.Next());   // the second output of each particle's pair
    }
    // The living particles are untouched.
    EXPECT_EQ(b.position[1], Vector3f(1, 1, 1));
    EXPECT_EQ(b.randomSeed[0], 9u);
}

TEST_F(StartValuesTest, RandomBetweenTwoConstantsUsesTheFirstOutputForAllThree)
{
    ParticleSystem system(3);
    // The three curves get the same constants, 1 and 2, so equal results can only come from one
    // shared random number.
    for (ParticleCurve* curve : {&system.startValues.lifetime, &system.startValues.size, &system.startValues.rotation})
    {
        curve->mode = kParticleCurveRandomBetweenConstants;
        curve->scale = 1.0f;
        ParticleCurve::SetConstantCurve(curve->maxCurve, curve->fittedMax, 2.0f);
        ParticleCurve::SetConstantCurve(curve->minCurve, curve->fittedMin, 1.0f);
    }
    ParticleBuffer b = Buffer(0, 4);
    ParticleRandomSequence expected = system.startValuesRandom;
    StartValuesModule::InitParticles(system.startValues, system.startValuesRandom, *system.settings, b, Matrix4x4f::identity, 0, 0.0f);
    for (size_t i = 0; i < 4; ++i)
    {
        // The value blends the two constants by r: r = 0.25 gives 0.25 * 2 + 0.75 * 1 = 1.25.
        const float r = ParticleRandomSequence::ToFloat(expected.Next());
        // The second output of the pair goes to the seed, so it is skipped here to stay in step
        // with the module.
        expected.Next();
        EXPECT_FLOAT_EQ(b.lifetime[i], r * 2.0f + (1.0f - r));
        EXPECT_EQ(b.size[i], b.lifetime[i]);
        EXPECT_EQ(b.rotation[i], b.lifetime[i]);
    }
}

TEST_F(StartValuesTest, GravityMultiplierZeroLeavesVelocitiesButClearsAnimatedVelocities)
{
    // With a step of 0.1 s this gravity changes the velocity by 0.981 for multiplier 1 and by
    // 1.962 for multiplier 2.
    Manager().SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    struct Case
    {
        const char* name;
        float multiplier;
        bool local;
        Vector3f expectedVelocity;
    };
    const Case cases[] = {
        {"multiplier 0", 0.0f, false, Vector3f(1, 0, 0)},
        {"multiplier 1", 1.0f, false, Vector3f(1, -0.981f, 0)},
        {"multiplier 2", 2.0f, false, Vector3f(1, -1.962f, 0)},
        // The emitter turned 90 degrees about x: world down is the emitter's -z... in its space +z.
        {"local space", 1.0f, true, Vector3f(1, 0, 0.981f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem system;
        system.startValues.gravityModifier = c.multiplier;
        system.settings->localSpace = c.local;
        // The matrix is set in every case, but only the local space case may show it. The turn
        // takes z to -y, so world -y is +z in the emitter's space; the world space cases must
        // ignore the turn.
        system.runtime->emitterMatrix.SetTR(Vector3f(0, 0, 0), Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
        ParticleBuffer b = Buffer(3, 0);
        b.EnableRotationalSpeed();
        // The rotational speed and the animated velocity are planted inside the updated range and
        // must be cleared whatever the multiplier. Other modules add to these arrays, so without
        // the reset their contributions would pile up from step to step.
        b.rotationalSpeed[1] = 3.0f;
        b.animatedVelocity[2] = Vector3f(5, 5, 5);
        // The range is 1 to 3 with the end left out, so particle 0 must get no gravity.
        StartValuesModule::Update(system.startValues, *system.settings, *system.runtime, b, 1, 3, 0.1f);
        EXPECT_EQ(b.velocity[0], Vector3f(1, 0, 0));   // outside the range
        for (size_t i = 1; i < 3; ++i)
        {
            EXPECT_NEAR(b.velocity[i].x, c.expectedVelocity.x, 1e-5f);
            EXPECT_NEAR(b.velocity[i].y, c.expectedVelocity.y, 1e-5f);
            EXPECT_NEAR(b.velocity[i].z, c.expectedVelocity.z, 1e-5f);
            EXPECT_EQ(b.animatedVelocity[i], Vector3f::zero);
            EXPECT_EQ(b.rotationalSpeed[i], 0.0f);
        }
    }
}

TEST_F(StartValuesTest, ABadEmitterTransformReachesOnlyTheNewParticles)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float v : bad)
    {
        SCOPED_TRACE(v);
        ParticleSystem system;
        system.startValues.gravityModifier = 1.0f;
        // In local space gravity has to be turned by the emitter matrix, so the bad values could
        // also reach particles through Update, not only through placement at birth.
        system.settings->localSpace = 1;
        Matrix4x4f emitter = Matrix4x4f::identity;
        // All 16 elements are bad, so neither the rotation nor the translation has a usable part.
        for (int i = 0; i < 16; ++i)
            emitter[i] = v;
        system.runtime->emitterMatrix = emitter;
        ParticleBuffer b = Buffer(2, 2);
        StartValuesModule::InitParticles(system.startValues, system.startValuesRandom, *system.settings, b, emitter, 2, 0.5f);
        // Update runs over all four particles, the living ones included. Those must still keep
        // exactly (1, 0, 0), so a velocity change worked out from a NaN or infinite matrix must
        // not be added to them.
        StartValuesModule::Update(system.startValues, *system.settings, *system.runtime, b, 0, 4, 0.02f);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(b.position[i], Vector3f(float(i), float(i), float(i)));
            EXPECT_EQ(b.velocity[i], Vector3f(1, 0, 0));
        }
        // The generator is untouched by the values: the next system's particles are fine.
        EXPECT_GT(b.lifetime[3], 0.0f);
    }
}
