#pragma once
// CollisionModule: particles bounce off up to six planes given by transforms (planes mode) or
// off the physics scene through the raycast interface (world mode). In world mode at quality 1
// and 2 the frame's raycast budget limits the rays; the particles left out reuse planes from the
// module's cache of recently hit planes. Each collision reflects position and velocity (bounce,
// dampen), takes lifetime, fires the collision sub-emitters and kills too slow or too old
// particles.
#include "Runtime/Geometry/CollisionPlaneCache.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstddef>
#include <cstdint>

class Transform;
struct ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

// The plane a particle may collide with this step.
struct ParticleCollisionRecord
{
    Vector3f normal;
    float d;            // kNoPlane: none
    uint8_t exact;      // from a raycast without the cache: the crossing test is skipped

    static constexpr float kNoPlane = 3.4028235e38f;
};

struct CollisionModule : ParticleSystemModule
{
    enum { kMaxPlanes = 6 };
    enum Type : int32_t { kPlanes = 0, kWorld = 1 };   // any value but 0 is world
    enum Quality : int32_t { kHigh = 0, kMedium = 1, kLow = 2 };

    CollisionPlaneCache planeCache;
    int32_t type = kPlanes;
    float dampen = 0.0f;            // share of the speed lost in a collision
    float bounce = 1.0f;            // share of the normal speed kept
    float lifetimeLoss = 0.0f;      // share of the start lifetime removed per collision
    float minKillSpeed = 0.0f;
    float radius = 0.01f;           // planes mode: colliding distance from a plane
    int32_t collidesWith = -1;      // world mode: layer mask
    int32_t quality = kHigh;
    float voxelSize = 0.5f;         // plane cache cell; cached rays are 4 x this long
    PPtr<Transform> planes[kMaxPlanes];

    // Main thread: the planes of the references that resolve (loaded when needed), in the
    // simulation space, normalized. The previous frame's planes are freed first.
    static void PrepareFrame(const CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime);
    // The job's collisions of particles first..count-1 after a step of dt.
    static void Update(CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                       ParticleBuffer& particles, size_t first, float dt);
    static void FreeFrame(ParticleSystemRuntime& runtime);
    // The cache restarts empty with 32 buckets.
    static void ResetPlaneCache(CollisionModule& module);
};

// One collision of particle index with the plane n at contact point contact: position and
// velocity (velocity plus animated velocity: v) mirrored and scaled by 1 - dampen, the normal
// part keeping the share bounce.
void ReflectParticle(ParticleBuffer& particles, size_t index, const Vector3f& n, const Vector3f& contact, const Vector3f& v, float oneMinusDampen,
                     float oneMinusBounce);
