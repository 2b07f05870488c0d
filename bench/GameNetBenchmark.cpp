// The game's byte streams in the runtime as the player starts it (GameTests.StreamBenchProbe):
// 10,000 mixed fields (byte, short, int, long, bool, short text) written with ByteWriter and read
// back with ByteReader, against the same big-endian bytes through the class library's
// BinaryWriter and BinaryReader with byte swapping, measured side by side in the same run; goal:
// the game's streams at most 1.5x the class library's CPU time. Prints the ratio.
#include "bench/GameProbeBench.h"
#include "bench/RatioReporter.h"

#include <cstdio>

namespace
{
const int kFields = 10000;
MonoMethod* g_Streams = nullptr;
MonoMethod* g_Binary = nullptr;

bool Start()
{
    MonoMethod* prepare = nullptr;
    if (!FindGameProbeMethods("StreamBenchProbe", {{"Prepare", &prepare}, {"StreamsRoundTrip", &g_Streams}, {"BinaryRoundTrip", &g_Binary}}))
        return false;
    if (InvokeGameProbeInt(prepare) != 1)
    {
        std::fprintf(stderr, "the two writers give different bytes, or the two readers different values\n");
        return false;
    }
    return true;
}

void BM_ByteWriterAndReader(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_Streams);
    state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_BinaryWriterAndReaderSwapped(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_Binary);
    state.SetItemsProcessed(state.iterations() * kFields);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_ByteWriterAndReader)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_BinaryWriterAndReaderSwapped)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.cpuTime["BM_ByteWriterAndReader"], library = reporter.cpuTime["BM_BinaryWriterAndReaderSwapped"];
    if (ours > 0 && library > 0)
    {
        std::printf("\n%d mixed fields written and read back:\n", kFields);
        std::printf("  ByteWriter and ByteReader                %10.1f us CPU\n", ours);
        std::printf("  BinaryWriter and BinaryReader, swapped   %10.1f us CPU\n", library);
        std::printf("  ratio                                    %10.2fx (goal <= 1.5x)\n", ours / library);
    }
    benchmark::Shutdown();
    return 0;
}
