// A state's flat form (Internal/FlatState.h) against the general walk it stands in for: each
// machine runs three times from the same definition: as built (a machine whose every state is
// flat takes the flat update), with the machine's flat update turned off (each state's flat
// records used inside the general update), and with every flat record taken away (every state
// takes the general path, the reference), under the same changing parameters, and the three must
// report the same, bit for bit, update after update. Each case also states which states and
// transitions the builder laid out flat and whether the whole machine takes the flat update, so
// that every branch is known to run.
#include "Runtime/torvane/Internal/FlatState.h"
#include "Runtime/torvane/StateMachine.h"
#include "tests/Runtime/torvane/ControllerTestSupport.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace torvane;
using namespace TorvaneTest;

namespace
{
    // Which of the flat records a run keeps.
    enum class FlatUse
    {
        kAsBuilt,       // the machine's flat update where the builder chose it
        kStatesOnly,    // the general update, with the states' flat records
        kNone,          // the general update and walk throughout: the reference
    };

    // The records of one machine over a definition another also runs.
    struct FlatStateRun
    {
        FlatStateRun(const StateMachineDefinition& definition, const ValueArrayConstant* layout, uint32_t capacity, FlatUse use)
            : definition(definition), memory(CreateStateMachineRuntimeState(definition, allocator)),
              result(CreateStateMachineResult(definition, capacity, allocator)), scratch(CreateStateMachineScratch(definition, capacity, allocator))
        {
            memory->m_Values.Set(layout);
            if (use != FlatUse::kAsBuilt)
                scratch->m_FlatMotionSets = 0;
            for (uint32_t s = 0; s < scratch->m_StateCount; ++s)
            {
                StateScratch* state = scratch->m_States[s];
                kept.push_back({state != nullptr ? state->m_Flat : nullptr, state != nullptr ? state->m_FlatTransitions : nullptr});
                if (use == FlatUse::kNone && state != nullptr)
                    state->m_Flat = nullptr, state->m_FlatTransitions = nullptr;
            }
        }
        ~FlatStateRun()
        {
            for (uint32_t s = 0; s < scratch->m_StateCount; ++s)
                if (StateScratch* state = scratch->m_States[s])
                    state->m_Flat = kept[s].first, state->m_FlatTransitions = kept[s].second;
            DestroyStateMachineScratch(scratch, allocator);
            DestroyStateMachineResult(result, allocator);
            DestroyStateMachineRuntimeState(memory, allocator);
        }
        void Step(const StateMachineUpdateArgs& args) { EvaluateStateMachine(definition, args, *result, *memory, *scratch); }

        LoggingTorvaneAllocator allocator;
        const StateMachineDefinition& definition;
        StateMachineRuntimeState* memory;
        StateMachineResult* result;
        StateMachineScratch* scratch;
        std::vector<std::pair<FlatBlendTree*, FlatTransition*>> kept;
    };

    bool FlatSameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // The first difference of the two machines' reports and memories, or "".
    std::string FlatRunDifference(const FlatStateRun& flat, const FlatStateRun& general)
    {
        const StateMachineRuntimeState &a = *flat.memory, &b = *general.memory;
        if (a.m_CurrentState != b.m_CurrentState || a.m_NextState != b.m_NextState || a.m_InTransition != b.m_InTransition ||
            a.m_TransitionIndex != b.m_TransitionIndex || a.m_Interrupted != b.m_Interrupted)
            return "machine state";
        if (!FlatSameBits(a.m_TransitionProgress, b.m_TransitionProgress) || !FlatSameBits(a.m_TransitionDuration, b.m_TransitionDuration) ||
            !FlatSameBits(a.m_TransitionOffset, b.m_TransitionOffset))
            return "transition";
        for (uint32_t s = 0; s < a.m_StateCount; ++s)
            if (!FlatSameBits(a.m_StateArray[s]->m_Time, b.m_StateArray[s]->m_Time) || !FlatSameBits(a.m_StateArray[s]->m_Duration, b.m_StateArray[s]->m_Duration))
                return "time of state " + std::to_string(s);
        for (uint32_t i = 0; i < a.m_MotionSetCount; ++i)
            if (!FlatSameBits(a.m_MotionSetWeights[i], b.m_MotionSetWeights[i]))
                return "motion set weight " + std::to_string(i);
        const StateMachineResult &x = *flat.result, &y = *general.result;
        if (!FlatSameBits(x.m_TransitionWeight, y.m_TransitionWeight))
            return "transition weight";
        const std::pair<const StateOutput*, const StateOutput*> halves[] = {{&x.m_Source, &y.m_Source}, {&x.m_Destination, &y.m_Destination}};
        for (const auto& [p, q] : halves)
        {
            const std::string half = p == &x.m_Source ? "source" : "destination";
            if (!FlatSameBits(p->m_Time, q->m_Time) || !FlatSameBits(p->m_PreviousTime, q->m_PreviousTime) || p->m_FootIK != q->m_FootIK)
                return half + " time";
            for (uint32_t set = 0; set < x.m_MotionSetCount; ++set)
            {
                const StateLeafEntry &e = p->m_Leaves[set], &f = q->m_Leaves[set];
                if (e.m_Count != f.m_Count)
                    return half + " leaf count of set " + std::to_string(set);
                for (uint32_t k = 0; k < e.m_Count; ++k)
                    if (e.m_LeafIndices[k] != f.m_LeafIndices[k] || !FlatSameBits(e.m_Weights[k], f.m_Weights[k]) || e.m_Reverse[k] != f.m_Reverse[k])
                        return half + " leaf " + std::to_string(k) + " of set " + std::to_string(set);
            }
        }
        return "";
    }

    // Three leaves in a 1D blend, each of its own duration (one negative: played reversed).
    TreeDesc FlatThreeLeaves(uint32_t parameter, std::vector<float> thresholds, int32_t firstClip)
    {
        TreeDesc tree = Tree1D(parameter, std::move(thresholds), {firstClip, firstClip + 1, firstClip + 2});
        tree.nodes[1].duration = 0.7f;
        tree.nodes[2].duration = -1.3f;
        tree.nodes[3].duration = 2.1f;
        return tree;
    }

    // A tree the flat form does not take: a 1D blend of a leaf and a nested 1D blend.
    TreeDesc FlatNestedTree()
    {
        TreeDesc tree;
        tree.nodes.push_back(NodeDesc {.parameter = kSpeed, .children = {1, 2}, .thresholds = {0, 1}});
        tree.nodes.push_back(NodeDesc {.clip = 0, .duration = 0.9f});
        tree.nodes.push_back(NodeDesc {.parameter = kTurn, .children = {3, 4}, .thresholds = {-1, 1}});
        tree.nodes.push_back(NodeDesc {.clip = 1, .duration = 1.4f});
        tree.nodes.push_back(NodeDesc {.clip = 2, .duration = 0.6f});
        return tree;
    }

    // Two states cycling by transitions of the given conditions.
    StateMachineDesc FlatCycle(TreeDesc first, TreeDesc second, std::vector<ConditionDesc> conditions, std::vector<TransitionDesc> anyState = {})
    {
        StateMachineDesc desc;
        desc.states.push_back(StateDesc {.trees = {std::move(first)}, .transitions = {{.destination = 1, .duration = 0.3f, .offset = 0.1f, .conditions = conditions}}});
        desc.states.push_back(StateDesc {.trees = {std::move(second)}, .transitions = {{.destination = 0, .duration = 0.15f, .conditions = conditions}}});
        desc.anyState = std::move(anyState);
        return desc;
    }

    // State 0 leaves for state 2 at exit time 0.5 by a long transition (its second), and for
    // state 1 at 0.95 (its first), which interrupts the running one unless that one is
    // uninterruptible; states 1 and 2 return to state 0.
    StateMachineDesc FlatInterruptions(bool uninterruptible)
    {
        StateMachineDesc desc;
        desc.states.push_back(StateDesc {.trees = {FlatThreeLeaves(kSpeed, {0, 1, 2}, 0)},
                                         .transitions = {{.destination = 1, .duration = 0.3f, .conditions = {ExitTime(0.95f)}},
                                                         {.destination = 2, .duration = 1.5f, .offset = 0.2f, .uninterruptible = uninterruptible, .conditions = {ExitTime(0.5f)}}}});
        desc.states.push_back(StateDesc {.trees = {FlatThreeLeaves(kTurn, {-2, 0, 2}, 3)}, .transitions = {{.destination = 0, .duration = 0.2f, .conditions = {ExitTime(0.6f)}}}});
        desc.states.push_back(StateDesc {.trees = {FlatThreeLeaves(kSpeed, {0.5f, 1, 1.5f}, 6)}, .transitions = {{.destination = 0, .duration = 0.25f, .conditions = {ExitTime(0.4f)}}}});
        return desc;
    }

    struct FlatStateCase
    {
        const char* name;
        std::function<StateMachineDesc()> machine;
        std::function<void(const StateMachineDefinition&)> edit;   // changes the built definition, or null
        std::vector<bool> flatTrees;                                // per state: its set 0 laid out flat
        std::vector<bool> flatTransitions;                          // per state: its transition 0 laid out flat
        bool flatMachine;                                           // the whole machine takes the flat update
        uint32_t capacity = 4;
        bool transitions = true;                                    // the machine runs transitions
        bool interruptions = false;                                 // and a running one is interrupted
    };

    const std::vector<ParameterDesc> kFlatStateParameters = {{kFlag, kBoolType, 0}, {kSpeed, kFloatType, 0}, {kTurn, kFloatType, 0}, {kCount, kIntType, 0}};

    const FlatStateCase kFlatStateCases[] = {
        {"1D trees of whole thresholds and exit times", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)}); },
         nullptr, {true, true}, {true, true}, true},
        {"thresholds that need a division", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0.1f, 0.7f, 1.9f}, 0), FlatThreeLeaves(kTurn, {-1.3f, 0.3f, 0.35f}, 3), {ExitTime(0.6f), ExitTime(0.61f)}); },
         nullptr, {true, true}, {true, true}, true},
        {"equal neighbouring thresholds", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 1}, 0), FlatThreeLeaves(kSpeed, {0.5f, 0.5f, 1}, 3), {ExitTime(0.5f)}); },
         nullptr, {true, true}, {true, true}, true},
        {"a leaf list too short for the blend", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)}); },
         nullptr, {true, true}, {true, true}, true, 1},
        {"a nested tree and a single clip take the general walk", [] { return FlatCycle(FlatNestedTree(), SingleClip(3, 1.7f), {ExitTime(0.7f)}); },
         nullptr, {false, false}, {true, true}, false},
        {"a tree parameter the controller lacks reads 0",
         [] { return FlatCycle(FlatThreeLeaves(kAim, {-1, 0, 1}, 0), FlatThreeLeaves(kCount, {-1, 0.5f, 1}, 3), {ExitTime(0.9f)}); }, nullptr, {true, true}, {true, true}, true},
        {"a state played backwards", [] {
             StateMachineDesc desc = FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)});
             desc.states[1].speed = -0.5f;
             return desc;
         }, nullptr, {true, true}, {true, true}, true},
        {"clips out of the children's order take the general walk", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)}); },
         [](const StateMachineDefinition& definition) {
             // State 0's leaf entry lists its clips as 2, 0, 1: the walk's search finds fewer.
             uint32_t* clips = definition.m_StateArray[0]->m_LeafArray[0].m_ClipIDs.Get();
             clips[0] = 2, clips[1] = 0, clips[2] = 1;
         },
         {false, true}, {true, true}, false},
        {"a clip the leaf entry lacks", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)}); },
         [](const StateMachineDefinition& definition) { definition.m_StateArray[1]->m_LeafArray[0].m_ClipIDs.Get()[1] = 77; }, {true, true}, {true, true}, true},
        {"parameter conditions take the general test", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.3f), Condition(kConditionGreater, kTurn, 0.0f)}); },
         nullptr, {true, true}, {false, false}, false},
        {"a transition without conditions", [] { return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {}); },
         nullptr, {true, true}, {true, true}, true, 4, false},
        {"any-state transitions before the flat ones", [] {
             return FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.4f)},
                          {{.destination = 0, .duration = 0.2f, .conditions = {If(kFlag)}}, {.destination = 1, .duration = 0.0f, .conditions = {Condition(kConditionEquals, kCount, 3.0f)}}});
         }, nullptr, {true, true}, {true, true}, false, 4, true, true},
        {"an earlier transition interrupts a running one", [] { return FlatInterruptions(false); }, nullptr, {true, true, true}, {true, true, true}, true, 4, true, true},
        {"an uninterruptible transition runs to its end", [] { return FlatInterruptions(true); }, nullptr, {true, true, true}, {true, true, true}, true, 4, true, false},
        {"two motion sets", [] {
             StateMachineDesc desc = FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.7f)});
             desc.motionSets = 2;
             desc.states[0].trees.push_back(FlatThreeLeaves(kTurn, {-1, 0, 1}, 6));
             desc.states[1].trees.push_back(FlatThreeLeaves(kSpeed, {0.2f, 1.1f, 2.5f}, 9));
             return desc;
         }, nullptr, {true, true}, {true, true}, true},
        {"a motion set without a tree takes the general update", [] {
             StateMachineDesc desc = FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.7f)});
             desc.motionSets = 2;
             desc.states[0].trees.push_back(FlatThreeLeaves(kTurn, {-1, 0, 1}, 6));
             desc.states[1].treeIndices = {0, -1};
             return desc;
         }, nullptr, {true, true}, {true, true}, false},
        {"a state without transitions and one to a state the machine lacks", [] {
             StateMachineDesc desc = FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)});
             desc.states[0].transitions.insert(desc.states[0].transitions.begin(), TransitionDesc {.destination = 5, .conditions = {ExitTime(0.3f)}});
             desc.states[1].transitions.clear();
             return desc;
         }, nullptr, {true, true}, {true, false}, true},
        {"instant transitions and a state of speed 0", [] {
             StateMachineDesc desc = FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.5f)});
             desc.states[0].transitions[0].duration = 0.0f;
             desc.states[1].transitions[0].duration = 0.0f;
             desc.states[1].speed = 0.0f;
             desc.states[1].foot = true;
             return desc;
         }, nullptr, {true, true}, {true, true}, true},
        {"a default state the machine lacks", [] {
             StateMachineDesc desc = FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.8f)});
             desc.defaultState = 7;
             return desc;
         }, nullptr, {true, true}, {true, true}, true, 4, false},
    };
}

TEST(FlatStateMachine, TheFlatFormAndTheGeneralWalkReportTheSame)
{
    for (const FlatStateCase& c : kFlatStateCases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder builder;
        const StateMachineDefinition* definition = builder.StateMachine(c.machine());
        if (c.edit)
            c.edit(*definition);
        const ValueArrayConstant* layout = builder.Layout(kFlatStateParameters);
        ValueSet* values = builder.Values(kFlatStateParameters);
        FlatStateRun flat(*definition, layout, c.capacity, FlatUse::kAsBuilt), states(*definition, layout, c.capacity, FlatUse::kStatesOnly),
            general(*definition, layout, c.capacity, FlatUse::kNone);
        ASSERT_NE(nullptr, flat.scratch);
        ASSERT_NE(nullptr, states.scratch);
        ASSERT_NE(nullptr, general.scratch);
        EXPECT_EQ(c.flatMachine, flat.scratch->m_FlatMotionSets != 0) << "the machine's flat update";
        for (uint32_t s = 0; s < c.flatTrees.size(); ++s)
        {
            const StateScratch& state = *flat.scratch->m_States[s];
            EXPECT_EQ(c.flatTrees[s], state.m_Flat != nullptr && state.m_Flat[0].m_ChildCount != 0) << "tree of state " << s;
            EXPECT_EQ(c.flatTransitions[s], state.m_FlatTransitions != nullptr && state.m_FlatTransitions[0].m_Flat != 0) << "transition of state " << s;
        }
        int transitions = 0, interruptions = 0;
        for (int update = 0; update < 400; ++update)
        {
            // Parameters sweeping past every threshold, a flag and a count that change now and then.
            const float u = static_cast<float>(update);
            values->m_FloatValues[0] = 1.1f + 1.3f * std::sin(0.05f * u);
            values->m_FloatValues[1] = 2.4f * std::cos(0.031f * u);
            values->m_BoolValues[0] = update % 97 == 50 ? 1 : 0;
            values->m_IntValues[0] = update % 61 == 30 ? 3 : 0;
            const StateMachineUpdateArgs args {update % 3 == 0 ? 0.05f : 0.021f, values, static_cast<uint8_t>(update == 200 ? 1 : 0), 0.35f};
            const uint32_t before = flat.memory->m_CurrentState;
            flat.Step(args);
            states.Step(args);
            general.Step(args);
            transitions += flat.memory->m_InTransition != 0 || flat.memory->m_CurrentState != before ? 1 : 0;   // an instant one ends at once
            interruptions += flat.memory->m_Interrupted;
            ASSERT_EQ("", FlatRunDifference(flat, general)) << "as built, update " << update;
            ASSERT_EQ("", FlatRunDifference(states, general)) << "states' flat records only, update " << update;
        }
        EXPECT_EQ(c.transitions, transitions > 0) << "the machine ran transitions";
        EXPECT_EQ(c.interruptions, interruptions > 0) << "a running transition was interrupted";
    }
}

TEST(FlatStateMachine, ALayoutChangedBetweenUpdatesIsReadAfresh)
{
    // The flat form keeps the parameter slot of the layout it last saw; another layout, with the
    // parameter in another slot, is resolved again. Slot 0 holds 0.5, slot 1 holds 1.5.
    DefinitionBuilder builder;
    const StateMachineDefinition* definition = builder.StateMachine(FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kSpeed, {0, 1, 2}, 3), {ExitTime(0.9f)}));
    const std::vector<ParameterDesc> first = {{kSpeed, kFloatType, 0.5f}, {kTurn, kFloatType, 1.5f}};
    const std::vector<ParameterDesc> second = {{kTurn, kFloatType, 0.5f}, {kSpeed, kFloatType, 1.5f}};
    const ValueArrayConstant* firstLayout = builder.Layout(first);
    const ValueArrayConstant* secondLayout = builder.Layout(second);
    // The parameter twice: the first entry counts.
    const ValueArrayConstant* twiceLayout = builder.Layout({{kSpeed, kFloatType}, {kSpeed, kFloatType}});
    ValueSet* values = builder.Values(first);
    const ValueArrayConstant* layouts[] = {firstLayout, secondLayout, twiceLayout};
    FlatStateRun flat(*definition, firstLayout, 4, FlatUse::kAsBuilt), general(*definition, firstLayout, 4, FlatUse::kNone);
    ASSERT_NE(0u, flat.scratch->m_FlatMotionSets);
    for (int update = 0; update < 6; ++update)
    {
        SCOPED_TRACE(update);
        const ValueArrayConstant* layout = layouts[update % 3];
        flat.memory->m_Values.Set(layout);
        general.memory->m_Values.Set(layout);
        const StateMachineUpdateArgs args {0.01f, values, 0, 0.0f};
        flat.Step(args);
        general.Step(args);
        ASSERT_EQ("", FlatRunDifference(flat, general));
        // 0.5 blends clips 0 and 1, 1.5 clips 1 and 2.
        EXPECT_EQ(layout == secondLayout ? 1u : 0u, flat.result->m_Source.m_Leaves[0].m_LeafIndices[0]);
    }
}

TEST(FlatStateMachine, ARunningTransitionIndexThatNamesNoStateTransition)
{
    // Memory that says a transition is running whose index is not one of the current state's
    // (an any-state index, or one past the state's transitions): the flat update treats it as
    // the general one does, which lets none or all of the state's transitions interrupt.
    const uint32_t indices[] = {kAnyStateTransitionBase, kAnyStateTransitionBase + 3, 1, 7};
    for (const uint32_t index : indices)
    {
        SCOPED_TRACE(index);
        DefinitionBuilder builder;
        const StateMachineDefinition* definition =
            builder.StateMachine(FlatCycle(FlatThreeLeaves(kSpeed, {0, 1, 2}, 0), FlatThreeLeaves(kTurn, {-2, 0, 2}, 3), {ExitTime(0.3f)}));
        const ValueArrayConstant* layout = builder.Layout(kFlatStateParameters);
        ValueSet* values = builder.Values(kFlatStateParameters);
        FlatStateRun flat(*definition, layout, 4, FlatUse::kAsBuilt), general(*definition, layout, 4, FlatUse::kNone);
        ASSERT_NE(0u, flat.scratch->m_FlatMotionSets);
        for (FlatStateRun* run : {&flat, &general})
        {
            run->memory->m_InTransition = 1;
            run->memory->m_NextState = 1;
            run->memory->m_TransitionIndex = index;
            run->memory->m_TransitionDuration = 4.0f;
        }
        int interruptions = 0;
        for (int update = 0; update < 40; ++update)
        {
            const StateMachineUpdateArgs args {0.05f, values, 0, 0.0f};
            flat.Step(args);
            general.Step(args);
            interruptions += flat.memory->m_Interrupted;
            ASSERT_EQ("", FlatRunDifference(flat, general)) << "update " << update;
        }
        EXPECT_EQ(index < kAnyStateTransitionBase, interruptions > 0) << "the state's transition interrupted";
    }
}
