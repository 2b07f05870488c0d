/*
 * Answers batches of segment queries against a scene's shapes and reports the nearest hit of a
 * segment. Intersect bounds the finite segments, CollectShapes turns the shapes overlapping those
 * bounds into a candidate table, and RaycastShapes narrows the table with a vector box test before
 * it casts kit rays. The table belongs to one call, so concurrent calls share the scene and the
 * lock taken around a kit raycast. Hits come out in segment order.
 */
#include "Runtime/Dynamics/PhysXRaycast.h"

#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace
{
constexpr float kBoundsPadding = 0.00001f;
constexpr float kShortestSegment = 0.000001f;

}

PhysXRaycast::PhysXRaycast(SceneGetter scene) : m_Scene(scene)
{
    m_Semaphore.Create();
}

PhysXRaycast::~PhysXRaycast()
{
    m_Semaphore.Destroy();
}

// The counter holds the owner plus the waiters, so an uncontended lock does not touch the
// semaphore. A first thread raises it to 1 and enters; a second raises it to 2 and waits. The
// first one's Unlock lowers it to 1, sees that someone is left and signals, which hands the lock
// to the second. The lock is not recursive: a thread locking twice would wait for itself.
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

// The candidates of a batch: shape pointers, their bounds as boxes, and the same bounds axis by
// axis, four to a vector (the tail padded to eight with boxes nothing meets), so that one segment
// is tested against eight candidates at a time.
struct PhysXRaycast::Candidates
{
    // The vector loads in RaycastShapes are aligned ones, so these arrays have to start on 16-byte
    // boundaries and be indexed in steps of four.
    alignas(16) float centre[3][kMaxCandidates];
    alignas(16) float extent[3][kMaxCandidates];
    PhysicsShape* shapes[kMaxCandidates];
    AABB bounds[kMaxCandidates];
    int count;
};

int PhysXRaycast::CollectShapes(PhysicsScene& scene, const MinMaxAABB& bounds, uint32_t layerMask, bool staticOnly, Candidates& candidates)
{
    const int count = scene.OverlapAABBShapes(PhysicsBounds {bounds.m_Min, bounds.m_Max}, staticOnly ? kPhysicsStaticShapes : kPhysicsAllShapes, layerMask,
                                              candidates.shapes, kMaxCandidates);
    const Vector3f padding(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    for (int i = 0; i < count; ++i)
    {
        const PhysicsBounds world = candidates.shapes[i]->GetWorldBounds();
        candidates.bounds[i] = AABB((world.min + world.max) * 0.5f, (world.max - world.min) * 0.5f + padding);
        for (int axis = 0; axis < 3; ++axis)
        {
            candidates.centre[axis][i] = candidates.bounds[i].m_Center[axis];
            candidates.extent[axis][i] = candidates.bounds[i].m_Extent[axis];
        }
    }
    // Rounds up to a multiple of eight, the group size of the box test: 13 candidates fill slots
    // 13 to 15, while 16 need no filling. Unfilled slots would hold leftover memory and could set
    // bits for shapes that do not exist.
    for (int i = count; i < ((count + 7) & ~7); ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            candidates.centre[axis][i] = 3.0e38f;   // far from any finite segment
            candidates.extent[axis][i] = 0.0f;
        }
    candidates.count = count;
    return count;
}

bool PhysXRaycast::RaycastShapes(const Vector3f& start, const Vector3f& end, Candidates& candidates, Vector3f& point, Vector3f& normal)
{
    const Vector3f delta = end - start;
    const float length = Magnitude(delta);
    // Written as a negated comparison so that a length that is not a number also ends here, before
    // the division.
    if (!(length > kShortestSegment))
        return false;
    const Vector3f direction = delta / length;
    // The segment's box: exactly its ends for the question whether it meets any candidate (as
    // SegmentOverlapsAnyBounds asks it), grown by 0.00001 for the choice of the shapes to cast.
    const Vector3f half = direction * (length * 0.5f);
    const Vector3f centre = start + delta * 0.5f;
    float exact[3], padded[3], middle[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        middle[axis] = centre[axis];
        exact[axis] = std::fabs((end[axis] - start[axis]) * 0.5f);
        padded[axis] = std::fabs(half[axis]) + kBoundsPadding;
    }
    // Eight candidates at a time: bit i of near[i / 64] set while the padded box meets candidate
    // i. The padded box holds the exact one, so the exact question is asked of those bits only.
    const int count = candidates.count;
    // One bit per candidate, 256 / 64 = 4 words. Words past the last block stay zero, so the loops
    // below can run over the whole array.
    uint64_t near[kMaxCandidates / 64] = {};
    uint64_t anyNear = 0;
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 mx = _mm_set1_ps(middle[0]), my = _mm_set1_ps(middle[1]), mz = _mm_set1_ps(middle[2]);
    const __m128 px = _mm_set1_ps(padded[0]), py = _mm_set1_ps(padded[1]), pz = _mm_set1_ps(padded[2]);
    auto meets = [&](int i) {
        const __m128 dx = _mm_and_ps(_mm_sub_ps(mx, _mm_load_ps(&candidates.centre[0][i])), signMask);
        const __m128 dy = _mm_and_ps(_mm_sub_ps(my, _mm_load_ps(&candidates.centre[1][i])), signMask);
        const __m128 dz = _mm_and_ps(_mm_sub_ps(mz, _mm_load_ps(&candidates.centre[2][i])), signMask);
        const __m128 ox = _mm_cmple_ps(dx, _mm_add_ps(px, _mm_load_ps(&candidates.extent[0][i])));
        const __m128 oy = _mm_cmple_ps(dy, _mm_add_ps(py, _mm_load_ps(&candidates.extent[1][i])));
        const __m128 oz = _mm_cmple_ps(dz, _mm_add_ps(pz, _mm_load_ps(&candidates.extent[2][i])));
        return static_cast<uint64_t>(_mm_movemask_ps(_mm_and_ps(_mm_and_ps(ox, oy), oz)));
    };
    for (int block = 0; block < (count + 63) / 64; ++block)
    {
        uint64_t bits = 0;
        // With 130 candidates there are three blocks, and the last has end = 2: a single pass at k
        // = 0 tests slots 128 to 135, of which 130 to 135 are filler. The second group of four
        // lands in bits 4 to 7 of the pass.
        const int end = std::min(count - 64 * block, 64);
        for (int k = 0; k < end; k += 8)
            bits |= (meets(64 * block + k) | meets(64 * block + k + 4) << 4) << k;
        near[block] = bits;
        anyNear |= bits;
    }
    if (anyNear == 0)
        return false;
    // One exact overlap is enough to let the segment through; after that the shapes of the padded
    // set are cast too, not just the one that met the exact box.
    bool any = false;
    for (int word = 0; word < kMaxCandidates / 64 && !any; ++word)
    {
        for (uint64_t bits = near[word]; bits != 0 && !any; bits &= bits - 1)
        {
            const int i = 64 * word + __builtin_ctzll(bits);
            any = std::fabs(middle[0] - candidates.centre[0][i]) <= exact[0] + candidates.extent[0][i] &&
                  std::fabs(middle[1] - candidates.centre[1][i]) <= exact[1] + candidates.extent[1][i] &&
                  std::fabs(middle[2] - candidates.centre[2][i]) <= exact[2] + candidates.extent[2][i];
        }
    }
    if (!any)
        return false;

    const PhysicsRay ray {start, direction};
    bool found = false;
    float nearest = 0.0f;
    for (int word = 0; word < kMaxCandidates / 64; ++word)
    {
        // bits & (bits - 1) clears the lowest set bit: 0110 becomes 0100, so candidates come in
        // rising order.
        for (uint64_t bits = near[word]; bits != 0; bits &= bits - 1)
        {
            const int i = 64 * word + __builtin_ctzll(bits);
            PhysicsRaycastHit hit;
            Lock();
            const bool hitShape = candidates.shapes[i]->Raycast(ray, length, kPhysicsRaycastImpact | kPhysicsRaycastNormal, hit);
            Unlock();
            if (!hitShape)
                continue;
            // Squared distances order the hits like the distances themselves and save the square
            // root.
            const float squared = SqrMagnitude(hit.point - start);
            // Ties keep the earlier candidate (candidates are visited in order).
            if (!found || squared < nearest)
            {
                found = true;
                nearest = squared;
                point = hit.point;
                normal = hit.normal;
            }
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
        finite += IsFinite(segments[i].start) && IsFinite(segments[i].end) ? 1 : 0;
    if (finite == 0)
        return 0;
    MinMaxAABB bounds;
    if (finite == count)
        bounds = ComputeSegmentsBounds(segments, static_cast<size_t>(count));
    else
        for (int i = 0; i < count; ++i)
            if (IsFinite(segments[i].start) && IsFinite(segments[i].end))
            {
                bounds.Encapsulate(segments[i].start);
                bounds.Encapsulate(segments[i].end);
            }
    const Vector3f padding(kBoundsPadding, kBoundsPadding, kBoundsPadding);
    bounds.m_Min = bounds.m_Min - padding;
    bounds.m_Max = bounds.m_Max + padding;

    // About 10 KB: from the engine allocator rather than a job thread's stack.
    auto* candidates = static_cast<Candidates*>(MIREL_MALLOC(kMemPhysics, sizeof(Candidates)));
    int written = 0;
    if (CollectShapes(*scene, bounds, layerMask, staticOnly, *candidates) > 0)
    {
        // Hits are packed and carry their segment's index: if segments 0 and 2 of three hit,
        // hits[0] names 0, hits[1] names 2 and the result is 2. The caller's array needs room for
        // count entries.
        for (int j = 0; j < count; ++j)
        {
            const RaycastSegment& segment = segments[j];
            if (!IsFinite(segment.start) || !IsFinite(segment.end))
                continue;
            Vector3f point, normal;
            if (RaycastShapes(segment.start, segment.end, *candidates, point, normal))
                hits[written++] = SegmentHit {j, point, normal};
        }
    }
    MIREL_FREE(kMemPhysics, candidates);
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
