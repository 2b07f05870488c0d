// Particle gradients: the four evaluation modes, the byte blend, colour modulation, the baked
// lookup against the gradient's own evaluation, and the module-support arithmetic (speed range
// mapping, space transforms).
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// Builds gradients from short key lists and compares the colours they give, directly and through
// baked tables, with values that can be worked out by hand. MakeGradient fills one shared key
// array from two lists: colour keys set r, g and b, alpha keys set a, and each list has its own
// times, where 65535 stands for 1. Entry i may therefore hold a colour and an alpha that belong to
// different times. Bake has to run before the table lookups, which are then held against
// Gradient::Evaluate and BlendParticleColor. The last tests cover the speed mapping and the
// matrices between world and emitter space.
Gradient MakeGradient(std::initializer_list<std::pair<uint16_t, ColorRGBA32>> colorKeys, std::initializer_list<std::pair<uint16_t, uint8_t>> alphaKeys)
{
    Gradient g{};
    int i = 0;
    for (const auto& [time, color] : colorKeys)
    {
        g.key[i].r = color.r;
        g.key[i].g = color.g;
        g.key[i].b = color.b;
        g.ctime[i++] = time;
    }
    g.m_NumColorKeys = static_cast<uint8_t>(i);
    int j = 0;
    for (const auto& [time, alpha] : alphaKeys)
    {
        g.key[j].a = alpha;
        g.atime[j++] = time;
    }
    g.m_NumAlphaKeys = static_cast<uint8_t>(j);
    return g;
}

::testing::AssertionResult ColorsNear(ColorRGBA32 a, ColorRGBA32 b, int tolerance)
{
    // The byte channels are promoted to int before the subtraction, so a negative difference does
    // not wrap around.
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // Cast to int so that the channels print as numbers rather than characters.
    return ::testing::AssertionFailure() << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a) << ") vs (" << int(b.r) << ","
                                         << int(b.g) << "," << int(b.b) << "," << int(b.a) << ")";
}

const ColorRGBA32 kRed(255, 0, 0, 255), kBlue(0, 0, 255, 128), kGreen(10, 200, 30, 40);
}

TEST(ParticleGradient, EvaluatesEachMode)
{
    ParticleGradient g;
    g.minColor = kGreen;
    g.maxColor = kRed;
    g.maxGradient = MakeGradient({{0, kRed}, {65535, kBlue}}, {{0, 255}, {65535, 128}});
    g.minGradient = MakeGradient({{0, kGreen}, {65535, kGreen}}, {{0, 40}, {65535, 40}});

    g.mode = kParticleGradientColor;
    // The 77 must have no effect in the two modes without a random choice, even though the minimum
    // colour differs.
    EXPECT_EQ(ParticleGradient::Evaluate(g, 0.5f, 77), kRed);
    g.mode = kParticleGradientGradient;
    ColorRGBA32 mid;
    Gradient::Evaluate(mid, g.maxGradient, 0.5f);
    EXPECT_EQ(ParticleGradient::Evaluate(g, 0.5f, 77), mid);
    g.mode = kParticleGradientRandomBetweenColors;
    EXPECT_EQ(ParticleGradient::Evaluate(g, 0.5f, 0), kGreen);
    // The random byte weighs in 256ths, so 255 stops just short of the maximum: red goes from 10
    // to 10 + floor(245 * 255 / 256) = 254, hence the tolerance of 1. A byte of 0 gives the
    // minimum exactly.
    EXPECT_TRUE(ColorsNear(ParticleGradient::Evaluate(g, 0.5f, 255), kRed, 1));
    g.mode = kParticleGradientRandomBetweenGradients;
    EXPECT_EQ(ParticleGradient::Evaluate(g, 0.0f, 0), kGreen);
    EXPECT_TRUE(ColorsNear(ParticleGradient::Evaluate(g, 1.0f, 255), kBlue, 1));
}

TEST(ParticleGradient, BlendAndModulatePerChannel)
{
    // Steps of 15 and 17 both divide 255, so each loop reaches 0 and 255 exactly.
    for (int a = 0; a < 256; a += 15)
        for (int b = 0; b < 256; b += 17)
            for (int r : {0, 1, 128, 255})
            {
                const ColorRGBA32 ca(a, b, 255 - a, 255 - b), cb(b, a, 255 - b, 255 - a);
                // Rounding down matters for falling channels: from 255 to 0 with r = 1 the change
                // is floor(-0.996) = -1, giving 254, where cutting off the fraction would leave
                // 255.
                const ColorRGBA32 out = BlendParticleColor(ca, cb, r);
                // The blend rounds down: a + floor((b - a) * r / 256).
                auto expect = [r](int x, int y) { return x + static_cast<int>(std::floor((y - x) * r / 256.0)); };
                ASSERT_EQ(out.r, expect(ca.r, cb.r));
                ASSERT_EQ(out.g, expect(ca.g, cb.g));
                ASSERT_EQ(out.a, expect(ca.a, cb.a));
                // White leaves every colour as it is.
                ASSERT_EQ(ModulateParticleColor(ca, ColorRGBA32(255, 255, 255, 255)), ca);
            }
    // Green is 100 * 127 / 255 = 49.8 and has to come out as 50, not 49. A zero channel gives 0
    // and a full one keeps the other colour's value.
    EXPECT_EQ(ModulateParticleColor(ColorRGBA32(200, 100, 50, 255), ColorRGBA32(0, 127, 255, 0)), ColorRGBA32(0, 50, 50, 0));
}

TEST(ParticleGradient, BakedLookupFollowsTheGradient)
{
    ParticleGradient g;
    g.mode = kParticleGradientRandomBetweenGradients;
    g.maxGradient = MakeGradient({{0, kRed}, {20000, kGreen}, {65535, kBlue}}, {{0, 255}, {40000, 0}, {65535, 200}});
    g.minGradient = MakeGradient({{0, kBlue}, {65535, kGreen}}, {{0, 10}, {65535, 250}});
    ParticleGradientTables tables;
    ParticleGradient::Bake(g, tables);
    // The table merges colour and alpha times into one list: 0, 20000, 40000 and 65535, with the
    // shared ends counted once.
    EXPECT_EQ(tables.max.count, 4);
    // Runs from -0.02 to 1.02, so times just outside the gradient are compared as well.
    for (int i = -2; i <= 102; ++i)
    {
        const float t = i / 100.0f;
        ColorRGBA32 hi, lo;
        Gradient::Evaluate(hi, g.maxGradient, t);
        Gradient::Evaluate(lo, g.minGradient, t);
        EXPECT_TRUE(ColorsNear(EvaluateBakedGradient(tables.max, t), hi, 2)) << t;
        // A random byte of 0 has to give the minimum table's colour exactly, hence the tolerance
        // of 0.
        EXPECT_TRUE(ColorsNear(EvaluateBakedGradientPair(tables, t, 0), EvaluateBakedGradient(tables.min, t), 0)) << t;
        EXPECT_TRUE(ColorsNear(EvaluateBakedGradientPair(tables, t, 200), BlendParticleColor(lo, hi, 200), 2)) << t;
    }
    // A NaN time reads as 0; a table of fewer than two keys gives white.
    EXPECT_EQ(EvaluateBakedGradient(tables.max, std::numeric_limits<float>::quiet_NaN()), EvaluateBakedGradient(tables.max, 0.0f));
    GradientKeyTable empty{};
    EXPECT_EQ(EvaluateBakedGradient(empty, 0.5f), ColorRGBA32(255, 255, 255, 255));
}

TEST(ParticleModuleSupport, SpeedRangeMapsMinimumToZeroAndMaximumToOne)
{
    float scale, offset;
    // scale = 1 / (6 - 2) = 0.25 and offset = -2 * 0.25 = -0.5, so a speed of 4 maps to 0.5.
    ComputeSpeedRangeScaleOffset(2.0f, 6.0f, scale, offset);
    EXPECT_EQ(scale, 0.25f);
    EXPECT_EQ(offset, -0.5f);
    // No width: a finite mapping instead of a division by zero.
    const float degenerate[][2] = {{3.0f, 3.0f}, {0.0f, 0.0f}, {1.0f, std::numeric_limits<float>::infinity()}, {std::nanf(""), 1.0f}};
    for (const auto& range : degenerate)
    {
        ComputeSpeedRangeScaleOffset(range[0], range[1], scale, offset);
        EXPECT_TRUE(std::isfinite(scale));
        EXPECT_TRUE(std::isfinite(offset));
    }
}

TEST(ParticleModuleSupport, SpaceTransformsOnlyWhenTheSpacesDiffer)
{
    Matrix4x4f emitter;
    // A turn of 45 degrees about y plus a move, so a matrix used in place of its inverse would not
    // go unnoticed.
    emitter.SetTR(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    struct Case
    {
        bool fromWorld, moduleWorld, expected;
    };
    const Case cases[] = {{true, true, false}, {false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromWorld << c.moduleWorld);
        Matrix4x4f toSystem, toModule;
        EXPECT_EQ(GetSpaceTransforms(toSystem, toModule, c.fromWorld, c.moduleWorld, emitter), c.expected);
        Matrix4x4f product;
        // The two matrices have to undo each other, whichever of them is the emitter's.
        MultiplyMatrices3x4(toSystem, toModule, product);
        EXPECT_TRUE(CompareMatricesApproximately(product, Matrix4x4f::identity, 1e-5f));
        if (!c.expected)
        {
            EXPECT_TRUE(CompareMatricesApproximately(toSystem, Matrix4x4f::identity, 1e-7f));
        }
        else
            EXPECT_TRUE(CompareMatricesApproximately(c.fromWorld ? toSystem : toModule, emitter, 1e-6f));
        Matrix4x4f single;
        // The single form has to return the same matrix as toSystem above.
        EXPECT_EQ(GetSpaceTransform(single, c.fromWorld, c.moduleWorld, emitter), c.expected);
        EXPECT_TRUE(CompareMatricesApproximately(single, toSystem, 1e-6f));
    }
}
