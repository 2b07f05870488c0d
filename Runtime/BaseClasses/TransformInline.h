#pragma once
// Inline definitions of the transform's most used pose operations, for Transform.cpp and for the
// script bindings, which make them once per property access: the world-position walk, one step
// of InverseTransformPoint, SetPosition and the change notification. Transform.cpp's out-of-line
// forms call these, so every caller gets the same arithmetic, bit for bit.
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <cmath>
#include <cstring>

namespace TransformLanes
{
// Four floats worked on lane by lane (x, y, z and an unused fourth).
typedef float Float4 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float4 LanesOf(const Vector3f& v)
{
    return Float4{v.x, v.y, v.z, 0.0F};
}

[[gnu::always_inline]] inline Float4 ColumnLanes(const float column[4])
{
    Float4 lanes;
    std::memcpy(&lanes, column, sizeof(lanes));
    return lanes;
}

// The rotation of v by a quaternion (q * v * conjugate(q)) on lanes, over the columns of its
// matrix: the columns times v's components, summed as ((column0 * x + column1 * y) + column2 * z),
// the order of the scalar form.
[[gnu::always_inline]] inline Float4 RotateByColumns(const float columns[3][4], const Float4& v)
{
    return ColumnLanes(columns[0]) * v[0] + ColumnLanes(columns[1]) * v[1] + ColumnLanes(columns[2]) * v[2];
}

constexpr float kInverseScaleEpsilon = 1e-5F;

// 1/scale per axis; 0 where the absolute scale is not above 1e-5.
inline Vector3f InverseScale(const Vector3f& scale)
{
    Vector3f inverse;
    for (int i = 0; i < 3; ++i)
        inverse[i] = std::fabs(scale[i]) > kInverseScaleEpsilon ? 1.0F / scale[i] : 0.0F;
    return inverse;
}

// InverseScale on lanes: the same test (|s| > 1e-5 is s > 1e-5 or s < -1e-5, false for a NaN as
// fabs's is) and the same correctly rounded division per lane; the unused lane divides 1 by 1.
[[gnu::always_inline]] inline Float4 InverseScaleLanes(const Vector3f& scale)
{
    typedef int Int4 __attribute__((vector_size(16)));
    const Float4 s = {scale.x, scale.y, scale.z, 1.0F};
    const Int4 kept = (s > kInverseScaleEpsilon) | (s < -kInverseScaleEpsilon);
    const Float4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    return kept ? 1.0F / s : zero;
}
}

// The world position: the cached one while no pose or link has been written since it was
// computed, else the walk (CacheWorldPosition).
[[gnu::always_inline]] inline Vector3f Transform::GetPositionInline()
{
    if (const Vector3f* kept = GetKeptWorldPosition())
        return *kept;
    return CacheWorldPosition();
}

// A root answers its stored value as it is. Below a parent the walk runs on four-float lanes:
// per ancestor the same operations in the same order per component as
// RotateVectorByQuat(rotation, Scale(position, scale)) + position, so the same bits, with each
// ancestor's rotation matrix as it was built when its rotation was written.
[[gnu::always_inline]] inline Vector3f Transform::WalkWorldPosition()
{
    using namespace TransformLanes;
    Transform* t = FollowFather();
    if (t == nullptr)
        return m_LocalPosition;
    Float4 position = LanesOf(m_LocalPosition);
    for (; t != nullptr; t = t->FollowFather())
        position = RotateByColumns(t->m_RotationColumns, position * LanesOf(t->m_LocalScale)) + LanesOf(t->m_LocalPosition);
    return Vector3f(position[0], position[1], position[2]);
}

[[gnu::always_inline]] inline Vector3f Transform::CacheWorldPosition()
{
    // The stamp before the walk: a walk that resolves or repairs links, or loads an ancestor,
    // writes poses or links on the way and so leaves its own result stale.
    // Only the main thread keeps what it walked: the kept fields are written unsynchronised.
    const uint64_t stamp = GetPoseStamp();
    const Vector3f position = WalkWorldPosition();
    if (ThreadIdentity::OnMainThread())
    {
        m_CachedWorldPosition = position;
        m_WorldPositionStamp = stamp;
    }
    return position;
}

// This transform's part of InverseTransformPoint: a point in the father's space to local space.
[[gnu::always_inline]] inline Vector3f Transform::InverseLocalStep(const Vector3f& pointInFather) const
{
    using namespace TransformLanes;
    // The conjugate's matrix is the transpose of the rotation's bit for bit (their products differ
    // only in sign), so over its columns each component is the scalar form's dot product of a
    // column of the rotation's matrix with the point, in the same order.
    // The subtraction per component, then each difference spread over the lanes.
    const float x = pointInFather.x - m_LocalPosition.x;
    const float y = pointInFather.y - m_LocalPosition.y;
    const float z = pointInFather.z - m_LocalPosition.z;
    Float4 local = ColumnLanes(m_InverseRotationColumns[0]) * x + ColumnLanes(m_InverseRotationColumns[1]) * y + ColumnLanes(m_InverseRotationColumns[2]) * z;
    if (m_LocalTransformType != kNoScaleTransformType)
        local *= InverseScaleLanes(m_LocalScale);
    return Vector3f(local[0], local[1], local[2]);
}

// SetPosition wholly inline in the case most script writes meet: this transform's links checked,
// no children, no component handling the change message, and either no father or a father that
// is a root with its links checked. Then SetPosition stores the position, or the father's step of
// it, and its change only clears the cache flag. False, with nothing done, in any other case.
[[gnu::always_inline]] inline bool Transform::TrySetPositionDirectly(const Vector3f& position)
{
    if (m_LinksToCheck || m_SendsChangeMessage || !m_Children.empty() || !m_Father.IsResolved())
        return false;
    Transform* father = reinterpret_cast<Transform*>(m_Father.GetWord());
    if (father == nullptr)
        m_LocalPosition = position;
    else if (!father->m_LinksToCheck && father->m_Father.GetWord() == 0)
        m_LocalPosition = father->InverseLocalStep(position);
    else
        return false;
    PoseWritten();
    // Written only when set: a store here, still on its way when the next call reads the flags
    // beside it in one load, would hold that load up.
    if (m_HasCachedMatrix)
        m_HasCachedMatrix = 0;
    return true;
}
