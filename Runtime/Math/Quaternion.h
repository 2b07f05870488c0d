#pragma once
// Rotation quaternion, components x, y, z, w (w last). Products compose right to left:
// (a * b) rotates by b first, then by a.
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default; // uninitialised
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static const Quaternionf identity;
};

inline constexpr Quaternionf Quaternionf::identity(0.0F, 0.0F, 0.0F, 1.0F);

// Hamilton product.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q)
{
    const float m = Magnitude(q);
    return Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m);
}
// The inverse rotation of a unit quaternion.
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// Rotation matrix of q (q is expected to be of unit length); the 4x4 form has zero translation.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
// Quaternion of a rotation matrix, normalised.
void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// Spherical interpolation on the shorter arc (q2 is negated when q1·q2 < 0); nearly parallel
// quaternions (q1·q2 >= 0.95) are blended linearly and normalised.
void QuaternionSlerp(Quaternionf& out, const Quaternionf& q1, const Quaternionf& q2, float t);

// Rotation whose z axis points along viewDir and whose y axis lies in the plane of viewDir and up.
// Returns false for a zero direction or an up parallel to it (q untouched).
bool LookRotationToQuaternion(const Vector3f& viewDir, const Vector3f& up, Quaternionf& out);
// Rotation turning from into to; identity when either is shorter than 1e-5.
void QuaternionFromToRotation(Quaternionf& out, const Vector3f& from, const Vector3f& to);

// Euler angles are radians (x, y, z) of the rotation qY * qX * qZ: z first, then x, then y.
void QuaternionToEuler(Vector3f& out, const Quaternionf& q);
void EulerToQuaternion(Quaternionf& out, const Vector3f& euler);
