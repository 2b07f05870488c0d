#pragma once
// Node axes: up to three muscle values (x the twist about the node's own axis, y and z the
// swing) turned into a node's local rotation and back, the restriction of a rotation to its
// twist, the stretch of a two-bone chain towards a target, and the two-bone IK solver. Four-lane
// arithmetic with the single-precision trigonometric functions; nothing allocates. Degenerate
// input (zero-length or collinear bones, zero limits, a zero rotation) gives finite results.
#include "Runtime/torvane/Records.h"

namespace torvane
{
    // The axes record of a node, null for a node without one (or an index outside the array).
    const NodeAxes* GetNodeAxes(const SkeletonDefinition& skeleton, int32_t node);

    // The rotation for values (x, y, z, unused) through an axes record (null: no axes, giving
    // normalize(x, y, z, 1)), and back; the fourth value written is 0. A zero limit gives the
    // value 0 on the way back.
    float4 AxesValuesToQuaternion(const NodeAxes* axes, const float4& values);
    float4 QuaternionToAxesValues(const NodeAxes* axes, const float4& rotation);

    // Sets the rotation of node in pose from values; translation and scale untouched.
    void AxesValuesToRotation(const SkeletonDefinition& skeleton, RigPose& pose, const float4& values, int32_t node);
    // The values of node's rotation in pose.
    void RotationToAxesValues(float4& values, const SkeletonDefinition& skeleton, const RigPose& pose, int32_t node);

    // Keeps only the twist of rotation relative to reference about the node's axis (the axes
    // record's post-rotation): d = conj(A) conj(p) q A, q = p A normalize(d.x, 0, 0, d.w) conj(A).
    // Nothing for a node without axes.
    void LimitRotationToTwist(const SkeletonDefinition& skeleton, const float4& reference, float4& rotation, int32_t node);

    // When the target lies beyond 1 - k of the chain's length (global translations of a, b, c),
    // multiplies the local translations of b and c by 1 + k u^2, u = clamp((ratio - (1 - k)) / 2k).
    void StretchTwoBoneChain(int32_t a, int32_t b, int32_t c, const float4& target, float k, RigPose& local, const RigPose& global);

    // Bends b and turns a so that c reaches target, blended by weight (0 restores both
    // rotations). The global transforms of a, b and c are read and rewritten on the way.
    void SolveTwoBoneIK(const SkeletonDefinition& skeleton, int32_t a, int32_t b, int32_t c, const float4& target, float weight, RigPose& local, RigPose& global);
}
