/*
 * Bounces particles off planes in two stages: a find stage writes one record per particle, then
 * Respond turns the records into reflections, sub-emitter events and kills. PrepareFrame builds
 * the transform planes in simulation space and has to run before Update in planes mode. In world
 * mode the records come from raycasts or from the module's plane cache, with the budget and the
 * next start index carried between calls in the runtime. Records share the particle's index, so
 * both arrays must be compacted together when a particle dies.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Deformation/RaycastSegments.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubEmittersModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace
{
// Collisions emit the child's bursts at time 0 and its rate for 1e-4 s of a cycle of 1 s.
constexpr float kCollisionEventDelta = 1e-4f;
constexpr float kCollisionEventCycle = 1.0f;
// Stands the contact off the hit surface along its normal, so that with bounce 0 a particle ends
// beside the surface and not on it.
constexpr float kWorldContactOffset = 1e-5f;

// Values one Update call derives once from the module and the runtime, shared by the find and
// respond stages.
struct CollisionContext
{
    float oneMinusBounce;
    float lifetimeLoss;
    float minKillSpeedSqr;
    float radius;
    float oneMinusDampen;
    CollisionPlaneCache* cache;     // quality 1 and 2 only
    RaycastInterface* raycast;      // may be absent
    int32_t budget;
    // The first particle of the raycast window; used only with the cache.
    size_t start;
    float voxelSize;
};

// How many particles each source handled. The raycast count is charged to the budget, and when all
// three are 0 the respond stage is skipped.
struct FindResult
{
    size_t raycast = 0;
    size_t cached = 0;
    size_t withPlane = 0;
};

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool HasFiniteMotion(const ParticleBuffer& particles, size_t i)
{
    return IsFiniteVector(particles.position[i]) && IsFiniteVector(particles.velocity[i]) && IsFiniteVector(particles.animatedVelocity[i]);
}

// With exact set and no plane the record still means no collision; exact only matters once a hit
// fills in the plane.
void ClearRecord(ParticleCollisionRecord& record, uint8_t exact)
{
    record.normal = Vector3f::zero;
    record.d = ParticleCollisionRecord::kNoPlane;
    record.exact = exact;
}

void FindPlanesFromTransforms(const ParticleSystemRuntime& runtime, const ParticleBuffer& particles, size_t first, size_t count, float radius,
                              ParticleCollisionRecord* records, FindResult& result)
{
    for (size_t i = first; i < count; ++i)
    {
        ParticleCollisionRecord& record = records[i];
        ClearRecord(record, 0);
        // The first plane within the radius wins, not the nearest, so the order of the module's
        // references decides where planes meet. A position that is not a number fails the
        // comparison and gets no plane.
        for (int32_t k = 0; k < runtime.collisionPlaneCount; ++k)
        {
            const Plane& plane = runtime.collisionPlanes[k];
            if (plane.GetDistanceToPoint(particles.position[i]) <= radius)
            {
                record.normal = plane.normal;
                record.d = plane.distance;
                ++result.withPlane;
                break;
            }
        }
    }
}

void FindCachedPlane(const CollisionPlaneCache& cache, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                     const ParticleBuffer& particles, size_t i, float dt, float voxelSize, ParticleCollisionRecord& record)
{
    ClearRecord(record, 0);
    if (!HasFiniteMotion(particles, i))
        return;
    Vector3f position = particles.position[i];
    // The step has already been applied, so the path is recovered by going back from the current
    // position by dt.
    Vector3f previous = position - (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
    // Cache lookups use world-space paths, matching the segments given to Insert. The stored plane
    // is already in simulation space and is copied to the record unconverted.
    if (settings.localSpace)
    {
        position = runtime.emitterMatrix.MultiplyPoint3(position);
        previous = runtime.emitterMatrix.MultiplyPoint3(previous);
    }
    Plane plane;
    if (cache.Find(previous, position - previous, plane, voxelSize))
    {
        record.normal = plane.normal;
        record.d = plane.distance;
    }
}

void FindPlanesInWorld(const CollisionModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       const ParticleBuffer& particles, size_t first, size_t count, float dt, const CollisionContext& ctx,
                       ParticleCollisionRecord* records, FindResult& result)
{
    // Without the cache the window covers all new positions and the budget does not limit it. With
    // it, only the budgeted particles from start onwards cast rays: 1000 particles, start 300 and
    // budget 300 give the window 300 to 599.
    const size_t windowBegin = ctx.cache != nullptr ? ctx.start : first;
    const size_t windowEnd = ctx.cache != nullptr ? std::min(count, ctx.start + static_cast<size_t>(std::max(0, ctx.budget))) : count;
    const size_t window = windowEnd > windowBegin ? windowEnd - windowBegin : 0;
    result.raycast = window;
    result.cached = (count - first) - window;

    RaycastSegment* segments = window > 0 ? static_cast<RaycastSegment*>(MIREL_MALLOC(kMemParticles, sizeof(RaycastSegment) * window)) : nullptr;
    SegmentHit* hits = window > 0 ? static_cast<SegmentHit*>(MIREL_MALLOC(kMemParticles, sizeof(SegmentHit) * window)) : nullptr;
    // Counts the segments really written. Particles that are skipped leave no gap, so a segment's
    // index can differ from its particle's index, and userValue carries the latter.
    int rays = 0;
    if (segments != nullptr && hits != nullptr)
    {
        for (size_t i = windowBegin; i < windowEnd; ++i)
        {
            // Without the cache the segment ends at the particle's position, so a hit already
            // proves the crossing. Cached rays reach further, and their planes must pass the
            // crossing test in Respond.
            ClearRecord(records[i], ctx.cache == nullptr ? 1 : 0);
            // A position or velocity that is not finite casts no ray and stays unbounced.
            if (!HasFiniteMotion(particles, i))
                continue;
            const Vector3f position = particles.position[i];
            const Vector3f previous = position - (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
            Vector3f end = position;
            if (ctx.cache != nullptr)
            {
                const Vector3f along = position - previous;
                const float length = Magnitude(along);
                // The ray keeps the direction of motion but is always 4 voxels long, so its plane
                // can serve later steps and neighbours. With a voxel size of 0.5 a particle that
                // moved 0.2 casts a ray of length 2. A particle that did not move gets a segment
                // of length zero.
                end = length > 0.0f ? previous + along * (4.0f * ctx.voxelSize / length) : previous;
            }
            RaycastSegment& segment = segments[rays++];
            segment.userValue = static_cast<int32_t>(i);
            segment.start = settings.localSpace ? runtime.emitterMatrix.MultiplyPoint3(previous) : previous;
            segment.end = settings.localSpace ? runtime.emitterMatrix.MultiplyPoint3(end) : end;
        }
        // Returns the number of hits, which may be fewer than the rays. Records without a hit keep
        // the cleared state from above.
        const int found = rays > 0 ? ctx.raycast->Intersect(segments, rays, hits, static_cast<uint32_t>(module.collidesWith), ctx.cache != nullptr) : 0;
        Matrix4x4f worldToLocal = Matrix4x4f::identity;
        if (settings.localSpace)
            InvertMatrix4x4Affine(runtime.emitterMatrix.GetPtr(), worldToLocal.GetPtr());
        for (int h = 0; h < found; ++h)
        {
            const SegmentHit& hit = hits[h];
            // Guards the lookup below against a hit whose index names no segment of this batch.
            if (hit.segmentIndex < 0 || hit.segmentIndex >= rays)
                continue;
            const RaycastSegment& segment = segments[hit.segmentIndex];
            Vector3f point = hit.point, normal = hit.normal;
            if (settings.localSpace)
            {
                // Hits come back in world space, while Respond works on positions and velocities
                // in simulation space.
                point = worldToLocal.MultiplyPoint3(point);
                normal = worldToLocal.MultiplyVector3(normal);
            }
            ParticleCollisionRecord& record = records[segment.userValue];
            record.normal = normal;
            // Chosen so that Dot(normal, x) + d is 0 for points x on the plane, the form Respond
            // relies on.
            record.d = -Dot(normal, point);
            if (ctx.cache != nullptr)
                ctx.cache->Insert(segment.start, segment.end - segment.start, Plane(normal, record.d), ctx.voxelSize);
        }
    }
    else
    {
        // Without the buffers no ray is cast, but the records are uninitialized memory and still
        // have to be marked as having no plane.
        for (size_t i = windowBegin; i < windowEnd; ++i)
            ClearRecord(records[i], 0);
    }
    if (segments != nullptr)
        MIREL_FREE(kMemParticles, segments);
    if (hits != nullptr)
        MIREL_FREE(kMemParticles, hits);

    // Runs after the raycasts, so particles outside the window can already use planes inserted in
    // this call.
    for (size_t i = first; i < count; ++i)
    {
        if (i >= windowBegin && i < windowEnd)
            continue;
        if (ctx.cache != nullptr)
            FindCachedPlane(*ctx.cache, settings, runtime, particles, i, dt, ctx.voxelSize, records[i]);
        else
            ClearRecord(records[i], 0);
    }
}

// Applies the records in index order. The index only advances when the particle in the slot
// survives, because a kill puts another particle there.
void Respond(const CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime, ParticleBuffer& particles,
             size_t first, float dt, const CollisionContext& ctx, ParticleCollisionRecord* records)
{
    const bool world = module.type != CollisionModule::kPlanes;
    const float offset = world ? kWorldContactOffset : ctx.radius;
    size_t count = particles.Count();
    for (size_t i = first; i < count;)
    {
        const ParticleCollisionRecord& record = records[i];
        // Motion is checked again because the planes mode tests positions only, so a velocity that
        // is not finite can still reach this point.
        if (record.d == ParticleCollisionRecord::kNoPlane || !HasFiniteMotion(particles, i))
        {
            ++i;
            continue;
        }
        const Vector3f n = record.normal;
        const Vector3f V = particles.velocity[i] + particles.animatedVelocity[i];
        const Vector3f P = particles.position[i];
        Vector3f contact;
        if (world)
        {
            const Vector3f D = V * dt;
            const Vector3f q = P - D;
            const float along = Dot(n, D);
            // Fraction of the step at which the path meets the plane. For the plane y = 0, a move
            // from y = 1 to y = -1 gives along = -2 and t = -(1 + 0) / -2 = 0.5.
            const float t = -(Dot(n, q) + record.d) / along;
            // A cached plane counts only if the particle moved against its normal and reached it
            // within this step. The negated range test also rejects a t that is not a number.
            if (!record.exact && (along >= 0.0f || !(t >= 0.0f && t <= 1.0f)))
            {
                ++i;
                continue;
            }
            contact = q + D * t + n * offset;
        }
        else
        {
            const float s = Dot(n, P) + record.d;
            const float toward = Dot(n, V);
            // A velocity parallel to the plane has no contact point and would divide by zero
            // below.
            if (s > ctx.radius || toward == 0.0f)
            {
                ++i;
                continue;
            }
            // Slides the particle along its velocity to the distance radius from the plane. With
            // radius 0.01, s = -0.09 and toward = -10 the factor is -0.01, so it goes back by 0.01
            // s of motion.
            contact = P + V * ((ctx.radius - s) / toward);
        }
        // Catches divisions by a zero or tiny value, such as an exact record whose motion is
        // parallel to its plane.
        if (!IsFiniteVector(contact))
        {
            ++i;
            continue;
        }
        ReflectParticle(particles, i, n, contact, V, ctx.oneMinusDampen, ctx.oneMinusBounce);
        // Fired after the reflection and before the kill test, so a collision that ends the
        // particle still emits its event.
        SubEmitterTable& table = runtime.collisionSubEmitters;
        for (int k = 0; k < table.count; ++k)
        {
            // Fresh timing for each child, so no fractional emission carries over from one
            // collision to another.
            ParticleEmissionTiming timing{0.0f, 0.0f};
            EmitParticleEvent(timing, table.children[k], settings, runtime, particles, SubEmission::kCollision, k, i, 0.0f, kCollisionEventDelta,
                              kCollisionEventCycle);
        }
        // The loss is relative to the start lifetime: with 5 s at birth and a loss of 0.2, each
        // collision takes 1 s, whatever remains.
        particles.lifetime[i] -= particles.startLifetime[i] * ctx.lifetimeLoss;
        // Speeds are compared squared to avoid a root. With minKillSpeed 0 the speed test never
        // kills, as a square is not below 0.
        if (particles.lifetime[i] < 0.0f || SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]) < ctx.minKillSpeedSqr)
        {
            // The last particle and its record move into slot i, which is tested again.
            records[i] = records[count - 1];
            KillParticle(settings, runtime, particles, i, count);
            continue;
        }
        ++i;
    }
    // Kills only lower the local count during the loop; the buffer is cut to the survivors once,
    // here.
    particles.Resize(count);
}
}

void ReflectParticle(ParticleBuffer& particles, size_t index, const Vector3f& n, const Vector3f& contact, const Vector3f& v, float oneMinusDampen,
                     float oneMinusBounce)
{
    const Vector3f offset = particles.position[index] - contact;
    // Mirrors the overshoot past the contact. With n = (0, 1, 0), contact at y = 0, position at y
    // = -0.2, bounce 0.5 and no dampen, R.y is 0.2 and the final y is 0.2 - 0.5 * 0.2 = 0.1. The
    // formula needs n of unit length.
    const Vector3f R = (offset - n * (2.0f * Dot(offset, n))) * oneMinusDampen;
    particles.position[index] = contact + R - n * (oneMinusBounce * Dot(n, R));
    const Vector3f W = (v - n * (2.0f * Dot(v, n))) * oneMinusDampen;
    // The animated velocity is taken off again so that the sum of both velocities equals the
    // reflected one. With the same plane and bounce, v = (1, -4, 0) becomes (1, 2, 0) in total.
    particles.velocity[index] = W - n * (oneMinusBounce * Dot(n, W)) - particles.animatedVelocity[index];
}

void CollisionModule::PrepareFrame(const CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime)
{
    // Also resets the plane count, so the early returns below leave a frame without planes.
    FreeFrame(runtime);
    Transform* resolved[kMaxPlanes];
    int32_t count = 0;
    for (const PPtr<Transform>& reference : module.planes)
        if (Transform* transform = reference.IsNull() ? nullptr : reference.Get())
            resolved[count++] = transform;
    if (count == 0)
        return;
    runtime.collisionPlanes = static_cast<Plane*>(MIREL_MALLOC_ALIGNED(kMemParticles, sizeof(Plane) * static_cast<size_t>(count), 16));
    if (runtime.collisionPlanes == nullptr)
        return;
    Matrix4x4f toSimulation = Matrix4x4f::identity;
    if (settings.localSpace)
        InvertMatrix4x4Affine(runtime.emitterMatrix.GetPtr(), toSimulation.GetPtr());
    int32_t written = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        Transform& transform = *resolved[k];
        const Vector3f p = toSimulation.MultiplyPoint3(transform.GetPosition());
        Matrix3x3f rotation;
        QuaternionToMatrix3x3(transform.GetRotation(), rotation);
        // The plane passes through the transform's position and faces along its local y axis. An
        // unrotated transform at (0, 2, 0) gives, in world space, the normal (0, 1, 0) and the
        // distance -2.
        const Vector3f n = toSimulation.MultiplyVector3(rotation.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
        const float length = Magnitude(n);
        // A matrix that flattens the normal to zero or makes it not finite would spoil the
        // division below. Such a plane is dropped, and the later ones move up to keep the array
        // dense.
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        runtime.collisionPlanes[written++] = Plane(n / length, -Dot(n, p) / length);
    }
    runtime.collisionPlaneCount = written;
}

void CollisionModule::Update(CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                             ParticleBuffer& particles, size_t first, float dt)
{
    const size_t count = particles.Count();
    if (first >= count)
        return;
    CollisionContext ctx;
    ctx.oneMinusBounce = 1.0f - module.bounce;
    ctx.lifetimeLoss = module.lifetimeLoss;
    ctx.minKillSpeedSqr = module.minKillSpeed * module.minKillSpeed;
    ctx.radius = module.radius;
    ctx.oneMinusDampen = 1.0f - module.dampen;
    ctx.cache = module.quality >= kMedium ? &module.planeCache : nullptr;
    ctx.raycast = GetRaycastInterface();
    ctx.budget = runtime.raycastBudget;
    // A negative stored index becomes count, which the next line treats as out of range, so the
    // window restarts at first.
    const size_t next = runtime.nextRaycastIndex >= 0 ? static_cast<size_t>(runtime.nextRaycastIndex) : count;
    ctx.start = next < count && next >= first ? next : first;
    ctx.voxelSize = module.voxelSize;

    const bool world = module.type != kPlanes;
    // With nothing to cast against, no particle collides, but the start index still advances as in
    // a normal step.
    if (world && ctx.raycast == nullptr)
    {
        runtime.nextRaycastIndex = static_cast<int32_t>(std::min<size_t>(INT32_MAX, ctx.start + static_cast<size_t>(std::max(0, ctx.budget))));
        return;
    }
    // Sized for count and not count - first, so that records[i] belongs to particle i; the entries
    // below first stay unused.
    ParticleCollisionRecord* records = static_cast<ParticleCollisionRecord*>(MIREL_MALLOC(kMemParticles, sizeof(ParticleCollisionRecord) * count));
    if (records == nullptr)
        return;
    FindResult result;
    if (world)
        FindPlanesInWorld(module, settings, runtime, particles, first, count, dt, ctx, records, result);
    else
        FindPlanesFromTransforms(runtime, particles, first, count, module.radius, records, result);
    // The next call continues where this window ended. With 1000 particles and a budget of 300 the
    // starts are 0, 300, 600 and 900; the following 1200 is past the end and wraps to first.
    runtime.nextRaycastIndex = static_cast<int32_t>(std::min<size_t>(INT32_MAX, ctx.start + static_cast<size_t>(std::max(0, ctx.budget))));
    // Charged by window size, including particles that cast no ray. High quality can use more than
    // the budget, hence the clamp at 0.
    runtime.raycastBudget = std::max<int32_t>(0, ctx.budget - static_cast<int32_t>(std::min<size_t>(INT32_MAX, result.raycast)));
    if (result.raycast > 0 || result.cached > 0 || result.withPlane > 0)
        Respond(module, settings, runtime, particles, first, dt, ctx, records);
    MIREL_FREE(kMemParticles, records);
}

void CollisionModule::FreeFrame(ParticleSystemRuntime& runtime)
{
    if (runtime.collisionPlanes != nullptr)
        MIREL_FREE(kMemParticles, runtime.collisionPlanes);
    // Cleared so that a repeated call frees nothing twice and the plane loop finds no planes.
    runtime.collisionPlanes = nullptr;
    runtime.collisionPlaneCount = 0;
}

void CollisionModule::ResetPlaneCache(CollisionModule& module)
{
    module.planeCache.Reset();
}
