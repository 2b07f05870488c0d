#pragma once
// Overlap and culling tests of boxes, spheres, planes and segments. Stateless, allocation-free.
#include <cstdint>

class AABB;
struct Plane;
struct Vector3f;

// Squared distance from point to the box; 0 inside or on it.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);

// Overlap on all three axes, touching faces included; false when either box holds a NaN.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with touching faces excluded.
bool IntersectAABBAABBExclusive(const AABB& a, const AABB& b);

// False as soon as the box lies wholly behind one plane (a box that only touches a plane from
// behind passes); true otherwise, also for count 0.
bool TestAABBAgainstPlanes(const AABB& box, const Plane* planes, int count);
bool TestAABBAgainstFrustum(const AABB& box, const Plane planes[6]);
// Tests plane i for every set bit i of mask, lowest first; reads no other plane.
bool TestAABBAgainstPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// False as soon as the sphere lies wholly behind one plane.
bool TestSphereAgainstPlanes(const Vector3f& center, float radius, const Plane* planes, int count);
bool TestSphereAgainstFrustum(const Vector3f& center, float radius, const Plane planes[6]);
// Strict: a sphere that only touches the box does not intersect it.
bool IntersectSphereAABB(const AABB& box, const Vector3f& center, float radius);

// Point where the segment p0-p1 crosses the plane, t in [0, 1] inclusive; false for a segment
// (nearly) parallel to the plane or one that does not reach it.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& out);
