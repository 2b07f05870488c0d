// Human pose arithmetic: weighted sums, masked additive and override blends, add, subtract,
// weight and mirror, against the double-precision reference where the values are transforms.
#include "Runtime/torvane/HumanPoseBlend.h"
#include "tests/Runtime/torvane/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace torvane;
using namespace TorvaneTest;
namespace R = TorvaneReference;

namespace TorvaneTest
{
// Defined in HumanPoseMaskTests.cpp, so both files have to be linked into one test program and the
// two signatures must stay the same.
void FillHumanPose(HumanPose& pose, Random& random);
}

namespace
{
// Starts from a reset pose, so the root rotation stays identity and the muscles stay 0. Only the
// root translation and scale then take part in sums worked out by hand.
HumanPose WithRoot(float4 t, float4 s)
{
    HumanPose pose;
    ResetHumanPose(pose);
    pose.m_RootX.t = t;
    pose.m_RootX.s = s;
    return pose;
}

// Index 0 is the root and index i from 1 on is goal i - 1, so one loop covers all 1 + kGoalCount
// transforms. It returns a reference into the pose, since callers also compare the stored bytes
// with memcmp.
const xform& PartX(const HumanPose& pose, int i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }

// Covers the transforms and the body and finger muscles. Goal weights, look-at values and the
// hands' grab fields are outside the comparison, so a test that depends on them has to check them
// itself.
void ExpectSamePose(const HumanPose& expected, const HumanPose& actual, double tolerance)
{
    for (int i = 0; i < 1 + kGoalCount; ++i)
    {
        SCOPED_TRACE(i == 0 ? "root" : "goal");
        ExpectNearXform(R::ToXf(PartX(expected, i)), PartX(actual, i), tolerance);
    }
    for (int i = 0; i < kBodyDoFCount; ++i)
        EXPECT_NEAR(expected.m_DoFArray[i], actual.m_DoFArray[i], tolerance) << "muscle " << i;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_NEAR(expected.m_LeftHandPose.m_DoFArray[i], actual.m_LeftHandPose.m_DoFArray[i], tolerance);
        EXPECT_NEAR(expected.m_RightHandPose.m_DoFArray[i], actual.m_RightHandPose.m_DoFArray[i], tolerance);
    }
}
}

TEST(HumanPoseBlend, WeightedSumOfTwoPoses)
{
    // Translations are summed without dividing by the total weight of 0.75: x is 0.25 * 1 + 0.5 *
    // 2 = 1.25. Scales are multiplied as powers: x is 2^0.25 * 8^0.5 = 1.189 * 2.828 = 3.3636, and
    // y is 4^0.25 * 1^0.5 = 1.4142.
    const HumanPose a = WithRoot(F4(1, 2, 3), F4(2, 4, 8, 1));
    const HumanPose b = WithRoot(F4(2, 2, 3), F4(8, 1, 2, 1));
    const HumanPose* sources[] = {&a, &b};
    const float weights[] = {0.25f, 0.5f};
    HumanPose out;
    ResetHumanPose(out);
    BlendHumanPosesWeighted(out, sources, weights, 2);
    ExpectNear4(F4(1.25f, 1.5f, 2.25f), out.m_RootX.t, 1e-6, "t");
    ExpectNear4(F4(3.3636f, 1.4142f, 2.3784f, 1), out.m_RootX.s, 1e-4, "s");

    // Random poses against the reference, at totals below, at and above 1, and with none.
    Random random;
    HumanPose p0, p1, p2;
    FillHumanPose(p0, random);
    FillHumanPose(p1, random);
    FillHumanPose(p2, random);
    const HumanPose* three[] = {&p0, &p1, &p2};
    const struct
    {
        const char* name;
        float w[3];
    } cases[] = {{"total 0.6", {0.1f, 0.2f, 0.3f}}, {"total 1", {0.5f, 0.25f, 0.25f}}, {"total 1.5: no identity", {1.0f, 0.25f, 0.25f}}, {"all 0", {0, 0, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanPose mix;
        // The destination holds random values before the blend, so a checked part that is added to
        // or skipped instead of overwritten shows as a mismatch.
        FillHumanPose(mix, random);
        BlendHumanPosesWeighted(mix, three, c.w, 3);
        for (int i = 0; i < 1 + kGoalCount; ++i)
        {
            const R::Xf in[] = {R::ToXf(PartX(p0, i)), R::ToXf(PartX(p1, i)), R::ToXf(PartX(p2, i))};
            const double w[] = {c.w[0], c.w[1], c.w[2]};
            ExpectNearXform(R::Blend(in, w, 3), PartX(mix, i), 2e-5);
        }
        // Muscles are a plain weighted sum with no normalising or clamping: at a total of 1.5,
        // inputs within -1 to 1 may give results up to 1.5 in size.
        for (int i = 0; i < kBodyDoFCount; ++i)
            EXPECT_NEAR(c.w[0] * p0.m_DoFArray[i] + c.w[1] * p1.m_DoFArray[i] + c.w[2] * p2.m_DoFArray[i], mix.m_DoFArray[i], 1e-6);
        EXPECT_NEAR(c.w[0] * p0.m_LeftHandPose.m_DoFArray[3] + c.w[1] * p1.m_LeftHandPose.m_DoFArray[3] + c.w[2] * p2.m_LeftHandPose.m_DoFArray[3],
                    mix.m_LeftHandPose.m_DoFArray[3], 1e-6);
        // Only the last case has a first weight of 0. With nothing to sum, the root must be the
        // identity bit for bit, not just close to it, and muscles exactly 0.
        if (c.w[0] == 0.0f)
        {
            EXPECT_EQ(0, std::memcmp(&kIdentityXform, &mix.m_RootX, sizeof(xform)));
            EXPECT_EQ(0.0f, mix.m_DoFArray[7]);
        }
    }
}

TEST(HumanPoseBlend, MaskedLerpAndAddTouchOnlyTheMask)
{
    // The scale is interpolated by powers: x is 2^0.75 * 8^0.25 = 1.682 * 1.682 = 2.828, and z is
    // 8^0.75 * 2^0.25 = 5.657. The translation is linear: 0.25 * 4 = 1.
    HumanPose lerp = WithRoot(F4(0, 0, 0), F4(2, 4, 8, 1));
    const HumanPose target = WithRoot(F4(4, 0, 0), F4(8, 1, 2, 1));
    LerpHumanPoseMasked(lerp, target, 0.25f, kFullHumanMask);
    ExpectNear4(F4(2.828f, 2.828f, 5.657f, 1), lerp.m_RootX.s, 1e-3, "s");
    ExpectNear4(F4(1, 0, 0), lerp.m_RootX.t, 1e-6, "t");

    Random random;
    HumanPose source, start;
    FillHumanPose(source, random);
    FillHumanPose(start, random);
    // Picks one part of each kind: the root, muscle 10, goal 1 and the left hand. Muscle m sits at
    // bit 1 + m because bit 0 is the root.
    HumanMask mask;
    mask.Set(kMaskRootBit);
    mask.Set(1 + 10);
    mask.Set(kMaskFirstGoalBit + 1);
    mask.Set(kMaskLeftHandBit);
    // Weights of 0 and below must leave the pose alone. A weight of 2 separates the two
    // operations: the lerp stops at the source, as for 1, while the add applies the source twice
    // over.
    for (float w : {-1.0f, 0.0f, 0.4f, 1.0f, 2.0f})
    {
        SCOPED_TRACE(w);
        HumanPose over = start, add = start;
        LerpHumanPoseMasked(over, source, w, mask);
        AddHumanPoseMasked(add, source, w, mask);
        const double cw = std::fmin(w, 1.0);
        for (int i = 0; i < 1 + kGoalCount; ++i)
        {
            const bool in = mask.Test(i == 0 ? 0 : kMaskFirstGoalBit + i - 1) && w > 0;
            if (!in)
            {
                // Parts outside the mask must keep their exact bytes. Multiplying them by an
                // identity or normalising them again could already change the last bits.
                EXPECT_EQ(0, std::memcmp(&PartX(start, i), &PartX(over, i), sizeof(xform)));
                EXPECT_EQ(0, std::memcmp(&PartX(start, i), &PartX(add, i), sizeof(xform)));
                continue;
            }
            ExpectNearXform(R::Lerp(R::ToXf(PartX(start, i)), R::ToXf(PartX(source, i)), cw), PartX(over, i), 2e-5);
            const xform& s = PartX(source, i);
            // The additive transform is weighted before it is composed: translation times w, scale
            // to the power w, and the rotation's x, y, z times w with its fourth component kept,
            // then normalised. It goes on the right of the start transform, so it acts in that
            // transform's own space.
            const R::Xf weighted = {{w * s.t.x, w * s.t.y, w * s.t.z},
                                    R::Normalize({w * s.q.x, w * s.q.y, w * s.q.z, s.q.w}),
                                    {std::pow(s.s.x, w), std::pow(s.s.y, w), std::pow(s.s.z, w)}};
            ExpectNearXform(R::Multiply(R::ToXf(PartX(start, i)), weighted), PartX(add, i), 5e-5);
        }
        for (int m = 0; m < kBodyDoFCount; ++m)
        {
            const bool in = mask.Test(1 + m) && w > 0;
            EXPECT_NEAR(in ? start.m_DoFArray[m] + (source.m_DoFArray[m] - start.m_DoFArray[m]) * cw : start.m_DoFArray[m], over.m_DoFArray[m], 1e-6);
            EXPECT_NEAR(in ? start.m_DoFArray[m] + w * source.m_DoFArray[m] : start.m_DoFArray[m], add.m_DoFArray[m], 1e-6);
        }
        // The left hand's bit is set, so the weight alone decides whether it changes. The right
        // hand's bit is clear, so it stays exactly equal at each weight.
        const bool hand = w > 0;
        EXPECT_NEAR(hand ? start.m_LeftHandPose.m_DoFArray[2] + w * source.m_LeftHandPose.m_DoFArray[2] : start.m_LeftHandPose.m_DoFArray[2],
                    add.m_LeftHandPose.m_DoFArray[2], 1e-6);
        EXPECT_EQ(start.m_RightHandPose.m_DoFArray[2], over.m_RightHandPose.m_DoFArray[2]);
    }
}

TEST(HumanPoseBlend, SubtractAddWeightAndMirror)
{
    Random random;
    HumanPose pose;
    FillHumanPose(pose, random);

    HumanPose delta;
    FillHumanPose(delta, random);
    // Subtracting a pose from itself must give the neutral pose, whatever the destination held
    // before.
    SubtractHumanPose(delta, pose, pose);
    HumanPose neutral;
    ResetHumanPose(neutral);
    ExpectSamePose(neutral, delta, 2e-6);
    HumanPose back = delta;
    AddHumanPose(back, back, pose);   // the destination may be a source
    ExpectSamePose(pose, back, 2e-6);

    // Subtract then add of two different poses gives the first back.
    HumanPose other;
    FillHumanPose(other, random);
    HumanPose difference;
    SubtractHumanPose(difference, pose, other);
    HumanPose rebuilt;
    // The base pose comes first and the difference second. Transforms do not commute, so swapping
    // the two would not rebuild the first pose.
    AddHumanPose(rebuilt, other, difference);
    ExpectSamePose(pose, rebuilt, 2e-5);

    // Weighting by 0.5 halves translations and muscles but takes the square root of scales: 2
    // becomes 1.4142 and 3 becomes 1.7321. Source and destination are the same object here.
    HumanPose weighted = WithRoot(F4(2, 4, 6), F4(1, 2, 3, 1));
    weighted.m_DoFArray[3] = 0.8f;
    WeightHumanPose(weighted, weighted, 0.5f);
    ExpectNear4(F4(1, 1.4142f, 1.7321f, 1), weighted.m_RootX.s, 1e-4, "s");
    ExpectNear4(F4(1, 2, 3), weighted.m_RootX.t, 1e-6, "t");
    EXPECT_FLOAT_EQ(0.4f, weighted.m_DoFArray[3]);

    // Mirroring swaps the sides: leg muscles pair up 8 apart (18 with 26) and arm muscles 9 apart
    // (34 with 43). Spine muscle 1 has no partner and changes sign in place, and finger muscles
    // change hands without a sign change.
    HumanPose mirrored = pose;
    MirrorHumanPose(mirrored);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[18], mirrored.m_DoFArray[26]);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[43], mirrored.m_DoFArray[34]);
    EXPECT_FLOAT_EQ(-pose.m_DoFArray[1], mirrored.m_DoFArray[1]);
    EXPECT_FLOAT_EQ(-pose.m_RootX.t.x, mirrored.m_RootX.t.x);
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[5], mirrored.m_RightHandPose.m_DoFArray[5]);
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, mirrored.m_GoalArray[0].m_WeightT);   // weights stay with their slot
    EXPECT_FLOAT_EQ(-pose.m_GoalArray[1].m_X.t.x, mirrored.m_GoalArray[0].m_X.t.x);
    MirrorHumanPose(mirrored);
    // Mirroring twice gives the pose back except for muscles 13 and 17, which the mirror sets to
    // 0, so the expected pose has them cleared.
    HumanPose expected = pose;
    expected.m_DoFArray[13] = 0.0f;
    expected.m_DoFArray[17] = 0.0f;
    ExpectSamePose(expected, mirrored, 2e-6);
    EXPECT_EQ(0.0f, mirrored.m_DoFArray[13]);
}

TEST(HumanPoseBlend, ZeroRotationsBlendToFiniteValues)
{
    // The root pairs a zero quaternion with (0, 0, 0, -1), while goal 2 is zero in both poses, so
    // no input offers a usable rotation there. Normalising such a sum without a guard would divide
    // by 0.
    HumanPose a = WithRoot(F4(1, 0, 0), F4(1, 1, 1, 1));
    a.m_RootX.q = F4(0, 0, 0, 0);
    a.m_GoalArray[2].m_X.q = F4(0, 0, 0, 0);
    HumanPose b = a;
    b.m_RootX.q = F4(0, 0, 0, -1);
    const HumanPose* sources[] = {&a, &b};
    const float weights[] = {0.5f, 0.5f};
    HumanPose out;
    BlendHumanPosesWeighted(out, sources, weights, 2);
    // The lerp and the add read their destination as the start pose, so both begin as copies of a,
    // unlike the weighted blend, which writes to a pose that was never set.
    HumanPose lerp = a;
    LerpHumanPoseMasked(lerp, b, 0.5f, kFullHumanMask);
    HumanPose add = a;
    AddHumanPoseMasked(add, b, 0.5f, kFullHumanMask);
    HumanPose weighted;
    WeightHumanPose(weighted, a, 0.3f);
    HumanPose mirrored = a;
    MirrorHumanPose(mirrored);
    for (const HumanPose* pose : {&out, &lerp, &add, &weighted, &mirrored})
        for (int i = 0; i < 1 + kGoalCount; ++i)
            EXPECT_TRUE(Finite(PartX(*pose, i))) << i;
}
