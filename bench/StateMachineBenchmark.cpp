// The animation library's state machine update, per animator per update: EvaluateStateMachine
// of a controller of 8 states, each a 1D blend tree of 3 clips, cycling through its states by
// exit-time transitions (so that a share of the updates run a transition), against a plain
// hand-written loop that computes the same leaf weights, leaf indices, times and transition
// weights from flat arrays, in the same run. The two are checked to agree before timing.
// Goal <= 1.5x.
//
// Measured 2026-12-20 on the shared 15-core machine under a load average of 11 to 17, six runs
// of the program before and after the states' flat records (each run: the best of three rounds
// of both sides; before and after interleaved), ns per update, library / loop = ratio:
//   before: 91.5/23.5 3.90x, 86.8/22.6 3.85x, 107.6/29.1 3.70x, 129.2/28.1 4.60x, 80.8/24.0 3.37x,
//           98.1/29.8 3.29x (min 3.29x, median 3.78x)
//   after:  48.8/25.0 1.95x, 56.0/24.8 2.25x, 64.2/33.7 1.90x, 48.5/23.2 2.09x, 63.5/38.8 1.63x,
//           63.6/37.8 1.68x (min 1.63x, median 1.93x)
// Then (the same day, load average 11 to 15) six runs of the program before and after the
// machine's flat update (a machine whose every state is flat takes one dedicated update, chosen
// when its scratch is built), before and after interleaved:
//   before: 53.6/26.3 2.04x, 56.2/35.4 1.59x, 60.4/31.4 1.92x, 43.4/22.3 1.94x, 42.4/23.7 1.79x,
//           50.9/23.7 2.15x (min 1.59x, median 1.93x)
//   after:  43.0/33.7 1.27x, 47.5/32.4 1.47x, 39.4/22.8 1.73x, 30.5/21.7 1.40x, 30.6/21.3 1.44x,
//           32.8/21.7 1.52x (min 1.27x, median 1.46x)
// At the goal by the median; single runs under load still pass it. What is left against the loop:
// its thresholds are constants its compiler folds, where the library reads them from the records.
#include "Runtime/torvane/StateMachine.h"
#include "bench/SideBySideCases.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace torvane;
using namespace TorvaneTest;

constexpr uint32_t kStates = 8;
constexpr uint32_t kClips = 3;
constexpr float kDelta = 1.0f / 60.0f;
constexpr float kParameter = 0.6f;
constexpr float kExitTime = 0.9f;
constexpr float kTransitionDuration = 0.2f;
const float kThresholds[kClips] = {0.0f, 1.0f, 2.0f};

float ClipDuration(uint32_t state, uint32_t clip) { return 0.8f + 0.1f * static_cast<float>(state) + 0.3f * static_cast<float>(clip); }

// ---- The library --------------------------------------------------------------------------

struct LibraryMachine
{
    LibraryMachine()
    {
        StateMachineDesc desc;
        for (uint32_t s = 0; s < kStates; ++s)
        {
            TreeDesc tree = Tree1D(kSpeed, {kThresholds[0], kThresholds[1], kThresholds[2]},
                                   {static_cast<int32_t>(s * kClips), static_cast<int32_t>(s * kClips + 1), static_cast<int32_t>(s * kClips + 2)});
            for (uint32_t c = 0; c < kClips; ++c)
                tree.nodes[c + 1].duration = ClipDuration(s, c);
            desc.states.push_back(StateDesc {.trees = {tree},
                                             .transitions = {{.destination = (s + 1) % kStates, .duration = kTransitionDuration, .conditions = {ExitTime(kExitTime)}}}});
        }
        definition = builder.StateMachine(desc);
        params = {{kSpeed, kFloatType, kParameter}};
        layout = builder.Layout(params);
        values = builder.Values(params);
        memory = CreateStateMachineRuntimeState(*definition, allocator);
        result = CreateStateMachineResult(*definition, 4, allocator);
        scratch = CreateStateMachineScratch(*definition, 4, allocator);
        if (memory == nullptr || result == nullptr || scratch == nullptr)
            std::abort();
        memory->m_Values.Set(layout);
    }
    ~LibraryMachine()
    {
        DestroyStateMachineScratch(scratch, allocator);
        DestroyStateMachineResult(result, allocator);
        DestroyStateMachineRuntimeState(memory, allocator);
    }
    void Update()
    {
        const StateMachineUpdateArgs args {kDelta, values, 0, 0.0f};
        EvaluateStateMachine(*definition, args, *result, *memory, *scratch);
    }

    CountingAllocator allocator;
    DefinitionBuilder builder;
    const StateMachineDefinition* definition;
    std::vector<ParameterDesc> params;
    const ValueArrayConstant* layout;
    ValueSet* values;
    StateMachineRuntimeState* memory;
    StateMachineResult* result;
    StateMachineScratch* scratch;
};

// ---- The plain loop -----------------------------------------------------------------------

struct PlainLeaves
{
    uint32_t count;
    uint32_t index[kClips];
    float weight[kClips];
    float time, previousTime;
};

struct PlainMachine
{
    float durations[kStates][kClips];
    float parameter = kParameter;
    float time[kStates] = {};
    uint32_t current = 0, next = 0;
    bool inTransition = false;
    float progress = 0.0f;
    float transitionWeight = 0.0f;
    PlainLeaves source {}, destination {};

    PlainMachine()
    {
        for (uint32_t s = 0; s < kStates; ++s)
            for (uint32_t c = 0; c < kClips; ++c)
                durations[s][c] = ClipDuration(s, c);
    }

    // The 1D weights of the state's three clips; returns the weighted duration.
    float Blend(uint32_t state, PlainLeaves& out) const
    {
        const float x = std::fmax(kThresholds[0], std::fmin(parameter, kThresholds[kClips - 1]));
        out.count = 0;
        float duration = 0.0f;
        for (uint32_t c = 0; c < kClips; ++c)
        {
            float w;
            if (x >= kThresholds[c])
                w = c + 1 == kClips ? 1.0f : (x > kThresholds[c + 1] ? 0.0f : (x - kThresholds[c + 1]) / (kThresholds[c] - kThresholds[c + 1]));
            else
                w = c == 0 ? 1.0f : (x < kThresholds[c - 1] ? 0.0f : (x - kThresholds[c - 1]) / (kThresholds[c] - kThresholds[c - 1]));
            if (w > 0.0f)
            {
                out.index[out.count] = state * kClips + c;
                out.weight[out.count++] = w;
                duration += durations[state][c] * w;
            }
        }
        return out.count == 0 ? 1.0f : duration;
    }

    float Advance(uint32_t state, PlainLeaves& out)
    {
        const float d = Blend(state, out);
        out.previousTime = time[state];
        out.time = time[state] + kDelta / d;
        time[state] = out.time;
        return d;
    }

    void Update()
    {
        transitionWeight = 0.0f;
        destination.count = 0;
        const float d = Advance(current, source);
        const bool was = inTransition;
        if (!inTransition)
        {
            const float p = std::fmod(source.previousTime, 1.0f), c = std::fmod(source.time, 1.0f);
            const bool wrapped = p > c;
            const float pw = wrapped ? p - 1.0f : p, cw = wrapped ? c + 1.0f : c;
            float f = -1.0f;
            if (pw < kExitTime && kExitTime <= c)
                f = c;
            else if (p < kExitTime && kExitTime <= cw)
                f = cw;
            if (f >= 0.0f)
            {
                inTransition = true;
                next = (current + 1) % kStates;
                progress = (f - kExitTime) / kTransitionDuration;
                time[next] = f - kExitTime;
            }
        }
        if (!inTransition)
            return;
        if (was)
            progress += kDelta / (kTransitionDuration * d);
        transitionWeight = std::fmin(std::fmax(progress, 0.0f), 1.0f);
        Advance(next, destination);
        if (progress >= 1.0f)
        {
            inTransition = false;
            progress = 0.0f;
            current = next;
            source = destination;
            destination.count = 0;
            transitionWeight = 0.0f;
        }
    }
};

bool Agree(const LibraryMachine& library, const PlainMachine& plain)
{
    const auto same = [](const StateOutput& a, const PlainLeaves& b) {
        if (a.m_Leaves[0].m_Count != b.count || a.m_Time != b.time || a.m_PreviousTime != b.previousTime)
            return false;
        for (uint32_t i = 0; i < b.count; ++i)
            if (a.m_Leaves[0].m_LeafIndices[i] != b.index[i] || a.m_Leaves[0].m_Weights[i] != b.weight[i])
                return false;
        return true;
    };
    return library.memory->m_CurrentState == plain.current && library.result->m_TransitionWeight == plain.transitionWeight &&
           same(library.result->m_Source, plain.source) && (plain.destination.count == 0 || same(library.result->m_Destination, plain.destination));
}

void BM_EvaluateStateMachine(benchmark::State& state)
{
    LibraryMachine machine;
    for (auto _ : state)
    {
        machine.Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainStateMachineLoop(benchmark::State& state)
{
    PlainMachine machine;
    for (auto _ : state)
    {
        machine.Update();
        benchmark::DoNotOptimize(machine);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
}

BENCHMARK(BM_EvaluateStateMachine)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainStateMachineLoop)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    {
        // The two compute the same over enough updates to pass through every state.
        LibraryMachine library;
        PlainMachine plain;
        int transitions = 0;
        for (int update = 0; update < 2000; ++update)
        {
            library.Update();
            plain.Update();
            transitions += plain.inTransition ? 1 : 0;
            if (!Agree(library, plain))
            {
                std::printf("the library and the plain loop disagree at update %d\n", update);
                return 1;
            }
        }
        std::printf("library and plain loop agree over 2000 updates (%d in a transition)\n", transitions);
    }
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("State machine update, 8 states of 3-clip 1D trees, per animator", Case {"EvaluateStateMachine", &BM_EvaluateStateMachine},
                             Case {"plain loop", &BM_PlainStateMachineLoop}, SideBySide::Goal::kAtMost, 1.5);
    benchmark::Shutdown();
    return 0;
}
