#include "Runtime/Graphics/ParticleSystem/Modules/SpeedColorModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

void SpeedColorModule::Apply(const SpeedColorModule& module, const ParticleBuffer& particles, ColorRGBA32* colors, size_t first, size_t end)
{
    float scale, offset;
    ComputeSpeedRangeScaleOffset(module.speedMin, module.speedMax, scale, offset);
    // The baked lookups clamp to [0, 1] themselves; the clamped parameter gives them the same.
    ModulateByGradient(module.gradient, kParticleSaltColorBySpeed, particles, colors, first, end,
                       [&particles, scale, offset](size_t i) { return ParticleSpeedParameter(particles, i, scale, offset); });
}
