#pragma once
// The animator commands of the player's test build (PlayerScriptDouble.cpp). A level cannot hold
// an animator's rig or controller, so these make them in code (the animator tests' tool):
//   animate <object>           gives the Animator of the named game object a generic Pelmor of
//                              two nodes (the object itself, its child kAnimatorBoneName) and a
//                              controller of one layer playing the clip below: "animate <object>
//                              bound <0|1>"
//   animate-layers <object>    gives it the same rig and a controller of two layers, the clips
//                              below: "animate-layers <object> bound <0|1>"
//   animate-motion <object>    gives it the same rig with the bone as its root-motion node and a
//                              controller of one layer playing a clip of motion curves only (below):
//                              "animate-motion <object> bound <0|1>"
//   animate-motion-reversed <object>  the same with the clip played backwards (a leaf of negative
//                              duration): "animate-motion-reversed <object> bound <0|1>"
//   animate-level-clip <object> gives it the same rig as animate-motion and a controller of one
//                              layer playing the level's first clip (read from the level's file)
//                              over its own length: "animate-level-clip <object> bound <0|1>"
//   animate-human <object>     makes below the object a humanoid skeleton of kHumanBones (the
//                              human bones in their order, node 0 the object) and gives its
//                              Animator a humanoid Pelmor of it and a controller of one layer
//                              of three layers (below) whose human clips turn the head by its
//                              muscles: "animate-human <object> bound <0|1> humanoid <0|1>"
//   animate-human-walk <object> makes the same skeleton and gives its Animator the same humanoid
//                              Pelmor at a human scale of kHumanWalkScale and a controller of one
//                              layer playing the looped walk below: "animate-human-walk <object>
//                              bound <0|1> humanoid <0|1>"
//   watch-human <object>       from this frame on, "human <object> root <x> <y> <z> head <qx> <qy>
//                              <qz> <qw> neck <qx> <qy> <qz> <qw> LeftFoot <x> <y> <z> turn <qx>
//                              <qy> <qz> <qw> RightFoot ..." every frame: the object's world
//                              position, the local rotations of the head and neck bones and the
//                              world positions and rotations of the feet, then " thumb <qx> <qy>
//                              <qz> <qw>" (its local rotation) when the skeleton has the thumb
//   watch-animator <object>    from this frame on, "animator <object> root <x> <y> <z> bone <x>
//                              <y> <z>" every frame: the world positions of the object and of its
//                              bone, as the last animator passes left them (five decimals)
// The clip (one second, linear between its two frames): the root node at (0, y, depth) with y
// from 0 to kAnimatorRootRise (the root motion places the object), the bone's local x from
// kAnimatorBoneFrom to kAnimatorBoneTo.
#include <string>
#include <vector>

// The motion clip (one second, linear between its two frames): the motion's translation z from
// 0 to kMotionWalk, no motion rotation, with an orientation offset of kMotionTurnDegrees about the
// vertical axis, so that each step's root motion is the motion's step turned back by the offset:
// at 90 degrees the character walks along -x by kMotionWalk a second.
inline constexpr float kMotionWalk = 2.0f;
inline constexpr float kMotionTurnDegrees = 90.0f;

// The humanoid walk (one second, looped with its loop corrections): the body root at height
// kHumanWalkHeight moving along z from 0 to kHumanWalk, the clip's start and its start-to-stop
// difference stored with it, no muscle moved. Its root motion is that of the root's projection
// onto the ground, scaled by the human scale, and carries on across the loop. The walking human
// has no neck bone (the Neck transform stays, no human bone names it): the clip's neck muscle z,
// from 0 to kHumanWalkNod, folds onto the head's. Its left hand has one phalanx, the first of
// finger 0 (kHumanThumbName, identity axes of +-1 radian), which the clip's first finger muscle
// of that hand turns about z from 0 to kHumanWalkThumb.
inline constexpr float kHumanWalkNod = 0.3f;
inline constexpr float kHumanWalkThumb = 0.5f;
inline constexpr const char* kHumanThumbName = "LeftThumb";
inline constexpr float kHumanWalk = 0.5f;
inline constexpr float kHumanWalkHeight = 0.9f;
inline constexpr float kHumanWalkScale = 2.0f;

// The two-layer controller: layer 0 a state machine whose default state blends two clips along
// the float parameter kLayersBlendParameter (thresholds 0 and 1, default kLayersBlend), the
// bone's local x from 0 to kLayersSlowTo and to kLayersFastTo; at normalised time
// kLayersExitTime a transition of kLayersFadeLength (normalised) fades into a state whose clip
// holds the bone's x at kLayersRestX. Layer 1 adds, through a body mask of the bone, a clip that
// raises the bone's local y from 0 to kLayersBobTo, stored as a stream of cubic segments (the
// other clips are dense frames). No clip moves the root node.
inline constexpr unsigned kLayersBlendParameter = 14;
inline constexpr float kLayersBlend = 0.5f;
inline constexpr float kLayersSlowTo = 1.0f;
inline constexpr float kLayersFastTo = 3.0f;
inline constexpr float kLayersExitTime = 0.51f;
inline constexpr float kLayersFadeLength = 0.25f;
inline constexpr float kLayersRestX = -1.0f;
inline constexpr float kLayersBobTo = 0.5f;

// The humanoid's controller: layer 0 blends, along the float parameter kHumanBlendParameter
// (thresholds 0 and 1, default kHumanBlend), two clips that raise the head's z muscle from 0 to
// kHumanNodFarTo and to kHumanNodNearTo; the additive layer 1 raises its y muscle from 0 to
// kHumanTiltTo in a mirrored clip (which negates that muscle); layer 2 blends with weight
// kHumanOverWeight over them a clip that raises its x muscle from 0 to kHumanTwistTo; one-second
// clips. Every muscle bone has identity axes of type 1 with limits of +-1 radian: muscles
// (x, y, z), tangents t of their halves, turn it by normalize(tx, ty + tx tz, tz - tx ty, 1).
inline constexpr const char* kHumanBones[] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
};
inline constexpr unsigned kHumanBlendParameter = 15;
inline constexpr float kHumanBlend = 0.25f;
inline constexpr float kHumanNodFarTo = 0.6f;
inline constexpr float kHumanNodNearTo = 0.2f;
inline constexpr float kHumanTiltTo = 0.3f;
inline constexpr float kHumanTwistTo = 0.4f;
inline constexpr float kHumanOverWeight = 0.5f;
// Every human clip also holds the two foot goals still, at (-+kHumanFootGoalX, kHumanFootGoalY,
// 0) from the character (rotation the identity). Layer 0's state asks for its feet to be placed:
// each foot is then drawn by the IK onto its goal moved back along the goal's x by the foot's
// length kHumanFootLength and apart across the feet by kHumanFeetSpacing, and turned to the
// goal's rotation times the inverse of the foot's post-rotation. The leg bones' axes turn their
// x axis (the twist axis) down the leg: a rotation of -90 degrees about z, before and after.
inline constexpr float kHumanFootGoalX = 0.1f;
inline constexpr float kHumanFootGoalY = -0.6f;
inline constexpr float kHumanFootLength = 0.1f;
inline constexpr float kHumanFeetSpacing = 0.05f;
// The leg bones' pre- and post-rotation (x, y, z, w).
inline constexpr float kHumanLegAxesTurn[4] = {0.0f, 0.0f, -0.70710678f, 0.70710678f};
inline constexpr const char* kHumanFootBones[] = {"LeftFoot", "RightFoot"};

inline constexpr float kAnimatorRootRise = 1.0f;
inline constexpr float kAnimatorBoneFrom = -1.5f;
inline constexpr float kAnimatorBoneTo = 1.5f;
inline constexpr float kAnimatorClipLength = 1.0f;

// True when name is an animator command; reply (may be empty) is what to print.
bool RunAnimatorCommand(const std::string& name, const std::string& argument, std::string& reply);
// The lines to print for this frame.
std::vector<std::string> AnimatorFrameLines();
