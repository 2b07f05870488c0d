/*
 * Cuts convex polygons by a plane and measures what is left after projection. The clipper walks
 * the edges once, classifies both ends by signed distance and leaves the crossing point to the
 * segment test. The bounds function runs the clipper over a packed list, reusing one scratch
 * array, and projects the survivors.
 */
#include "Runtime/Geometry/PolygonClipping.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"

#include <cmath>

bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount, Vector3f* outVertices,
                             uint8_t& onPlaneCount, Vector3f* onPlanePoints)
{
    outCount = 0;
    if (vertexCount < 3)
        return false;

    auto emitCrossing = [&](const Vector3f& a, const Vector3f& b) {
        Vector3f crossing;
        // The segment test can refuse an edge almost parallel to the plane even though its ends
        // lie on different sides; no vertex is added then.
        if (!IntersectSegmentPlane(a, b, plane, crossing))
            return;
        outVertices[outCount++] = crossing;
        onPlanePoints[onPlaneCount++] = crossing;
    };

    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector3f& a = vertices[i];
        const Vector3f& b = vertices[(i + 1) % vertexCount];
        const bool aBehind = plane.GetDistanceToPoint(a) < 0.0F;
        const bool bBehind = plane.GetDistanceToPoint(b) < 0.0F;
        if (!aBehind && !bBehind)
            outVertices[outCount++] = b;
        else if (!aBehind && bBehind)
            emitCrossing(a, b);
        else if (aBehind && !bBehind)
        {
            // The crossing must come before b to keep the winding. Triangle A, B, C at distances
            // 1, 1, -1 gives B, the crossing on BC, the crossing on CA, then A.
            emitCrossing(a, b);
            outVertices[outCount++] = b;
        }
    }
    return outCount != 0;
}

void CalculateProjectedPolygonsBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount, const Plane& plane,
                                      const Matrix4x4f& m, MinMaxAABB& bounds)
{
    // Each polygon is clipped and projected on its own; 256 entries hold any 8-bit count.
    Vector3f clipped[256];
    Vector3f onPlane[256];
    uint8_t onPlaneCount = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const int n = vertexCounts[p];
        uint8_t clippedCount = 0;
        ClipPolygonAgainstPlane(n, vertices, plane, clippedCount, clipped, onPlaneCount, onPlane);
        vertices += n;

        for (int i = 0; i < clippedCount; ++i)
        {
            const Vector3f& v = clipped[i];
            const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
            const Vector3f projected = std::fabs(w) > 1e-7F ? m.MultiplyPoint3(v) / w : Vector3f::zero;
            bounds.Encapsulate(projected);
        }
    }

    // Empty bounds with a large positive minimum and a large negative maximum pass this clamp
    // unchanged when no vertex survived.
    for (int axis = 0; axis < 2; ++axis)
    {
        if (bounds.m_Min[axis] < -1.0F)
            bounds.m_Min[axis] = -1.0F;
        if (bounds.m_Max[axis] > 1.0F)
            bounds.m_Max[axis] = 1.0F;
    }
}
