// The game's resource packs in the player's engine (OpenGL ES 2.0 on a Mesa pbuffer, the runtime
// as the player starts it with the game's module and its probe module, the Data folder with the
// game's test packs), measured side by side in the same run (GameTests.PackBenchProbe):
// constructing AssetCache over a 2 MB pack (the resource loaded, its index read, the block
// copied and unscrambled) against a bare XOR pass plus copy over the same bytes; goal: at most 2x.
// Prints the ratio.
#include "bench/RatioReporter.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/ExportGenerated/PlayerEnginePbuffer.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>

namespace
{
MonoMethod* g_Construct = nullptr;
MonoMethod* g_XorAndCopy = nullptr;
int g_PackBytes = 0;

MonoMethod* ProbeMethod(MonoClass* probe, const char* name)
{
    MonoMethod* method = probe != nullptr ? mono_class_get_method_from_name(probe, name, 0) : nullptr;
    if (method == nullptr)
        std::fprintf(stderr, "GameTests.PackBenchProbe.%s is missing\n", name);
    return method;
}

bool Start()
{
    EnsureGameTestRuntime();
    const ::testing::AssertionResult started = StartPlayerEngineOnPbuffer<256, 256>();
    if (!started)
    {
        std::fprintf(stderr, "%s\n", started.message());
        return false;
    }
    MonoClass* probe = ProbeClass("PackBenchProbe");
    MonoMethod* prepare = ProbeMethod(probe, "Prepare");
    g_Construct = ProbeMethod(probe, "Construct");
    g_XorAndCopy = ProbeMethod(probe, "XorAndCopy");
    if (prepare == nullptr || g_Construct == nullptr || g_XorAndCopy == nullptr)
        return false;
    MonoObject* exception = nullptr;
    MonoObject* size = mono_runtime_invoke(prepare, nullptr, nullptr, &exception);
    g_PackBytes = exception == nullptr && size != nullptr ? *static_cast<int32_t*>(mono_object_unbox(size)) : -1;
    if (g_PackBytes <= 0)
    {
        std::fprintf(stderr, "the large test pack did not read whole\n");
        return false;
    }
    std::printf("the pack: %d bytes\n", g_PackBytes);
    return true;
}

void Invoke(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, nullptr, &exception));
}

void BM_ConstructPack(benchmark::State& state)
{
    for (auto _ : state)
        Invoke(g_Construct);
    state.SetBytesProcessed(state.iterations() * g_PackBytes);
}

void BM_XorAndCopy(benchmark::State& state)
{
    for (auto _ : state)
        Invoke(g_XorAndCopy);
    state.SetBytesProcessed(state.iterations() * g_PackBytes);
}
}

// Three repetitions each; the ratio takes the best of each (RatioReporter).
BENCHMARK(BM_ConstructPack)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_XorAndCopy)->Unit(benchmark::kMicrosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!Start())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double construct = reporter.cpuTime["BM_ConstructPack"], bare = reporter.cpuTime["BM_XorAndCopy"];
    if (construct > 0 && bare > 0)
    {
        std::printf("\nA %d-byte pack:\n", g_PackBytes);
        std::printf("  constructing AssetCache                  %10.1f us CPU\n", construct);
        std::printf("  XOR pass plus copy                       %10.1f us CPU\n", bare);
        std::printf("  ratio                                    %10.2fx (goal <= 2x)\n", construct / bare);
    }
    benchmark::Shutdown();
    return 0;
}
