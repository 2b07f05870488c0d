// Sampling clip constants of the data builder (read back from their stored form): 200 curves
// played at 60 frames a second for 10 seconds (600 samplings from the start), streamed against
// a hand-written loop that walks the same blocks and evaluates the same cubics, and dense against
// a plain lerp loop over the same frames. Printed by bench_animation_clips's main with the
// ratios (goal <= 1.5x each).
#include "bench/ClipSamplingBenchmark.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/torvane/ClipSampling.h"
#include "bench/SideBySideCases.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kCurves = 200;
constexpr int kSeconds = 10;
constexpr int kFramesPerSecond = 60;
constexpr int kSamplings = kSeconds * kFramesPerSecond;

// Allocations on malloc for the bench's caches and results.
class MallocAllocator : public torvane::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = nullptr;
        // posix_memalign accepts only alignments that are a power of two and a multiple of the
        // pointer size, so a request for 4 is raised to 8 on a 64-bit platform. A failed call
        // gives the caller null.
        return posix_memalign(&block, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? block : nullptr;
    }
    void Deallocate(void* block) override { std::free(block); }
    void NoteAllocation(size_t, size_t, size_t, const char*, const char*, int) override {}
};

// A clip as its file holds it, read back, with its cache and result.
struct BenchClip
{
    // Writes a freshly built clip to bytes and reads them into a second object, so the timed data
    // has the form that loading produces. constant comes out of clip, which has to stay alive
    // while it, the cache and the result are in use.
    explicit BenchClip(bool streamed)
    {
        AnimationClip* source = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        // The third value is 10 * 30 + 1 = 301: thirty steps a second make 300 intervals, and one
        // more closes the last.
        DataBuilder::FillSampledAnimationClip(*source, {"Bench", kCurves, kSeconds * 30 + 1, streamed, false});
        dynamic_array<uint8_t> stream(kMemDynamicArray);
        WriteObjectToVector(*source, stream, 0);
        DeleteObjectWithLabel(source);
        clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*clip, stream, 0);
        constant = clip->GetRuntimeClipConstant()->m_Clip.Get();
        cache = torvane::CreateClipCache(*constant, allocator);
        result = torvane::CreateClipResult(*constant, allocator);
    }

    MallocAllocator allocator;
    AnimationClip* clip;
    const torvane::Clip* constant;
    torvane::ClipCache* cache;
    torvane::ClipResult* result;
};

BenchClip& Streamed()
{
    // Built on the first call and kept for the rest of the process, so both benchmarks of a pair
    // read the same data. They fetch it ahead of the timed loop, which keeps building out of the
    // figures.
    static BenchClip* clip = new BenchClip(true);
    return *clip;
}
BenchClip& Dense()
{
    static BenchClip* clip = new BenchClip(false);
    return *clip;
}

// Divides a whole frame number instead of adding up 1/60, so rounding errors do not pile up: frame
// 90 gives 1.5 s.
float FrameTime(int frame) { return static_cast<float>(frame) / static_cast<float>(kFramesPerSecond); }

void BM_SampleStreamedClip(benchmark::State& state)
{
    BenchClip& bench = Streamed();
    for (auto _ : state)
    {
        for (int frame = 0; frame < kSamplings; ++frame)   // frame 0 restarts the stream
            torvane::EvaluateClip(*bench.constant, FrameTime(frame), *bench.cache, *bench.result);
        // Marks the values as used; otherwise the compiler could drop writes that nothing reads.
        benchmark::DoNotOptimize(bench.result->m_Values->m_FloatValues.Get());
        benchmark::ClobberMemory();
    }
}

// The same blocks and cubics, written out by hand: one segment per curve, the blocks before
// each time read once, then every curve's cubic.
void BM_HandWrittenStreamedLoop(benchmark::State& state)
{
    BenchClip& bench = Streamed();
    // The words form consecutive blocks: the bits of a float time, a key count, then five words
    // per key, namely the curve index and the coefficients c3, c2, c1, c0.
    const uint32_t* words = bench.constant->m_StreamedClip.m_Data.Get();
    const uint32_t count = bench.constant->m_StreamedClip.m_DataCount;
    struct Segment
    {
        float time, c3, c2, c1, c0;
    };
    std::vector<Segment> segments(kCurves);
    std::vector<float> values(kCurves);
    for (auto _ : state)
    {
        uint32_t position = 0;
        for (int frame = 0; frame < kSamplings; ++frame)
        {
            const float time = FrameTime(frame);
            // The length test comes first because it guards the read of the block's time. The
            // comparison is strict, so a block stamped exactly at time waits for the next
            // sampling.
            while (position + 2 <= count && std::bit_cast<float>(words[position]) < time)
            {
                const float blockTime = std::bit_cast<float>(words[position]);
                const uint32_t keys = words[position + 1];
                const uint32_t* key = words + position + 2;
                // Curves without a key in the block keep their earlier segment. key[0] indexes
                // segments unchecked and has to be below kCurves.
                for (uint32_t k = 0; k < keys; ++k, key += 5)
                    segments[key[0]] = Segment {blockTime, std::bit_cast<float>(key[1]), std::bit_cast<float>(key[2]), std::bit_cast<float>(key[3]),
                                                std::bit_cast<float>(key[4])};
                // Two header words plus five per key: a block of 3 keys spans 17 words.
                position += 2 + 5 * keys;
            }
            for (int c = 0; c < kCurves; ++c)
            {
                const Segment& s = segments[c];
                const float x = time - s.time;
                // Horner's scheme, with x counted from the segment's own start, so x = 0 gives c0.
                // With coefficients 0, 1, 2, 3 and x = 0.5 the value is (1 * 0.5 + 2) * 0.5 + 3 =
                // 4.25.
                values[c] = ((s.c3 * x + s.c2) * x + s.c1) * x + s.c0;
            }
            benchmark::DoNotOptimize(values.data());
        }
        benchmark::ClobberMemory();
    }
}

void BM_SampleDenseClip(benchmark::State& state)
{
    BenchClip& bench = Dense();
    for (auto _ : state)
    {
        for (int frame = 0; frame < kSamplings; ++frame)
            torvane::EvaluateClip(*bench.constant, FrameTime(frame), *bench.cache, *bench.result);
        benchmark::DoNotOptimize(bench.result->m_Values->m_FloatValues.Get());
        benchmark::ClobberMemory();
    }
}

// The same frames, lerped by a plain loop.
void BM_PlainLerpLoop(benchmark::State& state)
{
    BenchClip& bench = Dense();
    const torvane::DenseClip& dense = bench.constant->m_DenseClip;
    const float* samples = dense.m_SampleArray.Get();
    const int last = dense.m_FrameCount - 1;
    std::vector<float> values(kCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kSamplings; ++frame)
        {
            // The time in frames: from a begin time of 0 at 30 samples a second, 1/60 s gives u =
            // 0.5, hence k = 0 and f = 0.5. The cast below rounds down only while u is not
            // negative.
            const float u = (FrameTime(frame) - dense.m_BeginTime) * dense.m_SampleRate;
            const int k = static_cast<int>(u);
            const float f = u - static_cast<float>(k);
            // Samples lie in rows of kCurves, one row per frame. Both rows are clamped to the
            // last: with 301 frames, k = 300 makes a and b row 300, so the lerp returns its values
            // and stays inside the array.
            const float* a = samples + size_t(k < last ? k : last) * kCurves;
            const float* b = samples + size_t(k + 1 < last ? k + 1 : last) * kCurves;
            for (int c = 0; c < kCurves; ++c)
                values[c] = a[c] + (b[c] - a[c]) * f;
            benchmark::DoNotOptimize(values.data());
        }
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_SampleStreamedClip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenStreamedLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleDenseClip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLerpLoop)->Unit(benchmark::kMicrosecond);

void PrintClipSamplingFigures()
{
    using SideBySide::Case;
    std::printf("\nclip sampling, 200 curves at 60 fps for 10 s (600 samplings), side by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("streamed sampling", Case {"EvaluateClip, streamed", &BM_SampleStreamedClip},
                             Case {"hand-written block walk and cubics", &BM_HandWrittenStreamedLoop}, SideBySide::Goal::kAtMost, 1.5,
                             SideBySide::kCaseCPU, "us CPU", 1e3);
    SideBySide::CompareCases("dense sampling", Case {"EvaluateClip, dense", &BM_SampleDenseClip}, Case {"plain lerp loop", &BM_PlainLerpLoop},
                             SideBySide::Goal::kAtMost, 1.5, SideBySide::kCaseCPU, "us CPU", 1e3);
}
