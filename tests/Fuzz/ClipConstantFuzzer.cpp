// Fuzz target: the check of a clip constant read from an animation clip's stored form, and a
// sample of what passes it: every clip whose constant the check lets through is copied into
// arrays of exactly the sizes its counts give (each its own heap block, so that the sanitizer
// sees any read or write past one) and sampled forwards, backwards and at its blocks, all
// curves at once and one by one, including the curves its index array names. Input: the
// object's stream.
//
// Whatever the bytes, a constant that passes samples inside its arrays; one that fails is kept
// and gives no runtime constant.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/torvane/ClipSampling.h"

#include <bit>
#include <cstdlib>
#include <memory>

namespace
{
// One heap block per allocation, exactly the size asked for.
class ExactAllocator : public torvane::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = nullptr;
        return posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? block : nullptr;
    }
    void Deallocate(void* block) override { std::free(block); }
    void NoteAllocation(size_t, size_t, size_t, const char*, const char*, int) override {}
};

// The clip with each array in a block of its own, exactly as long as its count.
struct ExactClip
{
    explicit ExactClip(const torvane::Clip& from)
    {
        const uint32_t words = from.m_StreamedClip.m_DataCount;
        streamWords.reset(new uint32_t[words != 0 ? words : 1]);
        for (uint32_t i = 0; i < words; ++i)
            streamWords[i] = from.m_StreamedClip.m_Data[i];
        clip.m_StreamedClip.m_DataCount = words;
        clip.m_StreamedClip.m_Data.Set(words != 0 ? streamWords.get() : nullptr);
        clip.m_StreamedClip.m_CurveCount = from.m_StreamedClip.m_CurveCount;

        const torvane::DenseClip& dense = from.m_DenseClip;
        samples.reset(new float[dense.m_SampleArrayCount != 0 ? dense.m_SampleArrayCount : 1]);
        for (uint32_t i = 0; i < dense.m_SampleArrayCount; ++i)
            samples[i] = dense.m_SampleArray[i];
        clip.m_DenseClip.m_FrameCount = dense.m_FrameCount;
        clip.m_DenseClip.m_CurveCount = dense.m_CurveCount;
        clip.m_DenseClip.m_SampleRate = dense.m_SampleRate;
        clip.m_DenseClip.m_BeginTime = dense.m_BeginTime;
        clip.m_DenseClip.m_SampleArrayCount = dense.m_SampleArrayCount;
        clip.m_DenseClip.m_SampleArray.Set(dense.m_SampleArrayCount != 0 ? samples.get() : nullptr);

        if (const torvane::ValueArrayConstant* source = from.m_Binding.Get())
        {
            values.reset(new torvane::ValueConstant[source->m_Count != 0 ? source->m_Count : 1]);
            for (uint32_t i = 0; i < source->m_Count; ++i)
                values[i] = source->m_ValueArray[i];
            binding.m_Count = source->m_Count;
            binding.m_ValueArray.Set(source->m_Count != 0 ? values.get() : nullptr);
            clip.m_Binding.Set(&binding);
        }
    }

    torvane::Clip clip;
    torvane::ValueArrayConstant binding;
    std::unique_ptr<uint32_t[]> streamWords;
    std::unique_ptr<float[]> samples;
    std::unique_ptr<torvane::ValueConstant[]> values;
};

AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
}

void Sample(const torvane::ClipMuscleConstant& constant)
{
    ExactClip exact(*constant.m_Clip);
    const torvane::Clip& clip = exact.clip;
    ExactAllocator allocator;
    torvane::ClipCache* cache = torvane::CreateClipCache(clip, allocator);
    torvane::ClipResult* result = torvane::CreateClipResult(clip, allocator);
    MIREL_FUZZ_CHECK(cache != nullptr && result != nullptr, "the records of a checked clip are made");

    float times[] = {-1.0f, 0.0f, 0.016f, 0.25f, 0.5f, 1.0f, 2.0f, 0.1f, 1e30f, -1e30f, 0.0f};
    if (torvane::IsStreamedClip(clip) && clip.m_StreamedClip.m_DataCount >= 1)
        times[7] = std::bit_cast<float>(clip.m_StreamedClip.m_Data[0]);   // exactly at the first block
    const uint32_t curves = torvane::IsStreamedClip(clip) ? clip.m_StreamedClip.m_CurveCount : clip.m_DenseClip.m_CurveCount;
    for (float time : times)
    {
        torvane::EvaluateClip(clip, time, *cache, *result);
        for (uint32_t curve = 0; curve < curves && curve < 64; ++curve)
            (void)torvane::EvaluateClipCurve(clip, time, *cache, curve);
        for (int32_t index : constant.m_IndexArray)
            if (index >= 0)
                (void)torvane::EvaluateClipCurve(clip, time, *cache, static_cast<uint32_t>(index));
    }
    torvane::DestroyClipCache(cache, allocator);
    torvane::DestroyClipResult(result, allocator);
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

    const torvane::ClipMuscleConstant* constant = clip->GetMuscleClip();
    MIREL_FUZZ_CHECK(constant != nullptr, "a read clip keeps its constant");
    const bool passed = torvane::FindClipConstantFault(*constant) == nullptr;
    const torvane::ClipMuscleConstant* runtime = clip->GetRuntimeClipConstant();
    MIREL_FUZZ_CHECK(passed || runtime == nullptr, "a constant that fails its check gives no runtime constant");
    if (runtime != nullptr)
        Sample(*runtime);
    DeleteObjectWithLabel(clip);
    return 0;
}
