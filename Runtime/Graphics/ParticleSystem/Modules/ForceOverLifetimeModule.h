#pragma once
// ForceOverLifetimeModule: a force (acceleration) from three curves over each particle's
// normalized age, added times dt to the particle's own velocity, so it accumulates. With the
// randomize byte the random numbers come from the module's own generator in every step instead
// of from the particle's seed.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

struct ForceOverLifetimeModule : ParticleSystemModule
{
    ParticleCurve x, y, z;          // units per second squared
    uint8_t inWorldSpace = 0;
    uint8_t randomize = 0;          // new random numbers every step
    // Used only with randomize, in the system's update job; three outputs per particle per step.
    ParticleRandomSequence random = ParticleRandomSequence::FromSeed(kParticleSaltForceOverLifetime);

    // Zero force on every axis.
    ForceOverLifetimeModule();

    // Velocities of first..end-1 += the curves' value times dt (rotated into the simulation
    // space when the module's space differs from the system's).
    static void Update(ForceOverLifetimeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       ParticleBuffer& particles, size_t first, size_t end, float dt);
    // The ranges of the curves' double integrals times largestLifetime squared (through the
    // inverse emitter matrix in world space).
    static void GetBounds(const ForceOverLifetimeModule& module, MinMaxAABB& box, const Matrix4x4f& emitterMatrix, float largestLifetime);
};
