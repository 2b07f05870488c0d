/*
 * Checks transform multiplication, its inverse and weighting. Multiplication is compared with an
 * independent matrix calculation on a sample point, the inverse by multiplying back to the
 * starting value, and weighting against values worked out by hand. The random tests use fixed
 * seeds, so a failing index can be reproduced by running again.
 */
#include "Runtime/torvane/Xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace torvane;

namespace
{
    // Oracle: a transform as a 4x4 matrix (translation, then rotation, then scale applied to a
    // point: p' = t + R (s * p)), composed by matrix products.
    struct Matrix
    {
        float m[3][4];   // rows; fourth column translation
    };
    // Expects a unit quaternion. Scale multiplies the columns of the rotation, so it acts on the
    // point before the rotation does: s.y = 2 doubles column 1 only.
    Matrix ToMatrix(const xform& x)
    {
        const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
        const float r[3][3] = {{1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)},
                               {2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)},
                               {2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)}};
        const float s[3] = {x.s.x, x.s.y, x.s.z};
        Matrix out;
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                out.m[i][j] = r[i][j] * s[j];
            // Indexing from t.x relies on x, y and z lying next to each other in float4.
            out.m[i][3] = (&x.t.x)[i];
        }
        return out;
    }
    void Apply(const Matrix& a, const float p[3], float out[3])
    {
        for (int i = 0; i < 3; ++i)
            out[i] = a.m[i][0] * p[0] + a.m[i][1] * p[1] + a.m[i][2] * p[2] + a.m[i][3];
    }

    xform RandomXform(std::mt19937& random, bool uniformScale)
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(0.5f, 2.0f);
        xform x;
        x.t = {unit(random) * 5, unit(random) * 5, unit(random) * 5, 0.0f};
        float4 q = {unit(random), unit(random), unit(random), unit(random)};
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Normalised because the rotation formula in ToMatrix holds only for unit length.
        x.q = {q.x / length, q.y / length, q.z / length, q.w / length};
        const float s = scale(random);
        x.s = uniformScale ? float4 {s, s, s, 1.0f} : float4 {scale(random), scale(random), scale(random), 1.0f};
        return x;
    }
}

TEST(Xform, MultiplyXformMatchesMatrixProductOnPoints)
{
    std::mt19937 random(17);
    for (int i = 0; i < 200; ++i)
    {
        // The outer transform a has uniform scale because a non-uniform scale applied after b's
        // rotation can shear, and a translation, rotation and scale cannot express shear. The
        // inner b may scale freely.
        const xform a = RandomXform(random, true), b = RandomXform(random, false);
        const xform ab = MultiplyXform(a, b);
        const float p[3] = {0.3f, -1.2f, 2.0f};
        float viaB[3], viaAB[3], expected[3];
        // The point goes through b first and then a, which fixes the order that MultiplyXform(a,
        // b) must follow.
        Apply(ToMatrix(b), p, viaB);
        Apply(ToMatrix(a), viaB, expected);
        Apply(ToMatrix(ab), p, viaAB);
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(expected[k], viaAB[k], 1e-3f) << i << " " << k;
        EXPECT_EQ(0.0f, ab.t.w);
    }
}

TEST(Xform, InverseMultiplyXformUndoesMultiply)
{
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i)
    {
        const xform a = RandomXform(random, true), b = RandomXform(random, false);
        const xform x = InverseMultiplyXform(a, b);
        const xform back = MultiplyXform(a, x);
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_NEAR((&b.t.x)[k], (&back.t.x)[k], 1e-3f) << i;
            ASSERT_NEAR((&b.s.x)[k], (&back.s.x)[k], 1e-4f) << i;
        }
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR((&b.q.x)[k], (&back.q.x)[k], 1e-4f) << i;
    }
}

TEST(Xform, WeightXformScalesTranslationTangentAndScalePower)
{
    xform x = kIdentityXform;
    x.t = {2.0f, -4.0f, 6.0f, 0.0f};
    const float half = std::sqrt(0.5f);
    x.q = {half, 0.0f, 0.0f, half};   // 90 degrees about x
    x.s = {4.0f, 9.0f, 1.0f, 1.0f};
    // Translation is multiplied by the weight, while scale is raised to it: 4 becomes 2 and 9
    // becomes 3.
    const xform w = WeightXform(x, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, w.t.x);
    EXPECT_FLOAT_EQ(-2.0f, w.t.y);
    EXPECT_FLOAT_EQ(3.0f, w.t.z);
    // (0.5 * half, 0, 0, half) normalised: tangent of the half angle halved.
    const float length = std::sqrt(0.25f * 0.5f + 0.5f);
    // The result is about 0.447 and w about 0.894, a turn of roughly 53.1 degrees rather than 45,
    // because the half angle's tangent is halved, not the angle.
    EXPECT_FLOAT_EQ(0.5f * half / length, w.q.x);
    EXPECT_FLOAT_EQ(half / length, w.q.w);
    EXPECT_FLOAT_EQ(2.0f, w.s.x);
    EXPECT_FLOAT_EQ(3.0f, w.s.y);
    EXPECT_FLOAT_EQ(1.0f, w.s.z);

    // Weight 0 must give identity: no translation, no rotation, and 9 to the power 0 is 1.
    const xform none = WeightXform(x, 0.0f);
    EXPECT_EQ(0.0f, none.t.x);
    EXPECT_FLOAT_EQ(1.0f, none.q.w);
    EXPECT_FLOAT_EQ(1.0f, none.s.y);
}
