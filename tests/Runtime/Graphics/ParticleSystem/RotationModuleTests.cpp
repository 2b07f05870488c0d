// The rotation over lifetime and rotation by speed modules: they add to the rotational speed on
// every curve path, and change nothing on a buffer without rotational speeds.
#include "Runtime/Graphics/ParticleSystem/Modules/RotationOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedRotationModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace ParticleModuleTest;

namespace
{
// Each case runs on the curve of a newly made module, so a setup sets only what differs from a
// default curve and nothing carries over from the case before.
const CurveCase kRotationCurves[] = {
    {"constant", [](ParticleCurve& c) { c.scale = 1.5f; }},
    {"single-piece line", [](ParticleCurve& c) { MakeLine(c, -2.0f, 2.0f, true); }},
    {"two-piece random lines", [](ParticleCurve& c) { MakeLine(c, 2.0f, 0.5f, true, kParticleCurveRandomBetweenCurves, -1.0f, 3.0f); }},
    {"keyframe between constants", [](ParticleCurve& c) { MakeConstants(c, -3.0f, 3.0f); }},
};
}

TEST(RotationOverLifetimeModule, AddsTheCurveToTheRotationalSpeed)
{
    for (const CurveCase& test : kRotationCurves)
    {
        SCOPED_TRACE(test.name);
        ParticleSystem system;
        RotationOverLifetimeModule& module = *system.rotationOverLifetime;
        test.setup(module.curve);
        ParticleBuffer b = MakeParticles(6);
        b.EnableRotationalSpeed();
        for (size_t i = 0; i < 6; ++i)
        {
            // Ages run 0, 0.2, 0.4 up to 1, so both ends of the curve are read.
            SetAge(b, i, float(i) / 5.0f);
            // The starting speed is not zero, so adding can be told from overwriting: with the
            // constant 1.5 the result must be 1.75, not 1.5.
            b.rotationalSpeed[i] = 0.25f;
        }
        RotationOverLifetimeModule::Update(module, *system.settings, *system.runtime, b, 0, 6);
        for (size_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(i);
            // The expected value uses the particle's own seed with this module's salt. The salt
            // matters only in the random cases; the constant and the plain line give the same
            // value for any random number.
            const float v = Expected(module.curve, float(i) / 5.0f, Randoms(b.randomSeed[i], kParticleSaltRotationOverLifetime).x);
            EXPECT_NEAR(b.rotationalSpeed[i], 0.25f + v, 1e-4f);
            EXPECT_EQ(b.rotation[i], 0.0f);
        }
    }
}

TEST(SpeedRotationModule, AddsTheCurveAtTheSpeedParameter)
{
    for (const CurveCase& test : kRotationCurves)
    {
        SCOPED_TRACE(test.name);
        ParticleSystem system;
        SpeedRotationModule& module = *system.speedRotation;
        test.setup(module.curve);
        // Speeds 0 to 6 against the range 1 to 5 reach past both ends: speed 0 is held to
        // parameter 0, speed 6 to 1, and speed 3 gives (3 - 1) / 4 = 0.5.
        module.speedMin = 1.0f;
        module.speedMax = 5.0f;
        ParticleBuffer b = MakeParticles(7);
        b.EnableRotationalSpeed();
        for (size_t i = 0; i < 7; ++i)
            b.velocity[i] = Vector3f(0, 0, float(i));
        SpeedRotationModule::Update(module, *system.settings, *system.runtime, b, 0, 7);
        for (size_t i = 0; i < 7; ++i)
        {
            SCOPED_TRACE(i);
            const float s = std::clamp((float(i) - 1.0f) / 4.0f, 0.0f, 1.0f);
            // No starting speed is added here, so the check also relies on the newly enabled array
            // holding zeros.
            EXPECT_NEAR(b.rotationalSpeed[i], Expected(module.curve, s, Randoms(b.randomSeed[i], kParticleSaltRotationBySpeed).x), 1e-4f);
        }
    }
}

TEST(RotationModules, WithoutRotationalSpeedsNothingChanges)
{
    ParticleSystem system;
    // Both curves are given a value that would show, so an unchanged buffer cannot be explained by
    // a curve of zero.
    system.rotationOverLifetime->curve.scale = 2.0f;
    system.speedRotation->curve.scale = 2.0f;
    // Rotational speeds are not enabled, so that array is empty and an update that indexed it
    // would go out of bounds.
    ParticleBuffer b = MakeParticles(3);
    b.velocity[1] = Vector3f(1, 2, 3);
    RotationOverLifetimeModule::Update(*system.rotationOverLifetime, *system.settings, *system.runtime, b, 0, 3);
    SpeedRotationModule::Update(*system.speedRotation, *system.settings, *system.runtime, b, 0, 3);
    // The modules must not create the missing array either.
    EXPECT_EQ(b.rotationalSpeed.size(), 0u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(b.rotation[i], 0.0f);
    EXPECT_TRUE(Near(b.velocity[1], Vector3f(1, 2, 3)));
}
