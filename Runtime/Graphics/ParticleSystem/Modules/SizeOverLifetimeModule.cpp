/*
 * Multiplies the caller's size array in place by a curve over normalized age.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SizeOverLifetimeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

void SizeOverLifetimeModule::Apply(SizeOverLifetimeModule& module, const ParticleBuffer& particles, float* sizes, size_t first, size_t end)
{
    float* __restrict out = sizes;
    // NaN fails the first comparison, so it gives 0 just as negatives and infinity do.
    ForEachCurveValue(
        module.curve, kParticleSaltSizeOverLifetime, particles, first, end, [&particles](size_t i) { return ParticleNormalizedAge(particles, i); },
        [out](size_t i, float v) { out[i] *= v > 0.0f && v < kInfinity ? v : 0.0f; });
}
