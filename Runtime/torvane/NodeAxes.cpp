/*
 * Converts joint rotations to and from three per-axis values, and uses that form in twist-limiting
 * and two-bone limb operations. A node's axes record supplies the frames before and after the
 * joint, the limits that scale the values and the formula that joins the three axes; a node
 * without one uses plain x/w, y/w, z/w. The limb solver works on two views of one pose: it edits
 * local rotations, refreshes the global ones before measuring positions, turns a joint in global
 * space and carries the result back to local. That order matters, because each measurement depends
 * on the preceding refresh.
 */
#include "Runtime/torvane/NodeAxes.h"

#include "Runtime/torvane/Internal/PoseLanes.h"
#include "Runtime/torvane/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace torvane
{
using namespace lanes;
namespace node_axes_local {}
using namespace node_axes_local;

// Named rather than anonymous: in a jumbo batch an anonymous namespace is shared with other
// sources whose helpers would hide the four-lane ones.
namespace node_axes_local
{
    // Just inside -pi/2, so that the tangent of a clamped half angle stays finite and negative.
    constexpr float kHalfAngleMin = -1.5707954f;
    // The largest float below pi/2: a bound above it (1.5707973 rounds past pi/2) would flip the
    // tangent's sign and turn a clamped rotation just past a half turn.
    constexpr float kHalfAngleMax = 1.5707962f;
    // Below this |w| a rotation's tangent form is taken at this w (keeping its sign): a half
    // turn or a zero rotation of bad input gives large finite values, not infinities.
    constexpr float kMinW = 1e-6f;

    // Tests the sign bit, so 0 gives 1 and -0 gives -1; the result is never 0 and cannot cancel an
    // axis.
    float SignOf(float signComponent) { return std::signbit(signComponent) ? -1.0f : 1.0f; }

    // Scales a value by the limit on its own side: with limits -0.5 and 2, value 0.5 gives 1
    // radian and -0.5 gives -0.25. A limit of 0 locks that side at 0.
    float ValueToAngle(float v, float minimum, float maximum)
    {
        if (v >= 0.0f)
            return maximum > 0.0f ? v * maximum : (maximum < 0.0f ? v : 0.0f);
        return minimum < 0.0f ? v * -minimum : (minimum > 0.0f ? v : 0.0f);
    }

    float AngleToValue(float angle, float minimum, float maximum)
    {
        // The minimum is negated so that a negative angle keeps its sign: -0.25 with minimum -0.5
        // gives -0.5. A zero limit yields 0 instead of a division by zero.
        const float limit = angle >= 0.0f ? maximum : -minimum;
        return limit != 0.0f ? angle / limit : 0.0f;
    }

    float SafeW(float w) { return std::fabs(w) >= kMinW ? w : (std::signbit(w) ? -kMinW : kMinW); }

    // The axis indexes v directly, so it must be 0, 1 or 2; the angle is in radians.
    __m128 AxisRotation(int axis, float angle)
    {
        float v[3] = {0.0f, 0.0f, 0.0f};
        v[axis] = std::sin(0.5f * angle);
        return _mm_setr_ps(v[0], v[1], v[2], std::cos(0.5f * angle));
    }

    // The sign is tested before the cast, which would turn -1 into a huge index.
    bool NodeIn(const RigPose& pose, int32_t node) { return node >= 0 && static_cast<uint32_t>(node) < pose.m_Count; }
}

// Null covers both a node outside the skeleton and one whose axes index is out of range; the
// converters accept null and take the plain tangent form.
const NodeAxes* GetNodeAxes(const SkeletonDefinition& skeleton, int32_t node)
{
    if (node < 0 || static_cast<uint32_t>(node) >= skeleton.m_Count)
        return nullptr;
    const int32_t index = skeleton.m_Node[node].m_AxesId;
    if (index < 0 || static_cast<uint32_t>(index) >= skeleton.m_AxesCount)
        return nullptr;
    return skeleton.m_AxesArray.Get() + index;
}

float4 AxesValuesToQuaternion(const NodeAxes* axes, const float4& values)
{
    if (axes == nullptr)
        return ToFloat4(NormalizeQuat(_mm_setr_ps(values.x, values.y, values.z, 1.0f)));
    __m128 r;
    if (axes->m_Type == 3)
    {
        // The product is z y x, so the x rotation acts first on a vector.
        r = QuatMul(QuatMul(AxisRotation(2, values.z), AxisRotation(1, values.y)), AxisRotation(0, values.x));
    }
    else
    {
        const float v[3] = {values.x, values.y, values.z};
        const float mins[3] = {axes->m_LimitMin.x, axes->m_LimitMin.y, axes->m_LimitMin.z};
        const float maxs[3] = {axes->m_LimitMax.x, axes->m_LimitMax.y, axes->m_LimitMax.z};
        const float signs[3] = {axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z};
        float t[3];
        for (int i = 0; i < 3; ++i)
        {
            const float half = std::clamp(0.5f * ValueToAngle(v[i], mins[i], maxs[i]), kHalfAngleMin, kHalfAngleMax);
            t[i] = std::tan(half) * SignOf(signs[i]);
        }
        // Both forms are unnormalised products of an x twist (t0, 0, 0, 1) and a swing (0, t1, t2,
        // 1): type 1 is swing times twist, type 2 twist times swing. The cross terms change sign
        // with the order.
        if (axes->m_Type == 1)
            r = _mm_setr_ps(t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f);
        else if (axes->m_Type == 2)
            r = _mm_setr_ps(t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1.0f);
        else
            r = _mm_setr_ps(t[0], t[1], t[2], 1.0f);
        r = NormalizeQuat(r);
    }
    // The inner rotation is placed between the two frames; QuaternionToAxesValues strips them in
    // the same positions, which needs both to be unit quaternions because it inverts them by
    // conjugation.
    return ToFloat4(NormalizeQuat(QuatMul(QuatMul(Load(axes->m_PreQ), r), Conjugate(Load(axes->m_PostQ)))));
}

float4 QuaternionToAxesValues(const NodeAxes* axes, const float4& rotation)
{
    if (axes == nullptr)
    {
        const float w = SafeW(rotation.w);
        return {rotation.x / w, rotation.y / w, rotation.z / w, 0.0f};
    }
    const float4 r = ToFloat4(QuatMul(QuatMul(Conjugate(Load(axes->m_PreQ)), Load(rotation)), Load(axes->m_PostQ)));
    float angle[3];
    if (axes->m_Type == 3)
    {
        angle[0] = std::atan2(2.0f * (r.w * r.x + r.y * r.z), 1.0f - 2.0f * (r.x * r.x + r.y * r.y));
        // Rounding can push the sine slightly past 1, where asin would return NaN.
        angle[1] = std::asin(std::clamp(2.0f * (r.w * r.y - r.z * r.x), -1.0f, 1.0f));
        angle[2] = std::atan2(2.0f * (r.w * r.z + r.x * r.y), 1.0f - 2.0f * (r.y * r.y + r.z * r.z));
    }
    else
    {
        const float w = SafeW(r.w);
        const float X = r.x / w, Y = r.y / w, Z = r.z / w;
        float t[3] = {X, Y, Z};
        // Undoes the cross terms; d is at least 1. For type 1, t = (1, 0.5, 0.25) is built as Y =
        // 0.75, Z = -0.25; here d = 2 gives (0.75 + 0.25) / 2 = 0.5 and (-0.25 + 0.75) / 2 = 0.25
        // again.
        const float d = 1.0f + X * X;
        if (axes->m_Type == 1)
        {
            t[1] = (Y - X * Z) / d;
            t[2] = (Z + X * Y) / d;
        }
        else if (axes->m_Type == 2)
        {
            t[1] = (Y + X * Z) / d;
            t[2] = (Z - X * Y) / d;
        }
        const float signs[3] = {axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z};
        for (int i = 0; i < 3; ++i)
            angle[i] = 2.0f * std::atan(t[i]) * SignOf(signs[i]);
    }
    return {AngleToValue(angle[0], axes->m_LimitMin.x, axes->m_LimitMax.x), AngleToValue(angle[1], axes->m_LimitMin.y, axes->m_LimitMax.y),
            AngleToValue(angle[2], axes->m_LimitMin.z, axes->m_LimitMax.z), 0.0f};
}

void AxesValuesToRotation(const SkeletonDefinition& skeleton, RigPose& pose, const float4& values, int32_t node)
{
    if (NodeIn(pose, node) && static_cast<uint32_t>(node) < skeleton.m_Count)
        pose.m_X[node].q = AxesValuesToQuaternion(GetNodeAxes(skeleton, node), values);
}

void RotationToAxesValues(float4& values, const SkeletonDefinition& skeleton, const RigPose& pose, int32_t node)
{
    // Written first, so a node outside the pose or skeleton yields zeros rather than leaving the
    // caller's old values.
    values = {0.0f, 0.0f, 0.0f, 0.0f};
    if (NodeIn(pose, node) && static_cast<uint32_t>(node) < skeleton.m_Count)
        values = QuaternionToAxesValues(GetNodeAxes(skeleton, node), pose.m_X[node].q);
}

void LimitRotationToTwist(const SkeletonDefinition& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const NodeAxes* axes = GetNodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const __m128 a = Load(axes->m_PostQ);
    const __m128 p = Load(reference);
    // The turn from reference to rotation, seen in the PostQ frame, where the twist axis is x.
    // Keeping only x and w drops the swing. If both are nearly zero, NormalizeQuat gives the
    // identity and the result is the reference itself.
    const float4 d = ToFloat4(QuatMul(QuatMul(QuatMul(Conjugate(a), Conjugate(p)), Load(rotation)), a));
    const __m128 twist = NormalizeQuat(_mm_setr_ps(d.x, 0.0f, 0.0f, d.w));
    rotation = ToFloat4(QuatMul(QuatMul(QuatMul(p, a), twist), Conjugate(a)));
}

// Lengthens both bones as the target nears or passes full reach. Only the local translations of b
// and c change, so global must be recomputed before it shows the stretch.
void StretchTwoBoneChain(int32_t a, int32_t b, int32_t c, const float4& target, float k, RigPose& local, const RigPose& global)
{
    if (!NodeIn(global, a) || !NodeIn(global, b) || !NodeIn(global, c) || !NodeIn(local, b) || !NodeIn(local, c) || !(k > 0.0f))
        return;
    const __m128 ga = Load(global.m_X[a].t);
    const __m128 gb = Load(global.m_X[b].t);
    const __m128 gc = Load(global.m_X[c].t);
    const float chain = Length3(_mm_sub_ps(gb, ga)) + Length3(_mm_sub_ps(gc, gb));
    if (!(chain > 0.0f))
        return;   // a chain of no length cannot stretch
    const float ratio = Length3(_mm_sub_ps(Load(target), ga)) / chain;
    if (!(ratio > 1.0f - k))
        return;
    // Eases in from ratio 1 - k, where the factor is 1, to 1 + k, where it reaches its maximum of
    // 1 + k. With k = 0.1 and the target exactly at full reach, u = 0.5 and the factor is 1.025.
    const float u = std::clamp((ratio - (1.0f - k)) / (2.0f * k), 0.0f, 1.0f);
    const __m128 f = _mm_set1_ps(1.0f + k * u * u);
    Store(local.m_X[b].t, _mm_mul_ps(Load(local.m_X[b].t), f));
    Store(local.m_X[c].t, _mm_mul_ps(Load(local.m_X[c].t), f));
}

namespace node_axes_local
{
    // Interior angle at the middle joint by the law of cosines; ab and bc must be positive. Sides
    // 1, 1 and distance 1 give 60 degrees. A distance beyond ab + bc clamps to pi, a straight
    // limb.
    float JointAngle(float ab, float bc, float d)
    {
        return std::acos(std::clamp((ab * ab + bc * bc - d * d) / (2.0f * ab * bc), -1.0f, 1.0f));
    }

    // A unit vector perpendicular to v (|v| > 0): v crossed with the axis it is least along.
    __m128 AnyPerpendicular(__m128 v)
    {
        const float4 f = ToFloat4(v);
        const float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
        const __m128 axis = ax <= ay && ax <= az ? _mm_setr_ps(1, 0, 0, 0) : (ay <= az ? _mm_setr_ps(0, 1, 0, 0) : _mm_setr_ps(0, 0, 1, 0));
        return Normalize3(Cross(v, axis));
    }
}

// Bends b until c is as far from a as the target, then turns a to aim c at it. Invalid nodes leave
// both poses untouched. Global serves as working space: nothing recomputes it after the last local
// write, so rebuild it before reading it as the result.
void SolveTwoBoneIK(const SkeletonDefinition& skeleton, int32_t a, int32_t b, int32_t c, const float4& target, float weight, RigPose& local, RigPose& global)
{
    for (int32_t node : {a, b, c})
        if (!NodeIn(local, node) || !NodeIn(global, node) || static_cast<uint32_t>(node) >= skeleton.m_Count)
            return;
    const __m128 qa0 = Load(local.m_X[a].q);
    const __m128 qb0 = Load(local.m_X[b].q);
    const float w = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
    // The share of a's old rotation kept at the end. It falls quickly: at weight 0.5 it is 0.0625,
    // while b is blended by a plain half.
    const float keep = std::pow(1.0f - w, 4.0f);

    // Keep the middle joint's twist, drop its y swing and ease its z bend, so that it bends in
    // its own plane.
    float4 v;
    RotationToAxesValues(v, skeleton, local, b);
    AxesValuesToRotation(skeleton, local, float4 {v.x, 0.0f, 0.9f * v.z, 0.0f}, b);
    ComputeGlobalChain(skeleton, local, global, c, a);

    const __m128 T = Load(target);
    const __m128 ga = Load(global.m_X[a].t);
    const __m128 AB = _mm_sub_ps(Load(global.m_X[b].t), ga);
    const __m128 BC = _mm_sub_ps(Load(global.m_X[c].t), Load(global.m_X[b].t));
    const __m128 AC = _mm_sub_ps(Load(global.m_X[c].t), ga);
    const __m128 AT = _mm_sub_ps(T, ga);
    const float ab = Length3(AB), bc = Length3(BC);
    if (ab > 0.0f && bc > 0.0f)
    {
        __m128 axis = Normalize3(Cross(AB, BC));
        if (First(Dot3(axis, axis)) == 0.0f)
        {
            // Straight chain: bend about the middle node's z axis (made perpendicular to AB).
            const __m128 z = Rotate(Load(global.m_X[b].q), _mm_setr_ps(0, 0, 1, 0));
            const __m128 n = Normalize3(AB);
            // Removes the part of z along the bone; if z is parallel to it nothing remains, and
            // any perpendicular serves.
            axis = Normalize3(_mm_sub_ps(z, _mm_mul_ps(n, Dot3(z, n))));
            if (First(Dot3(axis, axis)) == 0.0f)
                axis = AnyPerpendicular(n);
        }
        // Current interior angle minus the wanted one. A positive turn about AB x BC folds the
        // limb further: from 90 degrees to a wanted 60 it is 30.
        const float angle = JointAngle(ab, bc, Length3(AC)) - JointAngle(ab, bc, Length3(AT));
        Store(global.m_X[b].q, NormalizeQuat(QuatMul(AxisAngle(axis, angle), Load(global.m_X[b].q))));
        ComputeLocalChain(skeleton, global, local, b, b);
    }
    const __m128 qb = AlignSign(qb0, Load(local.m_X[b].q));
    Store(local.m_X[b].q, NormalizeQuat(_mm_add_ps(qb0, _mm_mul_ps(_mm_sub_ps(qb, qb0), _mm_set1_ps(w)))));

    // Refreshed after the weighting, so that a is aimed from where c really lands; ga still holds,
    // since a has not moved.
    ComputeGlobalChain(skeleton, local, global, c, a);
    const __m128 u = _mm_sub_ps(Load(global.m_X[c].t), ga);
    // Shortest turn from u to AT, built without trigonometry: perpendicular unit vectors give a
    // cross product of length 1 and w = 1, which normalises to 90 degrees. Opposite or zero
    // vectors give a zero quaternion, hence no turn.
    const __m128 arc = _mm_add_ps(Cross(u, AT), _mm_setr_ps(0, 0, 0, First(Dot3(u, AT)) + Length3(u) * Length3(AT)));
    Store(global.m_X[a].q, NormalizeQuat(QuatMul(NormalizeQuat(arc), Load(global.m_X[a].q))));
    ComputeLocalChain(skeleton, global, local, a, a);
    const __m128 q = Load(local.m_X[a].q);
    const __m128 old = AlignSign(q, qa0);
    Store(local.m_X[a].q, NormalizeQuat(_mm_add_ps(q, _mm_mul_ps(_mm_sub_ps(old, q), _mm_set1_ps(keep)))));
}
}
