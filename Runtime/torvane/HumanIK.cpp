/*
 * Adjusts a finished skeleton pose so that the gaze, hands and feet meet the targets of a
 * HumanPose, and spreads twist along the limbs. SolveHumanIK turns the look-at bones first, then
 * solves the limb positions, then the end rotations, since each stage disturbs what the next one
 * corrects. Local rotations are the result; global is a working copy that has to be refreshed
 * along a chain before it is read. DistributeTwist is a separate entry point that moves part of a
 * segment's twist to its child without turning the child in space.
 */
#include "Runtime/torvane/HumanIK.h"

#include "Runtime/torvane/Human.h"
#include "Runtime/torvane/Internal/PoseLanes.h"
#include "Runtime/torvane/NodeAxes.h"
#include "Runtime/torvane/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace torvane
{
namespace human_ik_local {}
using namespace lanes;
using namespace human_ik_local;

// Named rather than anonymous: in a jumbo batch an anonymous namespace is shared with other
// sources whose helpers would hide the four-lane ones.
namespace human_ik_local
{
    int32_t ParentNode(const SkeletonDefinition& skeleton, int32_t node)
    {
        // A parent counts only when it precedes its child, as the chain walks go by node order;
        // node 5 with parent 7 is treated as having none.
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        return parent >= 0 && parent < node ? parent : -1;
    }

    bool Usable(const SkeletonDefinition& skeleton, const RigPose& local, const RigPose& global, int32_t node)
    {
        return node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count && static_cast<uint32_t>(node) < local.m_Count &&
               static_cast<uint32_t>(node) < global.m_Count;
    }

    // std::clamp would pass NaN through, so non-finite weights become 0, and that includes
    // positive infinity.
    float Clamp01(float w) { return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f; }

    // Normalised lerp from identity to q by f (q's sign aligned with the identity).
    __m128 PartOf(__m128 q, float f)
    {
        // Aligning the sign selects the shorter arc. The lerp is exact at 0, 0.5 and 1 but not
        // linear in angle: a quarter of a 90 degree turn gives about 21.6 degrees.
        const __m128 identity = Identity();
        q = AlignSign(identity, q);
        return NormalizeQuat(_mm_add_ps(identity, _mm_mul_ps(_mm_sub_ps(q, identity), _mm_set1_ps(f))));
    }

    // The bone's line of sight in its own frame.
    float4 SightAxis(const SkeletonDefinition& skeleton, int32_t node, bool eye)
    {
        // The base axis, -x for an eye and +y for the head, is given in the axes frame, and the
        // post rotation carries it into the node's frame.
        const __m128 base = eye ? _mm_setr_ps(-1, 0, 0, 0) : _mm_setr_ps(0, 1, 0, 0);
        const NodeAxes* axes = GetNodeAxes(skeleton, node);
        return ToFloat4(axes != nullptr ? Normalize3(Rotate(NormalizeQuat(Load(axes->m_PostQ)), base)) : base);
    }

    // Each bone turns by w0 times its share of its aim rotation. No angle limit of (1 - w0) x 180
    // degrees is applied: at full weight it would be 0 and the step would turn nothing.
    void LookAt(const HumanDefinition& human, const SkeletonDefinition& skeleton, const HumanPose& pose, RigPose& local, RigPose& global)
    {
        const float w0 = Clamp01(pose.m_LookAtWeight.x);
        if (!(w0 > 0.0f))
            return;
        const float body = Clamp01(pose.m_LookAtWeight.y);
        const float head = Clamp01(pose.m_LookAtWeight.z);
        const float eyes = Clamp01(pose.m_LookAtWeight.w);
        // Without a usable head nothing turns, not even the eyes.
        const int32_t headNode = HumanBoneNode(human, kHead);
        if (!Usable(skeleton, local, global, headNode))
            return;
        // Listed from the spine outwards: each bone aims from the pose its predecessors left, so
        // later ones take up what remains of the turn.
        const struct
        {
            int32_t bone;
            float share;
        } turns[] = {{kSpine, body}, {kChest, body}, {kNeck, head}, {kHead, head}, {kLeftEye, eyes}, {kRightEye, eyes}};
        for (const auto& turn : turns)
        {
            const int32_t node = HumanBoneNode(human, turn.bone);
            if (!(turn.share > 0.0f) || !Usable(skeleton, local, global, node))
                continue;
            const bool eye = turn.bone == kLeftEye || turn.bone == kRightEye;
            // Spine, chest and neck pivot at their own node but aim the head's line of sight; an
            // eye aims its own.
            const int32_t sight = eye ? node : headNode;
            ComputeGlobalChain(skeleton, local, global, sight, -1);
            const float4 axis = SightAxis(skeleton, sight, eye);
            // The axis is negated because AimRotation subtracts the rotated vector, so the two
            // signs cancel.
            const float4 aim = AimRotation(global.m_X[node].t, global.m_X[sight].t, global.m_X[sight].q, float4 {-axis.x, -axis.y, -axis.z, 0.0f},
                                           pose.m_LookAtPosition);
            const __m128 part = PartOf(Load(aim), w0 * turn.share);
            // The part is a global rotation, hence multiplied on the left. It is then written back
            // to local, and the chain to the sight node is refreshed.
            Store(global.m_X[node].q, NormalizeQuat(QuatMul(part, Load(global.m_X[node].q))));
            ComputeLocalChainRotations(skeleton, global, local, node, node);
            ComputeGlobalChain(skeleton, local, global, sight, node);
        }
    }
}

void DistributeSegmentTwist(const HumanDefinition& human, RigPose& local, RigPose& global, int32_t parentBone, int32_t childBone, const float4& factor)
{
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    const int32_t a = HumanBoneNode(human, parentBone);
    const int32_t b = HumanBoneNode(human, childBone);
    if (skeleton == nullptr || !Usable(*skeleton, local, global, a) || !Usable(*skeleton, local, global, b) || b <= a)
        return;
    // Twist depends only on rotations within the segment, so the parent is set to identity to make
    // it the reference frame. It isn't restored: global rotations must be recomputed before they
    // are used as the real pose.
    const int32_t parentA = ParentNode(*skeleton, a);
    if (parentA >= 0)
        Store(global.m_X[parentA].q, Identity());
    ComputeGlobalChainRotations(*skeleton, local, global, b, a);
    // Taken before the parent bone changes, since this is the orientation the child must keep.
    const __m128 childGlobal = Load(global.m_X[b].q);

    float4 values;
    RotationToAxesValues(values, *skeleton, local, a);
    // Only x, the twist, is scaled. A factor of 1 changes nothing; 0.5 keeps half here, and the
    // other half passes to the child when its rotation is restored below.
    values.x *= factor.x;
    AxesValuesToRotation(*skeleton, local, values, a);

    const int32_t parentB = ParentNode(*skeleton, b);
    if (parentB < 0)
        return;
    // Nodes may lie between the two bones, so the chain down to the child's direct parent is
    // refreshed first.
    ComputeGlobalChainRotations(*skeleton, local, global, parentB, a);
    Store(local.m_X[b].q, NormalizeQuat(QuatMul(Conjugate(Load(global.m_X[parentB].q)), childGlobal)));
    Store(global.m_X[b].q, childGlobal);
}

void DistributeTwist(const HumanDefinition& human, RigPose& local, RigPose& global)
{
    // Within each limb the lower segment comes first. In the opposite order, twist moved from the
    // upper arm into the forearm would be passed on again to the hand.
    const struct
    {
        int32_t parent, child;
        float factor;
    } segments[] = {
        {kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
        {kRightLowerArm, kRightHand, human.m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, human.m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist},
    };
    for (const auto& segment : segments)
        DistributeSegmentTwist(human, local, global, segment.parent, segment.child, float4 {segment.factor, segment.factor, segment.factor, segment.factor});
}

float4 AimRotation(const float4& a, const float4& b, const float4& q, const float4& v, const float4& p)
{
    const __m128 A = Load(a), B = Load(b), P = Load(p);
    const float d = Length3(_mm_sub_ps(P, B));
    // The point on the line of sight as far from b as the target is. Turning about a aligns only
    // its direction with p, so the aim is exact when a and b coincide and approximate otherwise.
    const __m128 sightPoint = _mm_sub_ps(B, Rotate(Load(q), _mm_mul_ps(Load(v), _mm_set1_ps(d))));
    const __m128 from = _mm_sub_ps(sightPoint, A);
    const __m128 to = _mm_sub_ps(P, A);
    // The shortest arc without trigonometry. For from = (1, 0, 0) and to = (0, 1, 0) it is (0, 0,
    // 1, 1), which normalises to 90 degrees about z. Exactly opposite directions give all zeros
    // before normalising.
    const __m128 arc = _mm_add_ps(Cross(from, to), _mm_setr_ps(0, 0, 0, First(Dot3(from, to)) + Length3(from) * Length3(to)));
    return ToFloat4(NormalizeQuat(arc));
}

void ApplyGoalRotation(const HumanDefinition& human, const float4& rotation, int32_t goal, RigPose& local, RigPose& global, RigPose& third)
{
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr || goal < 0 || goal >= kGoalCount)
        return;
    const int32_t middle = HumanBoneNode(human, kGoalChain[goal][1]);
    const int32_t end = HumanBoneNode(human, kGoalChain[goal][2]);
    if (!Usable(*skeleton, local, global, middle) || !Usable(*skeleton, local, global, end))
        return;
    const int32_t parent = ParentNode(*skeleton, end);
    const __m128 parentQ = parent >= 0 ? Load(global.m_X[parent].q) : Identity();
    // The wanted rotation relative to the end's parent, whose global rotation must be current when
    // this is called.
    const __m128 whole = NormalizeQuat(QuatMul(Conjugate(parentQ), Load(rotation)));
    float4 twist = ToFloat4(whole);
    LimitRotationToTwist(*skeleton, float4 {0, 0, 0, 1}, twist, end);
    const __m128 t = Load(twist);
    // The twist goes to the middle bone and its inverse to the end. When the middle is the end's
    // parent, the two cancel and the end still reaches the wanted rotation.
    Store(local.m_X[middle].q, NormalizeQuat(QuatMul(Load(local.m_X[middle].q), t)));
    Store(local.m_X[end].q, NormalizeQuat(QuatMul(Conjugate(t), whole)));
    if (static_cast<uint32_t>(middle) < third.m_Count && static_cast<uint32_t>(end) < third.m_Count)
    {
        third.m_X[middle].q = local.m_X[middle].q;
        // third receives the end's whole rotation, with the twist still in it, unlike local.
        Store(third.m_X[end].q, whole);
    }
}

void SolveHumanIK(const HumanDefinition& human, const HumanPose& pose, RigPose& local, RigPose& global, RigPose& third)
{
    const SkeletonDefinition* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    // Comes first because turning the spine and chest moves the arms, which the goals below then
    // put right.
    LookAt(human, *skeleton, pose, local, global);

    for (int32_t k = 0; k < kGoalCount; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (!(goal.m_WeightT > 0.0f))
            continue;
        const float w = Clamp01(goal.m_WeightT);
        const int32_t first = HumanBoneNode(human, kGoalChain[k][0]);
        const int32_t middle = HumanBoneNode(human, kGoalChain[k][1]);
        const int32_t end = HumanBoneNode(human, kGoalChain[k][2]);
        if (!Usable(*skeleton, local, global, first) || !Usable(*skeleton, local, global, middle) || !Usable(*skeleton, local, global, end))
            continue;
        ComputeGlobalChain(*skeleton, local, global, end, -1);
        const __m128 endT = Load(global.m_X[end].t);
        // The stretch aims at a point already blended by the weight, while SolveTwoBoneIK gets the
        // full goal and the weight separately.
        const float4 target = ToFloat4(_mm_add_ps(endT, _mm_mul_ps(_mm_sub_ps(Load(goal.m_X.t), endT), _mm_set1_ps(w))));
        const float stretch = w * (k < 2 ? human.m_LegStretch : human.m_ArmStretch);
        StretchTwoBoneChain(first, middle, end, target, stretch, local, global);
        // The stretch changed the chain, so its global pose is refreshed before the bend is
        // solved.
        ComputeGlobalChain(*skeleton, local, global, end, first);
        SolveTwoBoneIK(*skeleton, first, middle, end, goal.m_X.t, w, local, global);
    }

    // A separate pass, since solving a position turns the end's parents and would undo a rotation
    // set earlier.
    for (int32_t k = 0; k < kGoalCount; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const float w = Clamp01(goal.m_WeightR);
        const int32_t end = HumanBoneNode(human, kGoalChain[k][2]);
        if (!Usable(*skeleton, local, global, end))
            continue;
        ComputeGlobalChain(*skeleton, local, global, end, -1);
        const NodeAxes* axes = GetNodeAxes(*skeleton, end);
        const __m128 post = axes != nullptr ? Load(axes->m_PostQ) : Identity();
        // The goal's rotation includes the post rotation of the axes record. Removing it on the
        // right gives the node rotation for which node x post equals the goal.
        const __m128 wanted = NormalizeQuat(QuatMul(Load(goal.m_X.q), Conjugate(post)));
        const __m128 current = Load(global.m_X[end].q);
        const __m128 blended = NormalizeQuat(_mm_add_ps(current, _mm_mul_ps(_mm_sub_ps(AlignSign(current, wanted), current), _mm_set1_ps(w))));
        // This writes local and third but not global, so the limb's global rotations are out of
        // date afterwards.
        ApplyGoalRotation(human, ToFloat4(blended), k, local, global, third);
    }
}
}
