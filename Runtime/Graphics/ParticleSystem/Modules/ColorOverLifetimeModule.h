#pragma once
// ColorOverLifetimeModule: the render colour of each particle modulated by a colour over its
// normalized age (the stored particle keeps its colour).
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>

struct ParticleBuffer;

struct ColorOverLifetimeModule : ParticleSystemModule
{
    ParticleGradient gradient;  // opaque white by default (leaves colours as they are)

    // colors[i] = colors[i] modulated by the gradient at the age, for first..end-1.
    static void Apply(const ColorOverLifetimeModule& module, const ParticleBuffer& particles, ColorRGBA32* colors, size_t first, size_t end);
};
