// The game's byte streams in the runtime as the player starts it (GameTests.StreamBenchProbe):
// 10,000 mixed fields (byte, short, int, long, bool, short text) written with ByteWriter and read
// back with ByteReader, against the same big-endian bytes through the class library's
// BinaryWriter and BinaryReader with byte swapping, measured side by side in the same run; goal:
// the game's streams at most 1.5x the class library's CPU time. And 1 MiB of the transport's
// frames (GameTests.TransportBenchProbe) written scrambled and read back through its receive
// path against a plain copy of the same frames; goal: at most 3x. And one frame's 1,000 icon
// lookups through the game data cache (GameTests.IconCacheBenchProbe: GetOrRequestIcon hits)
// against a plain integer-keyed dictionary of the same entries; goal: at most 3x. Each pair in
// alternating rounds; prints the median ratios with their intervals and the verdicts.
#include "bench/GameProbeBench.h"

#include <cstdio>
#include <string>

namespace
{
const int kFields = 10000;
MonoMethod* g_Streams = nullptr;
MonoMethod* g_Binary = nullptr;
MonoMethod* g_FramesScrambled = nullptr;
MonoMethod* g_FramesPlain = nullptr;
MonoMethod* g_IconCache = nullptr;
MonoMethod* g_IconPlain = nullptr;

bool Start()
{
    if (PrepareGameProbe("StreamBenchProbe", {{"StreamsRoundTrip", &g_Streams}, {"BinaryRoundTrip", &g_Binary}}) != 1)
    {
        std::fprintf(stderr, "the two writers give different bytes, or the two readers different values\n");
        return false;
    }
    if (PrepareGameProbe("TransportBenchProbe", {{"Scrambled", &g_FramesScrambled}, {"Plain", &g_FramesPlain}}) != 1)
    {
        std::fprintf(stderr, "the transport's frames read back differently from the plain copy\n");
        return false;
    }
    if (PrepareGameProbe("IconCacheBenchProbe", {{"CacheFrame", &g_IconCache}, {"PlainFrame", &g_IconPlain}}) != 1)
    {
        std::fprintf(stderr, "the icon cache and the plain dictionary find different entries\n");
        return false;
    }
    return true;
}

void BM_ByteWriterAndReader(benchmark::State& state)
{
    RunGameProbe(state, g_Streams, kFields);
}

void BM_BinaryWriterAndReaderSwapped(benchmark::State& state)
{
    RunGameProbe(state, g_Binary, kFields);
}

// 1 MiB of frames written and read back: the transport's scrambled frames through its receive
// path, against a plain copy of the same frames.
void BM_TransportFramesScrambled(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_FramesScrambled);
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void BM_FramesPlainCopy(benchmark::State& state)
{
    for (auto _ : state)
        InvokeGameProbe(g_FramesPlain);
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}

// One frame's 1,000 icon lookups: the data cache's hits against a plain dictionary.
void BM_IconCacheHits(benchmark::State& state)
{
    RunGameProbe(state, g_IconCache, 1000);
}

void BM_PlainDictionaryLookups(benchmark::State& state)
{
    RunGameProbe(state, g_IconPlain, 1000);
}
}

BENCHMARK(BM_IconCacheHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDictionaryLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportFramesScrambled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramesPlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteWriterAndReader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BinaryWriterAndReaderSwapped)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    using SideBySide::Goal;
    CompareGameProbes((std::to_string(kFields) + " mixed fields written and read back").c_str(), g_Streams, g_Binary, Goal::kAtMost, 1.5,
                      "ByteWriter and ByteReader", "BinaryWriter and BinaryReader, swapped");
    CompareGameProbes("1 MiB of frames (1024 bodies of 1021 bytes) written and read back", g_FramesScrambled, g_FramesPlain, Goal::kAtMost, 3.0,
                      "scrambled, through the transport", "plain copy of the same frames", "us CPU per MiB");
    CompareGameProbes("1,000 icon lookups (one frame) over 200 entries", g_IconCache, g_IconPlain, Goal::kAtMost, 3.0,
                      "GameDataCache.GetOrRequestIcon hits", "Dictionary<int, ImageEntry> lookups");
    benchmark::Shutdown();
    return 0;
}
