#pragma once
// ParticleGradient: a particle colour source. A constant colour, a gradient, a random blend of
// two colours or a random blend of two gradients. Modules that colour many particles bake the
// gradients once per call (Bake) and look the baked tables up per particle.
#include "Runtime/Math/Gradient/Gradient.h"

#include <cstdint>

enum ParticleGradientMode : uint16_t
{
    kParticleGradientColor = 0,
    kParticleGradientGradient = 1,
    kParticleGradientRandomBetweenColors = 2,
    kParticleGradientRandomBetweenGradients = 3,
};

// The two baked tables of one ParticleGradient: the max gradient always, the min gradient in
// mode 3 only.
struct ParticleGradientTables
{
    GradientKeyTable max;
    GradientKeyTable min;
};

struct ParticleGradient
{
    Gradient maxGradient;       // modes 1 and 3
    Gradient minGradient;       // mode 3
    ColorRGBA32 minColor;       // mode 2
    ColorRGBA32 maxColor;       // modes 0 and 2
    uint16_t mode;

    // Opaque white throughout, mode 0.
    ParticleGradient();

    static void Bake(const ParticleGradient& gradient, ParticleGradientTables& tables);
    // The colour at time for the random byte r (0..255); a mode outside 0..2 blends the two
    // gradients.
    static ColorRGBA32 Evaluate(const ParticleGradient& gradient, float time, uint8_t r);
};

// a + ((b - a) * r) / 256 per channel (rounded down): r = 0 gives a, r = 255 nearly b.
inline ColorRGBA32 BlendParticleColor(ColorRGBA32 a, ColorRGBA32 b, uint32_t r)
{
    auto lane = [r](int x, int y) { return static_cast<unsigned char>(x + (((y - x) * static_cast<int>(r)) >> 8)); };
    return ColorRGBA32(lane(a.r, b.r), lane(a.g, b.g), lane(a.b, b.b), lane(a.a, b.a));
}

// A particle colour c modulated by a module colour m: (c * (m + 1)) / 256 per channel, so white
// leaves c unchanged.
inline ColorRGBA32 ModulateParticleColor(ColorRGBA32 c, ColorRGBA32 m)
{
    auto lane = [](unsigned x, unsigned y) { return static_cast<unsigned char>((x * (y + 1u)) >> 8); };
    return ColorRGBA32(lane(c.r, m.r), lane(c.g, m.g), lane(c.b, m.b), lane(c.a, m.a));
}

// The baked table's colour at time (clamped to [0, 1]; NaN counts as 0); opaque white for a
// table of fewer than two keys.
ColorRGBA32 EvaluateBakedGradient(const GradientKeyTable& table, float time);
// Both tables at time, the min table's colour blended toward the max table's by r.
ColorRGBA32 EvaluateBakedGradientPair(const ParticleGradientTables& tables, float time, uint8_t r);
