#pragma once
// SpeedSizeModule: the render size of each particle times a curve over its speed, mapped from
// the range (minimum, maximum) onto [0, 1] (the stored particle keeps its size).
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>

struct ParticleBuffer;

struct SpeedSizeModule : ParticleSystemModule
{
    ParticleCurve curve;    // size factor; 1 throughout by default
    float speedMin = 0.0f;  // units per second: maps to 0 (and below)
    float speedMax = 1.0f;  // maps to 1 (and above); a range of no width maps every speed to 0

    // sizes[i] *= max(0, curve at the speed parameter) for first..end-1 (a factor that is
    // not finite gives 0).
    static void Apply(SpeedSizeModule& module, const ParticleBuffer& particles, float* sizes, size_t first, size_t end);
};
