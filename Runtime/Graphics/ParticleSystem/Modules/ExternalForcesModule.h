#pragma once
// ExternalForcesModule: the scene's force sources push particles. Once a frame on the main
// thread PrepareFrame snapshots every source of the external force list (position, forward
// axis, mode, radius, pulsed strength) into the runtime; every step of the job applies the
// snapshot to the velocities; FreeFrame drops it when the frame finishes.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

// One source as the frame's jobs see it.
struct ExternalForceRecord
{
    Vector3f position;      // world position of the source's transform
    Vector3f direction;     // its forward axis (third column of its local-to-world matrix)
    int32_t mode;           // 0 directional, 1 spherical, others push nothing
    float radius;
    float strength;         // main strength with the pulse applied
};

struct ExternalForcesModule : ParticleSystemModule
{
    float multiplier = 1.0f;    // scales every source's strength

    // Main thread: the snapshot of the list at the time since the level was loaded (current
    // time plus offset, added in double precision). The previous snapshot is freed first.
    static void PrepareFrame(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime);
    // Velocities of first..end-1 pushed by every snapshot record (carried into the simulation
    // space); a spherical source whose sphere misses the runtime's bounds is skipped, and one of
    // radius 0 or below pushes nothing.
    static void Update(const ExternalForcesModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       ParticleBuffer& particles, size_t first, size_t end, float dt);
    static void FreeFrame(ParticleSystemRuntime& runtime);
};

// strength x (magnitude x ((cos a + cos 0.05a + cos 0.375a) x 0.333) + 1), a = t x pi x frequency.
float ComputePulsedStrength(float strength, float magnitude, float frequency, float t);
// velocity += n x strength x (1 - q^2) x dt, n the unit vector toward centre (zero within
// 1e-5 of it), q = distance / radius held to [0, 1].
void ApplySphericalForce(ParticleBuffer& particles, size_t first, size_t end, const Vector3f& centre, float radius, float strength, float dt);
// velocity += direction x strength x dt.
void ApplyDirectionalForce(ParticleBuffer& particles, size_t first, size_t end, const Vector3f& direction, float strength, float dt);
