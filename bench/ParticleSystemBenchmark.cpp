// Fitted particle curves (and, from ParticleModulesBenchmark.cpp, the modules' passes; from
// ParticleUpdateBenchmark.cpp, the system's step and the billboard writer):
// ParticleCurve::Evaluate on the fitted pieces (random between two curves, the costliest fitted
// mode) for 100,000 particles, against a plain loop that evaluates
// the same two cubics from local copies of their coefficients, in the same run. Both write
// through a restrict pointer, as a module's pass over the particle arrays does.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "bench/SideBySideCases.h"

#include <vector>

namespace
{
constexpr int kParticles = 100000;

struct Inputs
{
    std::vector<float> age, random, out;
    ParticleCurve curve;

    Inputs() : age(kParticles), random(kParticles), out(kParticles)
    {
        uint32_t state = 12345u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f;
        };
        for (int i = 0; i < kParticles; ++i)
        {
            age[i] = next();
            random[i] = next();
        }
        Keyframe keys[3] = {Keyframe(0.0f, 0.0f), Keyframe(0.3f, 2.0f), Keyframe(1.0f, 0.5f)};
        keys[0].outSlope = 4.0f;
        keys[2].inSlope = -1.0f;
        curve.maxCurve.Assign(keys, keys + 3);
        Keyframe low[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, -1.0f)};
        curve.minCurve.Assign(low, low + 2);
        curve.scale = 1.5f;
        curve.mode = kParticleCurveRandomBetweenCurves;
        TwoPieceCubic::Fit(curve.fittedMax, curve.maxCurve, curve.scale);
        TwoPieceCubic::Fit(curve.fittedMin, curve.minCurve, curve.scale);
        curve.fitted = 1;
    }
};

Inputs& Data()
{
    static Inputs inputs;
    return inputs;
}

void BM_FittedCurveEvaluate(benchmark::State& state)
{
    Inputs& in = Data();
    ParticleCurve& curve = in.curve;
    const float* age = in.age.data();
    const float* random = in.random.data();
    float* __restrict out = in.out.data();
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
            out[i] = curve.Evaluate(age[i], random[i]);
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

float PlainCubic(const float c0[4], const float c1[4], float split, float x)
{
    if (x <= split)
        return ((c0[0] * x + c0[1]) * x + c0[2]) * x + c0[3];
    const float u = x - split;
    return ((c1[0] * u + c1[1]) * u + c1[2]) * u + c1[3];
}

void BM_PlainCubicLoop(benchmark::State& state)
{
    Inputs& in = Data();
    float maxCoeff[2][4], minCoeff[2][4];
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k)
        {
            maxCoeff[p][k] = in.curve.fittedMax.coeff[p][k];
            minCoeff[p][k] = in.curve.fittedMin.coeff[p][k];
        }
    const float maxSplit = in.curve.fittedMax.split, minSplit = in.curve.fittedMin.split;
    const float* age = in.age.data();
    const float* random = in.random.data();
    float* __restrict out = in.out.data();
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            const float x = age[i], r = random[i];
            out[i] = r * PlainCubic(maxCoeff[0], maxCoeff[1], maxSplit, x) + (1.0f - r) * PlainCubic(minCoeff[0], minCoeff[1], minSplit, x);
        }
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
}

BENCHMARK(BM_FittedCurveEvaluate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCubicLoop)->Unit(benchmark::kMicrosecond);

// The module pairs' ratios (ParticleModulesBenchmark.cpp), the step's and the billboard
// writer's (ParticleUpdateBenchmark.cpp).
void ReportParticleModulePairs();
void ReportParticleUpdatePairs();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then every pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("fitted curve, random between two curves, 100,000 particles", {"ParticleCurve::Evaluate (fitted)", &BM_FittedCurveEvaluate},
                             {"plain two-piece cubic loop", &BM_PlainCubicLoop}, SideBySide::Goal::kAtMost, 1.1, SideBySide::kCaseCPU, "us CPU", 1e3);
    ReportParticleModulePairs();
    ReportParticleUpdatePairs();
    benchmark::Shutdown();
    return 0;
}
