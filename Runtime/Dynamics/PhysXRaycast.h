#pragma once
// PhysXRaycast: the engine's batch segment query (RaycastInterface) over the main scene. One
// kit overlap query per batch gathers up to 256 candidate shapes; each segment is then tested
// against the candidates' bounds and cast only against the shapes whose bounds it overlaps.
// Callable from job threads while the main thread does not change the scene (the player calls it
// between steps); each shape raycast runs under the object's lock. Installed with
// SetRaycastInterface by the physics manager's class start-up.
#include "Runtime/Filters/Deformation/RaycastSegments.h"
#include "Runtime/Threads/Semaphore.h"

#include <atomic>

class PhysicsScene;
class PhysicsShape;

class PhysXRaycast final : public RaycastInterface
{
public:
    static constexpr int kMaxCandidates = 256;

    // The scene is asked for at each call (the main scene is re-created with the level).
    using SceneGetter = PhysicsScene* (*)();
    explicit PhysXRaycast(SceneGetter scene);
    ~PhysXRaycast() override;
    PhysXRaycast(const PhysXRaycast&) = delete;
    PhysXRaycast& operator=(const PhysXRaycast&) = delete;

    int Intersect(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t layerMask, bool staticOnly) override;

private:
    struct Candidates;
    // Up to kMaxCandidates shapes overlapping bounds, with their world bounds (half-size grown by
    // 0.00001).
    int CollectShapes(PhysicsScene& scene, const MinMaxAABB& bounds, uint32_t layerMask, bool staticOnly, Candidates& candidates);
    // The hit of the segment nearest its start among the candidates its box overlaps (false also
    // when its box overlaps none).
    bool RaycastShapes(const Vector3f& start, const Vector3f& end, Candidates& candidates, Vector3f& point, Vector3f& normal);
    // The lock: an atomic counter in front of a kernel semaphore.
    void Lock();
    void Unlock();

    SceneGetter m_Scene;
    std::atomic<int> m_LockCount {0};
    KernelSemaphore m_Semaphore;
};

PhysXRaycast* CreatePhysXRaycast(PhysXRaycast::SceneGetter scene);
void DestroyPhysXRaycast(PhysXRaycast* raycast);
