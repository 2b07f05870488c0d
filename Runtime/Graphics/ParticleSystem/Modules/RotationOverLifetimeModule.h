#pragma once
// RotationOverLifetimeModule: an angular speed from a curve over each particle's normalized
// age, added to the rotational speed in every step (which the step clears first).
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>

struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

struct RotationOverLifetimeModule : ParticleSystemModule
{
    ParticleCurve curve;    // radians per second; 0 by default

    RotationOverLifetimeModule();

    // Rotational speeds of first..end-1 += the curve's value (a non-finite value adds nothing);
    // nothing when the buffer keeps no rotational speeds.
    static void Update(RotationOverLifetimeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       ParticleBuffer& particles, size_t first, size_t end);
};
