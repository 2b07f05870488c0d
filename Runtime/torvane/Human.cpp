/*
 * Turns a HumanPose's muscle values into node rotations of a humanoid skeleton, then places the
 * hips so that the body follows the pose's root. HumanPoseToSkeletonPose drives the rest: it
 * scales and composes root and goals, folds the muscles of missing bones, applies the muscles to
 * the local pose, computes the global pose and measures the body transform from it. That transform
 * gives the hips' place under node 0, which receives the root last. HumanBoneNode is the common
 * gate from bone to node, and its -1 makes callers skip a bone. The HumanPose, local and global
 * poses belong to the caller and are written in place.
 */
#include "Runtime/torvane/Human.h"

#include "Runtime/torvane/HumanPoseMask.h"
#include "Runtime/torvane/Internal/PoseLanes.h"
#include "Runtime/torvane/NodeAxes.h"
#include "Runtime/torvane/SkeletonPose.h"

#include <cmath>

namespace torvane
{
namespace human_local {}
using namespace lanes;
using namespace human_local;

// Rows are indexed by HumanBone, so their order must follow the enum. Muscles 0 to 51 each appear
// once; FoldMissingBoneMuscles addresses the same numbers directly, so a renumbering here must be
// repeated there.
const BoneMuscles kBoneMuscles[kHumanBoneCount] = {
    {-1, -1, -1},                              // hips
    {20, 19, 18}, {28, 27, 26},                // upper legs
    {22, -1, 21}, {30, -1, 29},                // lower legs
    {-1, 24, 23}, {-1, 32, 31},                // feet
    {2, 1, 0}, {5, 4, 3}, {8, 7, 6}, {11, 10, 9},   // spine, chest, neck, head
    {-1, 35, 34}, {-1, 44, 43},                // shoulders
    {38, 37, 36}, {47, 46, 45},                // upper arms
    {40, -1, 39}, {49, -1, 48},                // lower arms
    {-1, 42, 41}, {-1, 51, 50},                // hands
    {-1, -1, 25}, {-1, -1, 33},                // toes
    {-1, 13, 12}, {-1, 15, 14},                // eyes
    {-1, 17, 16},                              // jaw
};

const int32_t kGoalChain[kGoalCount][3] = {
    {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightUpperArm, kRightLowerArm, kRightHand},
};

// Named rather than anonymous: in a jumbo batch an anonymous namespace is shared with other
// sources whose helpers would hide the four-lane ones.
namespace human_local
{
    bool HasBone(const HumanDefinition& human, int32_t bone) { return HumanBoneNode(human, bone) >= 0; }

    // The bone's global position; 0 for a missing bone.
    __m128 BonePosition(const HumanDefinition& human, const RigPose& global, int32_t bone)
    {
        const int32_t node = HumanBoneNode(human, bone);
        if (node < 0 || static_cast<uint32_t>(node) >= global.m_Count)
            return _mm_setzero_ps();
        // The mask clears the w lane, which keeps the later sums and averages purely
        // three-dimensional.
        return _mm_and_ps(Load(global.m_X[node].t), _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    }

    // The rotation of the frame whose columns are x, y, z (trace-based, four branches).
    __m128 FrameToQuaternion(const float4& x, const float4& y, const float4& z)
    {
        const float m00 = x.x, m10 = x.y, m20 = x.z;
        const float m01 = y.x, m11 = y.y, m21 = y.z;
        const float m02 = z.x, m12 = z.y, m22 = z.z;
        const float trace = m00 + m11 + m22;
        float4 q;
        // Each branch divides by the component it knows to be large enough, which avoids a
        // near-zero divisor. Identity has trace 3, so s = 0.25 and w = 0.25 / 0.25 = 1. A half
        // turn about x has diagonal 1, -1, -1 and trace -1; the second branch gives s = 4 and x =
        // 1.
        if (trace > 0.0f)
        {
            const float s = 0.5f / std::sqrt(trace + 1.0f);
            q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
        }
        else if (m00 > m11 && m00 > m22)
        {
            const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        }
        else if (m11 > m22)
        {
            const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        }
        else
        {
            const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return NormalizeQuat(Load(q));
    }

    // The argument order is the reverse of CopyHumanPose, which takes the destination first.
    void CopyMuscles(const HumanPose& source, HumanPose& destination) { CopyHumanPose(destination, source, true); }
}

int32_t HumanBoneNode(const HumanDefinition& human, int32_t bone)
{
    // The range test must come before the table read. A result of 0 or more also proves that the
    // skeleton is non-null and holds the node, which ApplyBoneMuscles relies on when it
    // dereferences the skeleton.
    if (bone < 0 || bone >= kHumanBoneCount)
        return -1;
    const int32_t node = human.m_HumanBoneIndex[bone];
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr || node < 0 || static_cast<uint32_t>(node) >= skeleton->m_Count)
        return -1;
    return node;
}

float4 GoalAxisRotation(int32_t goal)
{
    // The square root of one half, so that goals 2 and 3 have unit length; goals 0 and 1 reach it
    // with four squares of 0.25.
    constexpr float h = 0.70710678f;
    switch (goal)
    {
    case 0:
    case 1: return {0.5f, -0.5f, 0.5f, 0.5f};
    case 2: return {h, 0.0f, h, 0.0f};
    case 3: return {0.0f, h, 0.0f, h};
    default: return {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

float4 FootLengthVector(const HumanDefinition& human, bool left)
{
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    const NodeAxes* axes = skeleton != nullptr ? GetNodeAxes(*skeleton, HumanBoneNode(human, left ? kLeftFoot : kRightFoot)) : nullptr;
    // Without an axes record the length is 0, and subtracting the vector then leaves a foot goal
    // where it was.
    return {axes != nullptr ? axes->m_Length : 0.0f, 0.0f, 0.0f, 0.0f};
}

void ApplyBoneMuscles(const HumanDefinition& human, const float* muscles, RigPose& local, int32_t bone)
{
    const int32_t node = HumanBoneNode(human, bone);
    if (node < 0)
        return;
    const BoneMuscles& m = kBoneMuscles[bone];
    // An axis without a muscle gets 0. For the left lower leg, row {22, -1, 21} gives
    // (muscles[22], 0, muscles[21], 0).
    const float4 values = {m.x >= 0 ? muscles[m.x] : 0.0f, m.y >= 0 ? muscles[m.y] : 0.0f, m.z >= 0 ? muscles[m.z] : 0.0f, 0.0f};
    AxesValuesToRotation(*human.m_Skeleton, local, values, node);
}

void ApplyFingerMuscles(const HandDefinition& hand, const SkeletonDefinition& skeleton, const HandPose& pose, RigPose& local)
{
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t node = hand.m_HandBoneIndex[3 * f + k];
            if (node < 0 || static_cast<uint32_t>(node) >= skeleton.m_Count)
                continue;
            // Each finger has three nodes but four muscles, because its first phalanx takes two.
            // For f = 1 the nodes are entries 3, 4 and 5: the first reads muscles 5 and 4, the
            // second muscle 6, the third muscle 7.
            const float* m = pose.m_DoFArray + 4 * f;
            const float4 values = k == 0 ? float4 {0.0f, m[1], m[0], 0.0f} : float4 {0.0f, 0.0f, m[k + 1], 0.0f};
            AxesValuesToRotation(skeleton, local, values, node);
        }
}

void ApplyBodyMuscles(const HumanDefinition& human, const HumanPose& pose, RigPose& local)
{
    // Bone 0 is left out because the hips have no muscles and are placed from the body transform.
    // The second muscle pass in HumanPoseToSkeletonPose depends on this to keep that placement.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        ApplyBoneMuscles(human, pose.m_DoFArray, local, bone);
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        ApplyFingerMuscles(*human.m_LeftHand, *skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        ApplyFingerMuscles(*human.m_RightHand, *skeleton, pose.m_RightHandPose, local);
}

void FoldMissingBoneMuscles(const HumanDefinition& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    // Clearing the source after adding it keeps the total from being counted twice, and a second
    // fold of the same pose adds nothing.
    const auto fold = [m](int from, int to, float factor) {
        m[to] += factor * m[from];
        m[from] = 0.0f;
    };
    if (!HasBone(human, kNeck))
        for (int i = 0; i < 3; ++i)
            fold(6 + i, 9 + i, 1.0f);
    if (!HasBone(human, kChest))
        for (int i = 0; i < 3; ++i)
            fold(3 + i, 0 + i, 1.0f);
    if (!HasBone(human, kLeftShoulder))
    {
        // Each shoulder muscle moves to the upper arm muscle of the same axis at a reduced factor:
        // 1.0 on muscle 34 adds 0.15 to muscle 36, and 1.0 on muscle 35 adds 0.28125 to muscle 37.
        fold(34, 36, 0.15f);
        fold(35, 37, 0.28125f);
    }
    if (!HasBone(human, kRightShoulder))
    {
        fold(43, 45, 0.15f);
        fold(44, 46, 0.28125f);
    }
}

float4 ComputeBodyPartPosition(const HumanDefinition& human, const RigPose& global, int32_t bone)
{
    const auto p = [&](int32_t b) { return BonePosition(human, global, b); };
    const auto mean2 = [&](int32_t a, int32_t b) { return _mm_mul_ps(_mm_add_ps(p(a), p(b)), _mm_set1_ps(0.5f)); };
    __m128 r;
    switch (bone)
    {
    case kHips: r = _mm_mul_ps(_mm_add_ps(_mm_add_ps(p(1), p(2)), p(7)), _mm_set1_ps(1.0f / 3.0f)); break;
    // In these cases bone + 2 is the next bone along the same limb: 1 + 2 = 3 pairs the left upper
    // leg with the left lower leg, and the part lies halfway between them.
    case 1: case 2: case 3: case 4: case 11: case 12: case 13: case 14: case 16: r = mean2(bone, bone + 2); break;
    case kSpine:
        // Without a chest, the upper arms stand in for the top of the spine. The weights still sum
        // to one: 0.1 + 2 x 0.45.
        r = HasBone(human, kChest) ? mean2(7, 8) : _mm_add_ps(_mm_mul_ps(p(7), _mm_set1_ps(0.1f)), _mm_mul_ps(_mm_add_ps(p(13), p(14)), _mm_set1_ps(0.45f)));
        break;
    case kChest:
        // All three bones must exist, since a missing one would enter the average as the origin
        // and drag the chest towards it.
        if (HasBone(human, kNeck) && HasBone(human, kLeftShoulder) && HasBone(human, kRightShoulder))
            r = _mm_mul_ps(_mm_add_ps(_mm_add_ps(p(8), p(9)), _mm_add_ps(p(11), p(12))), _mm_set1_ps(0.25f));
        else
            r = _mm_mul_ps(_mm_add_ps(_mm_add_ps(p(8), p(13)), p(14)), _mm_set1_ps(1.0f / 3.0f));
        break;
    case kNeck: r = mean2(9, 10); break;
    case kLeftLowerArm: r = mean2(13, 17); break;   // upper arm and hand
    default: r = p(bone); break;
    }
    return ToFloat4(r);
}

float4 ComputeBodyRotation(const HumanDefinition& human, const RigPose& global)
{
    const auto p = [&](int32_t b) { return BonePosition(human, global, b); };
    // The left-to-right spans of legs and arms are added before normalising, so the wider pair has
    // more say in the direction.
    const __m128 side = Normalize3(_mm_add_ps(_mm_sub_ps(p(2), p(1)), _mm_sub_ps(p(14), p(13))));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 up = Normalize3(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(p(13), p(14)), half), _mm_mul_ps(_mm_add_ps(p(1), p(2)), half)));
    // side need not be perpendicular to up. Up is kept as it is, z is made perpendicular to both,
    // and the x column is rebuilt below as up x z.
    const __m128 z = Normalize3(Cross(side, up));
    __m128 q = Identity();
    // Coincident legs or arms, or arms over the legs' line, leave no frame: the rest orientation.
    if (First(Dot3(z, z)) > 0.0f && First(Dot3(up, up)) > 0.0f)
        q = FrameToQuaternion(ToFloat4(Cross(up, z)), ToFloat4(up), ToFloat4(z));
    // Removing the human's rest rotation makes the result identity when the measured frame equals
    // m_RootX.q.
    return ToFloat4(NormalizeQuat(QuatMul(q, Conjugate(Load(human.m_RootX.q)))));
}

xform ComputeBodyXform(const HumanDefinition& human, const RigPose& global)
{
    __m128 weighted = _mm_setzero_ps();
    __m128 plain = _mm_setzero_ps();
    float mass = 0.0f;
    int parts = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // A missing bone must add neither mass nor position, or its zero position would pull the
        // centre towards the origin.
        if (!HasBone(human, bone))
            continue;
        const __m128 position = Load(ComputeBodyPartPosition(human, global, bone));
        weighted = _mm_add_ps(weighted, _mm_mul_ps(position, _mm_set1_ps(human.m_HumanBoneMass[bone])));
        plain = _mm_add_ps(plain, position);
        mass += human.m_HumanBoneMass[bone];
        ++parts;
    }
    xform body = kIdentityXform;
    // A negative, NaN or infinite mass also falls through to the plain average. With no bones at
    // all, the identity translation stays.
    if (mass > 0.0f && std::isfinite(mass))
    {
        // The reciprocal estimate refined by one Newton step: r = r (2 - m r).
        const __m128 m = _mm_set1_ps(mass);
        __m128 r = _mm_rcp_ps(m);
        // The step squares the relative error of the estimate. A plain division could differ in
        // the last bits.
        r = _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(m, r)));
        Store(body.t, _mm_mul_ps(weighted, r));
    }
    else if (parts > 0)
    {
        // Masses summing to 0 give no centre of mass: the parts' plain average stands in.
        Store(body.t, _mm_div_ps(plain, _mm_set1_ps(static_cast<float>(parts))));
    }
    body.t.w = 0.0f;
    body.q = ComputeBodyRotation(human, global);
    return body;
}

void HumanPoseToSkeletonPose(const HumanDefinition& human, const HumanPose& source, const HumanPose* musclePose, const xform& x,
                             HumanPose& destination, RigPose& local, RigPose& global)
{
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;

    CopyHumanPose(destination, source, false);
    const __m128 scale = _mm_setr_ps(human.m_Scale, human.m_Scale, human.m_Scale, 0.0f);
    // Worked on as a copy, because Multiply writes its result to destination.m_RootX.
    xform root = destination.m_RootX;
    Store(root.t, _mm_mul_ps(Load(root.t), scale));
    Multiply(x, root, destination.m_RootX);
    Store(destination.m_RootX.q, NormalizeQuat(Load(destination.m_RootX.q)));
    // The goals are composed on the finished root, so this loop must follow its scaling,
    // composition and normalisation.
    for (int k = 0; k < kGoalCount; ++k)
    {
        xform goal = destination.m_GoalArray[k].m_X;
        Store(goal.t, _mm_mul_ps(Load(goal.t), scale));
        xform& out = destination.m_GoalArray[k].m_X;
        Multiply(destination.m_RootX, goal, out);
        Store(out.q, NormalizeQuat(Load(out.q)));
        // Foot goals move back along their own x axis by the foot length, using the rotation
        // normalised just above. With no rotation and length 0.1, x = 1.0 becomes 0.9.
        if (k < 2)
            Store(out.t, _mm_sub_ps(Load(out.t), Rotate(Load(out.q), Load(FootLengthVector(human, k == 0)))));
    }

    // Restarts from the human's stored pose, so nodes without muscles don't keep values from an
    // earlier call. When there is none, the caller's local pose is the base.
    if (!human.m_SkeletonPose.IsNull())
        CopyRigPose(*human.m_SkeletonPose, local);
    FoldMissingBoneMuscles(human, destination);
    ApplyBodyMuscles(human, destination, local);

    ComputeGlobalPose(*skeleton, local, global);
    const xform body = ComputeBodyXform(human, global);
    const int32_t hips = HumanBoneNode(human, kHips);
    // Stores the hips relative to the body. When node 0 is their parent, the final hips are root x
    // inverse(body) x hips, which carries the measured body onto the root.
    if (hips >= 0 && static_cast<uint32_t>(hips) < local.m_Count && static_cast<uint32_t>(hips) < global.m_Count)
        InverseMultiply(body, global.m_X[hips], local.m_X[hips]);

    if (musclePose != nullptr)
    {
        // These muscles arrive unfolded, so they need their own fold. Applied after the hips are
        // placed, they bend the limbs without moving the hips.
        CopyMuscles(*musclePose, destination);
        FoldMissingBoneMuscles(human, destination);
        ApplyBodyMuscles(human, destination, local);
    }
    // global is not computed again and still holds the pose from before the hips were placed.
    if (local.m_Count != 0)
        local.m_X[0] = destination.m_RootX;
}
}
