// Math kernels against their scalar references, side by side in one run: 4x4 matrix products,
// vertex transforms and skinning. For each kernel it prints nanoseconds per matrix or vertex for
// the kernel, for the scalar reference built as scalar code, and for the same reference source
// left to the compiler's vectoriser, with the speed-up over each. The goal is 2x over scalar.
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/TransformVertexKernels.h"
#include "bench/MathBaselines.h"
#include "tests/Runtime/Math/KernelReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Best time per element over several repetitions, in nanoseconds.
double TimePerElement(const std::function<void()>& run, size_t elementsPerRun)
{
    using Clock = std::chrono::steady_clock;
    run(); // warm the caches
    double best = 1e30;
    for (int repetition = 0; repetition < 9; ++repetition)
    {
        const int kRuns = 100;
        const auto start = Clock::now();
        for (int i = 0; i < kRuns; ++i)
        {
            run();
            benchmark::ClobberMemory();
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns / (kRuns * static_cast<double>(elementsPerRun)));
    }
    return best;
}

void Report(const char* name, double kernel, double scalar, double vectorised)
{
    std::printf("%-48s %7.2f ns | scalar %7.2f ns %5.2fx | compiler-vectorised %7.2f ns %5.2fx%s\n", name, kernel, scalar,
                scalar / kernel, vectorised, vectorised / kernel, scalar / kernel >= 2.0 ? "" : "  BELOW 2x");
}

void BenchMatrices(reference::RandomFloats& random)
{
    const size_t count = 1024; // 3 x 64 KB: in L2
    std::vector<float> a(16 * count), b(16 * count), out(16 * count), base(16);
    random.Fill(a.data(), a.size());
    random.Fill(b.data(), b.size());
    random.Fill(base.data(), 16);

    const double scalar = TimePerElement([&] { scalar_baseline::MultiplyArray(a.data(), b.data(), out.data(), count); }, count);
    const double vectorised = TimePerElement([&] { vectorised_baseline::MultiplyArray(a.data(), b.data(), out.data(), count); }, count);
    const double single = TimePerElement([&] {
        for (size_t i = 0; i < count; ++i)
            MultiplyMatrices4x4Neon(&a[16 * i], &b[16 * i], &out[16 * i]);
    }, count);
    const double array = TimePerElement([&] { MultiplyMatrixArrayNeon(a.data(), b.data(), out.data(), count); }, count);
    Report("MultiplyMatrices4x4Neon (one call a matrix)", single, scalar, vectorised);
    Report("MultiplyMatrixArrayNeon", array, scalar, vectorised);

    Report("MultiplyMatrixArrayWithBaseNeon",
           TimePerElement([&] { MultiplyMatrixArrayWithBaseNeon(base.data(), a.data(), b.data(), out.data(), count); }, count),
           TimePerElement([&] { scalar_baseline::MultiplyArrayWithBase(base.data(), a.data(), b.data(), out.data(), count); }, count),
           TimePerElement([&] { vectorised_baseline::MultiplyArrayWithBase(base.data(), a.data(), b.data(), out.data(), count); }, count));
}

void BenchVertexTransforms(reference::RandomFloats& random)
{
    const size_t count = 4096;
    typedef void (*Baseline)(const float*, const float*, float*, size_t);
    struct Case
    {
        const char* name;
        TransformVerticesFunc kernel, vfp;
        Baseline scalar, vectorised;
        size_t stride, copyOffset, tangentOffset;
    } const cases[] = {
        {"TransformVerticesNeonPositionCopy0", TransformVerticesNeonPositionCopy0, TransformVerticesVfpPositionCopy0,
         scalar_baseline::TransformPositions, vectorised_baseline::TransformPositions, 12, 12, 12},
        {"TransformVerticesNeonPositionNormalCopy12", TransformVerticesNeonPositionNormalCopy12, TransformVerticesVfpPositionNormalCopy12,
         scalar_baseline::TransformPositionNormalCopy12, vectorised_baseline::TransformPositionNormalCopy12, 36, 24, 36},
        {"TransformVerticesNeonPositionNormalTangentCopy8", TransformVerticesNeonPositionNormalTangentCopy8,
         TransformVerticesVfpPositionNormalTangentCopy8, scalar_baseline::TransformPositionNormalTangentCopy8,
         vectorised_baseline::TransformPositionNormalTangentCopy8, 48, 24, 32},
    };
    float m[16];
    random.Fill(m, 16);
    for (const Case& c : cases)
    {
        // Packed output has the input's size for these layouts.
        std::vector<float> in(c.stride / 4 * count), out(c.stride / 4 * count);
        random.Fill(in.data(), in.size(), -10, 10);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(in.data());
        auto kernel = [&](TransformVerticesFunc f) {
            return [&, f] { f(base, base + c.stride * count, base + c.copyOffset, m, out.data(), c.stride, base + c.tangentOffset); };
        };
        auto baseline = [&](Baseline f) { return [&, f] { f(m, in.data(), out.data(), count); }; };
        const double neon = TimePerElement(kernel(c.kernel), count);
        Report(c.name, neon, TimePerElement(baseline(c.scalar), count), TimePerElement(baseline(c.vectorised), count));
        std::printf("  scalar Vfp form of the kernel: %.2f ns\n", TimePerElement(kernel(c.vfp), count));
    }
}

void BenchSkinning(reference::RandomFloats& random)
{
    const size_t count = 4096;
    const int bones = 32;
    std::vector<float> boneMatrices(16 * bones), in(6 * count), out(6 * count);
    random.Fill(boneMatrices.data(), boneMatrices.size());
    random.Fill(in.data(), in.size(), -10, 10);
    std::vector<BoneInfluence> influences(count);
    for (BoneInfluence& influence : influences)
        for (int i = 0; i < 4; ++i)
        {
            influence.weight[i] = random.Next(0, 0.5F);
            influence.boneIndex[i] = random.NextInt(0, bones - 1);
        }
    Report("SkinVerticesNeon4BonesPositionNormal",
           TimePerElement([&] {
               SkinVerticesNeon4BonesPositionNormal(boneMatrices.data(), in.data(), in.data() + 6 * count, influences.data(), out.data());
           }, count),
           TimePerElement([&] { scalar_baseline::Skin4BonesPositionNormal(boneMatrices.data(), in.data(), influences.data(), out.data(), count); }, count),
           TimePerElement([&] { vectorised_baseline::Skin4BonesPositionNormal(boneMatrices.data(), in.data(), influences.data(), out.data(), count); },
                          count));
}
} // namespace

int main()
{
    reference::RandomFloats random(1234);
    std::printf("Math kernels (SSE vector forms) against the scalar reference doing the same operations; goal 2x over scalar\n");
    BenchMatrices(random);
    BenchVertexTransforms(random);
    BenchSkinning(random);
    return 0;
}
