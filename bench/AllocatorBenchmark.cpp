// Allocate-and-free pairs of 16 to 4096 bytes: the default label and a temporary label (the
// thread's stack allocator) against plain malloc/free, measured side by side in one run.
// Prints ns per pair and each label's ratio to malloc, decided in alternating rounds. The heap measured is a warm one, as in a
// running engine: 1,000 blocks of the same sizes stay live in it during the pairs of every case.
//
// The C library's allocator and the default allocators take no lock while the process has one
// thread. The last two cases repeat malloc and the default label with a second thread alive (as
// in the player, whose job workers and loading thread exist), where both take their locks; they
// run last, since a process never becomes single-threaded again.
#include "Runtime/Allocator/MemoryManager.h"
#include "bench/IdleThread.h"
#include "bench/SideBySideCases.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

    IdleThread g_IdleThread;

    void BM_MallocWithThread(benchmark::State& state)
    {
        g_IdleThread.Start();
        BM_Malloc(state);
    }

    void BM_DefaultLabelWithThread(benchmark::State& state)
    {
        g_IdleThread.Start();
        BM_DefaultLabel(state);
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
BENCHMARK(BM_MallocWithThread);
BENCHMARK(BM_DefaultLabelWithThread);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the goals in alternating rounds (bench/SideBySideCases.h); the
    // cases with a second thread come last.
    SideBySide::RunReferenceTable("^BM_(Malloc|DefaultLabel|TempLabel)$");
    using SideBySide::Case;
    const Case malloc {"malloc/free", &BM_Malloc};
    std::printf("\nalloc+free pair, 16-4096 bytes, side by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("default label against malloc", {"default label", &BM_DefaultLabel}, malloc, SideBySide::Goal::kAtMost, 1.5);
    SideBySide::CompareCases("malloc against the temporary label", malloc, {"temporary label", &BM_TempLabel}, SideBySide::Goal::kAtLeast, 5.0);

    SideBySide::RunReferenceTable("^BM_(MallocWithThread|DefaultLabelWithThread)$");
    std::printf("with a second thread alive (both take their locks):\n");
    SideBySide::CompareCases("default label against malloc, second thread", {"default label", &BM_DefaultLabelWithThread},
                             {"malloc/free", &BM_MallocWithThread}, SideBySide::Goal::kNone, 0.0);
    g_IdleThread.Stop();
    benchmark::Shutdown();
    return 0;
}
