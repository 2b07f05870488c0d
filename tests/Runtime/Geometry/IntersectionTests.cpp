/*
 * Pins down the yes/no tests between boxes, spheres and planes, the squared distance from a point
 * to a box, and the point where a segment meets a plane. Boxes are built from a centre and
 * half-sizes, and a plane (a, b, c, d) keeps the side where ax + by + cz + d is not negative.
 * Tables hold the borderline inputs, such as exact touching, NaN and zero size, where a change
 * from < to <= would alter the answer. Two seeded random tests compare the results with a slower,
 * more obvious calculation.
 */
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <algorithm>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Intersection, BoxBoxTable)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct
    {
        const char* name;
        AABB a, b;
        // The two tests part only at contact: face-touching centres are 2 apart and the half-sizes
        // add up to 2, so 2 <= 2 holds and 2 < 2 does not. Two zero boxes at one point give the
        // same split with 0 and 0. A NaN makes comparisons false, so both tests must report no
        // overlap.
        bool inclusive, exclusive;
    } const cases[] = {
        {"overlap", unit, AABB(Vector3f(1.5F, 0.5F, 0), Vector3f(1, 1, 1)), true, true},
        {"contained", unit, AABB(Vector3f(0.2F, 0, 0), Vector3f(0.1F, 0.1F, 0.1F)), true, true},
        {"touching on a face", unit, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), true, false},
        {"touching on an edge", unit, AABB(Vector3f(2, 2, 0), Vector3f(1, 1, 1)), true, false},
        {"separated on z only", unit, AABB(Vector3f(0, 0, 2.5F), Vector3f(1, 1, 1)), false, false},
        {"NaN centre", unit, AABB(Vector3f(0, kNaN, 0), Vector3f(1, 1, 1)), false, false},
        {"NaN extent", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, kNaN)), unit, false, false},
        {"zero boxes at one point", AABB::zero, AABB::zero, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.inclusive);
        // Swapping the arguments also puts the NaN on the other side of the test.
        EXPECT_EQ(IntersectAABBAABB(c.b, c.a), c.inclusive) << "symmetric";
        EXPECT_EQ(IntersectAABBAABBExclusive(c.a, c.b), c.exclusive);
        EXPECT_EQ(IntersectAABBAABBExclusive(c.b, c.a), c.exclusive) << "symmetric";
    }
}

TEST(Intersection, BoxAgainstPlanesTable)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    struct
    {
        const char* name;
        Plane plane;
        // A box fails only if its farthest reach along the normal is still behind the plane, s = d
        // + |n|·extent < 0. With half-size 2 on y, d = -2.5 gives s = -0.5 and fails, while d = -2
        // gives 0 and passes. A NaN s is not below zero, so that plane rejects nothing.
        bool passes;
    } const cases[] = {
        {"in front", Plane(0, 1, 0, 5), true},
        {"straddling", Plane(0.6F, 0.8F, 0, 0), true},
        {"wholly behind", Plane(0, 1, 0, -2.5F), false},
        {"touching from behind (s = 0)", Plane(0, 1, 0, -2), true},
        {"just behind", Plane(0, 0, -1, -3.0001F), false},
        {"NaN plane passes", Plane(kNaN, 0, 0, 0), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestAABBAgainstPlanes(box, &c.plane, 1), c.passes);
        // The same plane among others that pass.
        const Plane planes[6] = {Plane(1, 0, 0, 10), Plane(-1, 0, 0, 10), c.plane, Plane(0, 1, 0, 10), Plane(0, -1, 0, 10), Plane(0, 0, 1, 10)};
        // The other five planes lie 10 units from the centre and accept this box, so the plane at
        // index 2 alone decides the result.
        EXPECT_EQ(TestAABBAgainstFrustum(box, planes), c.passes);
    }
    // With a count of zero there is nothing to reject the box, and the null pointer must not be
    // read.
    EXPECT_TRUE(TestAABBAgainstPlanes(box, nullptr, 0)) << "no planes";
}

TEST(Intersection, BoxAgainstPlanesMatchesCornerOracle)
{
    // Wholly behind exactly when every corner is behind.
    reference::RandomFloats random(60);
    int behind = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const AABB box(RandomVector(random, -3, 3), RandomVector(random, 0, 1.5F));
        // The small z offset makes it very unlikely that a near-zero vector is normalized.
        Vector3f n = Normalize(RandomVector(random, -1, 1) + Vector3f(0, 0, 0.01F));
        const Plane plane(n, random.Next(-3, 3));
        Vector3f corners[8];
        GetAABBCorners(box, corners);
        // The 1e-4 margins on both sides leave a band around zero where rounding could tip the
        // answer. A box with no corner clearly in front and not all corners clearly behind falls
        // in that band and is skipped.
        const bool allBehind = std::all_of(corners, corners + 8, [&](const Vector3f& p) { return plane.GetDistanceToPoint(p) < -1e-4F; });
        const bool anyFront = std::any_of(corners, corners + 8, [&](const Vector3f& p) { return plane.GetDistanceToPoint(p) > 1e-4F; });
        if (!allBehind && !anyFront)
            continue; // within rounding of touching
        behind += allBehind;
        ASSERT_EQ(TestAABBAgainstPlanes(box, &plane, 1), !allBehind) << "case " << i;
    }
    // Without this count the loop could pass even if hardly any box were rejected.
    EXPECT_GT(behind, 100) << "the random cases cover both outcomes";
}

TEST(Intersection, MaskedPlanes)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Plane rejecting(0, 1, 0, -5), passing(0, 1, 0, 5);
    // Bit i of the mask selects plane i. Mask 0b100 reads only index 2, so the rejecting planes at
    // 0 and 1 have no effect; 0b101 adds index 0 and the box is rejected.
    const Plane thirdPasses[3] = {rejecting, rejecting, passing};
    const Plane thirdRejects[3] = {passing, passing, rejecting};
    EXPECT_TRUE(TestAABBAgainstPlanesMasked(box, nullptr, 0)) << "mask 0 reads no plane";
    EXPECT_TRUE(TestAABBAgainstPlanesMasked(box, thirdPasses, 0b100));
    EXPECT_FALSE(TestAABBAgainstPlanesMasked(box, thirdRejects, 0b100));
    EXPECT_FALSE(TestAABBAgainstPlanesMasked(box, thirdPasses, 0b101));
    Plane many[32];
    std::fill(many, many + 32, passing);
    many[31] = rejecting;
    EXPECT_FALSE(TestAABBAgainstPlanesMasked(box, many, 0x80000000u)) << "bit 31";
    // The mask has every bit but 31, which leaves out the one rejecting plane.
    EXPECT_TRUE(TestAABBAgainstPlanesMasked(box, many, 0x7FFFFFFFu));
}

TEST(Intersection, SphereTests)
{
    // The six planes face inwards and bound the cube from -1 to 1 on each axis.
    const Plane planes[6] = {Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1), Plane(0, -1, 0, 1), Plane(0, 0, 1, 1), Plane(0, 0, -1, 1)};
    struct
    {
        const char* name;
        Vector3f centre;
        float radius;
        // A sphere is rejected when distance + radius < 0 for some plane. At x = 3 the plane (-1,
        // 0, 0, 1) gives -2, so radius 1.5 leaves -0.5 and fails, while radius 2 leaves 0 and
        // passes.
        bool inFrustum;
    } const frustumCases[] = {
        {"inside", {0, 0, 0}, 0.5F, true},
        {"outside beyond +x", {3, 0, 0}, 1.5F, false},
        {"touching +x from outside (s = 0)", {3, 0, 0}, 2.0F, true},
        {"overlapping a face", {1.5F, 0, 0}, 1.0F, true},
    };
    for (const auto& c : frustumCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestSphereAgainstFrustum(c.centre, c.radius, planes), c.inFrustum);
        EXPECT_EQ(TestSphereAgainstPlanes(c.centre, c.radius, planes, 6), c.inFrustum);
    }

    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectSphereAABB(box, Vector3f(0, 0, 0), 0.1F)) << "inside";
    EXPECT_TRUE(IntersectSphereAABB(box, Vector3f(2, 0, 0), 1.001F));
    // Unlike the plane tests, contact does not count here: the squared distance 1 is not below the
    // squared radius 1.
    EXPECT_FALSE(IntersectSphereAABB(box, Vector3f(2, 0, 0), 1.0F)) << "touching is not intersecting";
    // The sphere centre is 1 away on x and on y, each less than the radius, but the squared
    // distance 2 exceeds 1.4² = 1.96. Checking the axes separately would accept it.
    EXPECT_FALSE(IntersectSphereAABB(box, Vector3f(2, 2, 0), 1.4F)) << "near a corner";
}

TEST(Intersection, SqrDistancePointAABBMatchesClampedPoint)
{
    // The box spans x 0 to 2, y 1.5 to 2.5 and z 1 to 5, so (4, 2, 3) is 2 away on x alone and
    // gives 4.
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 0.5F, 2));
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(1, 2, 3), box), 0.0F) << "centre";
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(2, 2.5F, 5), box), 0.0F) << "on a corner";
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(4, 2, 3), box), 4.0F) << "along x";

    reference::RandomFloats random(61);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f p = RandomVector(random, -5, 8);
        // Clamping each coordinate to the box gives its nearest point; a point inside is left as
        // it is and yields 0.
        const Vector3f clamped = Max(box.GetMin(), Min(box.GetMax(), p));
        EXPECT_NEAR(SqrDistancePointAABB(p, box), SqrMagnitude(p - clamped), 1e-4F) << "case " << i;
    }
}

TEST(Intersection, SegmentPlaneTable)
{
    const Plane plane(0, 1, 0, -1); // y = 1
    struct
    {
        const char* name;
        Vector3f p0, p1;
        // Both ends of the segment count as hits. A parallel segment does not, even when it lies
        // in the plane, since it has no single crossing point.
        bool hits;
        Vector3f point;
    } const cases[] = {
        {"crossing", {0, 0, 0}, {2, 2, 0}, true, {1, 1, 0}},
        {"starts on the plane (t = 0)", {3, 1, 4}, {3, 5, 4}, true, {3, 1, 4}},
        {"ends on the plane (t = 1)", {3, -1, 4}, {3, 1, 4}, true, {3, 1, 4}},
        {"falls short", {0, 0, 0}, {0, 0.5F, 0}, false, {}},
        {"starts past it", {0, 2, 0}, {0, 3, 0}, false, {}},
        {"parallel", {0, 1, 0}, {5, 1, 0}, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a hit that fails to write its point is noticed.
        Vector3f out(9, 9, 9);
        ASSERT_EQ(IntersectSegmentPlane(c.p0, c.p1, plane, out), c.hits);
        if (c.hits)
        {
            EXPECT_EQ(out, c.point);
        }
    }
}
} // namespace
