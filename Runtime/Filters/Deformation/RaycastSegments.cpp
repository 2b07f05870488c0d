/*
 * Keeps one process-wide raycast service pointer for others to set and fetch, without owning it,
 * and does the box arithmetic on batches of segments.
 */
#include "Runtime/Filters/Deformation/RaycastSegments.h"

#include <cmath>

namespace
{
RaycastInterface* s_RaycastInterface = nullptr;
}

RaycastInterface* GetRaycastInterface()
{
    return s_RaycastInterface;
}

void SetRaycastInterface(RaycastInterface* raycast)
{
    s_RaycastInterface = raycast;
}

MinMaxAABB ComputeSegmentsBounds(const RaycastSegment* segments, size_t count)
{
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        bounds.Encapsulate(segments[i].start);
        bounds.Encapsulate(segments[i].end);
    }
    return bounds;
}

bool SegmentOverlapsAnyBounds(const RaycastSegment& segment, const AABB* boxes, size_t count)
{
    const Vector3f half = (segment.end - segment.start) * 0.5f;
    const Vector3f centre = segment.start + half;
    for (size_t i = 0; i < count; ++i)
    {
        bool overlaps = true;
        // The boxes meet on an axis when the centre distance is within the summed half sizes: a
        // segment from 0 to 4 reaches a box at 5 with extent 1, as 3 <= 3.
        for (int axis = 0; axis < 3 && overlaps; ++axis)
            overlaps = std::fabs(centre[axis] - boxes[i].m_Center[axis]) <= std::fabs(half[axis]) + boxes[i].m_Extent[axis];
        if (overlaps)
            return true;
    }
    return false;
}
