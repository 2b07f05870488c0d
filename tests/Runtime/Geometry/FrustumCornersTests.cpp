/*
 * Tests the geometry of a view frustum, from its corners to slices and the spheres around them.
 * One corner order runs through it all: 0 to 3 are near, 4 to 7 far, and i and i + 4 lie on the
 * same edge. An inverse matrix gives the corners, two fractions along the edges cut a slice, and
 * the slice feeds the bounding sphere; the last test runs this whole chain.
 */
#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
const Vector3f kCube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};

::testing::AssertionResult PointsNear(const Vector3f* a, const Vector3f* b, int count, float tolerance)
{
    return FloatsNear(a[0].GetPtr(), b[0].GetPtr(), 3 * count, tolerance);
}

TEST(FrustumCorners, IdentityGivesTheCubeInOrder)
{
    Vector3f corners[8];
    GetFrustumCornersFromInverseMatrix(Matrix4x4f::identity, corners);
    EXPECT_TRUE(PointsNear(corners, kCube, 8, 0));
}

TEST(FrustumCorners, PerspectiveCameraCorners)
{
    // Camera at (0, 0, 5) looking down -z: view = translate(0, 0, -5).
    const float fovy = 90, aspect = 2, zNear = 1, zFar = 10;
    Matrix4x4f projection, view, viewProjection, inverse;
    projection.SetPerspective(fovy, aspect, zNear, zFar);
    view.SetTranslate(Vector3f(0, 0, -5));
    viewProjection = projection;
    // Projection times view, so the inverse leads from the clip cube straight back to world space.
    viewProjection.MultiplyInPlace(view);
    ASSERT_TRUE(InvertMatrix4x4Full(viewProjection.GetPtr(), inverse.GetPtr()));

    Vector3f corners[8];
    GetFrustumCornersFromInverseMatrix(inverse, corners);
    Vector3f expected[8];
    for (int i = 0; i < 8; ++i)
    {
        const float d = i < 4 ? zNear : zFar; // tan(45°) = 1: half height = distance
        // Corner 0 has d = 1 and gives (-2, -1, 4); corner 6 has d = 10 and gives (20, 10, -5).
        expected[i] = Vector3f(kCube[i].x * d * aspect, kCube[i].y * d, 5 - d);
    }
    EXPECT_TRUE(PointsNear(corners, expected, 8, 2e-4F));
}

TEST(FrustumCorners, ZeroWGivesOrigin)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(3, 3) = 0;
    m.Get(3, 2) = 1; // w = z: +-1, never near zero
    Vector3f corners[8];
    GetFrustumCornersFromInverseMatrix(m, corners);
    EXPECT_EQ(corners[0], Vector3f(1, 1, 1)); // (-1, -1, -1) / -1

    m.Get(3, 2) = 0; // w = 0 everywhere
    // A w of zero must yield the origin instead of a division that ends in infinities or NaN.
    GetFrustumCornersFromInverseMatrix(m, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], Vector3f::zero) << i;
}

TEST(FrustumCorners, SliceCorners)
{
    Vector3f slice[8];
    GetFrustumSliceCorners(kCube, 0, 1, slice);
    EXPECT_TRUE(PointsNear(slice, kCube, 8, 0)) << "the whole frustum";

    // Along an edge z runs from -1 to 1: -1 + 2 * 0.25 = -0.5 and -1 + 2 * 0.5 = 0. These are
    // exact in binary, so no tolerance is needed.
    GetFrustumSliceCorners(kCube, 0.25F, 0.5F, slice);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(slice[i], Vector3f(kCube[i].x, kCube[i].y, -0.5F)) << i;
        EXPECT_EQ(slice[4 + i], Vector3f(kCube[i].x, kCube[i].y, 0.0F)) << i;
    }
}

TEST(FrustumCorners, CircumsphereRecoversTheSphere)
{
    reference::RandomFloats random(70);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f centre = RandomVector(random, -5, 5);
        const float radius = random.Next(0.5F, 4);
        Vector3f points[4];
        // Spread over the sphere so that the points are far from coplanar.
        const Vector3f directions[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
        for (int p = 0; p < 4; ++p)
            points[p] = centre + Normalize(directions[p] + RandomVector(random, -0.3F, 0.3F)) * radius;
        Vector3f c;
        float r;
        CircumsphereOfFourPoints(points, c, r);
        EXPECT_TRUE(FloatsNear(c.GetPtr(), centre.GetPtr(), 3, 1e-3F)) << "case " << i;
        EXPECT_NEAR(r, radius, 1e-3F) << "case " << i;
    }

    // Many spheres pass through the corners of a square, so there is no single centre to find; c.x
    // or r has to come out infinite or NaN.
    const Vector3f coplanar[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Vector3f c;
    float r;
    CircumsphereOfFourPoints(coplanar, c, r);
    EXPECT_FALSE(std::isfinite(c.x) && std::isfinite(r)) << "coplanar points are not guarded";
}

TEST(FrustumCorners, SliceBoundingSphereBranches)
{
    auto corners = [](Vector3f p0, Vector3f p1, Vector3f p2, Vector3f p3) {
        // Only corners 0, 3, 5 and 7 are read; fill the rest with something far away.
        std::array<Vector3f, 8> c;
        c.fill(Vector3f(1e6F, 1e6F, 1e6F));
        c[0] = p0;
        c[3] = p1;
        c[5] = p2;
        c[7] = p3;
        return c;
    };
    // In the first case corners 5 and 7 have their midpoint at (0, 0, 1) and half their distance
    // is sqrt(32), which covers the near corners at sqrt(3). In the second, corners 0 and 3 give
    // radius 5 around the origin, with the far corners about 1.12 away. In the third, neither
    // pair's sphere holds the other pair, so one through all four is needed.
    struct
    {
        const char* name;
        std::array<Vector3f, 8> corners;
        Vector3f centre;
        float radius;
    } const cases[] = {
        {"far diagonal holds the near corners", corners({-1, -1, 0}, {-1, 1, 0}, {4, -4, 1}, {-4, 4, 1}), {0, 0, 1}, std::sqrt(32.0F)},
        {"near side holds the far corners", corners({0, -5, 0}, {0, 5, 0}, {0.5F, 0, 1}, {-0.5F, 0, 1}), {0, 0, 0}, 5},
        {"circumsphere", corners({-1, -1, -1}, {-1, 1, -1}, {1, -1, 1}, {-1, 1, 1}), {0, 0, 0}, std::sqrt(3.0F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f centre;
        float radius;
        CalculateSliceBoundingSphere(c.corners.data(), centre, radius);
        EXPECT_TRUE(FloatsNear(centre.GetPtr(), c.centre.GetPtr(), 3, 1e-5F));
        EXPECT_NEAR(radius, c.radius, 1e-5F);
    }

    // Slices of a real perspective frustum: the sphere holds all eight corners.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(60, 1.6F, 0.3F, 100);
    ASSERT_TRUE(InvertMatrix4x4Full(projection.GetPtr(), inverse.GetPtr()));
    Vector3f frustum[8];
    GetFrustumCornersFromInverseMatrix(inverse, frustum);
    for (float t0 : {0.0F, 0.01F, 0.1F, 0.5F})
    {
        SCOPED_TRACE(t0);
        Vector3f slice[8], centre;
        float radius;
        // The end is three times the start plus 0.02, cut off at 1: 0.1 gives 0.32, while 0.5
        // would give 1.52 and becomes 1.
        GetFrustumSliceCorners(frustum, t0, std::min(1.0F, t0 * 3 + 0.02F), slice);
        CalculateSliceBoundingSphere(slice, centre, radius);
        // Also covers the four corners that the sphere was not computed from; the factor allows
        // for rounding.
        for (const Vector3f& p : slice)
            EXPECT_LE(Magnitude(p - centre), radius * (1 + 1e-4F));
    }
}
} // namespace
