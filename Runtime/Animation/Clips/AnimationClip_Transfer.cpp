// The stored form of AnimationClip: its curve records, compressed rotation curves, events and
// clip constant, through the four transfer kinds.
#include "Runtime/Animation/Clips/AnimationClip.h"

#include "Runtime/Animation/AnimationCurveTransfer.h"
#include "Runtime/Animation/ClipMuscleConstantTransfer.h"
#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <vector>

// "Vector3Curve": "curve", "path".
template<>
struct SerializeTraits<AnimationClip::Vector3Curve> : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    static void Transfer(AnimationClip::Vector3Curve& record, TransferFunction& transfer)
    {
        transfer.Transfer(record.curve, "curve");
        transfer.Transfer(record.path, "path");
    }
};

// "FloatCurve": "curve", "attribute", "path", "classID", "script" ("PPtr<MonoScript>").
template<>
struct SerializeTraits<AnimationClip::FloatCurve> : SerializeTraitsDefaults
{
    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    static void Transfer(AnimationClip::FloatCurve& record, TransferFunction& transfer)
    {
        transfer.Transfer(record.curve, "curve");
        transfer.Transfer(record.attribute, "attribute");
        transfer.Transfer(record.path, "path");
        transfer.Transfer(record.classID, "classID");
        transfer.Transfer(record.script, "script");
    }
};

namespace
{
// What the memory form of a constant may add to its stored size on this machine (links are 16
// bytes here, not 8, and alignment pads the records): its fixed records whole, and some slack.
constexpr size_t kConstantMemoryOverhead = sizeof(torvane::ClipMuscleConstant) + sizeof(torvane::Clip) + sizeof(torvane::ValueArrayConstant) + 64;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        QuaternionCurves discardedRotations;
        std::vector<CompressedAnimationCurve> compressed;
        if (m_Compressed)
        {
            transfer.Transfer(discardedRotations, "m_RotationCurves");
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
            DecompressRotationCurves(compressed);
        }
        else
        {
            ForgetReadCompressedCurves();
            transfer.Transfer(m_RotationCurves, "m_RotationCurves");
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
        }
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        QuaternionCurves noRotations;
        std::vector<CompressedAnimationCurve> compressed;
        if (m_Compressed)
        {
            // Written back as read while the rotation curves are unchanged (exact), else
            // compressed from them: compressing what was decompressed would quantise the
            // times and rotations once more at every copy, so a copied clip would drift.
            if (m_ReadCompressedCurves != nullptr)
                compressed = *m_ReadCompressedCurves;
            else
                CompressRotationCurves(compressed);
            transfer.Transfer(noRotations, "m_RotationCurves");
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves");
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
        }
    }
    else
    {
        // Remapping (rotation curves hold no references) and the type tree: the lists as
        // declared, the compressed one as an empty temporary.
        QuaternionCurves noRotations;
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(m_Compressed && TransferFunction::kIsRemapPPtrTransfer ? noRotations : m_RotationCurves, "m_RotationCurves");
        transfer.Transfer(compressed, "m_CompressedRotationCurves");
    }
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        // Each read builds the constant afresh: a reread object does not pile constants up in
        // its chain. The stored size is reserved only as far as the object's remaining data can
        // describe (each stream byte at most one byte of the constant's arrays), so that a file
        // cannot make the player reserve any size it names.
        m_MuscleClip = nullptr;
        m_ClipAllocator.Release();
        if (m_MuscleClipSize != 0)
        {
            const size_t left = transfer.GetCachedReader().GetBytesLeftInWindow();
            const size_t describable = left > SIZE_MAX - kConstantMemoryOverhead ? SIZE_MAX : left + kConstantMemoryOverhead;
            const size_t wanted = size_t(m_MuscleClipSize) + kConstantMemoryOverhead;
            m_ClipAllocator.Reserve(std::min(wanted, describable));
        }
        torvane::memory::Allocator* previous = transfer.GetTorvaneAllocator();
        transfer.SetTorvaneAllocator(&m_ClipAllocator);
        if (EnsureMuscleClip() != nullptr)
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        transfer.SetTorvaneAllocator(previous);
        // Checked once here: sampling trusts the constant's counts and indices, so one that
        // names arrays or slots it does not hold is kept (and written back as read) but never
        // handed out for sampling.
        m_MuscleClipRejected = false;
        if (m_MuscleClip != nullptr)
            if (const char* fault = torvane::FindClipConstantFault(*m_MuscleClip))
            {
                m_MuscleClipRejected = true;
                ErrorString(FormatString("The clip constant of animation clip '%s' is damaged (%s); the clip is not sampled", GetName(), fault));
            }
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        if (EnsureMuscleClip() != nullptr)
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
    }
    else if constexpr (TransferFunction::kIsTypeTreeTransfer)
    {
        transfer.Transfer(ClipConstantTransfer::DefaultElement<torvane::ClipMuscleConstant>(), "m_MuscleClip");
    }
    // The constant holds no references: nothing to remap.
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed");
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves");
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves");
    transfer.Transfer(m_FloatCurves, "m_FloatCurves");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.TransferWithTypeString(m_MuscleClipSize, "m_MuscleClipSize", "UInt32");
    TransferMuscleClip(transfer);
    transfer.Transfer(m_Events, "m_Events");
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
