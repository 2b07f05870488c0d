/*
 * Checks 4x4 matrices: inversion, determinant, scale classification, composition from translation,
 * rotation and scale, projections, comparison and strided transforms. Results are held against an
 * independent calculation or a second route to the same matrix, such as the permutation sum for
 * the determinant or the full inverse for the affine one. Tolerances absorb rounding between
 * different routes, while bit equality is asked for where the same arithmetic must run, as with
 * in-place calls. The small helpers at the top take matrices by const reference and leave their
 * operands unchanged.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>

namespace
{
// Lets a table spell a matrix as it is written on paper, whatever the storage order, because it
// assigns through Get(row, column). The list must hold at least 16 values: the iterator is
// advanced without a check against its end.
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    auto it = rowMajor.begin();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = *it++;
    return m;
}

// Works on a copy because MultiplyInPlace overwrites its left operand. The result is a * b, so b
// acts first on a column vector.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r = a;
    r.MultiplyInPlace(b);
    return r;
}

// Determinant as the sum over all 24 permutations, in double: independent of the expansion used.
double PermutationDeterminant(const Matrix4x4f& m)
{
    // Must start sorted: next_permutation returns false after the last ordering, so a later start
    // would skip terms of the sum.
    int p[4] = {0, 1, 2, 3};
    double sum = 0;
    do
    {
        // The parity of the inversions gives the sign. {1, 0, 2, 3} has one inversion and counts
        // as negative; {1, 2, 0, 3} has two and counts as positive.
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                inversions += p[i] > p[j];
        double term = inversions % 2 ? -1.0 : 1.0;
        for (int r = 0; r < 4; ++r)
            term *= m.Get(r, p[r]);
        sum += term;
    } while (std::next_permutation(p, p + 4));
    return sum;
}

bool AllZero(const Matrix4x4f& m)
{
    return std::all_of(m.m_Data, m.m_Data + 16, [](float f) { return f == 0.0F; });
}

// Holds a maker instead of a matrix, so a random input is drawn when its case runs and not when
// the table is built. The makers capture the generator by reference, so reordering the random
// cases changes their matrices.
struct InverseCase
{
    const char* name;
    std::function<Matrix4x4f()> make;
    bool invertible;
};

TEST(Matrix4x4, InvertFullTable)
{
    reference::RandomFloats random(10);
    Matrix4x4f perspective, ortho;
    perspective.SetPerspective(60, 1.5F, 0.3F, 1000);
    ortho.SetOrtho(-4, 6, -2, 3, 0.1F, 50);
    const InverseCase cases[] = {
        {"identity", [] { return Matrix4x4f::identity; }, true},
        {"random TRS", [&] { return RandomTRS(random); }, true},
        {"random general", [&] { return RandomMatrix(random); }, true},
        {"perspective", [&] { return perspective; }, true},
        {"ortho", [&] { return ortho; }, true},
        {"permutation", [] { return FromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}); }, true},
        {"zero column", [] { return FromRows({1, 0, 2, 3, 4, 0, 5, 6, 7, 0, 8, 9, 1, 0, 1, 1}); }, false},
        {"equal rows", [] { return FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 2, 3, 0, 1, 0}); }, false},
        {"zero matrix", [] { return FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }, false},
    };
    for (const InverseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Matrix4x4f m = c.make();
        Matrix4x4f inverse;
        // Filled with a value that is neither 0 nor a plausible inverse, so the all-zero check on
        // failure proves that the function wrote every element.
        std::fill(inverse.m_Data, inverse.m_Data + 16, 99.0F);
        ASSERT_EQ(InvertMatrix4x4Full(m.GetPtr(), inverse.GetPtr()), c.invertible);
        if (!c.invertible)
        {
            EXPECT_TRUE(AllZero(inverse));
            continue;
        }
        // Scale the tolerance with the size of the entries involved.
        float magnitude = 1;
        // Starts from 1, so small matrices keep the base tolerance. The rounding error of a
        // product grows with the entries of both factors, hence the square below: a largest entry
        // of 10 gives 1e-5 * 100 = 1e-3.
        for (int i = 0; i < 16; ++i)
            magnitude = std::max({magnitude, std::fabs(m[i]), std::fabs(inverse[i])});
        EXPECT_TRUE(MatrixNear(Product(m, inverse), Matrix4x4f::identity, 1e-5F * magnitude * magnitude));
        EXPECT_TRUE(MatrixNear(Product(inverse, m), Matrix4x4f::identity, 1e-5F * magnitude * magnitude));

        // Source and destination are the same array here, so the function must not read an input
        // element after overwriting it.
        Matrix4x4f inPlace = m;
        EXPECT_TRUE(InvertMatrix4x4Full(inPlace.GetPtr(), inPlace.GetPtr()));
        EXPECT_TRUE(FloatsBitEqual(inPlace.GetPtr(), inverse.GetPtr(), 16)) << "in place";
    }
}

TEST(Matrix4x4, InvertFullOfPermutationIsItsTranspose)
{
    // The diagonal is all zeros, so an elimination that never exchanged rows would divide by zero
    // at once. The rows are orthonormal, which makes the transpose the exact inverse, and the
    // tolerance below is therefore zero.
    const Matrix4x4f p = FromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    Matrix4x4f inverse, transposed = p;
    transposed.Transpose();
    ASSERT_TRUE(InvertMatrix4x4Full(p.GetPtr(), inverse.GetPtr()));
    EXPECT_TRUE(FloatsNear(inverse.GetPtr(), transposed.GetPtr(), 16, 0));
}

TEST(Matrix4x4, InvertAffine)
{
    reference::RandomFloats random(11);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f m = RandomTRS(random);
        Matrix4x4f affine, full;
        ASSERT_TRUE(InvertMatrix4x4Affine(m.GetPtr(), affine.GetPtr()));
        ASSERT_TRUE(InvertMatrix4x4Full(m.GetPtr(), full.GetPtr()));
        EXPECT_TRUE(MatrixNear(affine, full, 1e-4F)) << "case " << i;
        // The last row is compared exactly, because an affine inverse has 0, 0, 0, 1 there and no
        // rounding should reach it.
        EXPECT_EQ(affine.Get(3, 3), 1.0F);
        EXPECT_EQ(affine.Get(3, 0), 0.0F);
    }

    // A uniform scale s has determinant s³: 1e-4 gives 1e-12 and 1e-5 gives 1e-15. The table pins
    // a cutoff between the two, so a tiny but nonzero determinant already counts as singular.
    struct
    {
        const char* name;
        float scale;
        bool invertible;
    } const scales[] = {
        {"scale 1e-4: det² = 1e-24", 1e-4F, true},
        {"scale 1e-5: det² = 1e-30", 1e-5F, false},
        {"scale 0", 0.0F, false},
    };
    for (const auto& c : scales)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m, inverse;
        m.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(c.scale, c.scale, c.scale));
        ASSERT_EQ(InvertMatrix4x4Affine(m.GetPtr(), inverse.GetPtr()), c.invertible);
        if (c.invertible)
            EXPECT_TRUE(MatrixNear(Product(m, inverse), Matrix4x4f::identity, 1e-4F));
        else
            EXPECT_TRUE(AllZero(inverse));
    }
}

TEST(Matrix4x4, DeterminantMatchesPermutationSum)
{
    reference::RandomFloats random(12);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = RandomMatrix(random);
        EXPECT_NEAR(m.GetDeterminant(), PermutationDeterminant(m), 1e-12) << "case " << i;
    }
    Matrix4x4f s;
    // The diagonal is 2, 3, 4, 1, whose product 24 is exact in floating point, so no tolerance is
    // needed.
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(s.GetDeterminant(), 24.0);
}

TEST(Matrix4x4, ComputeTransformScaleTypeTable)
{
    // The last column is the value expected in the out parameter, which is 1 unless the scale is
    // uniform. A mirrored scale of (-0.5, 0.5, 0.5) still counts as uniform and reports 0.5, so
    // the sign is lost. Zero scale is classed as non-uniform although its three factors are equal.
    struct
    {
        const char* name;
        Vector3f scale;
        float epsilon;
        TransformScaleType expected;
        float uniform;
    } const cases[] = {
        {"no scale", {1, 1, 1}, 1e-4F, kNoScaleTransform, 1},
        {"within epsilon of 1", {1, 1, 1.00001F}, 1e-4F, kNoScaleTransform, 1},
        {"uniform 2", {2, 2, 2}, 1e-4F, kUniformScaleTransform, 2},
        {"uniform mirrored 0.5", {-0.5F, 0.5F, 0.5F}, 1e-4F, kUniformScaleTransform, 0.5F},
        {"non-uniform", {1, 2, 1}, 1e-4F, kNonUniformScaleTransform, 1},
        {"zero", {0, 0, 0}, 1e-4F, kNonUniformScaleTransform, 1},
    };
    reference::RandomFloats random(13);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m;
        m.SetTRS(RandomVector(random), RandomRotation(random), c.scale);
        // Starts at a value no case expects, so a branch that forgot to write the result would
        // fail.
        float uniform = -1;
        EXPECT_EQ(ComputeTransformScaleType(m, uniform, c.epsilon), c.expected);
        EXPECT_NEAR(uniform, c.uniform, 1e-5F);
    }
}

TEST(Matrix4x4, TRSAgreesWithComposedProducts)
{
    reference::RandomFloats random(14);
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f t = RandomVector(random, -5, 5), s = RandomVector(random, 0.5F, 2);
        const Quaternionf q = RandomRotation(random);
        Matrix4x4f trs, translate, rotate, scale;
        trs.SetTRS(t, q, s);
        translate.SetTranslate(t);
        QuaternionToMatrix4x4(q, rotate);
        scale.SetScale(s);
        // Scale acts first, then rotation, then translation, since the rightmost factor meets the
        // vector first.
        EXPECT_TRUE(MatrixNear(trs, Product(Product(translate, rotate), scale), 1e-5F));

        // Scale and Translate multiply on the right.
        Matrix4x4f scaled = trs, translated = trs;
        scaled.Scale(s);
        // Here t is applied in the local space of trs, so it is itself rotated and scaled before
        // it adds to the existing translation.
        translated.Translate(t);
        EXPECT_TRUE(MatrixNear(scaled, Product(trs, scale), 1e-5F));
        EXPECT_TRUE(MatrixNear(translated, Product(trs, translate), 1e-4F));

        Matrix4x4f tr, trInverse, expected;
        tr.SetTR(t, q);
        trInverse.SetTRInverse(t, q);
        ASSERT_TRUE(InvertMatrix4x4Full(tr.GetPtr(), expected.GetPtr()));
        EXPECT_TRUE(MatrixNear(trInverse, expected, 1e-5F));
    }
}

TEST(Matrix4x4, AxesBasisRowsAndAffineProduct)
{
    reference::RandomFloats random(15);
    const Vector3f x = RandomVector(random), y = RandomVector(random), z = RandomVector(random), p = RandomVector(random);
    Matrix4x4f axes, rows;
    axes.SetPositionAndAxes(p, x, y, z);
    // The origin picks out the translation column alone, and a unit x direction picks out the
    // first column alone, so both compare exactly.
    EXPECT_EQ(axes.MultiplyPoint3(Vector3f(0, 0, 0)), p);
    EXPECT_EQ(axes.MultiplyVector3(Vector3f(1, 0, 0)), x);
    EXPECT_EQ(axes.Get(3, 3), 1.0F);

    rows.SetBasisRows(x, y, z);
    // The position must be zero for this comparison, since transposing would otherwise move it
    // into the bottom row, where the basis matrix has zeros.
    axes.SetPositionAndAxes(Vector3f::zero, x, y, z);
    axes.Transpose();
    EXPECT_TRUE(FloatsBitEqual(rows.GetPtr(), axes.GetPtr(), 16));

    for (int i = 0; i < 20; ++i)
    {
        const Matrix4x4f a = RandomTRS(random), b = RandomTRS(random);
        Matrix4x4f affine;
        MultiplyMatrices3x4(a, b, affine);
        EXPECT_TRUE(MatrixNear(affine, Product(a, b), 1e-4F));
        EXPECT_EQ(affine.Get(3, 0), 0.0F);
        EXPECT_EQ(affine.Get(3, 3), 1.0F);
        Matrix4x4f aliased = a;
        MultiplyMatrices3x4(aliased, b, aliased);
        EXPECT_TRUE(FloatsBitEqual(aliased.GetPtr(), affine.GetPtr(), 16)) << "out == a";
    }

    Matrix3x3f m3;
    QuaternionToMatrix3x3(RandomRotation(random), m3);
    const Matrix4x4f widened(m3);
    Matrix3x3f back(widened);
    EXPECT_TRUE(FloatsBitEqual(back.GetPtr(), m3.GetPtr(), 9));
    EXPECT_EQ(widened.Get(0, 3), 0.0F);
    EXPECT_EQ(widened.Get(3, 3), 1.0F);
}

// Projects a view-space point to normalised device coordinates.
Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    // This is the bottom row times (p, 1). MultiplyPoint3 leaves the divide to the caller, so the
    // helper does it; for the perspective matrix below w is -z, which is positive in front of the
    // camera.
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return m.MultiplyPoint3(p) / w;
}

TEST(Matrix4x4, Projections)
{
    const float fovy = 60, aspect = 2, zNear = 0.5F, zFar = 100;
    Matrix4x4f perspective;
    perspective.SetPerspective(fovy, aspect, zNear, zFar);
    // Half the height of the near plane: tan(30°) * 0.5 is about 0.289, and the aspect of 2 makes
    // half the width about 0.577. The view looks down negative z, so that corner at z = -zNear
    // must land on (1, 1, -1).
    const float top = std::tan(fovy * 0.5F * 3.14159265F / 180) * zNear;
    const Vector3f corner = Project(perspective, Vector3f(top * aspect, top, -zNear));
    EXPECT_NEAR(corner.x, 1, 1e-5F);
    EXPECT_NEAR(corner.y, 1, 1e-5F);
    EXPECT_NEAR(corner.z, -1, 1e-5F);
    EXPECT_NEAR(Project(perspective, Vector3f(0, 0, -zFar)).z, 1, 1e-4F);
    EXPECT_EQ(perspective.Get(3, 2), -1.0F);
    EXPECT_EQ(perspective.Get(3, 3), 0.0F);

    Matrix4x4f cotan;
    // The element at (1, 1) is the cotangent of half the vertical angle. SetPerspectiveCotan uses
    // it for x as well, so x is divided by the aspect to match.
    cotan.SetPerspectiveCotan(perspective.Get(1, 1), zNear, zFar);
    cotan.Get(0, 0) /= aspect;
    EXPECT_TRUE(MatrixNear(cotan, perspective, 1e-6F));

    Matrix4x4f ortho;
    ortho.SetOrtho(-4, 6, -2, 3, 1, 11);
    // Near and far are positive distances, while points in front have negative z: z = -1 maps to
    // -1 and z = -11 to 1.
    const Vector3f low = ortho.MultiplyPoint3(Vector3f(-4, -2, -1));
    const Vector3f high = ortho.MultiplyPoint3(Vector3f(6, 3, -11));
    EXPECT_TRUE(FloatsNear(low.GetPtr(), Vector3f(-1, -1, -1).GetPtr(), 3, 1e-6F));
    EXPECT_TRUE(FloatsNear(high.GetPtr(), Vector3f(1, 1, 1).GetPtr(), 3, 1e-6F));
}

TEST(Matrix4x4, CompareApproximately)
{
    Matrix4x4f a = Matrix4x4f::identity, b = Matrix4x4f::identity;
    b[5] += 0.5e-3F;
    EXPECT_TRUE(CompareMatricesApproximately(a, b, 1e-3F));
    EXPECT_FALSE(CompareMatricesApproximately(a, b, 1e-4F));
    // A comparison with NaN is false, so a test written as "difference greater than epsilon" would
    // accept it. Even an enormous epsilon must not.
    b[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CompareMatricesApproximately(a, b, 1e30F));
}

TEST(Matrix4x4, StridedTransformsMatchPerElementProducts)
{
    reference::RandomFloats random(16);
    const Matrix4x4f m = RandomTRS(random);
    // The padding makes the input stride larger than one vector while the output is tightly
    // packed, so a mix-up of the two strides gives wrong points.
    struct Vertex
    {
        Vector3f position;
        float pad[2];
    };
    Vertex in[9];
    Vector3f points[9], directions[9], packed[9];
    for (Vertex& v : in)
        v.position = RandomVector(random);
    TransformPointsStrided(m, &in[0].position, sizeof(Vertex), points, sizeof(Vector3f), 9);
    TransformDirectionsStrided(m, &in[0].position, sizeof(Vertex), directions, sizeof(Vector3f), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(points[i], m.MultiplyPoint3(in[i].position)) << i;
        EXPECT_EQ(directions[i], m.MultiplyVector3(in[i].position)) << i;
        packed[i] = in[i].position;
    }
    TransformDirections(m, packed, packed, 9);
    // Reads 27 floats, 9 vectors of 3, from the first element onwards, which relies on Vector3f
    // having no padding.
    EXPECT_TRUE(FloatsBitEqual(packed[0].GetPtr(), directions[0].GetPtr(), 27)) << "in place";
}
} // namespace
