// Humanoid twist and IK: segment twist distribution, aim rotations, goal rotations with the
// twist moved onto the middle bone, goal positions through the two-bone solver, and look-at.
#include "Runtime/torvane/HumanIK.h"
#include "Runtime/torvane/HumanPoseMask.h"
#include "Runtime/torvane/NodeAxes.h"
#include "tests/Runtime/torvane/HumanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace torvane;
using namespace TorvaneTest;
namespace R = TorvaneReference;

namespace
{
// Narrows a reference quaternion to the runtime's float components, so that rotations worked out
// in the reference arithmetic can be set as goals or compared with what the runtime produced.
float4 ToF4(const R::Quat& q) { return F4(float(q.x), float(q.y), float(q.z), float(q.w)); }

// The rest pose of the humanoid with its global pose, a reset human pose and a third pose.
struct Rig
{
    Rig() : local(humanoid.rest), global(humanoid.Count()), third(humanoid.Count())
    {
        // Tests such as the goal position one set a single goal and leave the others as this reset
        // left them.
        ResetHumanPose(pose);
        Update();
    }
    // An edit of the local pose does not reach the global one by itself: call this after bending a
    // bone, before Solve is handed both poses, and again after Solve when a test measures global
    // positions or rotations.
    void Update() { ComputeGlobalPose(humanoid.skeleton.definition, local.pose, global.pose); }
    void Solve() { SolveHumanIK(humanoid.human, pose, local.pose, global.pose, third.pose); }
    // Both accessors take a human bone index and map it to a skeleton node. The global one is
    // read-only because globals are derived from the local pose by Update.
    const xform& Global(int32_t bone) const { return global[humanoid.Node(bone)]; }
    xform& Local(int32_t bone) { return local[humanoid.Node(bone)]; }

    // Must stay declared before the poses: members are initialised in declaration order, and the
    // initialisers of local, global and third read its rest pose and node count.
    Humanoid humanoid;
    Pose local;
    Pose global;
    Pose third;
    HumanPose pose;
};

// Angle in radians between the xyz parts; w is ignored. Rounding can push the cosine of two
// parallel vectors just past 1, where acos gives NaN, hence the clamp. Neither vector may have
// zero length, since the division would then yield NaN.
double AngleBetween(const float4& a, const float4& b)
{
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
    return std::acos(std::clamp((double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb), -1.0, 1.0));
}
float4 Minus(const float4& a, const float4& b) { return F4(a.x - b.x, a.y - b.y, a.z - b.z); }
}

// Compares the poses byte for byte, so a solver that recomputed a rotation and landed within
// rounding of the old one would still fail.
TEST(HumanIK, NoWeightChangesNothing)
{
    const struct
    {
        const char* name;
        // x is w0, the overall look-at weight; y and z are the body and head shares, which count
        // for nothing while w0 is 0.
        float4 lookAtWeight;
        float goalT, goalR;
    } cases[] = {{"all 0", F4(0, 0, 0, 0), 0, 0}, {"look-at shares without w0", F4(0, 1, 1, 1), 0, 0}, {"negative goal weights", F4(0, 0, 0, 0), -1, -0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        // A bent elbow keeps the pose away from rest, so a solve that put the arm back to rest
        // would show.
        rig.Local(kLeftLowerArm).q = Normalized(F4(0, 0.2f, 0.1f, 1));
        rig.Update();
        rig.pose.m_LookAtWeight = c.lookAtWeight;
        // The look-at point and the goals below are real targets away from the rest pose, so the
        // weights alone have to hold the solver back.
        rig.pose.m_LookAtPosition = F4(1, 2, 3);
        for (HumanGoal& goal : rig.pose.m_GoalArray)
        {
            goal.m_X = MakeXform(F4(0.3f, 0.5f, 0.2f), F4(0.3f, 0, 0, 1), F4(1, 1, 1, 1));
            goal.m_WeightT = c.goalT;
            goal.m_WeightR = c.goalR;
        }
        // Taken after Update, so that the global snapshot already includes the bent elbow.
        const Pose local = rig.local, global = rig.global, third = rig.third;
        rig.Solve();
        EXPECT_EQ(0, std::memcmp(local.x.data(), rig.local.x.data(), sizeof(xform) * local.x.size()));
        EXPECT_EQ(0, std::memcmp(global.x.data(), rig.global.x.data(), sizeof(xform) * global.x.size()));
        EXPECT_EQ(0, std::memcmp(third.x.data(), rig.third.x.data(), sizeof(xform) * third.x.size()));
    }
}

TEST(HumanIK, GoalPositionsReachTheirTargets)
{
    const struct
    {
        const char* name;
        // Indexes both m_GoalArray and kGoalChain; in these cases 0 is the left foot, 2 the left
        // hand and 3 the right hand.
        int32_t goal;
        float weight;
        bool reached;
    } cases[] = {{"left hand, weight 1", 2, 1.0f, true}, {"right hand, weight above 1", 3, 3.0f, true}, {"left foot, weight 1", 0, 1.0f, true},
                 {"left hand, weight 0.5: part of the way", 2, 0.5f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Bend the elbows and knees a little so that each chain has a plane.
        for (int32_t bone : {kLeftLowerArm, kRightLowerArm})
            rig.Local(bone).q = Normalized(F4(0, 0.15f, 0, 1));
        // 0.15 against a w of 1 is a bend of 2 * atan(0.15), about 17 degrees. The knees bend
        // about x, the elbows above about y.
        for (int32_t bone : {kLeftLowerLeg, kRightLowerLeg})
            rig.Local(bone).q = Normalized(F4(0.15f, 0, 0, 1));
        rig.Update();
        // A chain lists its bones from the first to the end, so entry 2 is the hand or foot that
        // has to arrive at the target.
        const int32_t end = kGoalChain[c.goal][2];
        const float4 start = rig.Global(end).t;
        const float inward = c.goal % 2 == 0 ? 0.1f : -0.1f;   // left limbs reach out along -x, right along +x
        const float4 target = F4(start.x + inward, start.y + 0.12f, start.z + 0.08f);
        rig.pose.m_GoalArray[c.goal].m_X.t = target;
        rig.pose.m_GoalArray[c.goal].m_WeightT = c.weight;
        rig.Solve();
        // Rebuilds the globals from the solved local rotations, so the distance measured below is
        // what the local pose really yields and not something the solver left in the global pose.
        rig.Update();
        const float4 reached = rig.Global(end).t;
        // The length of the offset added to start, about 0.175. The sign of inward drops out in
        // the square.
        const double before = std::sqrt(0.1 * 0.1 + 0.12 * 0.12 + 0.08 * 0.08);
        const float4 miss = Minus(reached, target);
        const double after = std::sqrt(double(miss.x) * miss.x + double(miss.y) * miss.y + double(miss.z) * miss.z);
        if (c.reached)
        {
            EXPECT_LT(after, 2e-5);
        }
        else
        {
            // With a starting distance of about 0.175 the half-weighted hand must end between
            // 0.009 and 0.158 from the target: clearly moved, clearly not there.
            EXPECT_LT(after, 0.9 * before);
            EXPECT_GT(after, 0.05 * before);
        }
    }
}

TEST(HumanIK, GoalRotationsMoveTheTwistOntoTheMiddleBone)
{
    // x is the axis the limb twists about and z is across it, so the two rotations separate what
    // should move to the lower leg from what should stay on the foot.
    const R::Quat twist = R::AxisAngle({1, 0, 0}, 0.7);
    const R::Quat swing = R::AxisAngle({0, 0, 1}, 0.6);
    const struct
    {
        const char* name;
        R::Quat rotation;
        float weight;
        // At weight 0.5 the swing is (0, 0, 0.296, 0.955), its midpoint with the identity (0, 0,
        // 0.148, 0.978), and that normalised is a turn of 0.3, half of 0.6.
        R::Quat end, middle;   // expected local rotations of the foot and the lower leg
    } cases[] = {
        {"pure twist: onto the lower leg", twist, 1.0f, {0, 0, 0, 1}, twist},
        {"pure swing: stays on the foot", swing, 1.0f, swing, {0, 0, 0, 1}},
        {"weight 0.5: the normalised midpoint", swing, 0.5f, R::Normalize({swing.x / 2, swing.y / 2, swing.z / 2, (swing.w + 1) / 2}), {0, 0, 0, 1}},
        {"weight above 1 acts as 1", swing, 4.0f, swing, {0, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Goal 0 is the left foot, whose middle bone is the left lower leg. Its position weight is
        // not set here, so the case is about rotation.
        rig.pose.m_GoalArray[0].m_X.q = ToF4(c.rotation);
        rig.pose.m_GoalArray[0].m_WeightR = c.weight;
        rig.Solve();
        ExpectSameRotation(c.end, rig.Local(kLeftFoot).q, 1e-6, "foot");
        ExpectSameRotation(c.middle, rig.Local(kLeftLowerLeg).q, 1e-6, "lower leg");
        // The foot's orientation is the blended one, whatever the split.
        rig.Update();
        // The product of just these two local rotations can equal the foot's global one because
        // the bones above the lower leg are unrotated in this pose.
        const R::Quat blended = R::Normalize(R::Mul(R::ToQuat(rig.Local(kLeftLowerLeg).q), R::ToQuat(rig.Local(kLeftFoot).q)));
        ExpectSameRotation(blended, rig.Global(kLeftFoot).q, 1e-6, "global foot");
        // The third pose: the middle's new rotation, the end's whole rotation before the split.
        ExpectSameRotation(R::ToQuat(rig.Local(kLeftLowerLeg).q), rig.third[rig.humanoid.Node(kLeftLowerLeg)].q, 1e-7, "third middle");
        ExpectSameRotation(blended, rig.third[rig.humanoid.Node(kLeftFoot)].q, 1e-6, "third end");
    }
}

TEST(HumanIK, SegmentTwistKeepsTheChildsGlobalRotation)
{
    const struct
    {
        const char* name;
        // The share of its own twist the parent keeps: with 0.5, a twist of 0.3 becomes 0.15. The
        // swing value 0.5 must come through unchanged.
        float factor;
        float4 parentAfter;
    } cases[] = {{"half", 0.5f, F4(0.15f, 0.5f, 0)}, {"all kept", 1.0f, F4(0.3f, 0.5f, 0)}, {"none kept", 0.0f, F4(0, 0.5f, 0)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        const SkeletonDefinition& skeleton = rig.humanoid.skeleton.definition;
        const int32_t parent = rig.humanoid.Node(kLeftLowerArm), child = rig.humanoid.Node(kLeftHand);
        // Set and read back as axes values, not quaternions, because there the twist is the x
        // component by itself.
        AxesValuesToRotation(skeleton, rig.local.pose, F4(0.3f, 0.5f, 0), parent);
        AxesValuesToRotation(skeleton, rig.local.pose, F4(0.6f, 0, 0.4f), child);
        // Parent times child is the child's rotation as seen from the parent's parent. Whatever
        // twist the parent gives up, the child's local rotation has to make good for this product
        // to stay the same.
        const R::Quat childBefore = R::Mul(R::ToQuat(rig.local[parent].q), R::ToQuat(rig.local[child].q));
        DistributeSegmentTwist(rig.humanoid.human, rig.local.pose, rig.global.pose, kLeftLowerArm, kLeftHand, F4(c.factor, c.factor, c.factor, c.factor));
        float4 values;
        RotationToAxesValues(values, skeleton, rig.local.pose, parent);
        ExpectNear4(c.parentAfter, values, 2e-6, "parent values");
        ExpectSameRotation(childBefore, ToF4(R::Mul(R::ToQuat(rig.local[parent].q), R::ToQuat(rig.local[child].q))), 2e-6, "child");
        // The tolerance is 0, so the upper arm's entry in the global pose must be exactly the
        // identity after the call.
        ExpectNear4(F4(0, 0, 0, 1), rig.global[rig.humanoid.Node(kLeftUpperArm)].q, 0, "parent's parent");
    }
}

TEST(HumanIK, DistributeTwistVisitsArmsThenLegsLowerSegmentFirst)
{
    Rig twisted;
    Random random;
    const SkeletonDefinition& skeleton = twisted.humanoid.skeleton.definition;
    for (int32_t bone : {13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6})
        AxesValuesToRotation(skeleton, twisted.local.pose, F4(random.Next(-0.8f, 0.8f), random.Next(-0.5f, 0.5f), random.Next(-0.5f, 0.5f)),
                             twisted.humanoid.Node(bone));
    // Four different factors, so that using one segment's factor for another changes the result.
    twisted.humanoid.human.m_ForeArmTwist = 0.2f;
    twisted.humanoid.human.m_ArmTwist = 0.7f;
    twisted.humanoid.human.m_LegTwist = 0.4f;
    twisted.humanoid.human.m_UpperLegTwist = 0.9f;
    const HumanDefinition& human = twisted.humanoid.human;
    // Replays the distribution one segment at a time in a given order. It works on copies, so both
    // orders and the real call start from the same twisted pose.
    const auto run = [&](std::initializer_list<std::array<int32_t, 2>> order) {
        Pose local = twisted.local, global = twisted.global;
        for (const auto& segment : order)
        {
            const bool arm = segment[0] >= kLeftUpperArm;
            const bool lower = segment[0] == kLeftLowerArm || segment[0] == kRightLowerArm || segment[0] == kLeftLowerLeg || segment[0] == kRightLowerLeg;
            // For example {15, 17} starts at a lower arm and takes m_ForeArmTwist, 0.2, while {1,
            // 3} starts at an upper leg and takes m_UpperLegTwist, 0.9.
            const float f = arm ? (lower ? human.m_ForeArmTwist : human.m_ArmTwist) : (lower ? human.m_LegTwist : human.m_UpperLegTwist);
            DistributeSegmentTwist(human, local.pose, global.pose, segment[0], segment[1], F4(f, f, f, f));
        }
        return local;
    };
    // Going lower first, {15, 17} has already split bone 15's twist when {13, 15} changes that
    // bone. Going upper first, what bone 13 hands down to bone 15 is split again on the way to
    // bone 17.
    const Pose expected = run({{15, 17}, {13, 15}, {16, 18}, {14, 16}, {3, 5}, {1, 3}, {4, 6}, {2, 4}});
    const Pose upperFirst = run({{13, 15}, {15, 17}, {14, 16}, {16, 18}, {1, 3}, {3, 5}, {2, 4}, {4, 6}});
    Pose local = twisted.local, global = twisted.global;
    DistributeTwist(human, local.pose, global.pose);
    for (int32_t bone : {13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(bone);
        ExpectSameRotation(R::ToQuat(expected[twisted.humanoid.Node(bone)].q), local[twisted.humanoid.Node(bone)].q, 1e-6);
    }
    // These four bones are the child of one segment and the parent of the next, so the order shows
    // in them. Were both orders to agree, the comparison above could not tell them apart.
    double difference = 0;
    for (int32_t bone : {15, 16, 3, 4})
        difference += std::fabs(upperFirst[twisted.humanoid.Node(bone)].q.x - expected[twisted.humanoid.Node(bone)].q.x);
    EXPECT_GT(difference, 1e-3);   // the order is visible
}

TEST(HumanIK, AimAndLookAt)
{
    // A bone at the origin looking along +y, turned onto +x: a quarter turn about -z.
    ExpectSameRotation(R::AxisAngle({0, 0, -1}, M_PI / 2), AimRotation(F4(0, 0, 0), F4(0, 0, 0), F4(0, 0, 0, 1), F4(0, -1, 0), F4(2, 0, 0)), 1e-6);

    const float4 target = F4(0.8f, 2.2f, 1.5f);
    // Solves a fresh rig with the given weights and returns the angle left between the head's
    // sight, its +y axis, and the direction to the target. A new rig per call keeps the results
    // independent.
    const auto sightError = [&](float w0, float body, float head) {
        Rig rig;
        rig.pose.m_LookAtPosition = target;
        rig.pose.m_LookAtWeight = F4(w0, body, head, 0);
        rig.Solve();
        rig.Update();
        const xform& h = rig.Global(kHead);
        const R::Vec sight = R::Rotate(R::ToQuat(h.q), {0, 1, 0});
        // Measured from the head's position after the solve, since turning the body can carry the
        // head along.
        return AngleBetween(F4(float(sight.x), float(sight.y), float(sight.z)), Minus(target, h.t));
    };
    const double untouched = sightError(0, 0, 0);
    EXPECT_GT(untouched, 0.3);
    // Exact equality holds because an untouched rig goes through the same arithmetic as the first
    // one.
    EXPECT_EQ(untouched, sightError(0, 1, 1));       // w0 0: skipped
    EXPECT_EQ(untouched, sightError(1, 0, 0));       // shares 0: untouched
    EXPECT_LT(sightError(1, 0, 1), 1e-3);            // the head brings its sight onto the target
    EXPECT_LT(sightError(1, 1, 1), 1e-3);            // the body first, the head finishes
    const double half = sightError(1, 0, 0.5f);
    EXPECT_LT(half, untouched);
    EXPECT_GT(half, sightError(1, 0, 0.8f));         // a larger share turns further
    EXPECT_GT(sightError(0.5f, 0, 1), 1e-3);         // w0 scales the turn

    // A target on the head itself, goals on the chain's first node: finite.
    Rig rig;
    // Leaves a direction of zero length from the head to its target, which cannot be normalised.
    rig.pose.m_LookAtPosition = rig.Global(kHead).t;
    rig.pose.m_LookAtWeight = F4(1, 1, 1, 1);
    for (int k = 0; k < kGoalCount; ++k)
    {
        rig.pose.m_GoalArray[k].m_X.t = rig.Global(kGoalChain[k][0]).t;
        // A quaternion of length 0 is no rotation and cannot be normalised either; the goal still
        // has full weight, so the solver has to cope with it.
        rig.pose.m_GoalArray[k].m_X.q = F4(0, 0, 0, 0);
        rig.pose.m_GoalArray[k].m_WeightT = 1;
        rig.pose.m_GoalArray[k].m_WeightR = 1;
    }
    rig.Solve();
    rig.Update();
    // No particular pose is expected from such input, just finite numbers in all three poses.
    for (size_t i = 0; i < rig.humanoid.Count(); ++i)
    {
        EXPECT_TRUE(Finite(rig.local[i])) << i;
        EXPECT_TRUE(Finite(rig.global[i])) << i;
        EXPECT_TRUE(Finite(rig.third[i])) << i;
    }
}
