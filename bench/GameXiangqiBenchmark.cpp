// The Xiangqi position in the runtime as the player starts it (GameTests.XiangqiBenchProbe): the
// count of move sequences of length 3 from the start position (79,666 leaves; GenerateMoves,
// MakeMove with its attack tests, UndoMakeMove at every node) against GenerateMoves alone at the
// same 81,631 positions, measured side by side in the same run; goal: at most 4x. Also prints the
// bytes the collector saw allocated during one count (the move lists are made once: none per
// node). Prints the ratio.
#include "bench/GameProbeBench.h"
#include "bench/RatioReporter.h"

#include <cstdio>
#include <string>

namespace
{
MonoMethod* g_Count = nullptr;
MonoMethod* g_Generate = nullptr;
MonoMethod* g_Allocated = nullptr;

bool Start()
{
    if (PrepareGameProbe("XiangqiBenchProbe", {{"Count", &g_Count}, {"GenerateOnly", &g_Generate}, {"Allocated", &g_Allocated}}) != 1)
    {
        std::fprintf(stderr, "the count from the start position is not 79,666, or the positions not 81,631\n");
        return false;
    }
    MonoObject* exception = nullptr;
    MonoObject* allocated = mono_runtime_invoke(g_Allocated, nullptr, nullptr, &exception);
    if (allocated != nullptr && exception == nullptr)
        std::printf("bytes allocated during one count: %lld\n", static_cast<long long>(*static_cast<int64_t*>(mono_object_unbox(allocated))));
    return true;
}

void BM_XiangqiCountDepth3(benchmark::State& state)
{
    RunGameProbe(state, g_Count, 81631);
}

void BM_XiangqiGenerateOnly(benchmark::State& state)
{
    RunGameProbe(state, g_Generate, 81631);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_XiangqiCountDepth3)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_XiangqiGenerateOnly)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPair("The depth-3 count from the start position", {"BM_XiangqiCountDepth3", "count through MakeMove"},
                       {"BM_XiangqiGenerateOnly", "move generation alone"}, "<= 4x");
    benchmark::Shutdown();
    return 0;
}
