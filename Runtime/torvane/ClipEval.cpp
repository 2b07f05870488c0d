/*
 * Makes and destroys the two sets of records a clip is evaluated into. Each create function takes
 * the outer record first and nulls its links before it makes the inner ones, so a failed
 * allocation can be undone from a known state. Inner records are released before the record that
 * links to them, through the allocator the caller passes in, which has to be the one used for
 * creation.
 */
#include "Runtime/torvane/ClipEval.h"

#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipSampling.h"

#include <initializer_list>

namespace torvane
{
ClipEvalScratch* CreateClipEvalScratch(const ClipMuscleConstant& constant, bool withHumanPose, const SkeletonDefinition* skeleton,
                                       memory::Allocator& allocator)
{
    ClipEvalScratch* scratch = NewRecord<ClipEvalScratch>(allocator, 4);
    if (scratch == nullptr)
        return nullptr;
    *scratch = ClipEvalScratch {nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, 0};
    const Clip* clip = constant.m_Clip.Get();
    bool made = true;
    if (clip != nullptr)
    {
        // A constant without clip keeps a null cache and still counts as made; the evaluation
        // tests the link before sampling.
        scratch->m_Cache = CreateClipCache(*clip, allocator);
        made = scratch->m_Cache != nullptr;
    }
    if (made && skeleton != nullptr)
    {
        scratch->m_ReferenceRigPose = CreateRigPose(skeleton->m_Count, allocator);
        made = scratch->m_ReferenceRigPose != nullptr;
    }
    if (made && withHumanPose)
    {
        scratch->m_ReferencePose = NewRecord<HumanPose>(allocator, 16);
        made = scratch->m_ReferencePose != nullptr;
    }
    if (!made)
    {
        // Links not reached yet are still null here, so one destroy path serves a failure at each
        // step.
        DestroyClipEvalScratch(scratch, allocator);
        return nullptr;
    }
    return scratch;
}

void DestroyClipEvalScratch(ClipEvalScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    DestroyRigPose(scratch->m_ReferenceRigPose, allocator);
    DeleteRecord(scratch->m_ReferencePose, allocator);
    DestroyClipCache(scratch->m_Cache, allocator);
    DeleteRecord(scratch, allocator);
}

void InitClipEvalOutput(ClipEvalOutput& output)
{
    ResetHumanPose(output.m_Pose);
    for (xform* x : {&output.m_DeltaX, &output.m_CurrentX, &output.m_StartX, &output.m_StopX, &output.m_PreviousX, &output.m_PreviousLeftFootX,
                     &output.m_PreviousRightFootX, &output.m_TargetX})
        *x = kIdentityXform;
    output.m_NormalizedTime = 0.0f;
}

ClipEvalOutput* CreateClipEvalOutput(const ClipMuscleConstant& constant, memory::Allocator& allocator)
{
    ClipEvalOutput* output = NewRecord<ClipEvalOutput>(allocator, 16);
    if (output == nullptr)
        return nullptr;
    InitClipEvalOutput(*output);
    // InitClipEvalOutput leaves this link alone so that it can reset an output already in use; a
    // new record therefore needs it nulled separately.
    output->m_Result = nullptr;
    if (const Clip* clip = constant.m_Clip.Get())
    {
        output->m_Result = CreateClipResult(*clip, allocator);
        if (output->m_Result == nullptr)
        {
            // m_Result is null at this point, so the record is all there is to give back.
            DeleteRecord(output, allocator);
            return nullptr;
        }
    }
    return output;
}

void DestroyClipEvalOutput(ClipEvalOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyClipResult(output->m_Result, allocator);
    DeleteRecord(output, allocator);
}
}
