/*
 * Holds the NEON matrix kernels to plain reference routines, bit for bit. Exact equality means
 * that the order of multiplications and additions is part of what is tested, so a kernel that
 * regroups its sums or fuses them differently can fail although it is just as accurate. The tests
 * also cover calls whose output overlaps an input, and array calls that must stop at the count.
 */
#include "Runtime/Math/MatrixKernels.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <vector>

namespace
{
// Placed in the output buffers and in the tail of the expected ones, so a single comparison of
// whole buffers covers both the results and the space behind them.
constexpr float kSentinel = -12345.0F;

TEST(MatrixKernels, MultiplyMatchesScalarReferenceBitForBit)
{
    reference::RandomFloats random(1);
    for (int i = 0; i < 500; ++i)
    {
        const Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random);
        float expected[16], actual[16];
        reference::MultiplyMatrices(a.GetPtr(), b.GetPtr(), expected);
        MultiplyMatrices4x4Neon(a.GetPtr(), b.GetPtr(), actual);
        ASSERT_TRUE(FloatsBitEqual(actual, expected, 16)) << "case " << i;
    }
}

TEST(MatrixKernels, MultiplyIdentityAndAliasing)
{
    reference::RandomFloats random(2);
    const Matrix4x4f m = RandomMatrix(random), other = RandomMatrix(random);
    float out[16];
    MultiplyMatrices4x4Neon(Matrix4x4f::identity.GetPtr(), m.GetPtr(), out);
    EXPECT_TRUE(FloatsBitEqual(out, m.GetPtr(), 16)) << "identity * m";
    MultiplyMatrices4x4Neon(m.GetPtr(), Matrix4x4f::identity.GetPtr(), out);
    EXPECT_TRUE(FloatsBitEqual(out, m.GetPtr(), 16)) << "m * identity";

    float expected[16];
    MultiplyMatrices4x4Neon(m.GetPtr(), other.GetPtr(), expected);
    Matrix4x4f a = m;
    // The output replaces an operand that the kernel is still reading, so it must load what it
    // needs before its first store; otherwise later columns would use products instead of inputs.
    MultiplyMatrices4x4Neon(a.GetPtr(), other.GetPtr(), a.GetPtr());
    EXPECT_TRUE(FloatsBitEqual(a.GetPtr(), expected, 16)) << "out == a";
    Matrix4x4f b = other;
    MultiplyMatrices4x4Neon(m.GetPtr(), b.GetPtr(), b.GetPtr());
    EXPECT_TRUE(FloatsBitEqual(b.GetPtr(), expected, 16)) << "out == b";
    Matrix4x4f square = m, squareExpected;
    reference::MultiplyMatrices(m.GetPtr(), m.GetPtr(), squareExpected.GetPtr());
    MultiplyMatrices4x4Neon(square.GetPtr(), square.GetPtr(), square.GetPtr());
    EXPECT_TRUE(FloatsBitEqual(square.GetPtr(), squareExpected.GetPtr(), 16)) << "out == a == b";
}

TEST(MatrixKernels, TransposeAndCopy)
{
    reference::RandomFloats random(3);
    const Matrix4x4f m = RandomMatrix(random);
    float expected[16], out[16];
    reference::Transpose(m.GetPtr(), expected);
    TransposeMatrix4x4Neon(m.GetPtr(), out);
    EXPECT_TRUE(FloatsBitEqual(out, expected, 16));

    Matrix4x4f inPlace = m;
    TransposeMatrix4x4Neon(inPlace.GetPtr(), inPlace.GetPtr());
    EXPECT_TRUE(FloatsBitEqual(inPlace.GetPtr(), expected, 16)) << "in place";
    TransposeMatrix4x4Neon(inPlace.GetPtr(), inPlace.GetPtr());
    EXPECT_TRUE(FloatsBitEqual(inPlace.GetPtr(), m.GetPtr(), 16)) << "twice gives the input back";

    float copy[16];
    CopyMatrix4x4(m.GetPtr(), copy);
    EXPECT_TRUE(FloatsBitEqual(copy, m.GetPtr(), 16));
    // The arguments run the other way round from CopyMatrix4x4 above. At this point out still
    // holds the transpose, so swapped arguments would leave it different from m.
    CopyMatrix4x4Scalar(out, m.GetPtr());
    EXPECT_TRUE(FloatsBitEqual(out, m.GetPtr(), 16)) << "scalar copy takes the destination first";
}

TEST(MatrixKernels, ArrayProductsMatchReferenceAndStopAtCount)
{
    reference::RandomFloats random(4);
    // Covers an empty array, a single matrix and an odd length, which would expose a loop that
    // handles matrices in pairs and drops the last.
    for (size_t count : {size_t(0), size_t(1), size_t(7)})
    {
        SCOPED_TRACE(count);
        std::vector<float> a(16 * count), b(16 * count), base(16);
        random.Fill(a.data(), a.size());
        random.Fill(b.data(), b.size());
        random.Fill(base.data(), 16);
        // One extra matrix past the end must stay untouched.
        std::vector<float> out(16 * (count + 1), kSentinel), outBase(16 * (count + 1), kSentinel);
        MultiplyMatrixArrayNeon(a.data(), b.data(), out.data(), count);
        MultiplyMatrixArrayWithBaseNeon(base.data(), a.data(), b.data(), outBase.data(), count);

        std::vector<float> expected(16 * (count + 1), kSentinel), expectedBase(16 * (count + 1), kSentinel);
        for (size_t i = 0; i < count; ++i)
        {
            reference::MultiplyMatrices(&a[16 * i], &b[16 * i], &expected[16 * i]);
            float t[16];
            reference::MultiplyMatrices(&a[16 * i], &b[16 * i], t);
            // The grouping is base * (a * b). Computing (base * a) * b is equal in algebra but
            // rounds differently, so it would break the bit comparison.
            reference::MultiplyMatrices(base.data(), t, &expectedBase[16 * i]);
        }
        EXPECT_TRUE(FloatsBitEqual(out.data(), expected.data(), out.size()));
        EXPECT_TRUE(FloatsBitEqual(outBase.data(), expectedBase.data(), outBase.size()));
    }
}
} // namespace
