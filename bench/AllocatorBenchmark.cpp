// Allocate-and-free pairs of 16 to 4096 bytes: the default label and a temporary label (the
// thread's stack allocator) against plain malloc/free, measured side by side in one run.
// Prints ns per pair and each label's ratio to malloc. The heap measured is a warm one, as in a
// running engine: 1,000 blocks of the same sizes stay live in it during the pairs of every case.
#include "Runtime/Allocator/MemoryManager.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    const std::vector<size_t>& Sizes()
    {
        static const std::vector<size_t> sizes = [] {
            std::mt19937 random(42);
            std::vector<size_t> values(1024);
            for (size_t& v : values)
                v = 16 + random() % (4096 - 16 + 1);
            return values;
        }();
        return sizes;
    }

    constexpr int kLiveBlocks = 1000;

    void BM_Malloc(benchmark::State& state)
    {
        const std::vector<size_t>& sizes = Sizes();
        std::vector<void*> live;
        for (int i = 0; i < kLiveBlocks; ++i)
            live.push_back(std::malloc(sizes[i]));
        size_t i = 0;
        for (auto _ : state)
        {
            void* p = std::malloc(sizes[i++ & 1023]);
            benchmark::DoNotOptimize(p);
            std::free(p);
        }
        for (void* p : live)
            std::free(p);
    }

    void BM_DefaultLabel(benchmark::State& state)
    {
        const std::vector<size_t>& sizes = Sizes();
        std::vector<void*> live;
        for (int i = 0; i < kLiveBlocks; ++i)
            live.push_back(MallocWithLabel(sizes[i], kMemDefault, __FILE__, __LINE__));
        size_t i = 0;
        for (auto _ : state)
        {
            void* p = MallocWithLabel(sizes[i++ & 1023], kMemDefault, __FILE__, __LINE__);
            benchmark::DoNotOptimize(p);
            FreeWithLabel(p, kMemDefault);
        }
        for (void* p : live)
            FreeWithLabel(p, kMemDefault);
    }

    void BM_TempLabel(benchmark::State& state)
    {
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempSize);
        const std::vector<size_t>& sizes = Sizes();
        // The same warm heap as the other two cases (the stack allocator cannot hold 1,000 such
        // blocks; they stay live on the default label, as the engine's long-lived memory does).
        std::vector<void*> live;
        for (int i = 0; i < kLiveBlocks; ++i)
            live.push_back(MallocWithLabel(sizes[i], kMemDefault, __FILE__, __LINE__));
        size_t i = 0;
        for (auto _ : state)
        {
            void* p = MallocWithLabel(sizes[i++ & 1023], kMemDefaultTemp, __FILE__, __LINE__);
            benchmark::DoNotOptimize(p);
            FreeWithLabel(p, kMemDefaultTemp);
        }
        for (void* p : live)
            FreeWithLabel(p, kMemDefault);
        GetMemoryManager().ThreadCleanup();
    }
}

BENCHMARK(BM_Malloc);
BENCHMARK(BM_DefaultLabel);
BENCHMARK(BM_TempLabel);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double malloc = reporter.cpuTime["BM_Malloc"];
    const double def = reporter.cpuTime["BM_DefaultLabel"];
    const double temp = reporter.cpuTime["BM_TempLabel"];
    if (malloc > 0 && def > 0 && temp > 0)
    {
        std::printf("\nalloc+free pair, 16-4096 bytes:\n");
        std::printf("  malloc/free      %7.2f ns\n", malloc);
        std::printf("  default label    %7.2f ns  (%.2fx malloc; goal <= 1.5x)\n", def, def / malloc);
        std::printf("  temporary label  %7.2f ns  (malloc is %.2fx slower; goal >= 5x)\n", temp, malloc / temp);
    }
    benchmark::Shutdown();
    return 0;
}
