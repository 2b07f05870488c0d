/*
 * Answers overlap and culling queries with functions that share no state. The plane tests look for
 * one plane that has the whole volume behind it and stop there; they do not prove contact with the
 * region inside, so a volume near a corner of that region can pass while lying outside. The
 * six-plane variants forward to the counted ones, and the sphere-box test rests on the squared
 * point-box distance.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"

#include <cmath>

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    const Vector3f v = point - box.m_Center;
    float sum = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        // Within the extent an axis adds nothing, outside it the squared excess. Extents (1, 1, 1)
        // and offset (3, 0, -2) give 4 + 0 + 1 = 5.
        const float e = box.m_Extent[i];
        if (v[i] < -e)
            sum += (v[i] + e) * (v[i] + e);
        else if (v[i] > e)
            sum += (v[i] - e) * (v[i] - e);
    }
    return sum;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBExclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

namespace
{
// Distance of the box's most positive corner from the plane; below 0 means wholly behind.
inline bool BoxBehindPlane(const AABB& box, const Plane& p)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const Vector3f& n = p.normal;
    // The absolute normal components select, per axis, the side of the box that reaches furthest
    // along the normal, so one sum stands in for testing eight corners.
    const float s = (n.x * c.x + n.y * c.y + n.z * c.z) + p.distance + (std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z);
    return s < 0.0F;
}
} // namespace

bool TestAABBAgainstPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool TestAABBAgainstFrustum(const AABB& box, const Plane planes[6])
{
    return TestAABBAgainstPlanes(box, planes, 6);
}

bool TestAABBAgainstPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1) && BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool TestSphereAgainstPlanes(const Vector3f& center, float radius, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (Dot(planes[i].normal, center) + planes[i].distance + radius < 0.0F)
            return false;
    return true;
}

bool TestSphereAgainstFrustum(const Vector3f& center, float radius, const Plane planes[6])
{
    return TestSphereAgainstPlanes(center, radius, planes, 6);
}

bool IntersectSphereAABB(const AABB& box, const Vector3f& center, float radius)
{
    return SqrDistancePointAABB(center, box) < radius * radius;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& out)
{
    const Vector3f dir = p1 - p0;
    const float den = Dot(plane.normal, dir);
    if (std::fabs(den) < 1e-6F)
        return false;
    // den is the change in signed distance from p0 to p1, and t the share of it that brings the
    // distance to zero: distances 2 and -1 give den = -3 and t = 2/3.
    const float t = (-Dot(plane.normal, p0) - plane.distance) / den;
    if (t < 0.0F || t > 1.0F)
        return false;
    out = p0 + dir * t;
    return true;
}
