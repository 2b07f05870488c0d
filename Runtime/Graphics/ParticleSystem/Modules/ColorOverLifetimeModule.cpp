/*
 * Tints a range of an output colour array by a gradient, looked up at each particle's normalized
 * age, while the particles are only read.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ColorOverLifetimeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"

void ColorOverLifetimeModule::Apply(const ColorOverLifetimeModule& module, const ParticleBuffer& particles, ColorRGBA32* colors, size_t first, size_t end)
{
    ModulateByGradient(module.gradient, kParticleSaltColorOverLifetime, particles, colors, first, end,
                       [&particles](size_t i) { return ParticleNormalizedAge(particles, i); });
}
