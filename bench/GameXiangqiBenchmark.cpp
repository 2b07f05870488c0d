// The Xiangqi position in the runtime as the player starts it (GameTests.XiangqiBenchProbe): the
// count of move sequences of length 3 from the start position (79,666 leaves; GenerateMoves,
// MakeMove with its attack tests, UndoMakeMove at every node) against GenerateMoves alone at the
// same 81,631 positions, measured side by side in alternating rounds in the same run; goal: at
// most 4x. Also prints the bytes the collector saw allocated during one count (the move lists are
// made once: none per node). Prints the median ratio with its interval and the verdict.
#include "bench/GameProbeBench.h"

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

BENCHMARK(BM_XiangqiCountDepth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XiangqiGenerateOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareGameProbes("The depth-3 count from the start position", g_Count, g_Generate, SideBySide::Goal::kAtMost, 4.0, "count through MakeMove",
                      "move generation alone", "ms CPU", 1e6);
    benchmark::Shutdown();
    return 0;
}
