/*
 * Converts boxes between centre-and-extent and minimum-and-maximum form, lists their corners, and
 * computes bounds after a transform or a union. Growing and corner-based bounds work on minimum
 * and maximum and convert back at the end, while the other transforms move the centre and size the
 * extents through RotatedExtent.
 */
#include "Runtime/Math/AABB.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>

// The box must not be empty: +∞ plus −∞ gives a NaN centre.
AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent())
{
}

void AABB::Encapsulate(const Vector3f& point)
{
    MinMaxAABB box(*this);
    box.Encapsulate(point);
    m_Center = (box.m_Max + box.m_Min) * 0.5F;
    m_Extent = (box.m_Max - box.m_Min) * 0.5F;
}

bool MinMaxAABB::IsEmpty() const
{
    const MinMaxAABB empty;
    return m_Min == empty.m_Min || m_Max == empty.m_Max;
}

void GetAABBCorners(const AABB& box, Vector3f out[8])
{
    const Vector3f mn = box.GetMin(), mx = box.GetMax();
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
}

// Index 2 is (max, max, min) here but (min, max, min) in GetAABBCorners, so the two orders are not
// interchangeable.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& mn = box.m_Min;
    const Vector3f& mx = box.m_Max;
    out[0] = Vector3f(mn.x, mn.y, mn.z);
    out[1] = Vector3f(mx.x, mn.y, mn.z);
    out[2] = Vector3f(mx.x, mx.y, mn.z);
    out[3] = Vector3f(mn.x, mx.y, mn.z);
    out[4] = Vector3f(mn.x, mn.y, mx.z);
    out[5] = Vector3f(mx.x, mn.y, mx.z);
    out[6] = Vector3f(mx.x, mx.y, mx.z);
    out[7] = Vector3f(mn.x, mx.y, mx.z);
}

namespace
{
// extent'_i = Σ_j |R(i,j) * extent_j|, with R column-major with `stride` floats per column.
Vector3f RotatedExtent(const float* r, int stride, const Vector3f& extent)
{
    Vector3f out;
    // Absolute values stop opposite signs from cancelling: extents (1, 1, 1) turned 45° about z
    // give x = 0.707 + 0.707 = 1.414.
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(r[i] * extent.x) + std::fabs(r[stride + i] * extent.y) + std::fabs(r[2 * stride + i] * extent.z);
    return out;
}
} // namespace

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = RotatedExtent(m.GetPtr(), 4, box.m_Extent);
    out.m_Center = center;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.m_Center = (bounds.m_Max + bounds.m_Min) * 0.5F;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5F;
}

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = RotatedExtent(r.GetPtr(), 3, box.m_Extent);
    out.m_Center = center;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // The conjugate is the inverse only for a unit quaternion; the position is subtracted before
    // rotating, which undoes rotate-then-translate.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    const Vector3f center = r.MultiplyVector3(box.m_Center - position);
    out.m_Extent = RotatedExtent(r.GetPtr(), 3, box.m_Extent);
    out.m_Center = center;
}

void MinMaxBoxUnion(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Built in a local, so out may be a or b.
    MinMaxAABB result;
    if (!a.IsEmpty())
        result = a;
    // Encapsulating an empty box's infinite corners would stretch the result to infinity on every
    // axis.
    if (!b.IsEmpty())
    {
        result.Encapsulate(b.m_Max);
        result.Encapsulate(b.m_Min);
    }
    out = result;
}
