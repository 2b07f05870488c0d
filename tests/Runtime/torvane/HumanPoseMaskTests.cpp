// Human pose copies and masks: reset, plain and masked copies, clearing, and the leg test.
#include "Runtime/torvane/HumanPoseMask.h"
#include "tests/Runtime/torvane/PoseTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace torvane;
using namespace TorvaneTest;

namespace TorvaneTest
{
// Every value of the pose set to something distinct.
void FillHumanPose(HumanPose& pose, Random& random)
{
    // The order of the draws decides which value each field gets, so a draw added in the middle
    // shifts all later values, also for the blend and retargeting tests that use this function. A
    // field added to the pose needs a draw here, or the tests would read it unset.
    pose.m_RootX = random.Xform();
    pose.m_LookAtPosition = F4(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
    pose.m_LookAtWeight = F4(random.Next(0, 1), random.Next(0, 1), random.Next(0, 1), random.Next(0, 1));
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = random.Xform();
        // Goal and hand weights are drawn from 0 to 1, muscles from -1 to 1.
        goal.m_WeightT = random.Next(0, 1);
        goal.m_WeightR = random.Next(0, 1);
    }
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        hand->m_GrabX = random.Xform();
        for (float& value : hand->m_DoFArray)
            value = random.Next(-1, 1);
        hand->m_Override = random.Next(0, 1);
        hand->m_CloseOpen = random.Next(0, 1);
        hand->m_InOut = random.Next(0, 1);
        hand->m_Grab = random.Next(0, 1);
    }
    for (float& value : pose.m_DoFArray)
        value = random.Next(-1, 1);
}
}

namespace
{
// Compares bits, not values: 0 and -0 differ, and the unused fourth lanes of a transform count
// too. It suits copies and resets, where no arithmetic may touch the data.
bool SameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }
bool SameXform(const xform& a, const xform& b) { return SameBytes(&a, &b, sizeof(xform)); }
}

TEST(HumanPoseMask, ResetGivesIdentityTransformsAndZeroValues)
{
    Random random;
    HumanPose pose;
    // Filled first, so that a field the reset leaves out keeps a random value and fails the checks
    // below.
    FillHumanPose(pose, random);
    ResetHumanPose(pose);
    EXPECT_TRUE(SameXform(kIdentityXform, pose.m_RootX));
    EXPECT_EQ(1.0f, pose.m_RootX.s.w);
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_TRUE(SameXform(kIdentityXform, goal.m_X));
        EXPECT_EQ(0.0f, goal.m_WeightT);
        EXPECT_EQ(0.0f, goal.m_WeightR);
    }
    for (float value : pose.m_DoFArray)
        EXPECT_EQ(0.0f, value);
    // Starts from a hand that the whole-pose reset already cleared, then disturbs one grab value
    // and the last finger muscle. ResetHandPose has to bring back the same bytes, which ties the
    // two resets together.
    HandPose hand = pose.m_LeftHandPose;
    hand.m_Grab = 0.5f;
    hand.m_DoFArray[19] = 0.5f;
    ResetHandPose(hand);
    EXPECT_TRUE(SameBytes(&pose.m_LeftHandPose, &hand, sizeof(HandPose)));
}

TEST(HumanPoseMask, PlainCopiesTakeOnlyMusclesAndTransforms)
{
    Random random;
    HumanPose source, destination;
    FillHumanPose(source, random);
    FillHumanPose(destination, random);
    const HumanPose before = destination;
    for (bool musclesOnly : {true, false})
    {
        SCOPED_TRACE(musclesOnly);
        // Each round starts from the same untouched destination, so fields that a copy must leave
        // alone can be compared with it.
        HumanPose copy = before;
        CopyHumanPose(copy, source, musclesOnly);
        EXPECT_TRUE(SameBytes(source.m_DoFArray, copy.m_DoFArray, sizeof(copy.m_DoFArray)));
        EXPECT_TRUE(SameBytes(source.m_LeftHandPose.m_DoFArray, copy.m_LeftHandPose.m_DoFArray, sizeof(float) * kHandDoFCount));
        EXPECT_TRUE(SameBytes(source.m_RightHandPose.m_DoFArray, copy.m_RightHandPose.m_DoFArray, sizeof(float) * kHandDoFCount));
        // The flag decides only whether the root and goal transforms come along; the muscles of
        // body and hands are copied either way.
        EXPECT_TRUE(SameXform(musclesOnly ? before.m_RootX : source.m_RootX, copy.m_RootX));
        for (int k = 0; k < kGoalCount; ++k)
        {
            EXPECT_TRUE(SameXform(musclesOnly ? before.m_GoalArray[k].m_X : source.m_GoalArray[k].m_X, copy.m_GoalArray[k].m_X));
            // Goal weights belong to the destination in both modes, even when the goal's transform
            // is replaced.
            EXPECT_EQ(before.m_GoalArray[k].m_WeightT, copy.m_GoalArray[k].m_WeightT);
            EXPECT_EQ(before.m_GoalArray[k].m_WeightR, copy.m_GoalArray[k].m_WeightR);
        }
        // One comparison of two float4 covers both look-at position and look-at weight. It relies
        // on the weight following the position directly in HumanPose, so a field placed between
        // them would break it.
        EXPECT_TRUE(SameBytes(&before.m_LookAtPosition, &copy.m_LookAtPosition, 2 * sizeof(float4)));
        EXPECT_TRUE(SameXform(before.m_LeftHandPose.m_GrabX, copy.m_LeftHandPose.m_GrabX));
        EXPECT_EQ(before.m_RightHandPose.m_Grab, copy.m_RightHandPose.m_Grab);
    }
    // Clearing zeroes the body and finger muscles but leaves the root transform as it was.
    HumanPose cleared = source;
    ClearHumanPoseMuscles(cleared);
    for (float value : cleared.m_DoFArray)
        EXPECT_EQ(0.0f, value);
    for (float value : cleared.m_RightHandPose.m_DoFArray)
        EXPECT_EQ(0.0f, value);
    EXPECT_TRUE(SameXform(source.m_RootX, cleared.m_RootX));
    HandPose hand = before.m_LeftHandPose;
    // The source comes first here, the other way round from CopyHumanPose, which takes the
    // destination first. Copying from a right hand to a left one is allowed, and the other fields
    // of the hand stay.
    CopyHandMuscles(source.m_RightHandPose, hand);
    EXPECT_TRUE(SameBytes(source.m_RightHandPose.m_DoFArray, hand.m_DoFArray, sizeof(hand.m_DoFArray)));
    EXPECT_EQ(before.m_LeftHandPose.m_Override, hand.m_Override);
}

TEST(HumanPoseMask, MaskedCopyNeutralisesWhatTheMaskLeavesOut)
{
    Random random;
    HumanPose source, destination;
    FillHumanPose(source, random);
    FillHumanPose(destination, random);

    // Both start from the same destination, so the fields neither copy writes are equal as well
    // and the whole struct can be compared at once.
    HumanPose full = destination, plain = destination;
    CopyHumanPoseMasked(full, source, kFullHumanMask);
    CopyHumanPose(plain, source, false);
    EXPECT_TRUE(SameBytes(&plain, &full, sizeof(HumanPose)));

    HumanMask rootOnly;
    rootOnly.Set(kMaskRootBit);
    // Muscles 5 and 40 sit at bits 6 and 41, so this mask has bits in both of its 32-bit words.
    HumanMask some;
    some.Set(1 + 5);
    some.Set(1 + 40);
    some.Set(kMaskFirstGoalBit + 2);
    some.Set(kMaskRightHandBit);
    const struct
    {
        const char* name;
        HumanMask mask;
    } cases[] = {{"only bit 0", rootOnly}, {"muscles 5 and 40, goal 2, right hand", some}, {"nothing", HumanMask {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The destination starts with random values. Parts outside the mask must end up as
        // identity or 0 and not keep those values, which is where this copy differs from the
        // masked lerp and add.
        HumanPose out = destination;
        CopyHumanPoseMasked(out, source, c.mask);
        EXPECT_TRUE(SameXform(c.mask.Test(0) ? source.m_RootX : kIdentityXform, out.m_RootX));
        for (uint32_t k = 0; k < kGoalCount; ++k)
        {
            EXPECT_TRUE(SameXform(c.mask.Test(kMaskFirstGoalBit + k) ? source.m_GoalArray[k].m_X : kIdentityXform, out.m_GoalArray[k].m_X)) << k;
            // Goal weights stay the destination's own whether or not the goal's bit is set.
            EXPECT_EQ(destination.m_GoalArray[k].m_WeightT, out.m_GoalArray[k].m_WeightT);
        }
        for (uint32_t i = 0; i < kBodyDoFCount; ++i)
            EXPECT_EQ(c.mask.Test(1 + i) ? source.m_DoFArray[i] : 0.0f, out.m_DoFArray[i]) << i;
        for (int i = 0; i < kHandDoFCount; ++i)
        {
            // A single bit stands for a whole hand, so its finger muscles are copied or zeroed
            // together.
            EXPECT_EQ(c.mask.Test(kMaskLeftHandBit) ? source.m_LeftHandPose.m_DoFArray[i] : 0.0f, out.m_LeftHandPose.m_DoFArray[i]);
            EXPECT_EQ(c.mask.Test(kMaskRightHandBit) ? source.m_RightHandPose.m_DoFArray[i] : 0.0f, out.m_RightHandPose.m_DoFArray[i]);
        }
    }
}

TEST(HumanPoseMask, HasLegsNeedsEveryLegMuscleBit)
{
    EXPECT_TRUE(HumanMaskHasLegs(kFullHumanMask));
    HumanMask legsOnly;
    // Bits 19 to 34 are muscles 18 to 33, eight for each leg, because bit 0 belongs to the root.
    for (uint32_t bit = 19; bit <= 34; ++bit)
        legsOnly.Set(bit);
    EXPECT_TRUE(HumanMaskHasLegs(legsOnly));
    for (uint32_t bit = 19; bit <= 34; ++bit)
    {
        SCOPED_TRACE(bit);
        HumanMask mask = kFullHumanMask;
        // Taking any one of the 16 bits out of a full mask must be enough to make the test fail,
        // so a partly masked leg does not count.
        mask.Set(bit, false);
        EXPECT_FALSE(HumanMaskHasLegs(mask));
    }
    // Bits 18 and 35 lie just outside the leg range and 0 and 58 are the two ends of the mask; the
    // answer must not depend on them.
    for (uint32_t bit : {0u, 18u, 35u, 58u})
    {
        HumanMask mask = legsOnly;
        mask.Set(bit, false);
        EXPECT_TRUE(HumanMaskHasLegs(mask)) << bit;
    }
    // Bit 60 would be bit 28 of the second word. Since it is dropped, that word stays 0 and masks
    // can be compared word by word.
    HumanMask high;
    high.Set(60);   // beyond the 59 bits: ignored
    EXPECT_EQ(0u, high.m_Words[1]);
    // 0x03ffffff has 26 bits set, so this mask holds 32 + 26 = 58 bits and lacks only the last
    // one, bit 58.
    EXPECT_FALSE(IsFullHumanMask(HumanMask {{0xffffffffu, 0x03ffffffu}}));
}
