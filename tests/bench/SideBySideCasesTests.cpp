/*
 * Checks how benchmark cases are picked by name, calibrated and turned into figures. Small case
 * functions leave what they saw in the file's globals, which the tests read after the runs. The
 * globals are shared between tests, so a test that checks the run list or the count of other runs
 * clears it first.
 */
#include "bench/SideBySideCases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the cases below saw: iterations per run, arguments.
std::vector<int64_t> g_RunIterations;
int64_t g_Argument = -1;
int g_OtherRuns = 0;

void CountingCase(benchmark::State& state)
{
    int64_t iterations = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(++iterations);
    g_RunIterations.push_back(iterations);
    // A negative argument, as the calibration test passes, leaves g_Argument as it was.
    if (state.range(0) >= 0)
        g_Argument = state.range(0);
}

void OtherCase(benchmark::State& state)
{
    ++g_OtherRuns;
    for (auto _ : state)
        benchmark::ClobberMemory();
}

void FailingCase(benchmark::State& state)
{
    // Skipping before the loop makes the loop body run zero times.
    state.SkipWithError("fails on purpose");
    for (auto _ : state)
        benchmark::ClobberMemory();
}

void SleepingCase(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(SideBySideCasesTest, ACaseRunsByItsWholeNameTakenLiterally)
{
    g_RunIterations.clear();
    g_OtherRuns = 0;
    const SideBySide::Case counting("counting", &CountingCase, {7});
    const SideBySide::Case other("other", &OtherCase, {1});
    // Names with characters a pattern would read otherwise, one the other's prefix.
    SideBySide::RegisterCase(counting, "literal a+b(c).*", [](benchmark::internal::Benchmark* b) { b->Iterations(3); });
    // Begins with the whole name that is run below, so a match on the beginning alone would also
    // run OtherCase and raise g_OtherRuns.
    SideBySide::RegisterCase(other, "literal a+b(c).*d", [](benchmark::internal::Benchmark* b) { b->Iterations(3); });
    SideBySide::RegisterCase(other, "literal aab(c)x", [](benchmark::internal::Benchmark* b) { b->Iterations(3); });
    benchmark::IterationCount iterations = 0;
    const SideBySide::Figures figures = SideBySide::RunRegisteredCase("literal a+b(c).*", &iterations);
    EXPECT_EQ(g_RunIterations, std::vector<int64_t>({3}));
    EXPECT_EQ(g_Argument, 7);
    EXPECT_EQ(g_OtherRuns, 0);
    EXPECT_EQ(iterations, 3);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_GT(figures[SideBySide::kCaseReal], 0.0);
}

TEST(SideBySideCasesTest, EveryMeasurementRunsTheCalibratedIterationCount)
{
    g_RunIterations.clear();
    const std::function<SideBySide::Figures()> side = SideBySide::CaseSide({"counting", &CountingCase, {-1}}, 0.01);
    ASSERT_FALSE(g_RunIterations.empty());   // the calibration's runs
    // CaseSide calibrates while it makes the function, before side is called; the last calibration
    // run has the count that the measurements must repeat.
    const int64_t calibrated = g_RunIterations.back();
    EXPECT_GT(calibrated, 1);
    g_RunIterations.clear();
    for (int i = 0; i < 3; ++i)
        side();
    EXPECT_EQ(g_RunIterations, std::vector<int64_t>(3, calibrated));
}

TEST(SideBySideCasesTest, FiguresAreNanosecondsPerIterationAndZeroForAFailedCase)
{
    const SideBySide::Figures sleeping = SideBySide::CaseSide({"sleeping", &SleepingCase, {}, true}, 0.01)();
    ASSERT_EQ(sleeping.size(), 2u);
    // One iteration sleeps at least 2 ms, which is 2,000,000 ns. A sleeping thread uses little CPU
    // time, so the CPU figure must stay below the real one.
    EXPECT_GE(sleeping[SideBySide::kCaseReal], 2e6);
    EXPECT_LT(sleeping[SideBySide::kCaseReal], 1e9);
    EXPECT_LT(sleeping[SideBySide::kCaseCPU], sleeping[SideBySide::kCaseReal]);

    const SideBySide::Figures failed = SideBySide::CaseSide({"failing", &FailingCase}, 0.01)();
    // A failed case still gives both figures, each 0, not an empty list.
    EXPECT_EQ(failed, SideBySide::Figures({0.0, 0.0}));
}
}
