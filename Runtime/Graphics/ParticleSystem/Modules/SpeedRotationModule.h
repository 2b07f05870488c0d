#pragma once
// SpeedRotationModule: an angular speed from a curve over each particle's speed, mapped from
// the range (minimum, maximum) onto [0, 1], added to the rotational speed in every step.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>

struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

struct SpeedRotationModule : ParticleSystemModule
{
    ParticleCurve curve;    // radians per second; 0 by default
    float speedMin = 0.0f;  // units per second: maps to 0 (and below)
    float speedMax = 1.0f;  // maps to 1 (and above); a range of no width maps every speed to 0

    SpeedRotationModule();

    // Rotational speeds of first..end-1 += the curve's value (a non-finite value adds nothing);
    // nothing when the buffer keeps no rotational speeds.
    static void Update(SpeedRotationModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& particles,
                       size_t first, size_t end);
};
