/*
 * Builds 4x4 transforms and projections, combines and inverts them, and applies them to arrays of
 * vectors. Storage is column-major with vectors multiplied on the right, so columns 0 to 2 hold
 * the axes and column 3 the translation. Many setters first write a whole matrix through another
 * setter and then overwrite single elements, so the order of those steps matters. Two inverses are
 * offered: a general one with pivoting that can work in place, and a shorter one for affine
 * matrices that needs separate output. Both report a singular matrix by returning false with the
 * destination zeroed.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    SetFromMatrix3x3(m);
}

// ---- Construction ------------------------------------------------------------------------

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentityMatrix4x4Data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    Get(0, 3) = t.x;
    Get(1, 3) = t.y;
    Get(2, 3) = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    Get(0, 3) = position.x;
    Get(1, 3) = position.y;
    Get(2, 3) = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    // Scaling the columns equals multiplying by a scale matrix on the right, so a point is scaled
    // first, then rotated, then moved. Column 3 is left out, which keeps position unscaled.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The conjugate is the inverse rotation only for a unit quaternion, so rotation must be
    // normalised.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    // The inverse of p -> R·p + t is p -> R⁻¹·p - R⁻¹·t, so the negated position goes through the
    // inverse rotation just stored in this matrix. With no rotation, position (1, 0, 0) gives
    // translation (-1, 0, 0).
    const Vector3f t = MultiplyVector3(-position);
    Get(0, 3) = t.x;
    Get(1, 3) = t.y;
    Get(2, 3) = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& position, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    const Vector3f* columns[4] = {&xAxis, &yAxis, &zAxis, &position};
    for (int c = 0; c < 4; ++c)
    {
        Get(0, c) = columns[c]->x;
        Get(1, c) = columns[c]->y;
        Get(2, c) = columns[c]->z;
        Get(3, c) = c == 3 ? 1.0F : 0.0F;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The axes become rows, not columns as in SetPositionAndAxes. For orthonormal axes the matrix
    // therefore turns a vector into its coordinates along a, b and c.
    const Vector3f* rows[3] = {&a, &b, &c};
    SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            Get(r, col) = (*rows[r])[col];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0F;
    }
    Get(0, 3) = Get(1, 3) = Get(2, 3) = 0.0F;
    Get(3, 3) = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the field of view, in radians.
    const float angle = ((fovy * 0.5F / 360.0F) * 2.0F) * kPI;
    // For fovy = 90 the angle is π/4 and the cotangent 1; an aspect of 2 then makes element (0, 0)
    // 0.5.
    const float cotangent = std::cos(angle) / std::sin(angle);
    // This call clears the matrix and puts the plain cotangent in (0, 0), so the aspect correction
    // has to follow it.
    SetPerspectiveCotan(cotangent, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::fill(m_Data, m_Data + 16, 0.0F);
    // Negative when zFar is beyond zNear. The view looks down -z and w becomes -z. With near 1 and
    // far 3, row 2 is (-2, -3): z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    const float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = 2.0F * zNear * zFar / depth;
    Get(3, 2) = -1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::fill(m_Data, m_Data + 16, 0.0F);
    // Each axis range is mapped to -1..1. For left 0 and right 4 the scale is 0.5 and the offset
    // -1, so x = 0 gives -1 and x = 4 gives 1. Depth has a negative scale because the view looks
    // down -z.
    const float width = right - left;
    const float height = top - bottom;
    const float depth = zFar - zNear;
    Get(0, 0) = 2.0F / width;
    Get(0, 3) = -(left + right) / width;
    Get(1, 1) = 2.0F / height;
    Get(1, 3) = -(bottom + top) / height;
    Get(2, 2) = -2.0F / depth;
    Get(2, 3) = -(zNear + zFar) / depth;
    Get(3, 3) = 1.0F;
    return *this;
}

// ---- Arithmetic --------------------------------------------------------------------------

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    // The product is formed apart from m_Data, so neither operand is overwritten while it is still
    // being read, even when other is this matrix.
    alignas(16) float product[16];
    MultiplyMatrices4x4Neon(m_Data, other.m_Data, product);
    CopyMatrix4x4(product, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Multiplies by the scale on the right, so it acts before the existing transform and leaves
    // the translation column alone.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Adds this matrix times t to column 3, so t is measured along the matrix's own axes. Row 3 is
    // included, which keeps the result right for projections as well.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at r + 1 visits each pair once; a full loop would swap every pair twice and restore
    // the original.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widening to double first makes each product of two elements exact, so rounding begins only
    // with the sums and the longer products.
    auto e = [this](int r, int c) { return static_cast<double>(Get(r, c)); };
    // Expansion along row 0 with the 2x2 minors of rows 2 and 3.
    const double m23_01 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    const double m23_02 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    const double m23_03 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    const double m23_12 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    const double m23_13 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    const double m23_23 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);

    // c0 to c3 are the 3x3 minors left when row 0 and one column are removed; the alternating
    // signs are applied in the return statement.
    const double c0 = e(1, 1) * m23_23 - e(1, 2) * m23_13 + e(1, 3) * m23_12;
    const double c1 = e(1, 0) * m23_23 - e(1, 2) * m23_03 + e(1, 3) * m23_02;
    const double c2 = e(1, 0) * m23_13 - e(1, 1) * m23_03 + e(1, 3) * m23_01;
    const double c3 = e(1, 0) * m23_12 - e(1, 1) * m23_02 + e(1, 2) * m23_01;
    return e(0, 0) * c0 - e(0, 1) * c1 + e(0, 2) * c2 - e(0, 3) * c3;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Collecting the result locally allows out to be a or b.
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            // The bottom row of b is taken as (0, 0, 0, 1) without being read, so the translation
            // of a enters only in column 3. The bottom row of the result is likewise written as a
            // constant.
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                v += a.Get(r, 3);
            result.Get(r, c) = v;
        }
        result.Get(3, c) = c == 3 ? 1.0F : 0.0F;
    }
    out = result;
}

void CopyMatrix4x4Scalar(float* destination, const float* source)
{
    for (int i = 0; i < 16; ++i)
        destination[i] = source[i];
}

bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated test makes NaN count as a difference. The comparison is strict, so an epsilon of
    // 0 rejects even identical matrices.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

// ---- Inverses ----------------------------------------------------------------------------

bool InvertMatrix4x4Full(const float* source, float* destination)
{
    // Working rows [M | I]; rows are swapped through the pointers.
    float work[4][8];
    // Swapping pointers exchanges whole rows without moving their eight floats, so from here on
    // rows must be reached through this array and not through work.
    float* rows[4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Turns column-major input into row-major working rows. The source is fully read
            // before anything is written to destination, which is what permits inverting in place.
            work[r][c] = source[4 * c + r];
            work[r][4 + c] = r == c ? 1.0F : 0.0F;
        }
        rows[r] = work[r];
    }

    auto fail = [destination]() {
        std::fill(destination, destination + 16, 0.0F);
        return false;
    };

    // Forward elimination: pivot on the largest entry of each column among the remaining rows.
    for (int col = 0; col < 4; ++col)
    {
        // Taking the largest entry keeps each elimination factor at magnitude 1 or below, which
        // limits the growth of rounding errors. It also finds a usable row when the diagonal entry
        // is 0.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col]))
                pivot = r;
        std::swap(rows[col], rows[pivot]);
        // Only an exact zero counts as singular here; a nearly singular matrix is still inverted,
        // with large results.
        if (rows[col][col] == 0.0F)
            return fail();

        for (int r = col + 1; r < 4; ++r)
        {
            const float factor = rows[r][col] / rows[col][col];
            if (factor == 0.0F)
                continue;
            // The eliminated entry is set directly because the loop below starts one column
            // further right.
            rows[r][col] = 0.0F;
            for (int c = col + 1; c < 8; ++c)
            {
                const float s = rows[col][c];
                if (s != 0.0F)
                    rows[r][c] -= factor * s;
            }
        }
    }

    // Back substitution: scale each pivot row to 1 and clear its column above it.
    for (int col = 3; col >= 0; --col)
    {
        // Only the right half is scaled and reduced from here on. The entries above the diagonal
        // in the left half keep their values, as they are the factors still to be used, and
        // working from the last column up ensures that each row is finished before it is
        // subtracted from those above.
        const float inv = 1.0F / rows[col][col];
        for (int c = 4; c < 8; ++c)
            rows[col][c] *= inv;
        for (int r = col - 1; r >= 0; --r)
        {
            const float factor = rows[r][col];
            if (factor == 0.0F)
                continue;
            for (int c = 4; c < 8; ++c)
            {
                const float s = rows[col][c];
                if (s != 0.0F)
                    rows[r][c] -= factor * s;
            }
        }
    }

    // Reading through rows yields the pivoted order, in which the right half of rows[r] is row r
    // of the inverse.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination[4 * c + r] = rows[r][4 + c];
    return true;
}

bool InvertMatrix4x4Affine(const float* source, float* destination)
{
    // Elements are written while the source is still being read: out(0, 0) is stored before m(0,
    // 0) is used for out(1, 1).
    assert(source != destination && "InvertMatrix4x4Affine cannot invert in place");
    auto m = [source](int r, int c) { return source[4 * c + r]; };
    auto out = [destination](int r, int c) -> float& { return destination[4 * c + r]; };

    // The determinant of the upper-left 3x3 part is the sum of six triple products. The bottom row
    // of the source is not read, so it must be (0, 0, 0, 1) for the result to be the inverse.
    float positive = m(0, 0) * m(1, 1) * m(2, 2);
    positive += m(1, 0) * m(2, 1) * m(0, 2);
    positive += m(2, 0) * m(0, 1) * m(1, 2);
    float negative = -m(2, 0) * m(1, 1) * m(0, 2);
    negative += -m(1, 0) * m(0, 1) * m(2, 2);
    negative += -m(0, 0) * m(2, 1) * m(1, 2);
    const float det = positive + negative;

    // Squaring covers both signs; the limit is about 3.2e-13 for the determinant itself. A uniform
    // scale of 1e-4 (determinant 1e-12) passes, while 5e-5 (1.25e-13) is rejected.
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        std::fill(destination, destination + 16, 0.0F);
        return false;
    }

    const float invDet = 1.0F / det;
    // Transposed cofactors divided by the determinant, so the indices in m are mirrored against
    // those in out.
    out(0, 0) = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * invDet;
    out(0, 1) = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * invDet;
    out(0, 2) = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * invDet;
    out(1, 0) = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * invDet;
    out(1, 1) = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * invDet;
    out(1, 2) = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * invDet;
    out(2, 0) = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * invDet;
    out(2, 1) = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * invDet;
    out(2, 2) = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * invDet;

    // The new translation is minus the old one taken through the inverted 3x3 part, so those nine
    // elements must already be in place.
    for (int r = 0; r < 3; ++r)
        out(r, 3) = -(out(r, 0) * m(0, 3) + out(r, 1) * m(1, 3) + out(r, 2) * m(2, 3));
    out(3, 0) = out(3, 1) = out(3, 2) = 0.0F;
    out(3, 3) = 1.0F;
    return true;
}

TransformScaleType ComputeTransformScaleType(const Matrix4x4f& m, float& uniformScale, float epsilon)
{
    // The scale is judged from the lengths of the three axis columns. Lengths carry no sign, so an
    // axis scaled by -1 counts as 1.
    const float l0 = Magnitude(Vector3f(m.GetPtr()));
    const float l1 = Magnitude(Vector3f(m.GetPtr() + 4));
    const float l2 = Magnitude(Vector3f(m.GetPtr() + 8));
    uniformScale = 1.0F;

    const double mn = std::min(l0, std::min(l1, l2));
    const double mx = std::max(l0, std::max(l1, l2));
    const double eps = epsilon;
    if (mn >= 1.0 - eps && mx <= 1.0 + eps)
        return kNoScaleTransform;
    // Testing for zero first avoids the division, and a matrix with a collapsed axis counts as
    // non-uniform. With epsilon 0.01, lengths 2, 2.01 and 2 have the ratio 1.005 and are uniform,
    // reported with the smallest length, 2. For the other two results uniformScale stays 1.
    if (mn != 0.0 && mx / mn < 1.0 + eps)
    {
        uniformScale = static_cast<float>(mn);
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

// ---- Array transforms --------------------------------------------------------------------

namespace
{
// Moves a pointer by a number of bytes, not elements, and keeps the constness of T by choosing the
// matching byte type.
template<class T>
T* Advance(T* p, size_t bytes)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
}
} // namespace

void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    // Both strides are in bytes, so the vectors may sit inside larger records and input and output
    // may be laid out differently. A count of 0 or less does nothing.
    for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
        *out = m.MultiplyPoint3(*in);
}

void TransformDirectionsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
        *out = m.MultiplyVector3(*in);
}

void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // A stride of one Vector3f means tightly packed arrays on both sides.
    TransformDirectionsStrided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}
