/*
 * Sets a clip constant to its defaults and checks a filled one before it is sampled. The check
 * goes from the constant to its clip, takes the stream first, then the dense samples, then the
 * index array and the binding that refer to their curves, and returns the text of the first
 * failure. The order matters: the later steps compare against curve counts that the earlier ones
 * have already measured against the data. Nothing here allocates, and the check changes nothing.
 */
#include "Runtime/torvane/ClipConstant.h"

namespace torvane
{
void ResetClipMuscleConstant(ClipMuscleConstant& constant)
{
    ResetHumanPose(constant.m_DeltaPose);
    constant.m_StartX = kIdentityXform;
    constant.m_LeftFootStartX = kIdentityXform;
    constant.m_RightFootStartX = kIdentityXform;
    constant.m_MotionStartX = kIdentityXform;
    constant.m_MotionStopX = kIdentityXform;
    constant.m_AverageSpeed = {0.0f, 0.0f, 0.0f, 0.0f};
    // Links are cleared, not freed: the records behind them stay with the allocator they came
    // from.
    constant.m_Clip.Set(nullptr);
    constant.m_StartTime = 0.0f;
    constant.m_StopTime = 1.0f;
    constant.m_OrientationOffsetY = 0.0f;
    constant.m_Level = 0.0f;
    constant.m_CycleOffset = 0.0f;
    constant.m_AverageAngularSpeed = 0.0f;
    // 0 is a valid curve index, so an empty slot has to hold -1; readers then use the slot's
    // default.
    for (int32_t& index : constant.m_IndexArray)
        index = -1;
    constant.m_AdditionalCurveIndexCount = 0;
    constant.m_AdditionalCurveIndexArray.Set(nullptr);
    constant.m_ValueArrayDeltaCount = 0;
    constant.m_ValueArrayDelta.Set(nullptr);
    constant.m_Mirror = false;
    constant.m_LoopBlend = false;
    constant.m_LoopBlendOrientation = false;
    constant.m_LoopBlendPositionY = false;
    constant.m_LoopBlendPositionXZ = false;
    constant.m_KeepOriginalOrientation = false;
    constant.m_KeepOriginalPositionY = true;
    constant.m_KeepOriginalPositionXZ = false;
    constant.m_HeightFromFeet = false;
}
}

namespace torvane
{
namespace
{
    const char* FindStreamFault(const StreamedClip& clip)
    {
        const uint32_t* words = clip.m_Data.Get();
        const uint32_t count = words != nullptr ? clip.m_DataCount : 0;
        if (clip.m_DataCount != 0 && words == nullptr)
            return "stream words missing";
        uint64_t keys = 0;
        uint32_t position = 0;
        while (position < count)
        {
            // A block is two header words, the second being its key count, followed by five words
            // per key. Both header words must be present before words[position + 1] is read.
            if (count - position < 2)
                return "stream block outside the data words";
            const uint32_t keyCount = words[position + 1];
            const uint32_t left = count - position - 2;
            // Dividing avoids the overflow keyCount * 5 could have. With 12 words and position 0,
            // left is 10, so 2 keys pass and 3 fail; the passing block moves position to 12, which
            // ends the walk.
            if (keyCount > left / 5)
                return "stream block outside the data words";
            const uint32_t* key = words + position + 2;
            for (uint32_t k = 0; k < keyCount; ++k, key += 5)
                if (key[0] >= clip.m_CurveCount)
                    return "stream key of a curve past the curve count";
            keys += keyCount;
            position += 2 + keyCount * 5;
        }
        if (clip.m_CurveCount > keys)
            return "more stream curves than stream keys";
        return nullptr;
    }

    const char* FindDenseFault(const DenseClip& clip)
    {
        if (clip.m_FrameCount < 0)
            return "negative dense frame count";
        if (clip.m_CurveCount != 0 && clip.m_FrameCount == 0)
            return "dense curves without frames";
        // Negative counts have already been refused, so the cast keeps the value. The product
        // needs 64 bits: 65536 frames of 65536 curves would wrap to 0 in 32.
        if (uint64_t(uint32_t(clip.m_FrameCount)) * clip.m_CurveCount > clip.m_SampleArrayCount)
            return "dense frames outside the samples";
        if (clip.m_SampleArrayCount != 0 && clip.m_SampleArray.IsNull())
            return "dense samples missing";
        return nullptr;
    }
}

const char* FindClipConstantFault(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return nullptr;
    if (const char* fault = FindStreamFault(clip->m_StreamedClip))
        return fault;
    if (const char* fault = FindDenseFault(clip->m_DenseClip))
        return fault;
    const uint64_t curves = uint64_t(clip->m_StreamedClip.m_CurveCount) + clip->m_DenseClip.m_CurveCount;
    for (int32_t index : constant.m_IndexArray)
        if (index < -1 || (index >= 0 && uint64_t(index) >= curves))
            return "curve index outside the curves";
    if (const ValueArrayConstant* binding = clip->m_Binding.Get())
    {
        const ValueConstant* values = binding->m_ValueArray.Get();
        if (binding->m_Count != 0 && values == nullptr)
            return "binding entries missing";
        uint64_t counts[kLastType + 1] = {};
        for (uint32_t i = 0; i < binding->m_Count; ++i)
            if (values[i].m_Type < kLastType)
                ++counts[values[i].m_Type];
        // Stream words decide the encoding: when there are any, the dense curve count plays no
        // part in this limit.
        const uint32_t sampled = clip->m_StreamedClip.m_DataCount != 0 ? clip->m_StreamedClip.m_CurveCount : clip->m_DenseClip.m_CurveCount;
        for (uint32_t i = 0; i < binding->m_Count; ++i)
        {
            const uint32_t type = values[i].m_Type;
            if (type != kVectorType && type != kFloatType && type != kIntType && type != kBoolType)
                continue;
            // A float entry has to pass both limits. With 3 float entries and 2 sampled curves,
            // m_Index 1 passes and 2 fails.
            if (values[i].m_Index >= counts[type] || (type == kFloatType && values[i].m_Index >= sampled))
                return "binding slot outside the value set";
        }
    }
    return nullptr;
}
}
