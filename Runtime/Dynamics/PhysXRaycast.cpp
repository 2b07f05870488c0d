#include "Runtime/Dynamics/PhysXRaycast.h"

#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cmath>

namespace
{
constexpr float kBoundsPadding = 0.00001f;
constexpr float kShortestSegment = 0.000001f;

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}

PhysXRaycast::PhysXRaycast(SceneGetter scene) : m_Scene(scene)
{
    m_Semaphore.Create();
}

PhysXRaycast::~PhysXRaycast()
{
    m_Semaphore.Destroy();
}

void PhysXRaycast::Lock()
{
    if (m_LockCount.fetch_add(1, std::memory_order_acquire) + 1 != 1)
        m_Semaphore.WaitForSignal();
}

void PhysXRaycast::Unlock()
{
    if (m_LockCount.fetch_sub(1, std::memory_order_release) - 1 != 0)
        m_Semaphore.Signal();
}

int PhysXRaycast::CollectShapes(PhysicsScene& scene, const MinMaxAABB& bounds, uint32_t layerMask, bool staticOnly, PhysicsShape** shapes, AABB* shapeBounds)
{
    const int count = scene.OverlapAABBShapes(PhysicsBounds {bounds.m_Min, bounds.m_Max}, staticOnly ? kPhysicsStaticShapes : kPhysicsAllShapes, layerMask, shapes, kMaxCandidates);
    const Vector3f padding(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    for (int i = 0; i < count; ++i)
    {
        const PhysicsBounds world = shapes[i]->GetWorldBounds();
        shapeBounds[i] = AABB((world.min + world.max) * 0.5f, (world.max - world.min) * 0.5f + padding);
    }
    return count;
}

bool PhysXRaycast::RaycastShapes(const Vector3f& start, const Vector3f& direction, float length, PhysicsShape* const* shapes, const AABB* shapeBounds, int count,
                                 Vector3f& point, Vector3f& normal)
{
    const Vector3f half = direction * (length * 0.5f);
    const Vector3f centre = start + half;
    const Vector3f extent(std::fabs(half.x) + kBoundsPadding, std::fabs(half.y) + kBoundsPadding, std::fabs(half.z) + kBoundsPadding);
    const PhysicsRay ray {start, direction};
    bool found = false;
    float nearest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        bool overlaps = true;
        for (int axis = 0; axis < 3 && overlaps; ++axis)
            overlaps = std::fabs(centre[axis] - shapeBounds[i].m_Center[axis]) <= extent[axis] + shapeBounds[i].m_Extent[axis];
        if (!overlaps)
            continue;
        PhysicsRaycastHit hit;
        Lock();
        const bool hitShape = shapes[i]->Raycast(ray, length, kPhysicsRaycastImpact | kPhysicsRaycastNormal, hit);
        Unlock();
        if (!hitShape)
            continue;
        const float squared = SqrMagnitude(hit.point - start);
        // Ties keep the earlier candidate.
        if (!found || squared < nearest)
        {
            found = true;
            nearest = squared;
            point = hit.point;
            normal = hit.normal;
        }
    }
    return found;
}

int PhysXRaycast::Intersect(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t layerMask, bool staticOnly)
{
    PhysicsScene* scene = m_Scene != nullptr ? m_Scene() : nullptr;
    if (scene == nullptr || segments == nullptr || hits == nullptr || count <= 0)
        return 0;

    // Segments with ends that are not numbers hit nothing and widen no bounds.
    int finite = 0;
    for (int i = 0; i < count; ++i)
        finite += Finite(segments[i].start) && Finite(segments[i].end) ? 1 : 0;
    if (finite == 0)
        return 0;
    MinMaxAABB bounds;
    if (finite == count)
        bounds = ComputeSegmentsBounds(segments, static_cast<size_t>(count));
    else
        for (int i = 0; i < count; ++i)
            if (Finite(segments[i].start) && Finite(segments[i].end))
            {
                bounds.Encapsulate(segments[i].start);
                bounds.Encapsulate(segments[i].end);
            }
    const Vector3f padding(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    bounds.m_Min = bounds.m_Min - padding;
    bounds.m_Max = bounds.m_Max + padding;

    auto* shapes = static_cast<PhysicsShape**>(MIREL_MALLOC(kMemPhysics, sizeof(PhysicsShape*) * kMaxCandidates));
    auto* shapeBounds = static_cast<AABB*>(MIREL_MALLOC(kMemPhysics, sizeof(AABB) * kMaxCandidates));
    const int candidates = CollectShapes(*scene, bounds, layerMask, staticOnly, shapes, shapeBounds);

    int written = 0;
    for (int j = 0; j < count && candidates > 0; ++j)
    {
        const RaycastSegment& segment = segments[j];
        if (!Finite(segment.start) || !Finite(segment.end) || !SegmentOverlapsAnyBounds(segment, shapeBounds, static_cast<size_t>(candidates)))
            continue;
        const Vector3f delta = segment.end - segment.start;
        const float length = Magnitude(delta);
        if (!(length > kShortestSegment))
            continue;
        Vector3f point, normal;
        if (RaycastShapes(segment.start, delta / length, length, shapes, shapeBounds, candidates, point, normal))
            hits[written++] = SegmentHit {j, point, normal};
    }
    MIREL_FREE(kMemPhysics, shapeBounds);
    MIREL_FREE(kMemPhysics, shapes);
    return written;
}

PhysXRaycast* CreatePhysXRaycast(PhysXRaycast::SceneGetter scene)
{
    return new PhysXRaycast(scene);
}

void DestroyPhysXRaycast(PhysXRaycast* raycast)
{
    delete raycast;
}
