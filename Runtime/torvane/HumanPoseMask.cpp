/*
 * Copies, resets and clears human poses and answers questions about masks. The masked copy hands a
 * full mask to the plain copy; with a partial mask it still writes every muscle and transform, so
 * what the destination held there is lost, unlike in a layer that leaves unmasked parts alone.
 * Goal weights and look-at values keep the destination's values on both paths.
 */
#include "Runtime/torvane/HumanPoseMask.h"

#include <cstring>

namespace torvane
{
// Stray bits above 58 make the words differ; the masked copy then takes its longer path, with the
// same result.
bool IsFullHumanMask(const HumanMask& mask)
{
    return mask.m_Words[0] == kFullHumanMask.m_Words[0] && mask.m_Words[1] == kFullHumanMask.m_Words[1];
}

void ResetHandPose(HandPose& hand)
{
    hand.m_GrabX = kIdentityXform;
    for (float& value : hand.m_DoFArray)
        value = 0.0f;
    hand.m_Override = hand.m_CloseOpen = hand.m_InOut = hand.m_Grab = 0.0f;
}

void CopyHandMuscles(const HandPose& source, HandPose& destination)
{
    // memmove rather than memcpy, so that source and destination may be the same hand.
    std::memmove(destination.m_DoFArray, source.m_DoFArray, sizeof(destination.m_DoFArray));
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    std::memmove(destination.m_DoFArray, source.m_DoFArray, sizeof(destination.m_DoFArray));
    CopyHandMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    if (musclesOnly)
        return;
    destination.m_RootX = source.m_RootX;
    for (int k = 0; k < kGoalCount; ++k)
        destination.m_GoalArray[k].m_X = source.m_GoalArray[k].m_X;
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanMask& mask)
{
    if (IsFullHumanMask(mask))
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = mask.Test(kMaskFirstMuscleBit + i) ? source.m_DoFArray[i] : 0.0f;
    // One bit decides for all 20 finger muscles of a hand: they are copied together or zeroed
    // together.
    const bool hands[2] = {mask.Test(kMaskLeftHandBit), mask.Test(kMaskRightHandBit)};
    const HandPose* from[2] = {&source.m_LeftHandPose, &source.m_RightHandPose};
    HandPose* to[2] = {&destination.m_LeftHandPose, &destination.m_RightHandPose};
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < kHandDoFCount; ++i)
            to[h]->m_DoFArray[i] = hands[h] ? from[h]->m_DoFArray[i] : 0.0f;
    for (uint32_t k = 0; k < kGoalCount; ++k)
        destination.m_GoalArray[k].m_X = mask.Test(kMaskFirstGoalBit + k) ? source.m_GoalArray[k].m_X : kIdentityXform;
    destination.m_RootX = mask.Test(kMaskRootBit) ? source.m_RootX : kIdentityXform;
}

void ClearHumanPoseMuscles(HumanPose& pose)
{
    for (float& value : pose.m_DoFArray)
        value = 0.0f;
    for (float& value : pose.m_LeftHandPose.m_DoFArray)
        value = 0.0f;
    for (float& value : pose.m_RightHandPose.m_DoFArray)
        value = 0.0f;
}

bool HumanMaskHasLegs(const HumanMask& mask)
{
    // Muscle bits start at 1, so bits 19 to 34 are muscles 18 to 33. A single missing one fails
    // the test; goal bits play no part.
    for (uint32_t bit = 19; bit <= 34; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}
}
