#pragma once
// SizeOverLifetimeModule: the render size of each particle times a curve over its normalized
// age (the stored particle keeps its size).
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>

struct ParticleBuffer;

struct SizeOverLifetimeModule : ParticleSystemModule
{
    ParticleCurve curve;    // size factor; 1 throughout by default

    // sizes[i] *= max(0, curve at the age) for first..end-1 (a factor that is not finite gives 0).
    static void Apply(SizeOverLifetimeModule& module, const ParticleBuffer& particles, float* sizes, size_t first, size_t end);
};
