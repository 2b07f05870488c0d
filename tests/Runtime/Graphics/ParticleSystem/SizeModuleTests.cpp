// The size over lifetime and size by speed modules: every curve path against the curve with the
// particle's own random number, a curve that goes negative giving size 0, the speed range
// mapping (beyond both ends and a range of no width), and the stored sizes left alone.
#include "Runtime/Graphics/ParticleSystem/Modules/SizeOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedSizeModule.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ParticleModuleTest;

namespace
{
// Both modules are run over this table. Several entries give negative values, for part of the
// range or all of it, so that holding at 0 is tried on more than one curve path.
const CurveCase kSizeCurves[] = {
    {"constant 2", [](ParticleCurve& c) { c.scale = 2.0f; }},
    {"constant -1", [](ParticleCurve& c) { c.scale = -1.0f; }},
    {"single-piece line through zero", [](ParticleCurve& c) { MakeLine(c, 1.0f, -1.0f, true); }},
    {"two-piece random lines", [](ParticleCurve& c) { MakeLine(c, 2.0f, 0.5f, true, kParticleCurveRandomBetweenCurves, -1.0f, 3.0f); }},
    {"keyframe line through zero", [](ParticleCurve& c) { MakeLine(c, -1.0f, 2.0f, false); }},
    {"keyframe between constants", [](ParticleCurve& c) { MakeConstants(c, -0.5f, 1.5f); }},
};
}

TEST(SizeOverLifetimeModule, ScalesTheRenderSizesByTheCurveNeverBelowZero)
{
    for (const CurveCase& test : kSizeCurves)
    {
        SCOPED_TRACE(test.name);
        SizeOverLifetimeModule module;
        test.setup(module.curve);
        ParticleBuffer b = MakeParticles(9);
        // The starting size 3 makes the scaling visible: the constant 2 must give 6, and the
        // constant -1 must give 0 rather than -3.
        std::vector<float> sizes(9, 3.0f);
        for (size_t i = 0; i < 9; ++i)
            SetAge(b, i, float(i) / 8.0f);
        // The range starts at 1, so the first entry lies outside it and must keep its 3.
        SizeOverLifetimeModule::Apply(module, b, sizes.data(), 1, 9);
        EXPECT_EQ(sizes[0], 3.0f);
        for (size_t i = 1; i < 9; ++i)
        {
            SCOPED_TRACE(i);
            // Ages are eighths from 0 to 1. On the line from 1 to -1, age 6/8 gives -0.5, which
            // the next check holds to 0 before scaling.
            const float v = Expected(module.curve, float(i) / 8.0f, Randoms(b.randomSeed[i], kParticleSaltSizeOverLifetime).x);
            EXPECT_NEAR(sizes[i], 3.0f * std::max(0.0f, v), 1e-4f);
            EXPECT_GE(sizes[i], 0.0f);
            // Only the caller's array is scaled. If the stored size changed too, the next call
            // would scale a size that had been scaled already.
            EXPECT_EQ(b.size[i], 1.0f);
        }
    }
}

TEST(SpeedSizeModule, ReadsTheCurveAtTheSpeedWithinTheRange)
{
    struct Case
    {
        const char* name;
        float speedMin, speedMax;
        Vector3f velocity, animated;
        float expected;     // the line 1 -> 3 at the speed parameter
    };
    // The speed is the length of velocity plus animated velocity: (3, 0, 0) and (0, 4, 0) make 5,
    // which is 0.5 of the range 0 to 10 and reads 2 on the line. In the last case the range has no
    // width, so dividing by it must be avoided; speed 7 still reads the start of the line.
    const Case cases[] = {
        {"speed 20 over (0, 10) reads 1", 0.0f, 10.0f, Vector3f(0, 20, 0), Vector3f::zero, 3.0f},
        {"at rest reads 0", 0.0f, 10.0f, Vector3f::zero, Vector3f::zero, 1.0f},
        {"speed 5 with the animated velocity reads 0.5", 0.0f, 10.0f, Vector3f(3, 0, 0), Vector3f(0, 4, 0), 2.0f},
        {"below the minimum reads 0", 4.0f, 8.0f, Vector3f(1, 0, 0), Vector3f::zero, 1.0f},
        {"minimum = maximum reads 0", 5.0f, 5.0f, Vector3f(0, 0, 7), Vector3f::zero, 1.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SpeedSizeModule module;
        MakeLine(module.curve, 1.0f, 3.0f, true);
        module.speedMin = test.speedMin;
        module.speedMax = test.speedMax;
        ParticleBuffer b = MakeParticles(1);
        b.velocity[0] = test.velocity;
        b.animatedVelocity[0] = test.animated;
        // Starting from 2 shows that the curve value is a factor: speed 20 is held to parameter 1,
        // reads 3 and gives 6.
        float size = 2.0f;
        SpeedSizeModule::Apply(module, b, &size, 0, 1);
        EXPECT_NEAR(size, 2.0f * test.expected, 1e-4f);
    }
}

TEST(SpeedSizeModule, EveryCurvePathNeverBelowZero)
{
    for (const CurveCase& test : kSizeCurves)
    {
        SCOPED_TRACE(test.name);
        SpeedSizeModule module;
        test.setup(module.curve);
        // Only the maximum is set. The expected parameter i / 8 therefore depends on the default
        // minimum being 0; another default would shift all the expected values.
        module.speedMax = 8.0f;
        ParticleBuffer b = MakeParticles(9);
        std::vector<float> sizes(9, 1.0f);
        for (size_t i = 0; i < 9; ++i)
            b.velocity[i] = Vector3f(float(i), 0, 0);
        SpeedSizeModule::Apply(module, b, sizes.data(), 0, 9);
        for (size_t i = 0; i < 9; ++i)
        {
            SCOPED_TRACE(i);
            // The salt differs from the one for size over lifetime, so the two modules' random
            // numbers are drawn separately from the same particle seed.
            const float v = Expected(module.curve, float(i) / 8.0f, Randoms(b.randomSeed[i], kParticleSaltSizeBySpeed).x);
            EXPECT_NEAR(sizes[i], std::max(0.0f, v), 1e-4f);
        }
    }
}
