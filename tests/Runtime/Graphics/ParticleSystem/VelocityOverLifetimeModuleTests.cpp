// The velocity over lifetime module: a constant adds to the animated velocity only, every path
// (constant, single-piece, two-piece, keyframe) against ParticleCurve::Evaluate with the
// particle's own random numbers, the space rotation both ways and the bounds prediction.
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/AABB.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace ParticleModuleTest;

TEST(VelocityOverLifetimeModule, ConstantAddsToTheAnimatedVelocityOnly)
{
    ParticleSystem system;
    VelocityOverLifetimeModule& module = *system.velocityOverLifetime;
    // Only y is set, so the zeros expected in x and z also show that a default curve adds nothing.
    module.y.scale = 1.0f;
    ParticleBuffer b = MakeParticles(3);
    // One particle gets a velocity of its own, to show that the module neither changes it nor lets
    // it affect the animated velocity.
    b.velocity[1] = Vector3f(2, 0, 0);
    VelocityOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 3);
    // Update is given no time step: it adds a velocity, and time enters only when the particle is
    // moved.
    const float dt = 0.02f;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(b.animatedVelocity[i], Vector3f(0, 1, 0)));
        EXPECT_TRUE(Near(b.velocity[i], i == 1 ? Vector3f(2, 0, 0) : Vector3f::zero));
        // The step moves the particle by (velocity + animated velocity) * dt: dt further up.
        const Vector3f moved = (b.velocity[i] + b.animatedVelocity[i]) * dt;
        EXPECT_FLOAT_EQ(moved.y, dt);
    }
}

TEST(VelocityOverLifetimeModule, DefaultAddsNothingAndTheRangeIsKept)
{
    ParticleSystem system;
    ParticleBuffer b = MakeParticles(4);
    b.animatedVelocity[0] = Vector3f(1, 2, 3);
    // The range 1 to 3 leaves out its end, so particles 0 and 3 must not change in either call.
    VelocityOverLifetimeModule::Update(*system.velocityOverLifetime, *system.settings, *system.runtime, b, 1, 3);
    EXPECT_TRUE(Near(b.animatedVelocity[0], Vector3f(1, 2, 3)));
    system.velocityOverLifetime->x.scale = 5.0f;
    VelocityOverLifetimeModule::Update(*system.velocityOverLifetime, *system.settings, *system.runtime, b, 1, 3);
    EXPECT_TRUE(Near(b.animatedVelocity[0], Vector3f(1, 2, 3)));
    // Exactly 5 after two calls shows that the first, with default curves, added nothing; the
    // module adds to what is there, so anything it had added would remain.
    EXPECT_TRUE(Near(b.animatedVelocity[1], Vector3f(5, 0, 0)));
    EXPECT_TRUE(Near(b.animatedVelocity[2], Vector3f(5, 0, 0)));
    EXPECT_TRUE(Near(b.animatedVelocity[3], Vector3f::zero));
}

TEST(VelocityOverLifetimeModule, EveryPathMatchesTheCurvesWithTheParticlesNumbers)
{
    struct Case
    {
        const char* name;
        // The setup takes the axis so that x, y and z get different curves, and a module that
        // mixed them up would fail. As a plain function pointer it accepts only lambdas without
        // captures.
        void (*setup)(ParticleCurve& c, int axis);
    };
    // In the first case x runs from 0 to 3, y from 1 to 2 and z from 2 to 1.
    const Case cases[] = {
        {"single-piece line", [](ParticleCurve& c, int axis) { MakeLine(c, float(axis), 3.0f - axis, true); }},
        {"two-piece random lines", [](ParticleCurve& c, int axis) { MakeLine(c, 1.0f + axis, 4.0f, true, kParticleCurveRandomBetweenCurves, -2.0f, float(axis)); }},
        {"keyframe line", [](ParticleCurve& c, int axis) { MakeLine(c, float(axis), -1.0f, false); }},
        {"keyframe random lines", [](ParticleCurve& c, int axis) { MakeLine(c, 2.0f, float(axis), false, kParticleCurveRandomBetweenCurves, -1.0f, 1.0f); }},
        {"keyframe between constants", [](ParticleCurve& c, int axis) { MakeConstants(c, -1.0f - axis, 2.0f + axis); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ParticleSystem system;
        VelocityOverLifetimeModule& module = *system.velocityOverLifetime;
        ParticleCurve* axes[3] = {&module.x, &module.y, &module.z};
        for (int a = 0; a < 3; ++a)
            test.setup(*axes[a], a);
        ParticleBuffer b = MakeParticles(8);
        for (size_t i = 0; i < 8; ++i)
            SetAge(b, i, float(i) / 7.0f);
        VelocityOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 8);
        for (size_t i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            const float t = float(i) / 7.0f;
            // Each axis has a random number of its own from the same seed and salt. Using one
            // number for all three would pass the plain lines and fail the random cases.
            const Vector3f r = Randoms(b.randomSeed[i], kParticleSaltVelocityOverLifetime);
            const Vector3f expected(Expected(module.x, t, r.x), Expected(module.y, t, r.y), Expected(module.z, t, r.z));
            // The vector is printed because a failed EXPECT_TRUE reports only that the condition
            // was false.
            EXPECT_TRUE(Near(b.animatedVelocity[i], expected, 1e-4f)) << b.animatedVelocity[i].x << " " << b.animatedVelocity[i].y << " " << b.animatedVelocity[i].z;
        }
    }
}

TEST(VelocityOverLifetimeModule, ModeThreeWithoutFittingDrawsBetweenItsConstants)
{
    ParticleSystem system;
    VelocityOverLifetimeModule& module = *system.velocityOverLifetime;
    // Both curves are constants, so the particles' age plays no part and differences between them
    // come from the random number alone.
    MakeConstants(module.x, 2.0f, 5.0f);
    module.y.scale = module.z.scale = 0.0f;
    ParticleBuffer b = MakeParticles(64);
    VelocityOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 64);
    // The starting values lie outside the range 2 to 5 on the far side, so the first particle
    // replaces both.
    float lowest = 10.0f, highest = 0.0f;
    for (size_t i = 0; i < 64; ++i)
    {
        lowest = std::min(lowest, b.animatedVelocity[i].x);
        highest = std::max(highest, b.animatedVelocity[i].x);
    }
    EXPECT_GE(lowest, 2.0f);
    EXPECT_LE(highest, 5.0f);
    EXPECT_LT(lowest, highest); // drawn per particle, not one value for all
}

TEST(VelocityOverLifetimeModule, RotatesByTheEmitterWhenTheSpacesDiffer)
{
    struct Case
    {
        const char* name;
        uint8_t systemLocal;
        uint8_t moduleWorld;
        Vector3f expected;  // of (1, 0, 0) with the emitter's quarter turn about y
    };
    // The quarter turn about y takes +x to -z and its inverse takes +x to +z. A missing rotation
    // and one in the wrong direction therefore give different wrong answers.
    const Case cases[] = {
        {"world system, local module: emitter matrix", 0, 0, Vector3f(0, 0, -1)},
        {"local system, world module: its inverse", 1, 1, Vector3f(0, 0, 1)},
        {"both world: untouched", 0, 1, Vector3f(1, 0, 0)},
        {"both local: untouched", 1, 0, Vector3f(1, 0, 0)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case runs twice, since constants and fitted lines are evaluated on different paths
        // and both have to apply the rotation.
        for (bool fitted : {false, true})
        {
            ParticleSystem system;
            system.settings->localSpace = test.systemLocal;
            system.runtime->emitterMatrix = QuarterTurnEmitter();
            VelocityOverLifetimeModule& module = *system.velocityOverLifetime;
            module.inWorldSpace = test.moduleWorld;
            if (fitted)
            {
                // The lines are flat, 1 to 1 and 0 to 0, so the fitted path has to give the same
                // velocity as the constant and one expected value serves both.
                MakeLine(module.x, 1.0f, 1.0f, true);
                MakeLine(module.y, 0.0f, 0.0f, true);
                MakeLine(module.z, 0.0f, 0.0f, true);
            }
            else
                module.x.scale = 1.0f;
            ParticleBuffer b = MakeParticles(2);
            VelocityOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 2);
            EXPECT_TRUE(Near(b.animatedVelocity[1], test.expected)) << fitted;
        }
    }
}

TEST(VelocityOverLifetimeModule, BoundsAreTheIntegralRangesTimesTheLifetime)
{
    ParticleSystem system;
    VelocityOverLifetimeModule& module = *system.velocityOverLifetime;
    module.x.scale = 1.0f;
    MinMaxAABB box;
    // A velocity of 1 over a lifetime of 2 travels 2 along x. The start of the path counts as
    // well, so the minimum is 0.
    VelocityOverLifetimeModule::GetBounds(module, box, Matrix4x4f::identity, 2.0f);
    EXPECT_TRUE(Near(box.m_Min, Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(box.m_Max, Vector3f(2, 0, 0)));

    // A line from -2 to 2 integrates to t^2 * 2 - 2t: lowest -0.5 at t = 0.5, 0 at both ends.
    MakeLine(module.y, -2.0f, 2.0f, true);
    // The integral is over the age from 0 to 1, so the lifetime scales it: the lowest point -0.5
    // times 2 gives -1.
    VelocityOverLifetimeModule::GetBounds(module, box, Matrix4x4f::identity, 2.0f);
    EXPECT_NEAR(box.m_Min.y, -1.0f, 1e-4f);
    EXPECT_NEAR(box.m_Max.y, 0.0f, 1e-4f);

    // In world space the box goes through the inverse emitter rotation (no translation): +x
    // world is +z for the emitter's quarter turn.
    module.y = ParticleCurve();
    module.y.scale = 0.0f;
    module.inWorldSpace = 1;
    // The box still holds the earlier result, with 2 in x and -1 in y. The checks below expect
    // neither, so GetBounds has to replace the box and not extend it.
    VelocityOverLifetimeModule::GetBounds(module, box, QuarterTurnEmitter(), 2.0f);
    EXPECT_TRUE(Near(box.m_Min, Vector3f(0, 0, 0), 1e-4f));
    EXPECT_TRUE(Near(box.m_Max, Vector3f(0, 0, 2), 1e-4f));
}
