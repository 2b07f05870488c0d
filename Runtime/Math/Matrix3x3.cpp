/*
 * Builds, multiplies and inverts 3x3 matrices, and converts between them and directions or Euler
 * angles. Inversion has no 3x3 algorithm of its own: the matrix is widened to 4x4, run through the
 * full inverse there and cut back. The member functions that return a reference change the object
 * and hand it back, so calls can be chained. The rotation builders write to a separate output and
 * treat the cases where an axis would vanish before they divide by its length.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <utility>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    Matrix3x3FromMatrix4x4(*this, m);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    std::memcpy(m_Data, kIdentityMatrix3x3Data, sizeof(m_Data));
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    // The product is gathered in a local because this matrix is read until the last column is
    // done; it also lets other be this same matrix.
    Matrix3x3f result;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result.Get(r, c) = Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    Matrix4x4FromMatrix3x3(*this, m);
    // Source and destination may be the same here, since the 4x4 inverse copies its input into
    // working rows before it writes. On failure it leaves zeros, which the next line carries into
    // this matrix.
    const bool inverted = InvertMatrix4x4Full(m.GetPtr(), m.GetPtr());
    Matrix3x3FromMatrix4x4(*this, m);
    return inverted;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool inverted = Invert();
    Transpose();
    return inverted;
}

void Matrix3x3FromMatrix4x4(Matrix3x3f& out, const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = m.Get(r, c);
}

void Matrix4x4FromMatrix3x3(const Matrix3x3f& m, Matrix4x4f& out)
{
    out.SetFromMatrix3x3(m);
}

// ---- Rotations ---------------------------------------------------------------------------

bool LookRotationToMatrix(const Vector3f& viewDir, const Vector3f& up, Matrix3x3f& out)
{
    const float dirLength = Magnitude(viewDir);
    if (dirLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = viewDir / dirLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // Written as a negated "less than" so that NaN input, which slips past both length tests
    // above, fails here too.
    if (!(std::fabs(SqrMagnitude(y) - 1.0F) < 1e-6F))
        return false;

    const Vector3f* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = (*columns[c])[r];
    return true;
}

void FromToRotationMatrix(Matrix3x3f& out, const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    // Nearly equal vectors must leave here: their cross product is close to zero, and h below
    // would become 0 / 0.
    if (static_cast<double>(e) > 0.999999)
    {
        out.SetIdentity();
        return;
    }

    if (static_cast<double>(e) < -0.999999)
    {
        // Opposite directions: a half turn about an axis l perpendicular to from.
        Vector3f u(0.0F, from.z, -from.y); // from × (1, 0, 0)
        // If from lies along the x axis, the first cross product vanishes. For from = (1, 0, 0)
        // the second gives u = (0, 0, 1), and the result is diag(-1, 1, -1), which turns from into
        // its opposite.
        if (static_cast<double>(SqrMagnitude(u)) < 1e-6)
            u = Vector3f(-from.z, 0.0F, from.x); // from × (0, 1, 0)
        u = Normalize(u);
        const Vector3f l = Cross(u, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.Get(r, c) = l[r] * l[c] - from[r] * from[c] - u[r] * u[c];
        return;
    }

    // M = e·I + h·v·vᵀ + [v]×, the rotation about v = from × to.
    const Vector3f v = Cross(from, to);
    // For unit vectors Dot(v, v) is 1 - e², so h equals 1 / (1 + e). Example: x to y gives e = 0,
    // v = (0, 0, 1), h = 1, hence M(0,1) = -1, M(1,0) = 1 and M(2,2) = 1.
    const float h = (1.0F - e) / Dot(v, v);
    const float hvx = h * v.x;
    const float hvz = h * v.z;
    const float hvxy = hvx * v.y;
    const float hvxz = hvx * v.z;
    const float hvyz = hvz * v.y;
    out.Get(0, 0) = e + hvx * v.x;
    out.Get(0, 1) = hvxy - v.z;
    out.Get(0, 2) = hvxz + v.y;
    out.Get(1, 0) = hvxy + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = hvyz - v.x;
    out.Get(2, 0) = hvxz - v.y;
    out.Get(2, 1) = hvyz + v.x;
    out.Get(2, 2) = e + hvz * v.z;
}

namespace
{
// Brings an angle into [0, 2π), with a tolerance of 1e-4 at both ends.
float MakePositiveAngle(float angle)
{
    // One added or removed turn is enough, as the caller passes only asin and atan2 results or
    // constants below 2π.
    if (angle < -0.0001F)
        return angle + 2.0F * kPI;
    if (angle > 2.0F * kPI - 0.0001F)
        return angle - 2.0F * kPI;
    return angle;
}
} // namespace

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out)
{
    // For qY * qX * qZ, M(1,2) = -sin(x).
    const float s = m.Get(1, 2);
    bool regular;
    // The limit 0.999 is reached about 2.6 degrees from the pole. Inside it cos(x) is positive and
    // cancels out of both atan2 calls.
    if (s > -0.999F && s < 0.999F)
    {
        out.x = std::asin(-s);
        out.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        out.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        regular = true;
    }
    else if (s <= -0.999F)
    {
        // x = +90 degrees: only y - z is defined; z is taken as 0.
        out.x = kPI * 0.5F;
        // With sin(x) = 1, M(0,1) is sin(y - z) and M(0,0) is cos(y - z).
        out.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
        out.z = 0.0F;
        regular = false;
    }
    else
    {
        // x = -90 degrees: only y + z is defined.
        out.x = kPI * 1.5F;
        // With sin(x) = -1, M(0,1) is -sin(y + z), hence the minus sign.
        out.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
        out.z = 0.0F;
        regular = false;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = MakePositiveAngle(out[i]);
    return regular;
}
