// The colour over lifetime and colour by speed modules: white leaves render colours, every
// gradient mode against the baked lookups (mode 3 with the particle's random byte), the speed
// range mapping, and the stored colours left alone.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorOverLifetimeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedColorModule.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ParticleModuleTest;

namespace
{
// A two-key gradient from a to b, opaque.
Gradient Ramp(ColorRGBA32 a, ColorRGBA32 b)
{
    Gradient g{};
    g.key[0].r = a.r, g.key[0].g = a.g, g.key[0].b = a.b, g.key[0].a = 255;
    g.key[1].r = b.r, g.key[1].g = b.g, g.key[1].b = b.b, g.key[1].a = 255;
    // Key times are 16-bit positions: 0 and 65535 put the two keys at the very ends, for colour
    // and alpha alike, so no stretch of the ramp is held flat.
    g.ctime[0] = g.atime[0] = 0;
    g.ctime[1] = g.atime[1] = 65535;
    g.m_NumColorKeys = g.m_NumAlphaKeys = 2;
    return g;
}

// Compares exactly, without a tolerance. Expected colours therefore have to go through the same
// lookup and modulate functions as the module, or a rounding step of 1 would fail the test.
bool Same(ColorRGBA32 a, ColorRGBA32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Rebuilds a particle's random byte outside the module: a sequence started from seed plus salt,
// then its first draw cut down to a byte. It has to stay in step with the module's own draw, since
// the random modes are compared exactly.
uint8_t RandomByte(uint32_t seed, uint32_t salt)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed + salt);
    return ParticleRandomSequence::ToByte(s.Next());
}

// Every mode of a gradient from black to white (min: red to green; colours blue and yellow).
ParticleGradient GradientOfMode(uint16_t mode)
{
    ParticleGradient g;
    // The two ramps and the two plain colours all differ, so a mode that read the wrong field
    // would give another colour. The alpha of 128 in maxColor also makes a change of alpha
    // visible.
    g.maxGradient = Ramp(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255));
    g.minGradient = Ramp(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255));
    g.minColor = ColorRGBA32(0, 0, 255, 255);
    g.maxColor = ColorRGBA32(255, 255, 0, 128);
    g.mode = mode;
    return g;
}

// The module colour a particle should get at parameter p with random byte r.
ColorRGBA32 ExpectedModuleColor(const ParticleGradient& g, float p, uint8_t r)
{
    // The two gradient modes are read from baked tables, as the module does, because a table
    // lookup need not round like a direct evaluation. The remaining modes have no gradient to look
    // up and go through Evaluate. The byte r plays no part in the single gradient lookup.
    ParticleGradientTables tables;
    ParticleGradient::Bake(g, tables);
    switch (g.mode)
    {
    case kParticleGradientGradient: return EvaluateBakedGradient(tables.max, p);
    case kParticleGradientRandomBetweenGradients: return EvaluateBakedGradientPair(tables, p, r);
    default: return ParticleGradient::Evaluate(g, p, r);
    }
}
}

TEST(ColorOverLifetimeModule, WhiteLeavesTheRenderColoursAndTheStoredOnes)
{
    ColorOverLifetimeModule module;
    ParticleBuffer b = MakeParticles(5);
    std::vector<ColorRGBA32> colors(5, ColorRGBA32(10, 20, 30, 40));
    for (size_t i = 0; i < 5; ++i)
        SetAge(b, i, float(i) / 4.0f);
    // The first call runs with the gradient as the module is constructed, the second with an
    // explicit white ramp. Both work on the same array, so the check after them covers the two
    // together.
    ColorOverLifetimeModule::Apply(module, b, colors.data(), 0, 5);
    module.gradient.maxGradient = Ramp(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255));
    module.gradient.mode = kParticleGradientGradient;
    ColorOverLifetimeModule::Apply(module, b, colors.data(), 0, 5);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(Same(colors[i], ColorRGBA32(10, 20, 30, 40))) << i;
        // Apply writes its result to the array passed in, not to the buffer: the stored colour
        // must still be the one MakeParticles gave.
        EXPECT_TRUE(Same(b.color[i], ColorRGBA32(200, 100, 50, 255))) << i;
    }
}

TEST(ColorOverLifetimeModule, EveryModeModulatesByTheGradientAtTheAge)
{
    for (uint16_t mode = 0; mode <= 3; ++mode)
    {
        SCOPED_TRACE(mode);
        ColorOverLifetimeModule module;
        module.gradient = GradientOfMode(mode);
        ParticleBuffer b = MakeParticles(7);
        std::vector<ColorRGBA32> colors(7, ColorRGBA32(255, 128, 64, 255));
        for (size_t i = 0; i < 7; ++i)
            SetAge(b, i, float(i) / 6.0f);
        // The range starts at 1, so particle 0 is outside it and must keep its colour exactly.
        ColorOverLifetimeModule::Apply(module, b, colors.data(), 1, 7);
        EXPECT_TRUE(Same(colors[0], ColorRGBA32(255, 128, 64, 255)));
        for (size_t i = 1; i < 7; ++i)
        {
            SCOPED_TRACE(i);
            // Ages are i / 6, so particle 3 reads the gradient at 0.5. The salt has to be the one
            // of this module; with another, the byte and so the colours of the random modes would
            // differ.
            const ColorRGBA32 m = ExpectedModuleColor(module.gradient, float(i) / 6.0f, RandomByte(b.randomSeed[i], kParticleSaltColorOverLifetime));
            EXPECT_TRUE(Same(colors[i], ModulateParticleColor(ColorRGBA32(255, 128, 64, 255), m)));
        }
    }
}

TEST(SpeedColorModule, SpeedFourOverTwoToSixReadsTheGradientAtHalf)
{
    SpeedColorModule module;
    module.gradient = GradientOfMode(kParticleGradientGradient);
    module.speedMin = 2.0f;
    module.speedMax = 6.0f;
    ParticleBuffer b = MakeParticles(1);
    // The length of the velocity is 4, which maps to (4 - 2) / (6 - 2) = 0.5.
    b.velocity[0] = Vector3f(0, 0, 4);
    ColorRGBA32 color(255, 255, 255, 255);
    SpeedColorModule::Apply(module, b, &color, 0, 1);
    // The byte can be 0 here because this mode does not use it.
    EXPECT_TRUE(Same(color, ExpectedModuleColor(module.gradient, 0.5f, 0)));
    // Ties the result to a plain number: halfway from black to white is 127.5. The comparison
    // above reads the same baked table and could not notice a wrong one.
    EXPECT_NEAR(color.r, 128, 1);
}

TEST(SpeedColorModule, EveryModeModulatesByTheGradientAtTheSpeed)
{
    for (uint16_t mode = 0; mode <= 3; ++mode)
    {
        SCOPED_TRACE(mode);
        SpeedColorModule module;
        module.gradient = GradientOfMode(mode);
        module.speedMin = 1.0f;
        module.speedMax = 5.0f;
        ParticleBuffer b = MakeParticles(8);
        std::vector<ColorRGBA32> colors(8, ColorRGBA32(90, 180, 255, 200));
        // The speed comes from animatedVelocity here and from velocity in the test above, so the
        // two together show that both count.
        for (size_t i = 0; i < 8; ++i)
            b.animatedVelocity[i] = Vector3f(float(i), 0, 0);
        SpeedColorModule::Apply(module, b, colors.data(), 0, 8);
        for (size_t i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            // With the range 1 to 5, speed 0 gives -0.25 and is clamped to 0, speed 3 gives 0.5,
            // and speeds 5 to 7 all end at 1. Both ends of the clamp are reached.
            const float s = std::clamp((float(i) - 1.0f) / 4.0f, 0.0f, 1.0f);
            const ColorRGBA32 m = ExpectedModuleColor(module.gradient, s, RandomByte(b.randomSeed[i], kParticleSaltColorBySpeed));
            EXPECT_TRUE(Same(colors[i], ModulateParticleColor(ColorRGBA32(90, 180, 255, 200), m)));
        }
    }
}
