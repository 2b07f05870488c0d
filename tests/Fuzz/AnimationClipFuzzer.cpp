// Fuzz target: the stored form of an animation clip (curve records, compressed rotation curves,
// events, the clip constant and its arrays), then what the clip does with what it read: the
// after-load step, its range, sampling every curve in and around its range, a range copy, and
// its stream written and read again. Input: the object's stream.
//
// Whatever the bytes, the clip constant and every array it links to lie in the clip's own
// allocator, the range is ordered, and a clip written, read into a second clip and written
// again gives the same stream (for compressed clips, the same record counts: compression is
// lossy).
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/torvane/ClipConstant.h"

#include <cmath>

namespace
{
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
}

template<class Array>
void CheckInside(AnimationClip& clip, const Array* array, uint32_t count, const char* what)
{
    MIREL_FUZZ_CHECK(count == 0 || (array != nullptr && clip.GetClipAllocator().Contains(array) &&
                                    clip.GetClipAllocator().Contains(reinterpret_cast<const char*>(array + count) - 1)),
                     "%s (%u elements) lies outside the clip's allocator", what, count);
}

template<class Curve>
void Sample(Curve& curve, float begin, float end)
{
    if (curve.GetKeyCount() == 0)
        return;
    const float span = std::isfinite(end - begin) ? end - begin : 1.0f;
    for (int i = -1; i <= 5; ++i)
        (void)curve.EvaluateClamped(begin + span * static_cast<float>(i) * 0.25f);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnimationClip* clip = NewClip();
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data, data + size);
    ReadObjectFromVector(*clip, stream, 0);
    clip->AfterLoad(kAfterLoadFromDisk);

    const torvane::ClipMuscleConstant* constant = clip->GetMuscleClip();
    MIREL_FUZZ_CHECK(constant != nullptr, "a read clip has a constant");
    CheckInside(*clip, constant, 1, "the constant");
    CheckInside(*clip, constant->m_AdditionalCurveIndexArray.Get(), constant->m_AdditionalCurveIndexCount, "the additional curve indices");
    CheckInside(*clip, constant->m_ValueArrayDelta.Get(), constant->m_ValueArrayDeltaCount, "the value deltas");
    if (const torvane::Clip* inner = constant->m_Clip.Get())
    {
        CheckInside(*clip, inner, 1, "the clip");
        CheckInside(*clip, inner->m_StreamedClip.m_Data.Get(), inner->m_StreamedClip.m_DataCount, "the streamed data");
        CheckInside(*clip, inner->m_DenseClip.m_SampleArray.Get(), inner->m_DenseClip.m_SampleArrayCount, "the dense samples");
        if (const torvane::ValueArrayConstant* binding = inner->m_Binding.Get())
            CheckInside(*clip, binding->m_ValueArray.Get(), binding->m_Count, "the binding");
    }
    (void)clip->GetRuntimeClipConstant();

    const std::pair<float, float> range = clip->GetRange();
    MIREL_FUZZ_CHECK(!(range.first > range.second), "range (%g, %g)", range.first, range.second);
    for (QuaternionCurve& record : clip->GetRotationCurvesForEditing())
        Sample(record.curve, range.first, range.second);
    for (AnimationClip::Vector3Curve& record : clip->GetPositionCurvesForEditing())
        Sample(record.curve, range.first, range.second);
    for (AnimationClip::Vector3Curve& record : clip->GetScaleCurvesForEditing())
        Sample(record.curve, range.first, range.second);
    for (AnimationClip::FloatCurve& record : clip->GetFloatCurvesForEditing())
    {
        Sample(record.curve, range.first, range.second);
        (void)record.curve.Evaluate(range.second * 2.0f);
    }

    AnimationClip* part = NewClip();
    CopyClipRange(*clip, *part, range.first, 0.5f * (range.first + range.second), true);
    DeleteObjectWithLabel(part);

    dynamic_array<uint8_t> first(kMemDynamicArray), second(kMemDynamicArray);
    WriteObjectToVector(*clip, first, 0);
    AnimationClip* copy = NewClip();
    ReadObjectFromVector(*copy, first, 0);
    WriteObjectToVector(*copy, second, 0);
    if (!clip->GetCompressed())
        MIREL_FUZZ_CHECK(first.size() == second.size() && std::memcmp(first.data(), second.data(), first.size()) == 0,
                         "written again: %zu bytes, then %zu", first.size(), second.size());
    MIREL_FUZZ_CHECK(copy->GetRotationCurves().size() == clip->GetRotationCurves().size() &&
                         copy->GetFloatCurves().size() == clip->GetFloatCurves().size() && copy->GetEvents().size() == clip->GetEvents().size(),
                     "a written clip reads back with other record counts");
    DeleteObjectWithLabel(copy);
    DeleteObjectWithLabel(clip);
    return 0;
}
