#pragma once
// Human pose copies and masks: reset of a HumanPose and a HandPose, plain and masked copies,
// clearing of muscle values, and the test whether a mask covers both legs.
#include "Runtime/torvane/Records.h"

namespace torvane
{
    // 59 bits in two 32-bit words (bit n is bit n % 32 of word n / 32): bit 0 the root, bits 1 to
    // 52 body muscles 0 to 51, bits 53 to 56 goals 0 to 3, bit 57 the left hand, 58 the right.
    struct HumanMask
    {
        uint32_t m_Words[2] = {0, 0};

        bool Test(uint32_t bit) const { return bit < 64 && (m_Words[bit / 32] >> (bit % 32) & 1u) != 0; }
        void Set(uint32_t bit, bool on = true)
        {
            if (bit >= 59)
                return;
            if (on)
                m_Words[bit / 32] |= 1u << (bit % 32);
            else
                m_Words[bit / 32] &= ~(1u << (bit % 32));
        }
    };

    inline constexpr uint32_t kMaskRootBit = 0;
    inline constexpr uint32_t kMaskFirstMuscleBit = 1;
    inline constexpr uint32_t kMaskFirstGoalBit = 53;
    inline constexpr uint32_t kMaskLeftHandBit = 57;
    inline constexpr uint32_t kMaskRightHandBit = 58;

    // All 59 bits.
    inline constexpr HumanMask kFullHumanMask = {{0xffffffffu, 0x07ffffffu}};
    bool IsFullHumanMask(const HumanMask& mask);

    // m_GrabX identity; finger muscles, override, close-open, in-out and grab 0.
    void ResetHandPose(HandPose& hand);
    // The 20 finger muscles only.
    void CopyHandMuscles(const HandPose& source, HandPose& destination);
    // The 52 body muscles and both hands' finger muscles, and unless musclesOnly the root and the
    // four goals' transforms. Goal weights, look-at values and other hand values are never copied.
    void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
    // A full mask copies as CopyHumanPose; otherwise every part outside the mask becomes neutral
    // (muscle 0, transform identity).
    void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanMask& mask);
    // Body and finger muscles 0; transforms untouched.
    void ClearHumanPoseMuscles(HumanPose& pose);
    // True when bits 19 to 34 (the muscles of both legs) are all set.
    bool HumanMaskHasLegs(const HumanMask& mask);
}
