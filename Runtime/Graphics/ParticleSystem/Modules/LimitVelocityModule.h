#pragma once
// LimitVelocityModule: damps the part of a particle's speed above a limit, on the speed as a
// whole (the magnitude curve) or per axis (three curves, in the module's space). Only the excess
// is damped: with dampen 1 the speed is held to the limit in one step.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

struct LimitVelocityModule : ParticleSystemModule
{
    ParticleCurve x, y, z;          // per-axis limits, units per second
    ParticleCurve magnitude;        // limit of the whole speed
    uint8_t inWorldSpace = 0;       // the per-axis limits are world axes
    uint8_t separateAxes = 0;
    float dampen = 1.0f;            // share of the excess removed per step, 0..1

    // Limits of 1 throughout (the curves' default), dampen 1.
    LimitVelocityModule() = default;

    // On V = velocity + animated velocity of first..end-1; the velocity becomes the limited V
    // minus the animated velocity. A dampen outside 0..1 is held to it (NaN counts as 0) and a
    // negative limit counts as 0;
    // a limit that is not a number limits nothing.
    static void Update(LimitVelocityModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& particles,
                       size_t first, size_t end);
};
