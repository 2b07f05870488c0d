/*
 * Multiplies the caller's size array in place by a curve read at each particle's speed, so factors
 * already in the array are kept.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedSizeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

void SpeedSizeModule::Apply(SpeedSizeModule& module, const ParticleBuffer& particles, float* sizes, size_t first, size_t end)
{
    float scale, offset;
    ComputeSpeedRangeScaleOffset(module.speedMin, module.speedMax, scale, offset);
    float* __restrict out = sizes;
    // A size of 2 becomes 1 for a curve value of 0.5, and 0 for -0.5.
    ForEachCurveValue(
        module.curve, kParticleSaltSizeBySpeed, particles, first, end,
        [&particles, scale, offset](size_t i) { return ParticleSpeedParameter(particles, i, scale, offset); },
        [out](size_t i, float v) { out[i] *= v > 0.0f && v < kInfinity ? v : 0.0f; });
}
