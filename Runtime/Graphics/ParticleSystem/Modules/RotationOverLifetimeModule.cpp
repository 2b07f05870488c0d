/*
 * Adds a curve read at each particle's normalized age to its rotational speed, using the shared
 * curve loop, which picks one evaluation path for the whole range.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/RotationOverLifetimeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

RotationOverLifetimeModule::RotationOverLifetimeModule()
{
    // A default curve is 1 throughout, which here would add one radian per second.
    curve.scale = 0.0f;
}

void RotationOverLifetimeModule::Update(RotationOverLifetimeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                        ParticleBuffer& particles, size_t first, size_t end)
{
    if (!particles.hasRotationalSpeed)
        return;
    float* __restrict speed = particles.rotationalSpeed.data();
    ForEachCurveValue(
        module.curve, kParticleSaltRotationOverLifetime, particles, first, end, [&particles](size_t i) { return ParticleNormalizedAge(particles, i); },
        [speed](size_t i, float v) { speed[i] += FiniteOrZero(v); });
}
