#pragma once
// What the skinned area keeps for the physics raycast batch: the one global pointer to the
// physics raycast service (set and read by the physics integration; null while there is none),
// the bounds of a batch of segments and the segment-against-boxes test.
#include "Runtime/Math/AABB.h"

#include <cstddef>
#include <cstdint>

// One record of a raycast batch: a 32-bit value (the caller's), then the two end points.
struct RaycastSegment
{
    int32_t userValue;
    Vector3f start;
    Vector3f end;
};
static_assert(sizeof(RaycastSegment) == 28, "a 32-bit value and two points of three floats");

// One hit of a batch: the segment's index in the input, the point and normal hit.
struct SegmentHit
{
    int32_t segmentIndex;
    Vector3f point;
    Vector3f normal;
};

// The batch segment query of the physics scene (particle collision). May be called from job
// threads.
class RaycastInterface
{
public:
    virtual ~RaycastInterface() = default;
    // Casts each of count segments against the shapes on the layers of layerMask (static ones
    // only when asked); writes at most one hit per segment (hits has room for count) and
    // returns the number written.
    virtual int Intersect(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t layerMask, bool staticOnly) = 0;
};

RaycastInterface* GetRaycastInterface();
void SetRaycastInterface(RaycastInterface* raycast);

// The min/max box of both end points of every segment; empty (+infinity / -infinity) for none.
MinMaxAABB ComputeSegmentsBounds(const RaycastSegment* segments, size_t count);
// True at the first of count boxes that overlaps the segment's own box (touching counts).
bool SegmentOverlapsAnyBounds(const RaycastSegment& segment, const AABB* boxes, size_t count);
