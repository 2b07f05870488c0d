// The rummy table's hand in the runtime as the player starts it (GameTests.CardTableBenchProbe):
// 1,000 random drags over a full ten-card hand, each followed by the regrouping into runs and
// sets (ClearLooseGroups and Regroup), against the same drags each followed by SortHand alone,
// measured side by side in alternating rounds in the same run; goal: the regrouping at most 5x.
// Prints the median ratio with its interval and the verdict.
#include "bench/GameProbeBench.h"

#include <cstdio>

namespace
{
const int kDrags = 1000;
MonoMethod* g_Regroup = nullptr;
MonoMethod* g_Sort = nullptr;

void BM_RegroupAfterDrags(benchmark::State& state)
{
    RunGameProbe(state, g_Regroup, kDrags);
}

void BM_SortHandAfterDrags(benchmark::State& state)
{
    RunGameProbe(state, g_Sort, kDrags);
}
}

BENCHMARK(BM_RegroupAfterDrags)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortHandAfterDrags)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (PrepareGameProbe("CardTableBenchProbe", {{"RegroupDrags", &g_Regroup}, {"SortDrags", &g_Sort}}) != 1)
    {
        std::fprintf(stderr, "the regrouped hand lost a card or holds a group that is no meld\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareGameProbes("1,000 random drags over a ten-card hand", g_Regroup, g_Sort, SideBySide::Goal::kAtMost, 5.0, "ClearLooseGroups and Regroup",
                      "SortHand alone");
    benchmark::Shutdown();
    return 0;
}
