#include "Runtime/Graphics/ParticleSystem/Modules/TextureSheetModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

#include <cmath>

namespace
{
// The largest float below 1: a tiny negative position rounds f - floor(f) up to 1.
constexpr float kBelowOne = 0.99999994f;

// f - floor(f) held to [0, 1); NaN and infinity give 0.
float FramePhase(float f)
{
    const float phase = f - std::floor(f);
    if (!(phase >= 0.0f))
        return 0.0f;
    return phase < 1.0f ? phase : kBelowOne;
}

int32_t AtLeastOneTile(int32_t n)
{
    return n > 1 ? n : 1;
}
}

TextureSheetModule::TextureSheetModule()
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = 1.0f;
    // A fitted single curve evaluates r * max + (1 - r) * min: both hold the line.
    frameOverTime.maxCurve.Assign(keys, keys + 2);
    frameOverTime.minCurve.Assign(keys, keys + 2);
    frameOverTime.mode = kParticleCurveCurve;
    const bool fitted = TwoPieceCubic::Fit(frameOverTime.fittedMax, frameOverTime.maxCurve, frameOverTime.scale) &&
                        TwoPieceCubic::Fit(frameOverTime.fittedMin, frameOverTime.minCurve, frameOverTime.scale);
    frameOverTime.fitted = fitted ? 1 : 0;
}

void TextureSheetModule::Apply(TextureSheetModule& module, const ParticleBuffer& particles, float* frames, size_t first, size_t end)
{
    if (module.animationType != kWholeSheet && module.animationType != kSingleRow)
        return;
    float* __restrict out = frames;
    ParticleCurve& curve = module.frameOverTime;
    const float cycles = module.cycles;
    if (module.animationType == kWholeSheet)
    {
        for (size_t i = first; i < end; ++i)
        {
            const float t = ParticleNormalizedAge(particles, i);
            const float r = ParticleModuleRandom(particles.randomSeed[i], kParticleSaltTextureSheetFrame);
            out[i] = FramePhase(cycles * curve.Evaluate(t, r));
        }
        return;
    }

    // Counts below 1 would divide by zero: they count as one tile.
    const float across = static_cast<float>(AtLeastOneTile(module.tilesX));
    const float down = static_cast<float>(AtLeastOneTile(module.tilesY));
    const float rowHeight = across * (1.0f / (across * down));
    float fixedRow = std::floor(static_cast<float>(module.rowIndex) * rowHeight * down);
    fixedRow = fixedRow > 0.0f ? (fixedRow < down - 1.0f ? fixedRow : down - 1.0f) : 0.0f;
    const float fixedBase = rowHeight * fixedRow;
    const bool randomRow = module.randomRow != 0;
    for (size_t i = first; i < end; ++i)
    {
        const float t = ParticleNormalizedAge(particles, i);
        const float r = ParticleModuleRandom(particles.randomSeed[i], kParticleSaltTextureSheetFrame);
        const float phase = FramePhase(cycles * curve.Evaluate(t, r));
        float base = fixedBase;
        if (randomRow)
            base = rowHeight * std::floor(down * ParticleModuleRandom(particles.randomSeed[i], kParticleSaltTextureSheetRow));
        const float frame = base * (1.0f - phase) + (base + rowHeight) * phase;
        out[i] = frame < 1.0f ? frame : kBelowOne;
    }
}

void TextureSheetModule::GetTiles(const TextureSheetModule& module, int32_t& tilesX, int32_t& tilesY)
{
    tilesX = AtLeastOneTile(module.tilesX);
    tilesY = AtLeastOneTile(module.tilesY);
}
