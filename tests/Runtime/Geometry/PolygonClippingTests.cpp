#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
TEST(PolygonClipping, ClipTable)
{
    const Plane plane(0, 1, 0, 0); // keeps y >= 0
    const Vector3f front[3] = {{0, 1, 0}, {1, 2, 0}, {2, 1, 0}};
    const Vector3f behind[3] = {{0, -1, 0}, {1, -2, 0}, {2, -1, 0}};
    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    struct
    {
        const char* name;
        const Vector3f* vertices;
        int count;
        std::vector<Vector3f> expected;
        std::vector<Vector3f> onPlane;
    } const cases[] = {
        {"wholly in front: same vertices from the second", front, 3, {front[1], front[2], front[0]}, {}},
        {"wholly behind", behind, 3, {}, {}},
        {"square cut in half", square, 4, {{1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {-1, 0, 0}}},
        {"two vertices", front, 2, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f out[256], onPlane[256];
        onPlane[0] = Vector3f(7, 7, 7);
        uint8_t outCount = 99, onPlaneCount = 1; // the on-plane list is appended to
        const bool kept = ClipPolygonAgainstPlane(c.count, c.vertices, plane, outCount, out, onPlaneCount, onPlane);
        EXPECT_EQ(kept, !c.expected.empty());
        ASSERT_EQ(outCount, c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << i;
        ASSERT_EQ(onPlaneCount, 1 + c.onPlane.size());
        EXPECT_EQ(onPlane[0], Vector3f(7, 7, 7));
        for (size_t i = 0; i < c.onPlane.size(); ++i)
            EXPECT_EQ(onPlane[1 + i], c.onPlane[i]) << i;
    }
}

TEST(PolygonClipping, RandomConvexPolygonsKeepTheFrontPart)
{
    reference::RandomFloats random(80);
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE(i);
        // A regular n-gon in the plane z = 0.3 and a random plane through the unit square.
        const int n = random.NextInt(3, 12);
        std::vector<Vector3f> polygon(n);
        for (int v = 0; v < n; ++v)
        {
            const float a = 6.2831853F * v / n;
            polygon[v] = Vector3f(std::cos(a), std::sin(a), 0.3F);
        }
        const Vector3f normal = Normalize(RandomVector(random, -1, 1) + Vector3f(0.01F, 0, 0));
        const Plane plane(normal, random.Next(-0.8F, 0.8F));

        Vector3f out[256], onPlane[256];
        uint8_t outCount = 0, onPlaneCount = 0;
        ClipPolygonAgainstPlane(n, polygon.data(), plane, outCount, out, onPlaneCount, onPlane);
        ASSERT_LE(outCount, n + 1);
        int inFront = 0;
        for (const Vector3f& v : polygon)
            inFront += plane.GetDistanceToPoint(v) >= 0;
        // Every kept input vertex comes out, every new one lies on the plane.
        EXPECT_EQ(outCount, inFront + onPlaneCount);
        for (int v = 0; v < onPlaneCount; ++v)
            EXPECT_NEAR(plane.GetDistanceToPoint(onPlane[v]), 0, 1e-5F);
        for (int v = 0; v < outCount; ++v)
            EXPECT_GE(plane.GetDistanceToPoint(out[v]), -1e-5F);
        EXPECT_EQ(onPlaneCount, inFront == 0 || inFront == n ? 0 : 2) << "a convex polygon is cut at two points";
    }
}

TEST(PolygonClipping, ProjectedBounds)
{
    const Plane nearPlane(0, 0, -1, -1); // keeps z <= -1
    Matrix4x4f projection;
    projection.SetPerspective(90, 1, 1, 100);
    // Two quads: a small one at z = -2 and one that reaches behind the plane.
    const Vector3f vertices[8] = {
        {-0.5F, -0.25F, -2}, {0.5F, -0.25F, -2}, {0.5F, 0.5F, -2}, {-0.5F, 0.5F, -2},
        {0, 0, -4}, {0.5F, 0, -4}, {0.5F, 0, 0}, {0, 0, 0},
    };
    const uint8_t counts[2] = {4, 4};

    MinMaxAABB bounds;
    CalculateProjectedPolygonsBounds(vertices, counts, 1, nearPlane, projection, bounds);
    // x / -z and y / -z for a 90 degree, square projection.
    EXPECT_TRUE(FloatsNear(bounds.m_Min.GetPtr(), Vector3f(-0.25F, -0.125F, bounds.m_Min.z).GetPtr(), 3, 1e-6F));
    EXPECT_TRUE(FloatsNear(bounds.m_Max.GetPtr(), Vector3f(0.25F, 0.25F, bounds.m_Max.z).GetPtr(), 3, 1e-6F));

    MinMaxAABB both;
    CalculateProjectedPolygonsBounds(vertices, counts, 2, nearPlane, projection, both);
    // The second quad, clipped at z = -1, projects out to x = 0.5 / 1 and keeps its z.
    EXPECT_NEAR(both.m_Max.x, 0.5F, 1e-6F);
    EXPECT_NEAR(both.m_Min.z, -1.0F, 1e-5F) << "z at the near plane";

    // Polygons far outside the view: x and y clamped to [-1, 1], z not clamped.
    const Vector3f wide[4] = {{-50, -50, -2}, {50, -50, -2}, {50, 50, -2}, {-50, 50, -2}};
    const uint8_t wideCount[1] = {4};
    MinMaxAABB clamped(Vector3f(0, 0, 5), Vector3f(0, 0, 5));
    CalculateProjectedPolygonsBounds(wide, wideCount, 1, nearPlane, projection, clamped);
    EXPECT_EQ(clamped.m_Min, Vector3f(-1, -1, projection.MultiplyPoint3(wide[0]).z / 2));
    EXPECT_EQ(clamped.m_Max.x, 1.0F);
    EXPECT_EQ(clamped.m_Max.y, 1.0F);
    EXPECT_EQ(clamped.m_Max.z, 5.0F) << "z keeps the caller's initial bounds";
}
} // namespace
