#pragma once
// The human body model (24 bones, their muscles, the goals' chains, the fingers) and the
// retargeting of a HumanPose onto a humanoid skeleton: muscles become node rotations, and the
// hips are placed so that the body's centre of mass and orientation land on the pose's root.
// Four-lane arithmetic; nothing allocates.
#include "Runtime/torvane/Records.h"

namespace torvane
{
    // Human body bones; odd indices of a pair are the left side.
    enum HumanBone : int32_t
    {
        kHips = 0,
        kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
        kSpine, kChest, kNeck, kHead,
        kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand,
        kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw,
    };

    // The body muscles (indices into HumanPose::m_DoFArray) of a bone on its x, y and z axes;
    // -1 where the bone has none.
    struct BoneMuscles
    {
        int8_t x, y, z;
    };
    extern const BoneMuscles kBoneMuscles[kHumanBoneCount];

    // The (first, middle, end) bones of each goal's chain: the legs for goals 0 and 1, the arms
    // for 2 and 3.
    extern const int32_t kGoalChain[kGoalCount][3];

    // The skeleton node of a bone, -1 when missing (or outside the skeleton).
    int32_t HumanBoneNode(const HumanDefinition& human, int32_t bone);

    // The fixed rotation the animator composes with a goal's rotation.
    float4 GoalAxisRotation(int32_t goal);
    // (length of the axes record of the left foot's node, or of the right's, 0, 0, 0).
    float4 FootLengthVector(const HumanDefinition& human, bool left);

    // Sets the bone's node rotation from its muscles (x, y, z, 0); nothing for a missing bone.
    void ApplyBoneMuscles(const HumanDefinition& human, const float* muscles, RigPose& local, int32_t bone);
    // The phalanges of one hand: (0, muscle 4f + 1, muscle 4f) for the first, (0, 0, muscle
    // 4f + k + 1) for the others.
    void ApplyFingerMuscles(const HandDefinition& hand, const SkeletonDefinition& skeleton, const HandPose& pose, RigPose& local);
    // Bones 1 to 23, then the hands the human has.
    void ApplyBodyMuscles(const HumanDefinition& human, const HumanPose& pose, RigPose& local);
    // Moves the muscles of a missing neck, chest or shoulder onto the bones that take their place.
    void FoldMissingBoneMuscles(const HumanDefinition& human, HumanPose& pose);

    // The position of a body part (bone) in the global pose, from its bones' positions.
    float4 ComputeBodyPartPosition(const HumanDefinition& human, const RigPose& global, int32_t bone);
    // The body's orientation from the legs and arms, relative to the human's rest orientation.
    float4 ComputeBodyRotation(const HumanDefinition& human, const RigPose& global);
    // Centre of mass of the parts the skeleton has (the plain average when their masses sum to
    // 0), the body rotation, scale 1.
    xform ComputeBodyXform(const HumanDefinition& human, const RigPose& global);

    // Retargets source onto the human skeleton: destination receives the scaled and composed
    // root and goals and the (folded) muscles; local the skeleton's pose with the body at the
    // root; global is used on the way. musclePose, when given, supplies the muscles applied after
    // the hips are placed.
    void HumanPoseToSkeletonPose(const HumanDefinition& human, const HumanPose& source, const HumanPose* musclePose, const xform& x,
                                 HumanPose& destination, RigPose& local, RigPose& global);
}
