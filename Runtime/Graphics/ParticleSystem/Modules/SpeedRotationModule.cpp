/*
 * Reads a curve at each particle's speed, taken from velocity plus animated velocity as they stand
 * at the call, and adds the value to the rotational speed.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SpeedRotationModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

SpeedRotationModule::SpeedRotationModule()
{
    curve.scale = 0.0f;
}

void SpeedRotationModule::Update(SpeedRotationModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                 ParticleBuffer& particles, size_t first, size_t end)
{
    if (!particles.hasRotationalSpeed)
        return;
    float scale, offset;
    // The range becomes one multiply and add per particle: for 2 to 6, scale 0.25 and offset -0.5
    // put speed 3 at 0.25.
    ComputeSpeedRangeScaleOffset(module.speedMin, module.speedMax, scale, offset);
    float* __restrict speed = particles.rotationalSpeed.data();
    ForEachCurveValue(
        module.curve, kParticleSaltRotationBySpeed, particles, first, end,
        [&particles, scale, offset](size_t i) { return ParticleSpeedParameter(particles, i, scale, offset); },
        [speed](size_t i, float v) { speed[i] += FiniteOrZero(v); });
}
