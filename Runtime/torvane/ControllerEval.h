#pragma once
// A whole controller evaluated per update for one animator: the state machines advance, each
// layer blends the clips its state machine plays into a layer result, the layers blend into the
// pose result by weight, body mask and blending mode, and the root motion of the update moves
// the Pelmor's root. Everything works on the per-animator records of ControllerRecords.h and
// the read-only definitions; nothing allocates (a layer's result lives on the stack). One
// animator's records: one job at a time; definitions are shared read-only.
//
// Calling order per update: EvaluateStateMachines, EvaluateLayers, the animator's own target
// matching and root motion, AccumulateRootMotion.
#include "Runtime/torvane/ControllerRecords.h"

#include <cstdint>

namespace torvane
{
    struct ClipCurvePair;

    // Node channel words (PelmorScratch::m_NodeChannels, one per node of the whole skeleton):
    // bits 0-2, 4-7, 8-10 translation, rotation, scale channels written by a generic curve of the
    // clip being evaluated; the same shifted by 12: written by some clip of this update; bit 24
    // inside the current layer's body mask; bit 25 written by a curve of the current layer.
    inline constexpr uint32_t kChannelClipBits = 0x7f7u;
    inline constexpr uint32_t kChannelUpdateBits = kChannelClipBits << 12;
    inline constexpr uint32_t kChannelInMask = 1u << 24;
    inline constexpr uint32_t kChannelInLayer = 1u << 25;

    // One layer's result, prepared by EvaluateLayers and filled by EvaluateLayer.
    struct alignas(16) LayerResult
    {
        HumanPose* m_HumanPose;
        RigPose* m_Pose;                // the whole skeleton (a layer of one slot points it to the slot's pose)
        xform m_RootMotionX;
        xform m_TargetX;
        xform m_PreviousRootX;
        xform m_PreviousLeftFootX;
        xform m_PreviousRightFootX;
        float m_GravityWeight;
        // Set by the caller when it blends a layer of one clip slot into its result with
        // LerpRigPoseMasked only: such a slot whose curves are translation and rotation runs may
        // then stay unwritten, m_SlotValues giving its clip's values and m_SlotWords its node
        // words (m_SlotNodes of them; m_Pose points to the slot's pose as it stands). Null
        // m_SlotValues: m_Pose holds the layer's pose.
        uint8_t m_SlotMayStayUnwritten;
        const float* m_SlotValues;
        const uint32_t* m_SlotWords;
        uint32_t m_SlotNodes;
    };

    // For each entry of layout whose flag byte is non-zero, the float at the entry's m_Index is
    // copied from defaults into values (whatever the entry's type; slots past either float
    // array are skipped).
    void ResetClipDrivenValues(ValueSet& values, const ValueArrayConstant& layout, const ValueSet& defaults, const uint8_t* flags);

    // Clears the scratch's changed flag, then advances every state machine of the controller by
    // the update's delta time (the request goes to state machine 0 only); the changed flag is
    // set when a state of either half asks for foot placement. Nothing for a null controller.
    void EvaluateStateMachines(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                               PelmorScratch& scratch, const ControllerDefinition* controller);

    // Resets the result, the update's channel bits and the clip-driven values, then evaluates
    // every layer and blends it into the result: layer 0 in full through its body mask, later
    // layers by their effective weight (layer weight times motion set weight) as override or
    // additive layers.
    void EvaluateLayers(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                        PelmorScratch& scratch, const ControllerDefinition* controller, const LayerClipTable* clips, const LayerScratchTable* scratches);

    // One layer: its source leaves (or the layer's snapshot when the transition interrupted
    // another), then its destination leaves, each into a slot of the BlendScratch, combined
    // into the layer result; the snapshot is taken while an interruptible transition runs.
    void EvaluateLayer(uint32_t layer, const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, LayerResult& layerResult, PelmorRuntimeState& state,
                       PelmorScratch& scratch, const ControllerDefinition& controller, const LayerClipTable& clips, const LayerScratchTable& scratches);

    // The generic curves of an evaluated clip into pose (channel bits set, unwritten channels from
    // the default pose, rotations normalised), the root-motion node kept in place while node 0
    // takes the clip's root, and with m_LoopBlend the correction over the cycle. bindings: one
    // (node, channel) pair per curve, streamed curves first; node -1 drives no node.
    void WriteGenericCurvesToPose(const PelmorDefinition& pelmor, RigPose& pose, RigPose& globalBuffer, uint32_t* channels, RigPose& startPose,
                                  RigPose& stopPose, const RigPose& defaultPose, const ClipMuscleConstant& constant, const ClipEvalOutput& output,
                                  const ClipCurvePair* bindings);

    // The root transform of the runtime state moved by the update's root motion (a humanoid's
    // translation scaled by the human scale); a generic Pelmor without root-motion node takes
    // node 0 of the result pose when a clip animates it, else node 0 of the default pose during
    // its first update.
    void AccumulateRootMotion(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                              PelmorScratch& scratch, const ControllerDefinition* controller);

    // ---- The humanoid pass (second pass of the update) -------------------------------------
    // RetargetHumanPose and ApplyHumanIK do nothing for a null controller, a Pelmor without
    // human or a human skeleton without nodes; WriteHumanToSkeleton in the last two cases.

    // The blended HumanPose onto the human skeleton's poses (the full pose's root and goals then
    // placed in the world), the foot goals when a state asked for foot placement, and the
    // result pose copied into the working pose.
    void RetargetHumanPose(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                           PelmorScratch& scratch, const ControllerDefinition* controller);
    // One foot goal of the full pose (foot 1: goal 0, the left foot; foot 0: goal 1): weights 1;
    // with stabilise-feet after the first update moved from the remembered goal at the foot's
    // speed plus the root's deviation speed at most; then offset by the feet spacing.
    void ComputeFootGoal(int foot, const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                         PelmorScratch& scratch, const ControllerDefinition* controller);
    // Look-at and goal IK when any of their weights is above 0; the foot goals remembered; the
    // IK weights reset, so that a request lasts one update.
    void ApplyHumanIK(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                      PelmorScratch& scratch, const ControllerDefinition* controller);
    // The human skeleton's nodes into the whole-skeleton result pose below the node mapped from
    // human node 0, node 0 placed by the root transform; the mapped nodes from human node 1 on
    // marked as animated in translation and rotation (bits 12-14, 16-19).
    void WriteHumanToSkeleton(const PelmorDefinition& pelmor, const PelmorUpdateArgs& args, PelmorPoseResult& result, PelmorRuntimeState& state,
                              PelmorScratch& scratch, const ControllerDefinition* controller);
}
