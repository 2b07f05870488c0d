// Reading animation clips from their stored form: clips of the data builder (three rotation,
// one position, one scale and two float curves, events and a clip constant whose dense clip
// samples the float curves) with 1,000 and 100,000 keys per curve, each read into a new clip
// (made, read, deleted), against a plain copy of the same key bytes (every curve's keys and the
// dense samples, each into a new allocation of its own, then freed) in the same run. Prints the
// time per clip and the ratio (goal <= 1.5x), in alternating rounds. Then the clip sampling figures
// (ClipSamplingBenchmark.cpp).
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/torvane/ClipConstant.h"
#include "bench/ClipSamplingBenchmark.h"
#include "bench/SideBySideCases.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct StoredClip
{
    dynamic_array<uint8_t> stream;
    std::vector<std::vector<uint8_t>> keyBytes;   // each key array's bytes, as the stream holds them
};

StoredClip& Stored(int keys)
{
    static std::vector<std::pair<int, StoredClip*>> clips;
    for (auto& [count, clip] : clips)
        if (count == keys)
            return *clip;
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    const DataBuilder::AnimationClipDescription description = {"Bench", keys, false, 1};
    DataBuilder::FillAnimationClip(*clip, description);
    StoredClip* stored = new StoredClip;
    WriteObjectToVector(*clip, stored->stream, 0);
    auto add = [&](const void* data, size_t size) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        stored->keyBytes.emplace_back(bytes, bytes + size);
    };
    for (const QuaternionCurve& record : clip->GetRotationCurves())
        add(record.curve.GetKeys().data(), record.curve.GetKeys().size() * sizeof(AnimationCurveQuat::KeyframeType));
    for (const auto* list : {&clip->GetPositionCurves(), &clip->GetScaleCurves()})
        for (const AnimationClip::Vector3Curve& record : *list)
            add(record.curve.GetKeys().data(), record.curve.GetKeys().size() * sizeof(AnimationCurveVec3::KeyframeType));
    for (const AnimationClip::FloatCurve& record : clip->GetFloatCurves())
        add(record.curve.GetKeys().data(), record.curve.GetKeys().size() * sizeof(Keyframe));
    const torvane::DenseClip& dense = clip->GetMuscleClip()->m_Clip->m_DenseClip;
    add(dense.m_SampleArray.Get(), dense.m_SampleArrayCount * sizeof(float));
    DeleteObjectWithLabel(clip);
    clips.emplace_back(keys, stored);
    return *stored;
}

void BM_ReadClip(benchmark::State& state)
{
    const StoredClip& stored = Stored(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*clip, stored.stream, 0);
        benchmark::DoNotOptimize(clip->GetFloatCurves().data());
        DeleteObjectWithLabel(clip);
    }
}

void BM_CopyKeyBytes(benchmark::State& state)
{
    const StoredClip& stored = Stored(static_cast<int>(state.range(0)));
    std::vector<void*> copies(stored.keyBytes.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < stored.keyBytes.size(); ++i)
        {
            copies[i] = MIREL_MALLOC_ALIGNED(kMemDynamicArray, stored.keyBytes[i].size(), 16);
            std::memcpy(copies[i], stored.keyBytes[i].data(), stored.keyBytes[i].size());
        }
        benchmark::ClobberMemory();
        for (void* copy : copies)
            MIREL_FREE(kMemDynamicArray, copy);
    }
}
}

BENCHMARK(BM_ReadClip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyKeyBytes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializeEngine();
    benchmark::Initialize(&argc, argv);
    // The reference table, then each key count's pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    std::printf("\nReading a clip against copying its key bytes, side by side (us CPU per clip, median of the rounds' ratios [97%% interval]):\n");
    for (int keys : {1000, 100000})
    {
        char what[100];
        std::snprintf(what, sizeof(what), "%d keys per curve (%zu stream bytes)", keys, Stored(keys).stream.size());
        SideBySide::CompareCases(what, {"read", &BM_ReadClip, {keys}}, {"copy", &BM_CopyKeyBytes, {keys}}, SideBySide::Goal::kAtMost, 1.5,
                                 SideBySide::kCaseCPU, "us CPU", 1e3);
    }
    PrintClipSamplingFigures();
    benchmark::Shutdown();
    return 0;
}
