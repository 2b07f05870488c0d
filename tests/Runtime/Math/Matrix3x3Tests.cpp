/*
 * Checks inversion, inverse transpose and multiplication of 3x3 matrices. Inverses are judged by
 * multiplying back to the identity, while singular inputs must report false and leave a zero
 * matrix. The product is compared with the same product taken through 4x4 matrices, so an error
 * shared by both sizes would not show here.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <algorithm>

namespace
{
// Draws scale factors between 0.5 and 3, so the determinant, which is their product, stays between
// 0.125 and 27 and the matrix can be inverted.
Matrix3x3f RandomRotationScale(reference::RandomFloats& random)
{
    Matrix3x3f rotation, scale;
    QuaternionToMatrix3x3(RandomRotation(random), rotation);
    scale.SetScale(RandomVector(random, 0.5F, 3));
    rotation.MultiplyInPlace(scale);
    return rotation;
}

TEST(Matrix3x3, InvertTable)
{
    reference::RandomFloats random(90);
    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 2));
    Matrix3x3f rankTwo = RandomRotationScale(random);
    for (int r = 0; r < 3; ++r)
        rankTwo.Get(r, 2) = rankTwo.Get(r, 0); // two equal columns
    struct
    {
        const char* name;
        Matrix3x3f m;
        bool invertible;
    } const cases[] = {
        {"identity", Matrix3x3f::identity, true},
        {"rotation and scale", RandomRotationScale(random), true},
        {"zero scale on y", singular, false},
        {"two equal columns", rankTwo, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f inverse = c.m;
        ASSERT_EQ(inverse.Invert(), c.invertible);
        if (!c.invertible)
        {
            EXPECT_TRUE(std::all_of(inverse.m_Data, inverse.m_Data + 9, [](float f) { return f == 0.0F; }));
            continue;
        }
        Matrix3x3f product = c.m;
        product.MultiplyInPlace(inverse);
        EXPECT_TRUE(FloatsNear(product.GetPtr(), Matrix3x3f::identity.GetPtr(), 9, 1e-5F));

        // The normal matrix is the transposed inverse.
        Matrix3x3f normalMatrix = c.m;
        ASSERT_TRUE(normalMatrix.InvertTranspose());
        inverse.Transpose();
        // Bit equality, not a tolerance, ties InvertTranspose to Invert followed by Transpose: a
        // change to the arithmetic of just one of them can fail here.
        EXPECT_TRUE(FloatsBitEqual(normalMatrix.GetPtr(), inverse.GetPtr(), 9));
    }
}

TEST(Matrix3x3, MultiplyInPlaceMatchesTheUpperLeftOf4x4)
{
    reference::RandomFloats random(91);
    const Matrix3x3f a = RandomRotationScale(random), b = RandomRotationScale(random);
    Matrix3x3f product = a;
    product.MultiplyInPlace(b);
    Matrix4x4f a4(a), b4(b);
    a4.MultiplyInPlace(b4);
    const Matrix3x3f expected(a4);
    EXPECT_TRUE(FloatsNear(product.GetPtr(), expected.GetPtr(), 9, 1e-6F));
}
} // namespace
