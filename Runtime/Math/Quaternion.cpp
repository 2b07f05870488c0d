/*
 * Builds quaternions from matrices, Euler angles and direction pairs, turns them back into
 * matrices or angles, and interpolates between two of them. Both matrix forms share one writer and
 * differ in column stride. The direction-based functions build a 3x3 rotation first and convert it
 * through Matrix3x3ToQuaternion, so a change there reaches them too.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

namespace
{
// Writes the rotation of q into a column-major matrix whose columns are `stride` floats apart.
void WriteRotation(const Quaternionf& q, float* m, int stride)
{
    // Nothing here divides by the length, so a q that is not of unit length may give a matrix that
    // is not a rotation. For q = (0, 0, 0.7071, 0.7071), zz and wz are both 1 and column 0 becomes
    // (0, 1, 0): a quarter turn about z takes x to y.
    const float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    float* c0 = m;
    float* c1 = m + stride;
    float* c2 = m + 2 * stride;
    c0[0] = 1.0F - (yy + zz);
    c0[1] = xy + wz;
    c0[2] = xz - wy;
    c1[0] = xy - wz;
    c1[1] = 1.0F - (xx + zz);
    c1[2] = yz + wx;
    c2[0] = xz + wy;
    c2[1] = yz - wx;
    c2[2] = 1.0F - (xx + yy);
}
} // namespace

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, out.GetPtr(), 3);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    float* m = out.GetPtr();
    WriteRotation(q, m, 4);
    // WriteRotation fills three floats a column, so the bottom row is still unset here.
    m[3] = m[7] = m[11] = 0.0F;
    m[12] = m[13] = m[14] = 0.0F;
    m[15] = 1.0F;
}

void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0F)
    {
        // For a rotation, trace + 1 is 4w², so r is 2|w|; the branch test keeps r above 1, well
        // away from a division by zero.
        const float r = std::sqrt(trace + 1.0F);
        q.w = 0.5F * r;
        const float s = 0.5F / r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Start from the largest diagonal element, for the best conditioned square root.
        static const int next[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically, which gives the difference for w its right sign. A half
        // turn about x has the diagonal (1, -1, -1): i = 0, r = 2, q.x = 1 and the rest are 0.
        const int j = next[i];
        const int k = next[j];
        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0F);
        q[i] = 0.5F * r;
        const float s = 0.5F / r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(i, j) + m.Get(j, i)) * s;
        q[k] = (m.Get(i, k) + m.Get(k, i)) * s;
    }
    q = Normalize(q);
}

void QuaternionSlerp(Quaternionf& out, const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0F)
    {
        d = -d;
        q2 = Quaternionf(-q2.x, -q2.y, -q2.z, -q2.w);
    }

    if (d < 0.95F)
    {
        // For unit inputs d is at least 0 and below 0.95 here, so the sine divided by stays above
        // 0.31.
        const float angle = std::acos(d);
        const float a = std::sin((1.0F - t) * angle);
        const float b = std::sin(t * angle);
        const float inv = 1.0F / std::sin(angle);
        for (int i = 0; i < 4; ++i)
            out[i] = (q1[i] * a + q2[i] * b) * inv;
    }
    else
    {
        // Nearly parallel: the normalised linear blend avoids dividing by a tiny sine.
        Quaternionf blend;
        for (int i = 0; i < 4; ++i)
            blend[i] = q1[i] + t * (q2[i] - q1[i]);
        out = Normalize(blend);
    }
}

bool LookRotationToQuaternion(const Vector3f& viewDir, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(viewDir, up, m))
        return false;
    Matrix3x3ToQuaternion(m, out);
    return true;
}

void QuaternionFromToRotation(Quaternionf& out, const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    // Tested before the divisions below, which a zero length would turn into NaN.
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
    {
        out = Quaternionf::identity;
        return;
    }
    Matrix3x3f m;
    FromToRotationMatrix(m, from / fromLength, to / toLength);
    Matrix3x3ToQuaternion(m, out);
}

void QuaternionToEuler(Vector3f& out, const Quaternionf& q)
{
    out = Vector3f::zero;
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    MatrixToEuler(m, out);
}

void EulerToQuaternion(Quaternionf& out, const Vector3f& euler)
{
    // A turn by a about an axis has the parts sin(a/2) and cos(a/2), hence the half angles.
    const float sx = std::sin(euler.x * 0.5F), cx = std::cos(euler.x * 0.5F);
    const float sy = std::sin(euler.y * 0.5F), cy = std::cos(euler.y * 0.5F);
    const float sz = std::sin(euler.z * 0.5F), cz = std::cos(euler.z * 0.5F);
    // qY * qX, then times qZ = (0, 0, sz, cz).
    const Quaternionf yx(sx * cy, cx * sy, -sx * sy, cx * cy);
    out = yx * Quaternionf(0.0F, 0.0F, sz, cz);
}
