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
}
