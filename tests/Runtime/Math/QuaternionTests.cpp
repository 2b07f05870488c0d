/*
 * Checks quaternions against matrices, Euler angles, look directions, vector pairs and
 * interpolation. AxisAngle builds inputs from first principles and Rotate applies a quaternion by
 * Hamilton products, which gives an oracle that does not use the matrix conversions under test.
 * Where either sign of a quaternion is acceptable the tests use SameRotation; where the sign is
 * part of the result they compare the four components. Failure cases preload the output, so that
 * both a written fallback and an untouched output can be told apart.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979F;

// The components use half the angle, because a quaternion acts twice in q v q*. A half turn about
// x gives sin(π/2) = 1 and so roughly (1, 0, 0, 0). The axis may have any length but zero.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f a = Normalize(axis) * std::sin(angle * 0.5F);
    return Quaternionf(a.x, a.y, a.z, std::cos(angle * 0.5F));
}

// q v q*, through Hamilton products: the oracle for the rotation matrix.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // The vector travels as a quaternion with w = 0. The conjugate equals the inverse just for
    // unit quaternions, so q must have length 1 or the result is scaled by its squared length.
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    // q and -q are the same rotation.
    const float d = std::fabs(Dot(a, b));
    // The dot product measures an angle only between unit quaternions, so callers that doubt the
    // length have to check it separately.
    if (std::fabs(d - 1.0F) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ", " << b.w << "), |dot| = " << d;
}

::testing::AssertionResult VectorNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    return FloatsNear(a.GetPtr(), b.GetPtr(), 3, tolerance);
}

TEST(Quaternion, MatrixRotatesLikeTheQuaternion)
{
    reference::RandomFloats random(40);
    for (int i = 0; i < 100; ++i)
    {
        const Quaternionf q = RandomRotation(random);
        const Vector3f v = RandomVector(random);
        Matrix3x3f m3;
        Matrix4x4f m4;
        QuaternionToMatrix3x3(q, m3);
        QuaternionToMatrix4x4(q, m4);
        EXPECT_TRUE(VectorNear(m3.MultiplyVector3(v), Rotate(q, v), 1e-5F));
        EXPECT_TRUE(VectorNear(m4.MultiplyPoint3(v), Rotate(q, v), 1e-5F));
        EXPECT_EQ(m4.Get(3, 3), 1.0F);
        EXPECT_EQ(m4.Get(0, 3), 0.0F);
    }
}

TEST(Quaternion, MatrixToQuaternionTable)
{
    // The trace of a rotation is 1 + 2cos(angle). It is 3 for the identity but -1 for a half turn
    // and about -0.97 at 170 degrees, where the square root of trace + 1 is near zero and the
    // conversion needs the largest diagonal element instead. The three half turns make each axis
    // the largest once.
    struct
    {
        const char* name;
        Quaternionf q;
    } const cases[] = {
        {"identity (trace > 0)", Quaternionf::identity},
        {"half turn about x (largest x)", AxisAngle(Vector3f(1, 0, 0), kPi)},
        {"half turn about y (largest y)", AxisAngle(Vector3f(0, 1, 0), kPi)},
        {"half turn about z (largest z)", AxisAngle(Vector3f(0, 0, 1), kPi)},
        {"170 degrees about (1, 2, 3)", AxisAngle(Vector3f(1, 2, 3), 170 * kPi / 180)},
        {"small angle", AxisAngle(Vector3f(0, 1, 1), 0.001F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        QuaternionToMatrix3x3(c.q, m);
        Quaternionf back;
        Matrix3x3ToQuaternion(m, back);
        EXPECT_TRUE(SameRotation(back, c.q, 1e-5F));
        EXPECT_NEAR(Magnitude(back), 1.0F, 1e-6F);
    }
    reference::RandomFloats random(41);
    for (int i = 0; i < 200; ++i)
    {
        const Quaternionf q = RandomRotation(random);
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        Matrix3x3ToQuaternion(m, back);
        ASSERT_TRUE(SameRotation(back, q, 1e-5F)) << "case " << i;
    }
}

TEST(Quaternion, EulerToQuaternionIsYThenXThenZ)
{
    reference::RandomFloats random(42);
    for (int i = 0; i < 100; ++i)
    {
        // The range goes beyond a full turn, about 6.28, in both directions, so the conversion may
        // not assume reduced angles.
        const Vector3f e = RandomVector(random, -7, 7);
        Quaternionf q;
        EulerToQuaternion(q, e);
        // The name gives the order of the factors. Acting on a vector, the z turn comes first,
        // then x, then y. The components are compared directly, so the sign must match too.
        const Quaternionf expected =
            AxisAngle(Vector3f(0, 1, 0), e.y) * AxisAngle(Vector3f(1, 0, 0), e.x) * AxisAngle(Vector3f(0, 0, 1), e.z);
        EXPECT_TRUE(FloatsNear(q.GetPtr(), expected.GetPtr(), 4, 1e-5F)) << "case " << i;
    }
    Quaternionf half;
    EulerToQuaternion(half, Vector3f(0, kPi, 0));
    const Quaternionf expected(0, 1, 0, std::cos(kPi / 2));
    EXPECT_TRUE(FloatsNear(half.GetPtr(), expected.GetPtr(), 4, 1e-6F));
}

TEST(Quaternion, EulerRoundTripTable)
{
    // Outputs lie in [0, 2π), so -0.3 comes back as about 5.983. The inputs keep x within a
    // quarter turn of zero; there the three angles are unique up to full turns, which is what lets
    // the round trip be compared angle by angle.
    struct
    {
        const char* name;
        Vector3f euler;    // input, radians
        Vector3f expected; // output of QuaternionToEuler
    } const cases[] = {
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"positive angles", {0.3F, 1.2F, 2.5F}, {0.3F, 1.2F, 2.5F}},
        {"negative angles wrap into [0, 2π)", {-0.3F, -1.2F, -2.5F}, {2 * kPi - 0.3F, 2 * kPi - 1.2F, 2 * kPi - 2.5F}},
        {"y and z past a half turn", {0.1F, 4.0F, 5.0F}, {0.1F, 4.0F, 5.0F}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quaternionf q;
        EulerToQuaternion(q, c.euler);
        Vector3f out;
        QuaternionToEuler(out, q);
        EXPECT_TRUE(VectorNear(out, c.expected, 1e-4F));
    }
}

TEST(Quaternion, MatrixToEulerPoles)
{
    // At x = ±90 degrees the y and z turns share an axis, so only their difference or sum is
    // fixed. The function then returns false, sets z to 0 and puts the rest into y. At +90 a z
    // turn of 0.5 gives y = 0 - 0.5, wrapped to 2π - 0.5; at -90 the turns add up, 0.25 + 0.5 =
    // 0.75. The value 4.712389 is -90 degrees wrapped.
    struct
    {
        const char* name;
        Quaternionf q;
        bool regular;
        Vector3f expected;
    } const cases[] = {
        {"identity", Quaternionf::identity, true, {0, 0, 0}},
        {"-90 degrees about x", AxisAngle(Vector3f(1, 0, 0), -kPi / 2), false, {4.712389F, 0, 0}},
        {"+90 degrees about x", AxisAngle(Vector3f(1, 0, 0), kPi / 2), false, {kPi / 2, 0, 0}},
        {"+90 about x after a z turn", AxisAngle(Vector3f(1, 0, 0), kPi / 2) * AxisAngle(Vector3f(0, 0, 1), 0.5F), false, {kPi / 2, 2 * kPi - 0.5F, 0}},
        {"-90 about x after y and z turns",
         AxisAngle(Vector3f(0, 1, 0), 0.25F) * AxisAngle(Vector3f(1, 0, 0), -kPi / 2) * AxisAngle(Vector3f(0, 0, 1), 0.5F), false,
         {4.712389F, 0.75F, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        QuaternionToMatrix3x3(c.q, m);
        Vector3f out;
        EXPECT_EQ(MatrixToEuler(m, out), c.regular);
        EXPECT_TRUE(VectorNear(out, c.expected, 1e-4F));
        // Whatever the branch, the angles denote the same rotation.
        Quaternionf back;
        EulerToQuaternion(back, out);
        EXPECT_TRUE(SameRotation(back, c.q, 1e-4F));
    }
}

TEST(Quaternion, LookRotationTable)
{
    struct
    {
        const char* name;
        Vector3f dir, up;
        bool ok;
    } const cases[] = {
        {"forward", {0, 0, 1}, {0, 1, 0}, true},
        {"right, long direction", {5, 0, 0}, {0, 1, 0}, true},
        {"oblique up", {1, -2, 3}, {0.2F, 1, 0.1F}, true},
        {"zero direction", {0, 0, 0}, {0, 1, 0}, false},
        {"up parallel", {0, 3, 0}, {0, 1, 0}, false},
        {"up antiparallel", {0, -1, 0}, {0, 1, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        // Not the identity beforehand, so the failure check below proves that the function wrote
        // it.
        m.SetScale(Vector3f(7, 7, 7));
        ASSERT_EQ(LookRotationToMatrix(c.dir, c.up, m), c.ok);
        // Multiplying the unit axes reads out the three columns, which are the x, y and z
        // directions of the new frame.
        const Vector3f x = m.MultiplyVector3(Vector3f(1, 0, 0)), y = m.MultiplyVector3(Vector3f(0, 1, 0)), z = m.MultiplyVector3(Vector3f(0, 0, 1));
        if (!c.ok)
        {
            EXPECT_TRUE(FloatsBitEqual(m.GetPtr(), Matrix3x3f::identity.GetPtr(), 9)) << "identity on failure";
            // The two functions differ on failure: the matrix version writes the identity, but
            // this one must leave its output alone, so callers have to initialise it or test the
            // result.
            Quaternionf q(9, 9, 9, 9);
            EXPECT_FALSE(LookRotationToQuaternion(c.dir, c.up, q));
            EXPECT_EQ(q, Quaternionf(9, 9, 9, 9)) << "quaternion untouched";
            continue;
        }
        EXPECT_TRUE(VectorNear(z, Normalize(c.dir), 1e-6F));
        EXPECT_NEAR(Dot(x, y), 0, 1e-6F);
        EXPECT_NEAR(Magnitude(x), 1, 1e-6F);
        EXPECT_TRUE(VectorNear(Cross(x, y), z, 1e-6F)) << "right-handed";
        EXPECT_GT(Dot(y, c.up), 0) << "y leans towards up";
        Quaternionf q;
        ASSERT_TRUE(LookRotationToQuaternion(c.dir, c.up, q));
        EXPECT_TRUE(VectorNear(Rotate(q, Vector3f(0, 0, 1)), z, 1e-5F));
    }
}

TEST(Quaternion, FromToRotationTable)
{
    // These are unit vectors, as the matrix version receives them unscaled. For opposite vectors
    // the cross product is zero and gives no axis, so a perpendicular has to be chosen; the x case
    // makes the first choice fail. The nearly opposite pair has a dot product of -0.9999, close to
    // that branch.
    struct
    {
        const char* name;
        Vector3f from, to;
    } const cases[] = {
        {"same", {0, 0, 1}, {0, 0, 1}},
        {"opposite along x (first perpendicular is zero)", {1, 0, 0}, {-1, 0, 0}},
        {"opposite along y", {0, 1, 0}, {0, -1, 0}},
        {"opposite oblique", {0.6F, 0, 0.8F}, {-0.6F, 0, -0.8F}},
        {"quarter turn", {1, 0, 0}, {0, 1, 0}},
        {"oblique", {0.48F, 0.6F, 0.64F}, {0, -0.6F, 0.8F}},
        {"nearly opposite", {1, 0, 0}, {-0.9999F, 0.0141418F, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        FromToRotationMatrix(m, c.from, c.to);
        EXPECT_TRUE(VectorNear(m.MultiplyVector3(c.from), c.to, 2e-4F));
        // A rotation: orthonormal columns, determinant +1.
        Matrix3x3f product = m, transposed = m;
        transposed.Transpose();
        product.MultiplyInPlace(transposed);
        // A mirror matrix would pass this check as well, so the determinant below is needed to
        // rule it out.
        EXPECT_TRUE(FloatsNear(product.GetPtr(), Matrix3x3f::identity.GetPtr(), 9, 1e-5F));
        const Matrix4x4f m4(m);
        EXPECT_NEAR(m4.GetDeterminant(), 1.0, 1e-5);

        Quaternionf q;
        QuaternionFromToRotation(q, c.from * 3.0F, c.to * 0.5F); // lengths do not matter
        EXPECT_TRUE(VectorNear(Rotate(q, c.from), c.to, 2e-4F));
    }

    Matrix3x3f halfTurn;
    FromToRotationMatrix(halfTurn, Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    Matrix3x3f expected;
    // Many half turns take x to -x. This pins the one about y, which negates x and z.
    expected.SetScale(Vector3f(-1, 1, -1));
    EXPECT_TRUE(FloatsNear(halfTurn.GetPtr(), expected.GetPtr(), 9, 0)) << "half turn about y";

    // Preloaded with 5s to show that a vector too short to normalise makes the function write the
    // identity, not leave the output as it was.
    Quaternionf q(5, 5, 5, 5);
    QuaternionFromToRotation(q, Vector3f(1e-6F, 0, 0), Vector3f(0, 1, 0));
    EXPECT_EQ(q, Quaternionf::identity) << "too short a vector";
}

TEST(Quaternion, SlerpTable)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 1, 0), 0.2F);
    const Quaternionf b = AxisAngle(Vector3f(1, 1, 0), 2.0F);
    // The same rotation as b with each sign flipped. The dot product of a and b is about 0.6, so
    // with negB it is negative and the result at t = 1 must come back as b.
    const Quaternionf negB(-b.x, -b.y, -b.z, -b.w);
    // In the last case the angle 2π - 2 has a negative dot product with the identity, so it is
    // treated as -2 and its half is -1 instead of π - 1.
    struct
    {
        const char* name;
        Quaternionf q1, q2;
        float t;
        Quaternionf expected;
    } const cases[] = {
        {"t = 0", a, b, 0, a},
        {"t = 1", a, b, 1, b},
        {"t = 1, negative dot gives -q2", a, negB, 1, b},
        {"halfway is half the angle", Quaternionf::identity, AxisAngle(Vector3f(0, 0, 1), 2.0F), 0.5F, AxisAngle(Vector3f(0, 0, 1), 1.0F)},
        {"halfway the short way round", Quaternionf::identity, AxisAngle(Vector3f(0, 0, 1), 2 * kPi - 2.0F), 0.5F,
         AxisAngle(Vector3f(0, 0, 1), -1.0F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quaternionf out;
        QuaternionSlerp(out, c.q1, c.q2, c.t);
        EXPECT_TRUE(FloatsNear(out.GetPtr(), c.expected.GetPtr(), 4, 1e-5F));
    }

    // q1·q2 = 0.96: the normalised linear blend.
    const Quaternionf q1(0, 0, 0, 1), q2(0.28F, 0, 0, 0.96F);
    Quaternionf out;
    QuaternionSlerp(out, q1, q2, 0.25F);
    // At t = 0.25 the blend is x = 0.25 * 0.28 = 0.07 and w = 0.99 before normalising. A true
    // slerp would give x near 0.0709 instead of 0.0705, far outside the tolerance, so this pins
    // the choice of the linear branch.
    const Quaternionf lerp = Normalize(Quaternionf(0.07F, 0, 0, 1 + 0.25F * (0.96F - 1)));
    EXPECT_TRUE(FloatsNear(out.GetPtr(), lerp.GetPtr(), 4, 1e-7F));
}
} // namespace
