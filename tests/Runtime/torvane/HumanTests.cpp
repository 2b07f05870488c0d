// The human body model and retargeting: bone muscles and fingers to rotations, folding of
// missing bones' muscles, body part positions, the body's centre of mass and rotation, and
// HumanPoseToSkeletonPose placing the body on the root.
#include "Runtime/torvane/Human.h"
#include "Runtime/torvane/HumanPoseMask.h"
#include "Runtime/torvane/NodeAxes.h"
#include "tests/Runtime/torvane/HumanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvane;
using namespace TorvaneTest;
namespace R = TorvaneReference;

namespace TorvaneTest
{
// The definition is in HumanPoseMaskTests.cpp, which has to be linked into the same test program.
void FillHumanPose(HumanPose& pose, Random& random);
}

namespace
{
// The factor f applies to b only: -1 subtracts, and other values add a weighted share.
R::Vec Sum(R::Vec a, R::Vec b, double f = 1) { return {a.x + f * b.x, a.y + f * b.y, a.z + f * b.z}; }
}

TEST(Human, BoneMusclesReachTheirNodes)
{
    Humanoid humanoid;
    float muscles[kBodyDoFCount];
    // Each muscle gets its own value, 0.01 for muscle 0 and 0.22 for muscle 21, so reading a wrong
    // index gives a wrong angle.
    for (int i = 0; i < kBodyDoFCount; ++i)
        muscles[i] = 0.01f * (i + 1);
    // The values are in x, y, z order, while a bone's muscles mostly run from z down to x: the
    // spine has muscle 0 on z and muscle 2 on x. An axis without a muscle stays 0, as for the
    // toes, which only turn about z.
    const struct
    {
        int32_t bone;
        float4 values;
    } cases[] = {
        {kLeftLowerLeg, F4(muscles[22], 0, muscles[21])},
        {kLeftToes, F4(0, 0, muscles[25])},
        {kRightUpperArm, F4(muscles[47], muscles[46], muscles[45])},
        {kSpine, F4(muscles[2], muscles[1], muscles[0])},
        {kJaw, F4(0, muscles[17], muscles[16])},
        {kRightHand, F4(0, muscles[51], muscles[50])},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bone);
        // A fresh copy of the rest pose for each bone keeps the cases apart. The translation must
        // come through exactly, since muscles only rotate.
        Pose local = humanoid.rest;
        ApplyBoneMuscles(humanoid.human, muscles, local.pose, c.bone);
        const int32_t node = humanoid.Node(c.bone);
        ExpectSameRotation(R::AxesValues(GetNodeAxes(humanoid.skeleton.definition, node), c.values), local[node].q, 1e-6);
        ExpectNear4(humanoid.rest[node].t, local[node].t, 0);
    }
    Pose local = humanoid.rest;
    humanoid.Remove(kChest);
    ApplyBoneMuscles(humanoid.human, muscles, local.pose, kChest);   // missing: nothing
    // The node is reached as kChest + 1 because Node would now give -1. It still exists and must
    // keep its rest rotation.
    ExpectNear4(F4(0, 0, 0, 1), local[kChest + 1].q, 0);

    // Fingers: (0, 4f + 1, 4f) for the first phalanx, (0, 0, 4f + k + 1) after.
    HumanPose pose;
    ResetHumanPose(pose);
    for (int i = 0; i < kHandDoFCount; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = 0.02f * (i + 1);
    Pose fingers = humanoid.rest;
    ApplyFingerMuscles(humanoid.hand, humanoid.skeleton.definition, pose.m_LeftHandPose, fingers.pose);
    const float* m = pose.m_LeftHandPose.m_DoFArray;
    // Hand bone 6 is finger 2, phalanx 0 (2 * 3 + 0), driven by muscles 8 and 9; hand bone 8 is
    // the last phalanx, driven by muscle 4 * 2 + 2 + 1 = 11. One axes record serves for both
    // checks because the fixture gives all phalanges the same one.
    const NodeAxes* axes = GetNodeAxes(humanoid.skeleton.definition, humanoid.hand.m_HandBoneIndex[6]);
    ExpectSameRotation(R::AxesValues(axes, F4(0, m[9], m[8])), fingers[humanoid.hand.m_HandBoneIndex[6]].q, 1e-6, "finger 2 phalanx 0");
    ExpectSameRotation(R::AxesValues(axes, F4(0, 0, m[11])), fingers[humanoid.hand.m_HandBoneIndex[8]].q, 1e-6, "finger 2 phalanx 2");
}

TEST(Human, MissingBonesFoldTheirMuscles)
{
    Random random;
    HumanPose start;
    FillHumanPose(start, random);
    // Each muscle in "from" is added to the one in "to" after multiplying by its factor. A
    // shoulder has only two muscles, so its second entry is repeated to fill the three slots; the
    // check reads from the start pose, so doing it twice is harmless.
    const struct
    {
        const char* name;
        int32_t bone;
        int from[3];
        int to[3];
        float factor[3];
    } cases[] = {
        {"no neck: onto the head", kNeck, {6, 7, 8}, {9, 10, 11}, {1, 1, 1}},
        {"no chest: onto the spine", kChest, {3, 4, 5}, {0, 1, 2}, {1, 1, 1}},
        {"no left shoulder", kLeftShoulder, {34, 35, 35}, {36, 37, 37}, {0.15f, 0.28125f, 0.28125f}},
        {"no right shoulder", kRightShoulder, {43, 44, 44}, {45, 46, 46}, {0.15f, 0.28125f, 0.28125f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Humanoid humanoid;
        humanoid.Remove(c.bone);
        HumanPose pose = start;
        FoldMissingBoneMuscles(humanoid.human, pose);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(start.m_DoFArray[c.to[i]] + c.factor[i] * start.m_DoFArray[c.from[i]], pose.m_DoFArray[c.to[i]]);
            // The source muscle has to become 0, or folding the same pose again would add it a
            // second time.
            EXPECT_EQ(0.0f, pose.m_DoFArray[c.from[i]]);
        }
        // Muscle 20 belongs to a leg and stands for the muscles that folding must not touch.
        EXPECT_EQ(start.m_DoFArray[20], pose.m_DoFArray[20]);
    }
    // With no bone missing the muscles stay the same bit for bit.
    Humanoid whole;
    HumanPose pose = start;
    FoldMissingBoneMuscles(whole.human, pose);
    EXPECT_EQ(0, std::memcmp(start.m_DoFArray, pose.m_DoFArray, sizeof(pose.m_DoFArray)));

    // Without a chest the spine bends by the spine's and the chest's muscles together.
    Humanoid noChest;
    noChest.Remove(kChest);
    HumanPose bent;
    ResetHumanPose(bent);
    bent.m_DoFArray[0] = 0.2f;
    bent.m_DoFArray[3] = 0.3f;
    // Folding comes before the muscles are applied, because a missing bone takes no rotation and
    // its share would be lost. Here 0.2 on the spine and 0.3 on the chest become 0.5 on the
    // spine's z axis.
    FoldMissingBoneMuscles(noChest.human, bent);
    Pose local = noChest.rest;
    ApplyBodyMuscles(noChest.human, bent, local.pose);
    ExpectSameRotation(R::AxesValues(GetNodeAxes(noChest.skeleton.definition, noChest.Node(kSpine)), F4(0, 0, 0.5f)), local[noChest.Node(kSpine)].q, 1e-6);
}

TEST(Human, BodyPartsAndTheCentreOfMass)
{
    Humanoid humanoid;
    // The part positions are computed from global transforms, so the rest pose is first carried
    // down the hierarchy.
    Pose global(humanoid.Count());
    ComputeGlobalPose(humanoid.skeleton.definition, humanoid.rest.pose, global.pose);
    // Looks up a joint position by human bone index, so p(7) is the spine and p(13) the left upper
    // arm.
    const auto p = [&](int32_t bone) { return R::ToVec(global[humanoid.Node(bone)].t); };
    const auto mean = [](std::initializer_list<R::Vec> list) {
        R::Vec s = {0, 0, 0};
        for (const R::Vec& v : list)
            s = Sum(s, v);
        return R::Vec {s.x / list.size(), s.y / list.size(), s.z / list.size()};
    };
    // A part's position stands for the middle of its mass rather than for its joint. The hips, for
    // example, average the joints of both upper legs and the spine and leave their own joint out,
    // while the head and jaw use just their joint.
    const struct
    {
        const char* name;
        int32_t bone;
        R::Vec expected;
    } parts[] = {
        {"hips", kHips, mean({p(1), p(2), p(7)})},
        {"left upper leg", kLeftUpperLeg, mean({p(1), p(3)})},
        {"spine", kSpine, mean({p(7), p(8)})},
        {"chest with neck and shoulders", kChest, mean({p(8), p(9), p(11), p(12)})},
        {"neck", kNeck, mean({p(9), p(10)})},
        {"left lower arm: upper arm and hand", kLeftLowerArm, mean({p(13), p(17)})},
        {"right lower arm", kRightLowerArm, mean({p(16), p(18)})},
        {"head", kHead, p(10)},
        {"jaw", kJaw, p(23)},
    };
    // Sums all 24 part positions once; the expected centres of mass below are built from this sum.
    R::Vec all = {0, 0, 0};
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        all = Sum(all, R::ToVec(ComputeBodyPartPosition(humanoid.human, global.pose, bone)));
    for (const auto& c : parts)
    {
        SCOPED_TRACE(c.name);
        ExpectNearVec(c.expected, ComputeBodyPartPosition(humanoid.human, global.pose, c.bone), 1e-6);
    }
    // 24 bones of mass 1: the plain average of the part positions.
    const xform body = ComputeBodyXform(humanoid.human, global.pose);
    ExpectNearVec({all.x / 24, all.y / 24, all.z / 24}, body.t, 1e-6);
    ExpectNear4(F4(1, 1, 1, 1), body.s, 0);
    // Uneven masses weight the parts.
    humanoid.human.m_HumanBoneMass[kHead] = 9.0f;
    const xform heavyHead = ComputeBodyXform(humanoid.human, global.pose);
    const R::Vec head = R::ToVec(ComputeBodyPartPosition(humanoid.human, global.pose, kHead));
    ExpectNearVec({(all.x + 8 * head.x) / 32, (all.y + 8 * head.y) / 32, (all.z + 8 * head.z) / 32}, heavyHead.t, 1e-6);

    // Without a chest, neck or shoulders the chest and spine parts use the arms.
    Humanoid sparse;
    sparse.Remove(kChest);
    sparse.Remove(kNeck);
    const auto q = [&](int32_t bone) { return R::ToVec(global[sparse.Node(bone)].t); };
    // The weights 0.1, 0.45 and 0.45 add up to 1. With the spine at height 1.1 and both upper arms
    // at 1.4, the part ends up at 0.11 + 1.26 = 1.37.
    ExpectNearVec(Sum(Sum({0, 0, 0}, q(7), 0.1), Sum(q(13), q(14)), 0.45), ComputeBodyPartPosition(sparse.human, global.pose, kSpine), 1e-6, "spine");
    // The missing chest enters the mean as the zero vector and still counts in the divisor, so the
    // height is (1.4 + 1.4 + 0) / 3 = 0.933.
    ExpectNearVec(mean({q(13), q(14), R::Vec {0, 0, 0}}), ComputeBodyPartPosition(sparse.human, global.pose, kChest), 1e-6, "chest (missing: at 0)");
}

TEST(Human, BodyRotationFromLegsAndArms)
{
    Humanoid humanoid;
    Pose global(humanoid.Count());
    const R::Quat turn = R::AxisAngle({0, 0, 1}, 0.3);
    // Only the four upper limb joints are placed, since the body's rotation is taken from them.
    // The arms lie 0.05 forward over a height of 1, which tilts the body by about 0.05 radians
    // about x before the turn of 0.3 about z.
    const struct
    {
        int32_t bone;
        R::Vec position;
    } places[] = {{kLeftUpperLeg, {-0.1, 0, 0}}, {kRightUpperLeg, {0.1, 0, 0}}, {kLeftUpperArm, {-0.2, 1, 0.05}}, {kRightUpperArm, {0.2, 1, 0.05}}};
    for (const auto& place : places)
    {
        const R::Vec r = R::Rotate(turn, place.position);
        global[humanoid.Node(place.bone)].t = F4(float(r.x), float(r.y), float(r.z));
    }
    // Turn and tilt multiplied: z is sin(0.15) = 0.1494, x is cos(0.15) * sin(0.025) = 0.0247, and
    // y is sin(0.15) * sin(0.025) = 0.0037.
    ExpectNear4(F4(0.0247f, 0.0037f, 0.1494f, 0.9885f), ComputeBodyRotation(humanoid.human, global.pose), 1e-4);

    // The human's rest orientation is taken off on the right.
    humanoid.human.m_RootX.q = Normalized(F4(0, 0.2f, 0, 1));
    // The conjugate of a unit quaternion is its inverse. The order matters: on the left it would
    // take the rest orientation off in world space and give another result.
    const R::Quat expected = R::Normalize(R::Mul({0.0247, 0.0037, 0.1494, 0.9885}, R::Conj(R::ToQuat(humanoid.human.m_RootX.q))));
    ExpectSameRotation(expected, ComputeBodyRotation(humanoid.human, global.pose), 2e-4);

    // Coincident limbs leave no frame: finite, the rest orientation.
    Pose flat(humanoid.Count());
    // The rest orientation goes back to identity first, so the fallback can be checked exactly.
    humanoid.human.m_RootX.q = F4(0, 0, 0, 1);
    ExpectNear4(F4(0, 0, 0, 1), ComputeBodyRotation(humanoid.human, flat.pose), 0);
}

TEST(Human, RetargetingPlacesTheBodyOnTheRoot)
{
    Humanoid humanoid;
    // A scale other than 1 shows which lengths are multiplied by it and which are not.
    humanoid.human.m_Scale = 2.0f;
    Random random;
    HumanPose source;
    FillHumanPose(source, random);
    // With root and X both identity, the goals depend only on the scale and the foot length.
    source.m_RootX = kIdentityXform;
    // Halving keeps the body muscles within -0.5 to 0.5, well inside the limits of the fixture's
    // axes.
    for (float& m : source.m_DoFArray)
        m *= 0.5f;
    HumanPose destination;
    ResetHumanPose(destination);
    Pose local(humanoid.Count()), global(humanoid.Count());
    HumanPoseToSkeletonPose(humanoid.human, source, nullptr, kIdentityXform, destination, local.pose, global.pose);
    for (int k = 0; k < kGoalCount; ++k)
    {
        SCOPED_TRACE(k);
        const xform& in = source.m_GoalArray[k].m_X;
        const R::Vec doubled = {2.0 * in.t.x, 2.0 * in.t.y, 2.0 * in.t.z};
        // Goals 0 and 1 are the feet. Their position is doubled and then moved back by the foot
        // length of 0.1 along the goal's own x axis; that length is not scaled. The other goals
        // are only doubled.
        const R::Vec expected = k < 2 ? Sum(doubled, R::Rotate(R::ToQuat(in.q), {0.1, 0, 0}), -1) : doubled;
        ExpectNearVec(expected, destination.m_GoalArray[k].m_X.t, 2e-6);
    }
    EXPECT_EQ(0.0f, destination.m_GoalArray[0].m_WeightT);   // weights are not copied

    // The body lands on the root, with a root moved and turned by X.
    const xform x = MakeXform(F4(0.5f, 0, -1), F4(0, 0.4f, 0, 1), F4(1, 1, 1, 1));
    HumanPose moved = source;
    moved.m_RootX = MakeXform(F4(0.2f, 0.9f, 0.1f), F4(0.1f, 0.3f, 0, 1), F4(1, 1, 1, 1));
    HumanPoseToSkeletonPose(humanoid.human, moved, nullptr, x, destination, local.pose, global.pose);
    // The scale of 2 applies to the source's root translation, (0.2, 0.9, 0.1) becoming (0.4, 1.8,
    // 0.2), and not to the translation of X, which is applied on the left afterwards.
    const R::Xf expectedRoot = R::Multiply(R::ToXf(x), R::Xf {{0.4, 1.8, 0.2}, R::ToQuat(moved.m_RootX.q), {1, 1, 1}});
    ExpectNearXform(expectedRoot, destination.m_RootX, 2e-6);
    // Node 0 must receive the destination root exactly, not recomputed.
    ExpectNearXform(R::ToXf(destination.m_RootX), local[0], 0);
    // The global pose is rebuilt from the local one, so the check covers the local result that a
    // caller would go on to use. Measuring the body again then has to give the root back: the hips
    // were placed so that the centre of mass and the body rotation land there.
    Pose check(humanoid.Count());
    ComputeGlobalPose(humanoid.skeleton.definition, local.pose, check.pose);
    const xform body = ComputeBodyXform(humanoid.human, check.pose);
    ExpectNearVec(R::ToVec(destination.m_RootX.t), body.t, 2e-5, "body position");
    ExpectSameRotation(R::ToQuat(destination.m_RootX.q), body.q, 2e-4, "body rotation");
    // Muscles reach the nodes.
    ExpectSameRotation(R::AxesValues(GetNodeAxes(humanoid.skeleton.definition, humanoid.Node(kHead)),
                                     F4(moved.m_DoFArray[11], moved.m_DoFArray[10], moved.m_DoFArray[9])),
                       local[humanoid.Node(kHead)].q, 1e-6);

    // A muscle pose sets the muscles after the hips are placed from the source's.
    HumanPose muscles;
    ResetHumanPose(muscles);
    // Differs from the source in nearly all muscles, so it shows which of the two poses each
    // result comes from.
    muscles.m_DoFArray[21] = 0.4f;
    Pose withMuscles(humanoid.Count());
    HumanPose out;
    HumanPoseToSkeletonPose(humanoid.human, moved, &muscles, x, out, withMuscles.pose, global.pose);
    // The hips must equal those of the previous call, which had the same source and X but no
    // muscle pose. Placing them from the muscle pose would move them, because other limb positions
    // shift the centre of mass.
    ExpectNearXform(R::ToXf(local[humanoid.Node(kHips)]), withMuscles[humanoid.Node(kHips)], 0);
    ExpectSameRotation(R::AxesValues(GetNodeAxes(humanoid.skeleton.definition, humanoid.Node(kLeftLowerLeg)), F4(0, 0, 0.4f)),
                       withMuscles[humanoid.Node(kLeftLowerLeg)].q, 1e-6);
    // The destination reports the muscles that were applied, not those of the source.
    EXPECT_EQ(0.4f, out.m_DoFArray[21]);
}

TEST(Human, GoalAxesAndFootLengths)
{
    // With h as the square root of 0.5, h * h + h * h = 1, so these are unit quaternions, as are
    // those with four halves. Both feet share one rotation, while the two hands differ.
    const float h = std::sqrt(0.5f);
    const struct
    {
        int32_t goal;
        float4 expected;
    } goals[] = {{0, F4(0.5f, -0.5f, 0.5f, 0.5f)}, {1, F4(0.5f, -0.5f, 0.5f, 0.5f)}, {2, F4(h, 0, h, 0)}, {3, F4(0, h, 0, h)}};
    for (const auto& c : goals)
        ExpectNear4(c.expected, GoalAxisRotation(c.goal), 1e-7, "goal");
    Humanoid humanoid;
    // A different length on the right foot shows whether the flag picks the side correctly: true
    // is left, false is right.
    humanoid.skeleton.AxesOf(humanoid.Node(kRightFoot)).m_Length = 0.12f;
    ExpectNear4(F4(0.1f, 0, 0, 0), FootLengthVector(humanoid.human, true), 0);
    ExpectNear4(F4(0.12f, 0, 0, 0), FootLengthVector(humanoid.human, false), 0);
    humanoid.Remove(kLeftFoot);
    // A removed foot has no node to read a length from, so the vector must be 0.
    ExpectNear4(F4(0, 0, 0, 0), FootLengthVector(humanoid.human, true), 0);
}

TEST(Human, DegenerateBodiesStayFinite)
{
    // A mass sum of 0 would make the centre of mass a division by 0, and bones at one point leave
    // no directions to build a rotation from.
    const struct
    {
        const char* name;
        bool zeroMasses;
        bool collapse;   // every bone at one point
    } cases[] = {{"masses sum to 0", true, false}, {"all bones at one point", false, true}, {"both", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Humanoid humanoid;
        if (c.zeroMasses)
            for (float& mass : humanoid.human.m_HumanBoneMass)
                mass = 0.0f;
        // Clears the offsets of the rest pose, which the human definition refers to, so the
        // retargeting sees the collapsed body as well.
        if (c.collapse)
            for (xform& x : humanoid.rest.x)
                x.t = F4(0, 0, 0);
        HumanPose source, destination;
        ResetHumanPose(source);
        source.m_RootX.q = F4(0, 0, 0, 0);   // a zero rotation too
        Pose local(humanoid.Count()), global(humanoid.Count());
        HumanPoseToSkeletonPose(humanoid.human, source, nullptr, kIdentityXform, destination, local.pose, global.pose);
        for (size_t i = 0; i < humanoid.Count(); ++i)
            EXPECT_TRUE(Finite(local[i])) << i;
        // Measures the rest pose directly, so the body transform is also checked apart from the
        // retargeting.
        Pose check(humanoid.Count());
        ComputeGlobalPose(humanoid.skeleton.definition, humanoid.rest.pose, check.pose);
        const xform body = ComputeBodyXform(humanoid.human, check.pose);
        EXPECT_TRUE(Finite(body));
        // When the masses add up to 0 the parts count equally, so the centre is the sum of the 24
        // positions divided by 24. Only the case with separate bones can show this, as collapsed
        // parts all share one position.
        if (c.zeroMasses && !c.collapse)
        {
            R::Vec all = {0, 0, 0};
            for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
                all = Sum(all, R::ToVec(ComputeBodyPartPosition(humanoid.human, check.pose, bone)));
            ExpectNearVec({all.x / 24, all.y / 24, all.z / 24}, body.t, 1e-6, "plain average");
        }
    }
}
