#pragma once
// SpeedColorModule: the render colour of each particle modulated by a colour over its speed,
// mapped from the range (minimum, maximum) onto [0, 1] (the stored particle keeps its colour).
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>

struct ParticleBuffer;

struct SpeedColorModule : ParticleSystemModule
{
    ParticleGradient gradient;  // opaque white by default
    float speedMin = 0.0f;      // units per second: maps to 0 (and below)
    float speedMax = 1.0f;      // maps to 1 (and above); a range of no width maps every speed to 0

    // colors[i] = colors[i] modulated by the gradient at the speed parameter, for first..end-1.
    static void Apply(const SpeedColorModule& module, const ParticleBuffer& particles, ColorRGBA32* colors, size_t first, size_t end);
};
