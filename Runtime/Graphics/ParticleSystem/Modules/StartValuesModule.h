#pragma once
// StartValuesModule: the birth values of every new particle (lifetime, speed, colour, size,
// rotation) and the gravity applied at the start of every step. Embedded in every system.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Matrix4x4f;
struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

struct StartValuesModule : ParticleSystemModule
{
    ParticleCurve lifetime;         // seconds
    ParticleCurve speed;            // applied by the system's new-particle setup
    ParticleGradient color;
    ParticleCurve size;
    ParticleCurve rotation;         // radians
    float gravityModifier = 0.0f;   // times the physics gravity

    // Birth values of particles first..count-1 at the system time: each takes two outputs of
    // random (colour byte and factor from the first, its seed from the second). Lifetime and
    // size are held at 0 and above. Position is the emitter matrix's translation, velocity its
    // third column.
    static void InitParticles(StartValuesModule& module, ParticleRandomSequence& random, const ParticleSystemSettings& settings,
                              ParticleBuffer& particles, const Matrix4x4f& emitterMatrix, size_t first, float systemTime);
    // The physics gravity times the multiplier, rotated into the emitter's space for a system
    // that simulates in local space. Zero without a physics manager.
    static Vector3f GetGravity(const StartValuesModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime);
    // Gravity for dt into the velocities of first..end-1 (skipped when it is below 1e-4 per
    // step); the animated velocities and rotational speeds of the range to 0.
    static void Update(const StartValuesModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       ParticleBuffer& particles, size_t first, size_t end, float dt);
};
