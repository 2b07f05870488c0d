#pragma once
// The records one clip of one layer is evaluated into, per animator: the scratch with the clip's
// sampling cache and, in additive layers, its reference poses (the clip at time 0), and the
// output with the sampled values, the humanoid pose and the root-motion transforms. The animator
// makes one pair per layer and leaf when it binds a controller and destroys them when it unbinds.
// Plain links. Runtime records of one animator: one thread at a time.
#include "Runtime/torvane/Records.h"

#include <cstdint>

namespace torvane
{
    struct ClipCache;
    struct ClipResult;
    struct ClipMuscleConstant;

    // Built by the caller, read only. Times are normalised (0 the clip start, 1 its end).
    struct ClipSampleRequest
    {
        float m_Time;
        float m_PreviousTime;
        int32_t m_TargetIndex;      // below 1 none; 1 the body root; 2 to 5 the goals 0 to 3
        float m_TargetTime;
        uint8_t m_Reverse;
    };

    struct ClipEvalScratch
    {
        ClipCache* m_Cache;
        HumanPose* m_ReferencePose;         // additive layers of a humanoid, else null
        RigPose* m_ReferenceRigPose;        // additive layers (the whole skeleton), else null
        // What the layer blend looks up in the clip's binding against the controller's value
        // layout, kept from the first evaluation of that pair (both are constants, replaced
        // rather than edited while these records live): the binding's "GravityWeight" entry and
        // whether the binding holds any identifier of the controller's layout.
        const ValueArrayConstant* m_SearchedBinding;    // null: not searched yet
        const ValueArrayConstant* m_SearchedValues;
        int32_t m_GravityEntry;
        uint8_t m_SharesValues;
        // Whether the curve bindings (m_Cache's pairs) are runs of translation and rotation of
        // distinct nodes, as the layer blend found them: 0 not looked at since the binding was
        // searched, 1 they are, 2 they are not.
        uint8_t m_CurveRuns;
    };

    struct alignas(16) ClipEvalOutput
    {
        ClipResult* m_Result;               // one float per animated curve, laid out by the clip's binding
        HumanPose m_Pose;
        xform m_DeltaX;
        xform m_CurrentX;
        xform m_StartX;
        xform m_StopX;
        xform m_PreviousX;
        xform m_PreviousLeftFootX;
        xform m_PreviousRightFootX;
        xform m_TargetX;
        float m_NormalizedTime;
    };

    // The record, the clip's cache, a RigPose of skeleton's nodes when skeleton is given and a
    // reset HumanPose when withHumanPose, in that order; null when an allocation fails (what
    // was taken is given back).
    ClipEvalScratch* CreateClipEvalScratch(const ClipMuscleConstant& constant, bool withHumanPose, const SkeletonDefinition* skeleton,
                                           memory::Allocator& allocator);
    // The RigPose, the HumanPose, the cache, the record; nothing for null.
    void DestroyClipEvalScratch(ClipEvalScratch* scratch, memory::Allocator& allocator);

    // The record (initialised) and a ClipResult of the constant's clip; null when an allocation
    // fails.
    ClipEvalOutput* CreateClipEvalOutput(const ClipMuscleConstant& constant, memory::Allocator& allocator);
    void DestroyClipEvalOutput(ClipEvalOutput* output, memory::Allocator& allocator);

    // Reset pose, identity in the eight transforms, normalised time 0; the link is left.
    void InitClipEvalOutput(ClipEvalOutput& output);

    // ---- Evaluation (ClipEvaluation.cpp): four-lane arithmetic, nothing allocates ---------

    // A requested normalised time as a clip time (seconds) and the mapped normalised time.
    struct ClipTime
    {
        float m_Time;
        float m_NormalizedTime;
    };
    // With m_LoopBlend the fractional part of time + m_CycleOffset (negative for a negative
    // sum), else time clamped to [0, 1]; 1 - that when reversed; then start + (stop - start) u.
    ClipTime MapClipTime(const ClipMuscleConstant& constant, float time, bool reverse);

    // The rotation about the vertical axis contained in q: (0, q.y, 0, q.w) normalised (the
    // identity when both are 0).
    float4 ProjectYaw(const float4& q);

    // Seven curves of m_IndexArray read at a clip time, one at a time in slot order: motion
    // (slots 0 to 6), body root (7 to 13), goal k (14 + 7k to 20 + 7k). A slot of -1 reads 0
    // (a rotation's w 1); the rotation is normalised (one that reads 0 becomes the identity);
    // scale 1.
    xform SampleMotionX(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime);
    xform SampleRootX(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime);
    xform SampleGoalX(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime, int goal);

    // The root, the goals' transforms and the body and finger muscles of the output pose from
    // the output's sampled values (same defaults); nothing else of the pose is written.
    void ReadHumanPoseFromValues(const ClipMuscleConstant& constant, ClipEvalOutput& output);

    // All curves at the request's time into the output's values, and its normalised time;
    // nothing else of the output changes.
    void EvaluateClipValues(const ClipMuscleConstant& constant, const ClipSampleRequest& request, ClipEvalOutput& output,
                            ClipEvalScratch& scratch);

    // Generic rigs: from the motion curves, deltaX (previous to current time, turned about the
    // vertical axis only), currentX, startX and stopX with the clip's offsets and baking
    // options. Without motion curves deltaX and currentX become the identity and nothing else
    // changes.
    void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipSampleRequest& request, ClipEvalOutput& output,
                                   ClipEvalScratch& scratch);

    // Humanoid rigs: all curves at the request's time into the values and the pose, the root
    // made relative to its ground projection, deltaX from the projected previous and current
    // roots, previousX and the previous feet, targetX for the match target, currentX the
    // identity; with m_LoopBlend the pose, roots, feet and target corrected over the cycle;
    // with m_Mirror all of it mirrored. Samplings run previous time, current time, target time.
    void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipSampleRequest& request, ClipEvalOutput& output,
                           ClipEvalScratch& scratch);
}
