#include "Runtime/Geometry/FrustumHull.h"

#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"

#include <cassert>
#include <cmath>

namespace
{
constexpr int kMaxVertices = 256;
constexpr int kMaxPolygons = 128;

// A polygon list on the stack: 256 vertices, 128 polygons.
struct PolygonBuffer
{
    Vector3f vertices[kMaxVertices];
    uint8_t counts[kMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    // Room for a polygon of up to n vertices (writing through 8-bit counts may touch
    // min(n, 256) entries from vertexCount on).
    bool HasRoom(int n) const { return polygonCount < kMaxPolygons && vertexCount + n <= kMaxVertices; }
    void Add(int n)
    {
        counts[polygonCount++] = static_cast<uint8_t>(n);
        vertexCount += n;
    }
};

// Parameter range [tMin, tMax] of the ray q + ray·t inside the box, slab by slab in the order
// z, y, x; false when the ray misses.
bool ClipRayToBox(const Vector3f& q, const Vector3f& ray, const MinMaxAABB& box, float& tMax)
{
    float tMin = 0.0F;
    tMax = 1e30F;
    for (int axis = 2; axis >= 0; --axis)
    {
        const float d = ray[axis];
        if (std::fabs(d) <= 1e-10F)
        {
            if (q[axis] < box.m_Min[axis] || q[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        const float tLow = (box.m_Min[axis] - q[axis]) / d;
        const float tHigh = (box.m_Max[axis] - q[axis]) / d;
        const float tEnter = tLow < tHigh ? tLow : tHigh;
        const float tExit = tLow < tHigh ? tHigh : tLow;
        if (tEnter > tMin)
            tMin = tEnter;
        if (tExit < tMax)
            tMax = tExit;
        if (tMin > tMax)
            return false;
    }
    return true;
}
} // namespace

void CalculateFrustumHullInBox(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box, dynamic_array<Vector3f>& points)
{
    static const int kFaces[6][4] = {
        {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
    };
    const Plane planes[6] = {
        Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y), Plane(1, 0, 0, -box.m_Min.x),
        Plane(-1, 0, 0, box.m_Max.x), Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z),
    };

    // Two buffers, used alternately as source and destination of each clipping pass (~7 KB).
    PolygonBuffer buffers[2];
    PolygonBuffer* source = &buffers[0];
    PolygonBuffer* destination = &buffers[1];
    for (const auto& face : kFaces)
    {
        for (int i = 0; i < 4; ++i)
            source->vertices[source->vertexCount + i] = corners[face[i]];
        source->Add(4);
    }

    for (int planeIndex = 0; planeIndex < 6; ++planeIndex)
    {
        destination->polygonCount = 0;
        destination->vertexCount = 0;
        Vector3f onPlane[kMaxVertices];
        uint8_t onPlaneCount = 0;
        const Vector3f* polygon = source->vertices;
        for (int p = 0; p < source->polygonCount; ++p)
        {
            const int n = source->counts[p];
            // A convex polygon gains at most one vertex; the cap polygons below, whose points are
            // in the order found, at most half their count again.
            if (destination->HasRoom(n + n / 2 + 1))
            {
                uint8_t clippedCount = 0;
                ClipPolygonAgainstPlane(n, polygon, planes[planeIndex], clippedCount, destination->vertices + destination->vertexCount,
                                        onPlaneCount, onPlane);
                if (clippedCount != 0)
                    destination->Add(clippedCount);
            }
            else
                assert(!"frustum hull polygon buffer full");
            polygon += n;
        }
        if (destination->polygonCount == 0)
            return; // the frustum lies outside the box

        // The cut through this plane becomes a polygon of its own, so that the later planes clip
        // it too. (The cut through the last plane adds no vertex that is not already there.)
        if (planeIndex < 5 && onPlaneCount != 0 && destination->HasRoom(onPlaneCount))
        {
            for (int i = 0; i < onPlaneCount; ++i)
                destination->vertices[destination->vertexCount + i] = onPlane[i];
            destination->Add(onPlaneCount);
        }
        PolygonBuffer* swap = source;
        source = destination;
        destination = swap;
    }

    points.reserve(points.size() + 2 * static_cast<size_t>(source->vertexCount));
    const Vector3f ray = -direction;
    for (int i = 0; i < source->vertexCount; ++i)
    {
        const Vector3f& q = source->vertices[i];
        points.push_back(q);
        float tMax;
        if (ClipRayToBox(q, ray, box, tMax))
            points.push_back(q + ray * tMax);
    }
}

