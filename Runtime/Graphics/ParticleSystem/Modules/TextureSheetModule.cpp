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

namespace
{
// How the frame curve is read, chosen once per call; each gives what ParticleCurve::Evaluate
// gives for that curve.
enum FrameCurveKind
{
    kFrameConstant,     // mode 0 (and modes outside 0..3): the scale
    kFrameFitted,       // modes 1 and 2, fitted: r * fitted max + (1 - r) * fitted min
    kFrameGeneral,      // the rest: ParticleCurve::Evaluate
};

FrameCurveKind ChooseFrameCurveKind(const ParticleCurve& c)
{
    if (c.mode == kParticleCurveCurve || c.mode == kParticleCurveRandomBetweenCurves)
        return c.fitted ? kFrameFitted : kFrameGeneral;
    return c.mode == kParticleCurveRandomBetweenConstants ? kFrameGeneral : kFrameConstant;
}

struct RowLayout
{
    bool singleRow;
    bool randomRow;
    float rowHeight;    // 1 / tiles down, in frame units
    float down;         // tiles down, at least 1
    float fixedBase;    // the fixed row's first frame value
};

template<FrameCurveKind Kind>
void WriteFrames(ParticleCurve& curve, float cycles, const RowLayout& layout, const ParticleBuffer& particles, float* __restrict out, size_t first, size_t end)
{
    const FittedPair pieces(curve);
    const float scale = curve.scale;
    for (size_t i = first; i < end; ++i)
    {
        const float t = ParticleNormalizedAge(particles, i);
        float position;
        if (Kind == kFrameConstant)
            position = scale;
        else
        {
            const float r = ParticleModuleRandom(particles.randomSeed[i], kParticleSaltTextureSheetFrame);
            position = Kind == kFrameFitted ? pieces.Blend(t, r) : curve.Evaluate(t, r);
        }
        const float phase = FramePhase(cycles * position);
        if (!layout.singleRow)
        {
            out[i] = phase;
            continue;
        }
        float base = layout.fixedBase;
        if (layout.randomRow)
            base = layout.rowHeight * std::floor(layout.down * ParticleModuleRandom(particles.randomSeed[i], kParticleSaltTextureSheetRow));
        const float frame = base * (1.0f - phase) + (base + layout.rowHeight) * phase;
        out[i] = frame < 1.0f ? frame : kBelowOne;
    }
}
}

void TextureSheetModule::Apply(TextureSheetModule& module, const ParticleBuffer& particles, float* frames, size_t first, size_t end)
{
    if (module.animationType != kWholeSheet && module.animationType != kSingleRow)
        return;
    RowLayout layout;
    layout.singleRow = module.animationType == kSingleRow;
    layout.randomRow = module.randomRow != 0;
    // Counts below 1 would divide by zero: they count as one tile.
    const float across = static_cast<float>(AtLeastOneTile(module.tilesX));
    layout.down = static_cast<float>(AtLeastOneTile(module.tilesY));
    layout.rowHeight = across * (1.0f / (across * layout.down));
    float fixedRow = std::floor(static_cast<float>(module.rowIndex) * layout.rowHeight * layout.down);
    fixedRow = fixedRow > 0.0f ? (fixedRow < layout.down - 1.0f ? fixedRow : layout.down - 1.0f) : 0.0f;
    layout.fixedBase = layout.rowHeight * fixedRow;

    ParticleCurve& curve = module.frameOverTime;
    switch (ChooseFrameCurveKind(curve))
    {
    case kFrameConstant: WriteFrames<kFrameConstant>(curve, module.cycles, layout, particles, frames, first, end); return;
    case kFrameFitted: WriteFrames<kFrameFitted>(curve, module.cycles, layout, particles, frames, first, end); return;
    default: WriteFrames<kFrameGeneral>(curve, module.cycles, layout, particles, frames, first, end); return;
    }
}

void TextureSheetModule::GetTiles(const TextureSheetModule& module, int32_t& tilesX, int32_t& tilesY)
{
    tilesX = AtLeastOneTile(module.tilesX);
    tilesY = AtLeastOneTile(module.tilesY);
}
