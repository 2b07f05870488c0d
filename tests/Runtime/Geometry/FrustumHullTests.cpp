#include "Runtime/Geometry/FrustumHull.h"
#include "Runtime/Math/AABB.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <algorithm>

namespace
{
// Corners of an axis-aligned box in frustum order (near face z = min, far face z = max).
void BoxAsFrustum(const Vector3f& mn, const Vector3f& mx, Vector3f out[8])
{
    const float xs[4] = {mn.x, mx.x, mx.x, mn.x};
    const float ys[4] = {mn.y, mn.y, mx.y, mx.y};
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Vector3f(xs[i], ys[i], mn.z);
        out[4 + i] = Vector3f(xs[i], ys[i], mx.z);
    }
}

bool Contains(const dynamic_array<Vector3f>& points, const Vector3f& p)
{
    return std::any_of(points.begin(), points.end(), [&](const Vector3f& q) { return SqrMagnitude(q - p) < 1e-10F; });
}

bool Inside(const MinMaxAABB& box, const Vector3f& p, float eps)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.m_Min[i] - eps || p[i] > box.m_Max[i] + eps)
            return false;
    return true;
}

TEST(FrustumHull, FrustumInsideTheBoxIsExtrudedToTheBoxSide)
{
    Vector3f corners[8];
    BoxAsFrustum(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxAABB box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points;
    CalculateFrustumHullInBox(corners, Vector3f(0, -1, 0), box, points);

    // Each hull vertex q is followed by the point where q + (0, t, 0) leaves the box.
    ASSERT_FALSE(points.empty());
    ASSERT_EQ(points.size() % 2, 0u);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Inside(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)), points[i], 1e-6F));
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, 5, points[i].z));
    }
    for (const Vector3f& c : corners)
        EXPECT_TRUE(Contains(points, c)) << c.x << " " << c.y << " " << c.z;
}

TEST(FrustumHull, PartialOverlapYieldsTheIntersectionCorners)
{
    // Frustum [-1, 1]³ and box [0, 2]³ meet in [0, 1]³; three of its corners are corners of the
    // box only, found through the cut polygons.
    Vector3f corners[8];
    BoxAsFrustum(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    dynamic_array<Vector3f> points;
    CalculateFrustumHullInBox(corners, Vector3f(0, 0, 1), box, points);

    // Every hull vertex lies in the box, so each is followed by its extruded point.
    ASSERT_EQ(points.size() % 2, 0u);
    const MinMaxAABB overlap(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    dynamic_array<Vector3f> hull;
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_TRUE(Inside(overlap, points[i], 1e-5F)) << points[i].x << " " << points[i].y << " " << points[i].z;
        // Extruded along -direction = -z, to the box's min z.
        EXPECT_EQ(points[i + 1], Vector3f(points[i].x, points[i].y, 0)) << i;
        hull.push_back(points[i]);
    }
    Vector3f expected[8];
    GetMinMaxAABBCorners(overlap, expected);
    for (const Vector3f& c : expected)
        EXPECT_TRUE(Contains(hull, c)) << "missing corner " << c.x << " " << c.y << " " << c.z;
}

TEST(FrustumHull, FrustumOutsideTheBoxAppendsNothing)
{
    Vector3f corners[8];
    BoxAsFrustum(Vector3f(10, 10, 10), Vector3f(11, 11, 11), corners);
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(42, 0, 0));
    CalculateFrustumHullInBox(corners, Vector3f(0, 1, 0), box, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Vector3f(42, 0, 0));
}

TEST(FrustumHull, RayParallelToASlabOutsideItIsNotExtruded)
{
    // Direction along x only: the y and z slabs see a zero component; every hull point lies
    // inside them, so every ray is clipped by the x slab alone.
    Vector3f corners[8];
    BoxAsFrustum(Vector3f(0.5F, 0.5F, 0.5F), Vector3f(1, 1, 1), corners);
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    dynamic_array<Vector3f> points;
    CalculateFrustumHullInBox(corners, Vector3f(1, 0, 0), box, points);
    ASSERT_EQ(points.size() % 2, 0u);
    for (size_t i = 0; i < points.size(); i += 2)
        EXPECT_EQ(points[i + 1], Vector3f(0, points[i].y, points[i].z)) << i;
}
} // namespace
