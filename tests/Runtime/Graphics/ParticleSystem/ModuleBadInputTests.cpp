// Bad input through every module of this family at once: curves holding NaN or infinity on each
// evaluation path, particles with a zero or infinite start lifetime (age 0 / 0), dampen values
// outside 0..1. Nothing may crash, and no velocity, size, rotational speed or frame value may
// become NaN or infinite.
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace ParticleModuleTest;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each row poisons one curve through a different representation: a plain constant, a fitted line,
// keyframes, or a bad scale over keyframes that are themselves finite. The last row sets the scale
// after building the line, so that the line setup cannot overwrite it.
const CurveCase kPoisonCurves[] = {
    {"constant NaN", [](ParticleCurve& c) { c.scale = kNaN; }},
    {"constant infinity", [](ParticleCurve& c) { c.scale = kInf; }},
    {"constant minus infinity", [](ParticleCurve& c) { c.scale = -kInf; }},
    {"fitted line from NaN", [](ParticleCurve& c) { MakeLine(c, kNaN, 1.0f, true); }},
    {"fitted random lines to infinity", [](ParticleCurve& c) { MakeLine(c, 0.0f, kInf, true, kParticleCurveRandomBetweenCurves, 1.0f, kNaN); }},
    {"keyframe line to NaN", [](ParticleCurve& c) { MakeLine(c, 1.0f, kNaN, false); }},
    {"keyframe constants with infinity", [](ParticleCurve& c) { MakeConstants(c, -kInf, kInf); }},
    {"scale NaN on a fine line", [](ParticleCurve& c) { MakeLine(c, 0.0f, 1.0f, false); c.scale = kNaN; }},
};

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Particle 2 has a start lifetime of 0 (age 0 / 0), particle 4 an infinite one; the others are
// at ages across their life, moving.
ParticleBuffer BadParticles()
{
    // The rotational speed array stays empty until it is enabled, and ExpectAllFinite indexes it
    // for every particle, so enabling has to come before the modules run.
    ParticleBuffer b = MakeParticles(6);
    b.EnableRotationalSpeed();
    for (size_t i = 0; i < 6; ++i)
    {
        SetAge(b, i, float(i) / 6.0f);
        b.velocity[i] = Vector3f(float(i), 1.0f, -2.0f);
    }
    // These writes follow the loop so that SetAge cannot replace them. An age computed as (start -
    // remaining) / start would be 0 / 0 for particle 2 and infinity / infinity for particle 4, and
    // both are NaN.
    b.startLifetime[2] = b.lifetime[2] = 0.0f;
    b.startLifetime[4] = kInf;
    b.lifetime[4] = 1.0f;
    return b;
}

// Runs the updates, which write into the buffer, and then the Apply calls, which write into the
// caller's arrays. Those arrays need at least b.Count() elements. The Apply calls come last so
// that the speed-based ones read the velocities left by the final step.
void RunEveryModule(ParticleSystem& system, ParticleBuffer& b, float* sizes, float* frames, ColorRGBA32* colors)
{
    const size_t n = b.Count();
    // Repeating the step matters because velocity carries over: a bad value stored by one step
    // would be input to the next, and a force could build up over several calls.
    for (int step = 0; step < 3; ++step)
    {
        VelocityOverLifetimeModule::Update(*system.velocityOverLifetime, *system.settings, *system.runtime, b, 0, n);
        ForceOverLifetimeModule::Update(*system.forceOverLifetime, *system.settings, *system.runtime, b, 0, n, 0.02f);
        LimitVelocityModule::Update(*system.limitVelocity, *system.settings, *system.runtime, b, 0, n);
        RotationOverLifetimeModule::Update(*system.rotationOverLifetime, *system.settings, *system.runtime, b, 0, n);
        SpeedRotationModule::Update(*system.speedRotation, *system.settings, *system.runtime, b, 0, n);
    }
    ColorOverLifetimeModule::Apply(*system.colorOverLifetime, b, colors, 0, n);
    SpeedColorModule::Apply(*system.speedColor, b, colors, 0, n);
    SizeOverLifetimeModule::Apply(*system.sizeOverLifetime, b, sizes, 0, n);
    SpeedSizeModule::Apply(*system.speedSize, b, sizes, 0, n);
    TextureSheetModule::Apply(*system.textureSheet, b, frames, 0, n);
}

// Checks every particle, including the two with bad lifetimes. Sizes must also not be negative,
// and frames must lie in 0..1 with 1 excluded.
void ExpectAllFinite(const ParticleBuffer& b, const std::vector<float>& sizes, const std::vector<float>& frames)
{
    for (size_t i = 0; i < b.Count(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Finite(b.velocity[i]));
        EXPECT_TRUE(Finite(b.animatedVelocity[i]));
        EXPECT_TRUE(std::isfinite(b.rotationalSpeed[i]));
        EXPECT_TRUE(std::isfinite(sizes[i]));
        EXPECT_GE(sizes[i], 0.0f);
        // The frames need no separate isfinite check: a NaN fails both comparisons, and an
        // infinity fails one of them.
        EXPECT_GE(frames[i], 0.0f);
        EXPECT_LT(frames[i], 1.0f);
    }
}
}

TEST(ParticleModulesBadInput, CurvesWithNaNOrInfinityLeaveEveryValueFinite)
{
    for (const CurveCase& poison : kPoisonCurves)
    {
        // The two low bits of variant cover four combinations. Bit 0 drives the local space and
        // animation type settings, bit 1 the randomize, separate axes and random row settings.
        // Variant 3, for example, turns on all of them.
        for (uint8_t variant = 0; variant < 4; ++variant)
        {
            SCOPED_TRACE(poison.name);
            SCOPED_TRACE(int(variant));
            ParticleSystem system;
            system.settings->localSpace = variant & 1;
            system.runtime->emitterMatrix = QuarterTurnEmitter();
            // All curves are poisoned together, so the speed-driven modules also have to cope with
            // whatever the velocity, force and limit modules leave behind.
            for (ParticleCurve* c : {&system.velocityOverLifetime->x, &system.velocityOverLifetime->y, &system.velocityOverLifetime->z,
                                     &system.forceOverLifetime->x, &system.forceOverLifetime->y, &system.forceOverLifetime->z,
                                     &system.limitVelocity->x, &system.limitVelocity->y, &system.limitVelocity->z, &system.limitVelocity->magnitude,
                                     &system.sizeOverLifetime->curve, &system.speedSize->curve, &system.rotationOverLifetime->curve,
                                     &system.speedRotation->curve, &system.textureSheet->frameOverTime})
                poison.setup(*c);
            system.forceOverLifetime->randomize = variant & 2;
            system.limitVelocity->separateAxes = variant & 2;
            system.textureSheet->animationType = variant & 1;
            system.textureSheet->randomRow = variant & 2;
            system.textureSheet->cycles = 3.0f;
            system.speedSize->speedMax = system.speedRotation->speedMax = system.speedColor->speedMax = 10.0f;
            ParticleBuffer b = BadParticles();
            std::vector<float> sizes(b.Count(), 1.0f), frames(b.Count(), 0.0f);
            // The colours are only needed as output for the colour modules. Their channels are
            // integer bytes, which cannot hold NaN or infinity, so they are not checked
            // afterwards.
            std::vector<ColorRGBA32> colors(b.Count(), ColorRGBA32(1, 2, 3, 4));
            RunEveryModule(system, b, sizes.data(), frames.data(), colors.data());
            ExpectAllFinite(b, sizes, frames);
        }
    }
}

TEST(ParticleModulesBadInput, BadDampenSpeedRangesAndCyclesLeaveEveryValueFinite)
{
    // NaN needs its own entry because every ordered comparison with it is false, so a clamp
    // written with < and > can let it through, whereas the infinities and the finite values fall
    // to one side.
    const float dampens[] = {kNaN, kInf, -kInf, -5.0f, 7.0f};
    for (float dampen : dampens)
    {
        for (uint8_t separate : {0, 1})
        {
            SCOPED_TRACE(dampen);
            SCOPED_TRACE(int(separate));
            ParticleSystem system;
            system.limitVelocity->dampen = dampen;
            system.limitVelocity->separateAxes = separate;
            system.limitVelocity->magnitude.scale = system.limitVelocity->x.scale = 0.5f;
            // This line is what adds speed here, up to 3 in each step, which gives the 9 in the
            // bound below. Particle 5 starts as (5, 1, -2) with speed of about 5.48, so it may
            // reach about 14.48.
            MakeLine(system.velocityOverLifetime->x, 0.0f, 3.0f, true);
            // The line runs from 2 down to -1 and passes zero at two thirds of the life. Particle
            // 5, at age 5/6, would get -0.5, so the check for non-negative sizes has a real case
            // to catch.
            MakeLine(system.sizeOverLifetime->curve, 2.0f, -1.0f, false);
            system.speedSize->speedMin = kNaN;
            system.speedRotation->speedMax = kInf;
            // Equal ends make the speed range zero wide, so mapping a speed into it would divide
            // by zero.
            system.speedColor->speedMin = system.speedColor->speedMax = 3.0f;
            system.textureSheet->cycles = kNaN;
            ParticleBuffer b = BadParticles();
            std::vector<float> sizes(b.Count(), 1.0f), frames(b.Count(), 0.0f);
            std::vector<ColorRGBA32> colors(b.Count(), ColorRGBA32(1, 2, 3, 4));
            RunEveryModule(system, b, sizes.data(), frames.data(), colors.data());
            ExpectAllFinite(b, sizes, frames);
            // Limits still hold the speed: dampen is held to 0..1, so the speed never grows beyond what the
            // velocity module adds (up to 3 in each of the three steps).
            for (size_t i = 0; i < b.Count(); ++i)
                EXPECT_LE(Magnitude(b.velocity[i] + b.animatedVelocity[i]), Magnitude(Vector3f(float(i), 1, -2)) + 9.0f + 1e-3f) << i;
        }
    }
}
