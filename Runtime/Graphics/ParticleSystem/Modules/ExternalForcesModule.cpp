/*
 * Copies the scene's force sources into plain records once per frame and then pushes particle
 * velocities from those records. PrepareFrame has to come before the Update calls of a frame,
 * which only read the records and so never touch the source objects. The array belongs to the
 * runtime: PrepareFrame allocates it and FreeFrame releases it, and the record count is kept at
 * zero whenever there is no array.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Shaders/ExternalForceSource.h"

#include <algorithm>
#include <cmath>

// With a pulse magnitude of 0 the strength comes back unchanged. At t = 0 all three cosines are 1,
// so strength 2 and magnitude 0.5 give 2 * (0.5 * 0.999 + 1), about 3. A large magnitude can make
// the result negative, which reverses the push.
float ComputePulsedStrength(float strength, float magnitude, float frequency, float t)
{
    const float a = t * 3.14159265358979f * frequency;
    return strength * (magnitude * ((std::cos(a) + std::cos(0.05f * a) + std::cos(0.375f * a)) * 0.333f) + 1.0f);
}

void ExternalForcesModule::PrepareFrame(const ParticleSystemSettings&, ParticleSystemRuntime& runtime)
{
    FreeFrame(runtime);
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
    ExternalForceList& list = GetExternalForceList();
    int32_t count = 0;
    // The list is walked once to size the array and again to fill it, so it must not change in
    // between.
    for (ExternalForceList::iterator it = list.begin(); it != list.end(); ++it)
        ++count;
    runtime.externalForceCount = count;
    if (count == 0)
        return;
    runtime.externalForces = static_cast<ExternalForceRecord*>(
        MIREL_MALLOC_ALIGNED(kMemParticles, sizeof(ExternalForceRecord) * static_cast<size_t>(count), 16));
    if (runtime.externalForces == nullptr)
    {
        // Update tests only the count, so it has to go back to zero when there is no array to
        // read.
        runtime.externalForceCount = 0;
        return;
    }
    ExternalForceRecord* record = runtime.externalForces;
    for (ExternalForceList::iterator it = list.begin(); it != list.end(); ++it, ++record)
    {
        const ExternalForceSource& source = *it->owner;
        record->position = source.GetPosition();
        record->direction = source.GetForwardAxis();
        record->mode = source.m_Mode;
        record->radius = source.m_Radius;
        record->strength = ComputePulsedStrength(source.m_Strength, source.m_PulseMagnitude, source.m_PulseFrequency, t);
    }
}

void ExternalForcesModule::Update(const ExternalForcesModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                  ParticleBuffer& particles, size_t first, size_t end, float dt)
{
    if (runtime.externalForceCount <= 0 || first >= end)
        return;
    // The records are in world space. They are used as they are for a world-space system and taken
    // through the inverse emitter matrix for a local one.
    Matrix4x4f toSimulation = Matrix4x4f::identity;
    if (settings.localSpace)
    {
        InvertMatrix4x4Affine(runtime.emitterMatrix.GetPtr(), toSimulation.GetPtr());
    }
    // AABB takes a centre and a half size: a range of -1 to 3 gives half = 2 and centre 1.
    const Vector3f half = (runtime.boundsMax - runtime.boundsMin) * 0.5f;
    const AABB bounds(runtime.boundsMin + half, half);
    for (int32_t k = 0; k < runtime.externalForceCount; ++k)
    {
        const ExternalForceRecord& record = runtime.externalForces[k];
        const float strength = record.strength * module.multiplier;
        if (record.mode == ExternalForceSource::kDirectional)
            ApplyDirectionalForce(particles, first, end, toSimulation.MultiplyVector3(record.direction), strength, dt);
        else if (record.mode == ExternalForceSource::kSpherical)
        {
            // A radius of 0 or below (or NaN) would make distance / radius NaN at the centre.
            if (!(record.radius > 0.0f))
                continue;
            const Vector3f centre = toSimulation.MultiplyPoint3(record.position);
            // A particle beyond the radius gets no push anyway, so skipping a sphere that misses
            // the bounds only saves the loop.
            if (IntersectSphereAABB(bounds, centre, record.radius))
                ApplySphericalForce(particles, first, end, centre, record.radius, strength, dt);
        }
    }
}

// Resetting both fields lets this be called again, or before anything was allocated, without
// effect.
void ExternalForcesModule::FreeFrame(ParticleSystemRuntime& runtime)
{
    if (runtime.externalForces != nullptr)
        MIREL_FREE(kMemParticles, runtime.externalForces);
    runtime.externalForces = nullptr;
    runtime.externalForceCount = 0;
}

// Expects a radius above 0, which Update checks. The push fades with the square of the distance:
// at distance 5 of radius 10, q is 0.5 and 0.75 of the strength is left; at the radius it reaches
// 0.
void ApplySphericalForce(ParticleBuffer& particles, size_t first, size_t end, const Vector3f& centre, float radius, float strength, float dt)
{
    const Vector3f* __restrict position = particles.position.data();
    Vector3f* __restrict velocity = particles.velocity.data();
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f v = centre - position[i];
        const float dist = Magnitude(v);
        const Vector3f n = dist > 1e-5f ? v / dist : Vector3f::zero;
        float q = dist / radius;
        q = q < 0.0f ? 0.0f : std::min(q, 1.0f);
        velocity[i] += n * (strength * (1.0f - q * q) * dt);
    }
}

void ApplyDirectionalForce(ParticleBuffer& particles, size_t first, size_t end, const Vector3f& direction, float strength, float dt)
{
    // The same for each particle, with no fading by distance, so it is worked out once before the
    // loop.
    const Vector3f push = direction * (strength * dt);
    Vector3f* __restrict velocity = particles.velocity.data();
    for (size_t i = first; i < end; ++i)
        velocity[i] += push;
}
