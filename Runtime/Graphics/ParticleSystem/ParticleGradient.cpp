/*
 * Resolves a particle's colour from a constant, a gradient or a random blend, by two routes.
 * Evaluate reads the source gradients directly on each call. The table route needs Bake first,
 * after which the lookups use only the tables and integer key times from 0 to 65535.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"

#include <algorithm>

namespace
{
void SetWhite(Gradient& gradient)
{
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        gradient.key[i] = ColorRGBA32(255, 255, 255, 255);
        gradient.ctime[i] = 0;
        gradient.atime[i] = 0;
    }
    gradient.ctime[1] = gradient.atime[1] = 65535;
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = 2;
}
}

ParticleGradient::ParticleGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), mode(kParticleGradientColor)
{
    SetWhite(maxGradient);
    SetWhite(minGradient);
}

void ParticleGradient::Bake(const ParticleGradient& gradient, ParticleGradientTables& tables)
{
    Gradient::BakeColorKeys(gradient.maxGradient, tables.max);
    // In other modes tables.min is left unwritten, so the pair lookup must follow a bake in mode
    // 3.
    if (gradient.mode == kParticleGradientRandomBetweenGradients)
        Gradient::BakeColorKeys(gradient.minGradient, tables.min);
}

ColorRGBA32 ParticleGradient::Evaluate(const ParticleGradient& gradient, float time, uint8_t r)
{
    switch (gradient.mode)
    {
    case kParticleGradientColor:
        return gradient.maxColor;
    case kParticleGradientGradient:
    {
        ColorRGBA32 c;
        Gradient::Evaluate(c, gradient.maxGradient, time);
        return c;
    }
    case kParticleGradientRandomBetweenColors:
        return BlendParticleColor(gradient.minColor, gradient.maxColor, r);
    default:
    {
        ColorRGBA32 lo, hi;
        Gradient::Evaluate(lo, gradient.minGradient, time);
        Gradient::Evaluate(hi, gradient.maxGradient, time);
        return BlendParticleColor(lo, hi, r);
    }
    }
}

ColorRGBA32 EvaluateBakedGradient(const GradientKeyTable& table, float time)
{
    const int count = std::min<int>(table.count, GradientKeyTable::kMaxKeys);
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    // The negated test also catches NaN, which std::min would pass on to an undefined integer
    // conversion.
    if (!(time > 0.0f))
        time = 0.0f;
    uint32_t t = static_cast<uint32_t>(std::min(time, 1.0f) * 65535.0f + 0.5f);
    // Times outside the keys hold the end colours, and the unsigned subtraction below cannot wrap.
    t = std::clamp(t, table.times[0], table.times[count - 1]);
    int k = 1;
    while (k < count - 1 && table.times[k] < t)
        ++k;
    // inverseSpans[k] is 2^24 over the span from key k - 1 to key k: an 8-bit weight.
    const uint32_t weight = std::min<uint32_t>(((t - table.times[k - 1]) * table.inverseSpans[k]) >> 16, 255u);
    // With keys at 0 and 65535 and an inverse span of 256, time 0.5 gives t = 32768 and weight
    // 128.
    return BlendParticleColor(table.colours[k - 1], table.colours[k], weight);
}

ColorRGBA32 EvaluateBakedGradientPair(const ParticleGradientTables& tables, float time, uint8_t r)
{
    return BlendParticleColor(EvaluateBakedGradient(tables.min, time), EvaluateBakedGradient(tables.max, time), r);
}
