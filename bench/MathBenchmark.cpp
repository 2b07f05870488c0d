// Math kernels against their scalar references, side by side in one run: 4x4 matrix products,
// vertex transforms and skinning. For each kernel it prints nanoseconds per matrix or vertex for
// the kernel, for the scalar reference built as scalar code, and for the same reference source
// left to the compiler's vectoriser, with the speed-up over each. The goals: 2x over scalar, and
// the real floor, the compiler's own vectorised loop of the same source: at least 1x over it (no
// slower than what the compiler makes of the plain loop).
// Each comparison runs in alternating rounds (bench/SideBySide.h): the speed-up is the median of
// the rounds' ratios scalar / kernel, with its interval, and the verdict is printed.
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/TransformVertexKernels.h"
#include "bench/MathBaselines.h"
#include "bench/SideBySide.h"
#include "tests/Runtime/Math/KernelReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kRounds = 31;
constexpr int kRunsPerRound = 20;

// One side of a round: kRunsPerRound runs, in nanoseconds per element.
std::function<double()> PerElement(const std::function<void()>& run, size_t elementsPerRun)
{
    return [run, elementsPerRun] {
        const double start = SideBySide::WallNanoseconds();
        for (int i = 0; i < kRunsPerRound; ++i)
        {
            run();
            benchmark::ClobberMemory();
        }
        return (SideBySide::WallNanoseconds() - start) / (kRunsPerRound * static_cast<double>(elementsPerRun));
    };
}

int g_BelowGoal = 0;
int g_BelowVectorised = 0;

// The kernel against the scalar reference and against the vectorised one, each with its goal.
void Report(const char* name, const std::function<void()>& kernel, const std::function<void()>& scalar,
            const std::function<void()>& vectorised, size_t elements)
{
    kernel();   // warm the caches
    scalar();
    vectorised();
    using SideBySide::Goal;
    const SideBySide::Result overScalar = SideBySide::Measure(kRounds, PerElement(scalar, elements), PerElement(kernel, elements));
    const SideBySide::Result overVectorised = SideBySide::Measure(kRounds, PerElement(vectorised, elements), PerElement(kernel, elements));
    std::string what = std::string(name) + ", speed-up over scalar";
    if (!SideBySide::Print(what.c_str(), overScalar, Goal::kAtLeast, 2.0, "scalar", "kernel", "ns"))
        ++g_BelowGoal;
    what = std::string(name) + ", speed-up over compiler-vectorised";
    if (!SideBySide::Print(what.c_str(), overVectorised, Goal::kAtLeast, 1.0, "vectorised", "kernel", "ns"))
        ++g_BelowVectorised;
}

void BenchMatrices(reference::RandomFloats& random)
{
    const size_t count = 1024; // 3 x 64 KB: in L2
    std::vector<float> a(16 * count), b(16 * count), out(16 * count), base(16);
    random.Fill(a.data(), a.size());
    random.Fill(b.data(), b.size());
    random.Fill(base.data(), 16);

    const auto scalar = [&] { scalar_baseline::MultiplyArray(a.data(), b.data(), out.data(), count); };
    const auto vectorised = [&] { vectorised_baseline::MultiplyArray(a.data(), b.data(), out.data(), count); };
    const auto single = [&] {
        for (size_t i = 0; i < count; ++i)
            MultiplyMatrices4x4Neon(&a[16 * i], &b[16 * i], &out[16 * i]);
    };
    const auto array = [&] { MultiplyMatrixArrayNeon(a.data(), b.data(), out.data(), count); };
    Report("MultiplyMatrices4x4Neon (one call a matrix)", single, scalar, vectorised, count);
    Report("MultiplyMatrixArrayNeon", array, scalar, vectorised, count);

    Report("MultiplyMatrixArrayWithBaseNeon", [&] { MultiplyMatrixArrayWithBaseNeon(base.data(), a.data(), b.data(), out.data(), count); },
           [&] { scalar_baseline::MultiplyArrayWithBase(base.data(), a.data(), b.data(), out.data(), count); },
           [&] { vectorised_baseline::MultiplyArrayWithBase(base.data(), a.data(), b.data(), out.data(), count); }, count);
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
        Report(c.name, kernel(c.kernel), baseline(c.scalar), baseline(c.vectorised), count);
        const std::string vfp = std::string(c.name) + ", speed-up over the kernel's scalar Vfp form";
        SideBySide::Print(vfp.c_str(), SideBySide::Measure(kRounds, PerElement(kernel(c.vfp), count), PerElement(kernel(c.kernel), count)),
                          SideBySide::Goal::kNone, 0.0, "Vfp form", "kernel", "ns");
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
           [&] { SkinVerticesNeon4BonesPositionNormal(boneMatrices.data(), in.data(), in.data() + 6 * count, influences.data(), out.data()); },
           [&] { scalar_baseline::Skin4BonesPositionNormal(boneMatrices.data(), in.data(), influences.data(), out.data(), count); },
           [&] { vectorised_baseline::Skin4BonesPositionNormal(boneMatrices.data(), in.data(), influences.data(), out.data(), count); }, count);
}
} // namespace

int main()
{
    reference::RandomFloats random(1234);
    std::printf("Math kernels (SSE vector forms) against the scalar reference doing the same operations; goals 2x over scalar, 1x over "
                "compiler-vectorised\n");
    BenchMatrices(random);
    BenchVertexTransforms(random);
    BenchSkinning(random);
    std::printf("goal: every kernel at least 2x its scalar reference in the median: %s\n", g_BelowGoal == 0 ? "met" : "NOT met");
    std::printf("goal: every kernel at least 1x the compiler-vectorised loop in the median: %s\n", g_BelowVectorised == 0 ? "met" : "NOT met");
    return 0;
}
