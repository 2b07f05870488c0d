#pragma once
// Corrections after retargeting, on the human skeleton's local and global poses: the limbs'
// twist shared out along each arm and leg, and inverse kinematics turning the head towards a
// look-at point and bending the limbs so that hands and feet reach their goals. The global pose
// is only partly updated on the way; the caller recomputes it after each entry point.
#include "Runtime/torvane/Records.h"

namespace torvane
{
    // DistributeSegmentTwist over the eight limb segments: each arm (lower arm, then upper arm),
    // then each leg (lower leg, then upper leg), with the human's twist factors.
    void DistributeTwist(const HumanDefinition& human, RigPose& local, RigPose& global);
    // Leaves on parentBone the fraction factor.x of its own twist and hands the rest to
    // childBone, whose orientation relative to parentBone's parent stays. Writes the identity
    // into the global rotation of parentBone's parent.
    void DistributeSegmentTwist(const HumanDefinition& human, RigPose& local, RigPose& global, int32_t parentBone, int32_t childBone, const float4& factor);

    // The shortest-arc rotation turning B' - A onto P - A, with B' = B - rotate(q, v |P - B|): with
    // v the negated line of sight of a bone at B, B' is the point its sight reaches at the
    // target's distance.
    float4 AimRotation(const float4& a, const float4& b, const float4& q, const float4& v, const float4& p);

    // Gives the end bone of goal's chain the global rotation, and moves the twist of its local
    // rotation onto the middle bone (so the end bone's orientation is kept). third receives the
    // middle bone's new local rotation and the end bone's whole local rotation before the split.
    void ApplyGoalRotation(const HumanDefinition& human, const float4& rotation, int32_t goal, RigPose& local, RigPose& global, RigPose& third);

    // Look-at, then goal positions, then goal rotations, each only where its weight is above 0.
    // Look-at: the bones turn in the order spine, chest, neck, head, eyes by w0 times their share
    // (body, head, eyes) of the rotation that brings the head's (the eye's) line of sight onto
    // the target; the sight is the head's +y axis and an eye's -x axis, through their axes
    // records' post-rotations.
    void SolveHumanIK(const HumanDefinition& human, const HumanPose& pose, RigPose& local, RigPose& global, RigPose& third);
}
