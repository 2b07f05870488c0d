#pragma once
// VelocityOverLifetimeModule: a velocity from three curves over each particle's normalized age,
// added to the animated velocity in every step (it moves the particle in that step only).
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

struct VelocityOverLifetimeModule : ParticleSystemModule
{
    ParticleCurve x, y, z;          // units per second
    uint8_t inWorldSpace = 0;       // the curves are world axes (otherwise the emitter's)

    // Zero velocity on every axis.
    VelocityOverLifetimeModule();

    // Animated velocities of first..end-1 += the curves' value, rotated into the simulation
    // space when the module's space differs from the system's.
    static void Update(VelocityOverLifetimeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       ParticleBuffer& particles, size_t first, size_t end);
    // How far the module can move a particle living largestLifetime seconds: the ranges of the
    // curves' integrals times largestLifetime (through the inverse emitter matrix in world space).
    static void GetBounds(const VelocityOverLifetimeModule& module, MinMaxAABB& box, const Matrix4x4f& emitterMatrix, float largestLifetime);
};
