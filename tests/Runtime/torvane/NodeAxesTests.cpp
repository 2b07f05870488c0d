// Node axes: muscle values to rotations and back for every axes type, the twist restriction, the
// chain stretch and the two-bone IK solver, and degenerate input giving finite poses.
#include "Runtime/torvane/NodeAxes.h"
#include "Runtime/torvane/SkeletonPose.h"
#include "tests/Runtime/torvane/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvane;
using namespace TorvaneTest;
namespace R = TorvaneReference;

namespace
{
// Errors that cancel between the two directions stay hidden in a round trip, so the tests also
// compare the forward quaternion with the scalar reference.
float4 RoundTrip(const NodeAxes* axes, const float4& values) { return QuaternionToAxesValues(axes, AxesValuesToQuaternion(axes, values)); }

// root 0; a = 1 at the origin; b = 2 one unit along x; c = 3 one unit further, b bent 0.4 rad about z.
struct Chain
{
    Chain() : skeleton({-1, 0, 1, 2}), local(4), global(4)
    {
        local[2].t = F4(1, 0, 0);
        local[3].t = F4(1, 0, 0);
        // A quaternion holds half angles, so sin 0.2 and cos 0.2 make the 0.4 rad bend. The bend
        // also gives the three joints a plane, which a straight chain lacks.
        local[2].q = Normalized(F4(0, 0, std::sin(0.2f), std::cos(0.2f)));
        // The solver is handed both poses, so the global one has to be derived after the last
        // local edit; otherwise the two would describe different chains.
        ComputeGlobalPose(skeleton.definition, local.pose, global.pose);
    }
    Skeleton skeleton;
    Pose local;
    Pose global;
};
}

TEST(NodeAxes, NoAxesUsesTheTangentForm)
{
    const float4 q = AxesValuesToQuaternion(nullptr, F4(0.3f, 0.4f, 0.5f));
    // The values become x, y, z beside w = 1, and normalising divides by sqrt(1.5), giving about
    // (0.245, 0.327, 0.408, 0.816). Dividing by w on the way back restores 0.3, 0.4 and 0.5.
    ExpectNear4(Normalized(F4(0.3f, 0.4f, 0.5f, 1.0f)), q, 1e-6);
    ExpectNear4(F4(0.3f, 0.4f, 0.5f, 0.0f), QuaternionToAxesValues(nullptr, q), 1e-6);

    // A node whose axes index stays -1 has to give the same result through the pose-level calls as
    // the null record does above.
    Skeleton skeleton({-1});
    Pose pose(1);
    AxesValuesToRotation(skeleton.definition, pose.pose, F4(0.3f, 0.4f, 0.5f), 0);
    float4 values;
    RotationToAxesValues(values, skeleton.definition, pose.pose, 0);
    ExpectNear4(F4(0.3f, 0.4f, 0.5f, 0.0f), values, 1e-6);
}

TEST(NodeAxes, EveryTypeTurnsASingleXValueAboutX)
{
    // With y and z at 0 the cross terms of types 1 and 2 vanish, and a value of 0.5 at limit 1 is
    // a half angle of 0.25 for each type. Type 7 stands for a number with no branch of its own,
    // which the reference treats like type 0.
    for (uint32_t type : {0u, 1u, 2u, 3u, 7u})
    {
        SCOPED_TRACE(type);
        const NodeAxes axes = IdentityAxes(type);
        ExpectNear4(F4(std::sin(0.25f), 0, 0, std::cos(0.25f)), AxesValuesToQuaternion(&axes, F4(0.5f, 0, 0)), 1e-6);
    }
}

TEST(NodeAxes, TypesCombineDifferentlyAndConvertBack)
{
    const float4 values = F4(0.3f, 0.4f, 0.5f);
    NodeAxes axes[3] = {IdentityAxes(1), IdentityAxes(2), IdentityAxes(0)};
    float4 rotations[3];
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(axes[i].m_Type);
        rotations[i] = AxesValuesToQuaternion(&axes[i], values);
        ExpectSameRotation(R::AxesValues(&axes[i], values), rotations[i], 1e-6);
        ExpectNear4(values, RoundTrip(&axes[i], values), 2e-6);
    }
    // Before normalising, x is the same for the three types, so only y and z can tell them apart.
    // The half-angle tangents are about 0.151, 0.203 and 0.255, which makes y 0.241 for type 1,
    // 0.164 for type 2 and 0.203 for type 0.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            EXPECT_GT(std::fabs(rotations[i].y - rotations[j].y) + std::fabs(rotations[i].z - rotations[j].z), 1e-3) << i << " " << j;

    // Pre- and post-rotations, uneven limits and negative signs, against the reference.
    R::Quat pre = R::Normalize({0.2, -0.1, 0.3, 0.9});
    R::Quat post = R::Normalize({-0.3, 0.2, 0.1, 0.8});
    for (uint32_t type : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(type);
        NodeAxes record = IdentityAxes(type);
        record.m_PreQ = F4(float(pre.x), float(pre.y), float(pre.z), float(pre.w));
        record.m_PostQ = F4(float(post.x), float(post.y), float(post.z), float(post.w));
        record.m_Sgn = F4(-1, 1, -1, 1);
        // A positive value scales by the maximum and a negative one by the minimum, so the two
        // inputs below flip the sign of every component to reach both sides. On the first input x
        // becomes 0.3 * 0.7 = 0.21 and y becomes -0.4 * 1.2 = -0.48, before the signs apply.
        record.m_LimitMin = F4(-0.5f, -1.2f, -0.8f);
        record.m_LimitMax = F4(0.7f, 0.9f, 1.4f);
        for (const float4& v : {F4(0.3f, -0.4f, 0.5f), F4(-0.6f, 0.2f, -0.1f)})
        {
            ExpectSameRotation(R::AxesValues(&record, v), AxesValuesToQuaternion(&record, v), 2e-6);
            // Type 3 takes the value as a plain angle but divides by the limit on the way back, so
            // with limits other than 1 it does not return its input.
            if (type != 3)
                ExpectNear4(v, RoundTrip(&record, v), 1e-5);
        }
    }
}

TEST(NodeAxes, LargeValuesClampOnlyTheLimitedTypes)
{
    const NodeAxes swingTwist = IdentityAxes(1);
    // At limit 1 the value 4 asks for a half angle of 2 rad, past pi/2, where the tangent turns
    // negative. Unclamped, the result would be x = -0.909 and w = 0.416, so the checks on x and w
    // both depend on the clamp.
    const float4 clamped = AxesValuesToQuaternion(&swingTwist, F4(4, 0, 0));
    EXPECT_NEAR(1.0f, clamped.x, 1e-6);
    EXPECT_GT(clamped.w, 0.0f);   // just short of a half turn
    EXPECT_LT(clamped.w, 1e-5f);

    const NodeAxes euler = IdentityAxes(3);
    // No clamp applies here: the half angle stays 2 rad, so w is cos 2, about -0.416. The
    // comparison is by component, so the sign of the quaternion counts too.
    ExpectNear4(F4(std::sin(2.0f), 0, 0, std::cos(2.0f)), AxesValuesToQuaternion(&euler, F4(4, 0, 0)), 1e-6);

    // Type 3 applies its limits only on the way back: angles divided by the limit.
    const NodeAxes wide = IdentityAxes(3, 2.0f);
    ExpectNear4(F4(0.15f, 0.2f, 0.25f, 0), RoundTrip(&wide, F4(0.3f, 0.4f, 0.5f)), 1e-6);
}

TEST(NodeAxes, LimitRotationToTwistKeepsTheTwistAboutTheAxis)
{
    Skeleton skeleton({-1, 0});
    skeleton.SetAxes(1, IdentityAxes(1));
    const R::Quat twist = R::AxisAngle({1, 0, 0}, 0.7);
    const R::Quat swing = R::AxisAngle({0, 0, 1}, 0.4);
    const R::Quat reference = R::AxisAngle({0, 1, 0}, 0.3);
    // The reference goes on the left because the limit is measured relative to it: taking it off
    // again leaves twist * swing.
    const R::Quat q = R::Mul(reference, R::Mul(twist, swing));
    float4 rotation = F4(float(q.x), float(q.y), float(q.z), float(q.w));
    LimitRotationToTwist(skeleton.definition, F4(float(reference.x), float(reference.y), float(reference.z), float(reference.w)), rotation, 1);
    // twist * swing has x-twist 0.7 plus the cross part of the swing; its twist part is the
    // normalised (x, 0, 0, w) of that product.
    const R::Quat d = R::Mul(twist, swing);
    // In d both x and w carry the factor cos 0.2, which normalising removes, leaving (sin 0.35, 0,
    // 0, cos 0.35), the 0.7 rad twist. The swing's own z and the cross term in y are dropped.
    ExpectSameRotation(R::Mul(reference, R::Normalize({d.x, 0, 0, d.w})), rotation, 1e-6);

    // This quaternion is not of unit length (its squares sum to 0.95), so with a tolerance of 0
    // even a mere renormalisation would fail the check.
    float4 untouched = F4(0.1f, 0.2f, 0.3f, 0.9f);
    LimitRotationToTwist(skeleton.definition, F4(0, 0, 0, 1), untouched, 0);   // no axes
    ExpectNear4(F4(0.1f, 0.2f, 0.3f, 0.9f), untouched, 0);
}

TEST(NodeAxes, StretchTwoBoneChainScalesPastItsThreshold)
{
    // Distances are relative to the summed bone lengths, 1 + 1 = 2, not to the straight line from
    // first to last node. At ratio 1.0 with k 0.2 the factor gains only a quarter of k: 1.05.
    const struct
    {
        const char* name;
        float distance;   // target distance as a fraction of the chain length
        float k;
        float factor;
    } cases[] = {
        {"1.75 x length, k 0.1: full stretch", 1.75f, 0.1f, 1.1f},
        {"0.8 x length: below 1 - k", 0.8f, 0.1f, 1.0f},
        {"halfway through the ramp", 1.0f, 0.2f, 1.0f + 0.2f * 0.25f},
        {"k 0: never", 3.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Skeleton skeleton({-1, 0, 1});
        Pose local(3), global(3);
        local[1].t = F4(1, 0, 0);
        local[2].t = F4(0, 1, 0);
        ComputeGlobalPose(skeleton.definition, local.pose, global.pose);
        StretchTwoBoneChain(0, 1, 2, F4(0, 0, 2 * c.distance), c.k, local.pose, global.pose);
        // Only the length of each local translation may change; its direction stays, and both
        // bones get the same factor.
        ExpectNear4(F4(c.factor, 0, 0), local[1].t, 1e-6);
        ExpectNear4(F4(0, c.factor, 0), local[2].t, 1e-6);
    }
}

TEST(NodeAxes, TwoBoneIKReachesTheTargetAndWeightZeroKeepsTheRotations)
{
    // Two bones of length 1 reach any distance from 0 to 2. These targets lie about 1.44, 1.41 and
    // 0.37 from the first joint, so an exact hit is possible for each.
    const struct
    {
        const char* name;
        float4 target;
    } targets[] = {{"in the bend's plane", F4(1.2f, 0.8f, 0.0f)}, {"out of the plane", F4(0.9f, 0.6f, 0.9f)}, {"close", F4(0.2f, 0.3f, -0.1f)}};
    for (const auto& c : targets)
    {
        SCOPED_TRACE(c.name);
        Chain chain;
        SolveTwoBoneIK(chain.skeleton.definition, 1, 2, 3, c.target, 1.0f, chain.local.pose, chain.global.pose);
        // The end node is rebuilt from the solved local rotations, so the check does not rely on
        // what the solver left in the global pose.
        Pose check(4);
        ComputeGlobalPose(chain.skeleton.definition, chain.local.pose, check.pose);
        ExpectNear4(c.target, check[3].t, 2e-5, "end node");

        Chain still;
        // Copies, because the solver works on the pose in place and the originals are needed for
        // the comparison.
        const xform a = still.local[1], b = still.local[2];
        SolveTwoBoneIK(still.skeleton.definition, 1, 2, 3, c.target, 0.0f, still.local.pose, still.global.pose);
        ExpectSameRotation(R::ToQuat(a.q), still.local[1].q, 1e-6, "a");
        ExpectSameRotation(R::ToQuat(b.q), still.local[2].q, 1e-6, "b");
    }
}

TEST(NodeAxes, DegenerateInputGivesFinitePoses)
{
    // Zero-length bones leave a chain length of 0, collinear ones no plane to bend in, and a
    // target on the first node no direction to aim along.
    const struct
    {
        const char* name;
        float4 bone1, bone2;   // local translations of b and c
        float4 bendB;          // b's local rotation
        float4 target;
    } cases[] = {
        {"zero-length bones", F4(0, 0, 0), F4(0, 0, 0), F4(0, 0, 0, 1), F4(1, 1, 0)},
        {"zero-length second bone", F4(1, 0, 0), F4(0, 0, 0), F4(0, 0, 0, 1), F4(0.5f, 0.5f, 0)},
        {"collinear, target closer", F4(1, 0, 0), F4(1, 0, 0), F4(0, 0, 0, 1), F4(1, 0.5f, 0)},
        {"collinear, target straight behind", F4(1, 0, 0), F4(1, 0, 0), F4(0, 0, 0, 1), F4(-1, 0, 0)},
        {"target on the first node", F4(1, 0, 0), F4(1, 0, 0), Normalized(F4(0, 0, 0.3f, 1)), F4(0, 0, 0)},
        {"zero rotation", F4(1, 0, 0), F4(1, 0, 0), F4(0, 0, 0, 0), F4(1, 1, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Skeleton skeleton({-1, 0, 1, 2});
        Pose local(4), global(4);
        local[2].t = c.bone1;
        local[3].t = c.bone2;
        local[2].q = c.bendB;
        ComputeGlobalPose(skeleton.definition, local.pose, global.pose);
        StretchTwoBoneChain(1, 2, 3, c.target, 0.1f, local.pose, global.pose);
        SolveTwoBoneIK(skeleton.definition, 1, 2, 3, c.target, 1.0f, local.pose, global.pose);
        // Rebuilding the global pose carries a non-finite local value on to the node's
        // descendants, so the loop tests what a later user of the pose would see.
        ComputeGlobalPose(skeleton.definition, local.pose, global.pose);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(Finite(local[i])) << i;
            EXPECT_TRUE(Finite(global[i])) << i;
        }
    }
    // Zero limits: the value comes back 0 rather than a division by zero.
    NodeAxes zero = IdentityAxes(1, 0.0f);
    // A limit of 0 scales each value to no rotation at all, so the input is already lost on the
    // way forward and exactly 0 is expected.
    const float4 values = RoundTrip(&zero, F4(0.3f, -0.4f, 0.5f));
    EXPECT_TRUE(Finite(values));
    ExpectNear4(F4(0, 0, 0, 0), values, 0);
    // A zero rotation without axes.
    EXPECT_TRUE(Finite(QuaternionToAxesValues(nullptr, F4(0, 0, 0, 0))));
    // Both degenerate cases at once: zero limits and a quaternion whose w gives nothing to divide
    // by.
    EXPECT_TRUE(Finite(QuaternionToAxesValues(&zero, F4(0, 0, 0, 0))));
}
