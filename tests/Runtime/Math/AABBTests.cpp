/*
 * Checks the box types and their free functions against answers reached another way: corners from
 * index bits, transformed boxes from a second route to the same bounds, unions from a table. The
 * transform test draws its boxes, positions, rotations and scales from one generator with a fixed
 * seed, so a failing round comes back on the next run. Boxes that went through a transform are
 * compared with a tolerance, the others exactly.
 */
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <limits>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult BoxNear(const AABB& a, const AABB& b, float tolerance)
{
    const float fa[6] = {a.m_Center.x, a.m_Center.y, a.m_Center.z, a.m_Extent.x, a.m_Extent.y, a.m_Extent.z};
    const float fb[6] = {b.m_Center.x, b.m_Center.y, b.m_Center.z, b.m_Extent.x, b.m_Extent.y, b.m_Extent.z};
    return FloatsNear(fa, fb, 6, tolerance);
}

TEST(AABB, CornerOrders)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5F, 1, 2));
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        // Bit 0 of the index picks the maximum x, bit 1 the maximum y and bit 2 the maximum z:
        // index 5 is (1.5, 1, 5).
        const Vector3f expected(i & 1 ? 1.5F : 0.5F, i & 2 ? 3.0F : 1.0F, i & 4 ? 5.0F : 1.0F);
        EXPECT_EQ(corners[i], expected);
    }

    const MinMaxAABB mm(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    GetMinMaxAABBCorners(mm, corners);
    // Another order than above: around the rectangle at minimum z, then the same round at maximum
    // z, so indices 2 and 3 trade places.
    const Vector3f around[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], around[i]) << i;
}

TEST(AABB, TransformsAgreeWithCornerBounds)
{
    reference::RandomFloats random(50);
    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE(i);
        const AABB box(RandomVector(random, -5, 5), RandomVector(random, 0, 3));
        const Vector3f position = RandomVector(random, -5, 5);
        const Quaternionf rotation = RandomRotation(random);
        Matrix4x4f trs;
        // Scale components can be negative, so a transform that lets their sign reach the extents
        // fails here.
        trs.SetTRS(position, rotation, RandomVector(random, -2, 2));

        AABB fast, slow;
        TransformAABB(box, trs, fast);
        TransformAABBSlow(box, trs, slow);
        EXPECT_TRUE(BoxNear(fast, slow, 1e-4F)) << "TransformAABB is exact for affine matrices";

        Matrix4x4f tr, trInverse;
        tr.SetTR(position, rotation);
        trInverse.SetTRInverse(position, rotation);
        AABB byRotation, expected;
        TransformAABBByPositionRotation(box, position, rotation, byRotation);
        TransformAABB(box, tr, expected);
        EXPECT_TRUE(BoxNear(byRotation, expected, 1e-4F));

        AABB inverse;
        InverseTransformAABB(box, position, rotation, inverse);
        TransformAABB(box, trInverse, expected);
        EXPECT_TRUE(BoxNear(inverse, expected, 1e-4F));
    }
}

TEST(AABB, Encapsulate)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    box.Encapsulate(Vector3f(0.5F, -0.5F, 0));
    EXPECT_EQ(box.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(1, 1, 1));
    // Outside on x and y only: maximum x grows to 3, minimum y drops to -2, and z keeps its range.
    box.Encapsulate(Vector3f(3, -2, 0));
    EXPECT_EQ(box.GetMin(), Vector3f(-1, -2, -1));
    EXPECT_EQ(box.GetMax(), Vector3f(3, 1, 1));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);
}

TEST(AABB, MinMaxBoxUnionTable)
{
    const MinMaxAABB empty;
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-2, 0.5F, 0.5F), Vector3f(0.5F, 3, 0.75F));
    // The finite maximum must be ignored along with the infinite minimum; merging it would give 9
    // instead of 1.
    const MinMaxAABB halfEmpty(Vector3f(kInf, kInf, kInf), Vector3f(9, 9, 9));
    struct
    {
        const char* name;
        MinMaxAABB a, b, expected;
    } const cases[] = {
        {"both empty", empty, empty, empty},
        {"empty and valid", empty, a, a},
        {"valid and empty", a, empty, a},
        {"two valid", a, b, MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(1, 3, 1))},
        {"minimum at +inf counts as empty", halfEmpty, a, a},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Preset to values that match no expected result, so a union that leaves the output
        // untouched fails.
        MinMaxAABB out(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
        MinMaxBoxUnion(out, c.a, c.b);
        EXPECT_EQ(out.m_Min, c.expected.m_Min);
        EXPECT_EQ(out.m_Max, c.expected.m_Max);
    }
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.m_Min, Vector3f::infinityVec);
}
} // namespace
