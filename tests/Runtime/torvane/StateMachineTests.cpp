/*
 * Builds small state machines in memory and checks which transitions fire, what may interrupt
 * them, and which times, weights and leaves come out. The condition tests evaluate one transition
 * directly, without running a machine. The others use a fixture that turns a description into a
 * definition, creates the state memory, result and scratch for it, and runs one update per step.
 * Parameters and state times are written before a step and keep their values until changed; the
 * state memory carries over from step to step, and the result holds what the latest step produced.
 * Most expected times are in normalised time, where 1 is one full length of the state.
 */
#include "Runtime/torvane/StateMachine.h"
#include "tests/Runtime/torvane/ControllerTestSupport.h"
#include "tests/Runtime/torvane/DefinitionBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace torvane;
using namespace TorvaneTest;

namespace
{
    // One state machine with its records, stepped update by update.
    struct Machine
    {
        // Members are initialised in the order of their declaration, not of this list. The
        // allocator and builder must stay declared first, then the parameters, because the
        // definition, layout, values and the three allocated objects are made from them.
        Machine(const StateMachineDesc& desc, std::vector<ParameterDesc> parameters = {}, uint32_t capacity = 4)
            : params(std::move(parameters)), definition(builder.StateMachine(desc)), layout(builder.Layout(params)),
              values(builder.Values(params)), memory(CreateStateMachineRuntimeState(*definition, allocator)),
              result(CreateStateMachineResult(*definition, capacity, allocator)), scratch(CreateStateMachineScratch(*definition, capacity, allocator))
        {
            // The update arguments carry the values but no layout, so the state memory has to be
            // given the layout before the first step for parameters to be found by ID.
            memory->m_Values.Set(layout);
        }
        ~Machine()
        {
            // Only the three objects made with the allocator are destroyed here; the definition,
            // layout and values came from the builder. The members, allocator included, are still
            // alive while this body runs.
            DestroyStateMachineScratch(scratch, allocator);
            DestroyStateMachineResult(result, allocator);
            DestroyStateMachineRuntimeState(memory, allocator);
        }

        // By default the state advances by the delta time. With a request, the given normalised
        // time is set instead.
        void Step(float deltaTime, bool request = false, float requestedTime = 0.0f)
        {
            const StateMachineUpdateArgs args {deltaTime, values, static_cast<uint8_t>(request ? 1 : 0), requestedTime};
            EvaluateStateMachine(*definition, args, *result, *memory, *scratch);
        }
        // The slot of a parameter in its type's array.
        uint32_t Slot(uint32_t id) const { return layout->m_ValueArray[FindValueIndexIn(id)].m_Index; }
        // The -1 for an unknown ID is not checked by the setters that index with it, so a test may
        // only set parameters it declared.
        int FindValueIndexIn(uint32_t id) const
        {
            for (uint32_t i = 0; i < layout->m_Count; ++i)
                if (layout->m_ValueArray[i].m_ID == id)
                    return static_cast<int>(i);
            return -1;
        }
        // Slots are counted separately for each type, so the setter must match the parameter's
        // declared type; otherwise it would write to another parameter's slot.
        void SetBool(uint32_t id, bool v) { values->m_BoolValues[Slot(id)] = v ? 1 : 0; }
        void SetFloat(uint32_t id, float v) { values->m_FloatValues[Slot(id)] = v; }
        // The reference is writable so that a test can place a state at a chosen time before
        // stepping, instead of running up to it.
        StateRuntimeState& State(uint32_t i) { return *memory->m_StateArray[i]; }
        float Weight(uint32_t set) const { return memory->m_MotionSetWeights[set]; }

        LoggingTorvaneAllocator allocator;
        DefinitionBuilder builder;
        std::vector<ParameterDesc> params;
        const StateMachineDefinition* definition;
        const ValueArrayConstant* layout;
        ValueSet* values;
        StateMachineRuntimeState* memory;
        StateMachineResult* result;
        StateMachineScratch* scratch;
    };

    // The condition reads a boolean that stays set, so the transition can fire in every update
    // until the test clears it. The duration is half of the source state's length.
    TransitionDesc On(uint32_t parameter, uint32_t destination, bool uninterruptible = false)
    {
        return TransitionDesc {.destination = destination, .duration = 0.5f, .uninterruptible = uninterruptible, .conditions = {If(parameter)}};
    }
}

// ---- Conditions -----------------------------------------------------------------------------

TEST(StateMachineConditions, ExitTimeFiresWhereTheTimeCrossesIt)
{
    struct Case
    {
        const char* name;
        float t0, t1, exitTime;
        bool fires;
        // How far the new time lies beyond the exit time, in normalised time. From 0.98 to 1.02 an
        // exit time of 0.99 was passed 0.03 ago, and one of 0.01, met at 1.01 after the wrap, 0.01
        // ago.
        float overshoot;
    } const cases[] = {
        {"0.85 to 0.95 crosses 0.9", 0.85f, 0.95f, 0.9f, true, 0.05f},
        {"wrapping 0.98 to 1.02 crosses 0.01", 0.98f, 1.02f, 0.01f, true, 0.01f},
        {"wrapping 0.98 to 1.02 crosses 0.99", 0.98f, 1.02f, 0.99f, true, 0.03f},
        {"wrapping 0.98 to 1.02 misses 0.05", 0.98f, 1.02f, 0.05f, false, 0.0f},
        {"an exit time equal to the new time is crossed", 0.5f, 0.6f, 0.6f, true, 0.0f},
        {"so is one equal to the new time after a wrap", 0.98f, 1.02f, std::fmod(1.02f, 1.0f), true, 0.0f},
        {"an exit time equal to the old time is not", 0.5f, 0.6f, 0.5f, false, 0.0f},
        {"0.1 to 0.2 misses 0.9", 0.1f, 0.2f, 0.9f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const StateMachineDefinition* machine =
            b.StateMachine({.states = {{.transitions = {{.destination = 0, .duration = 0.4f, .offset = 0.2f, .conditions = {ExitTime(c.exitTime)}}}}}});
        const TransitionDefinition& transition = *GetTransition(*machine, *machine->m_StateArray[0], 0);
        TransitionResult result {};
        // An exit time reads no parameter, so null values and a null layout are enough here. The
        // new time comes before the old one in the input.
        EvaluateTransitionConditions(transition, ConditionInput {nullptr, c.t1, 1.0f, c.t1, c.t0}, result, nullptr);
        EXPECT_EQ(c.fires, result.m_Fired);
        // Progress and destination time are checked only for a transition that fired.
        if (!c.fires)
            continue;
        // The overshoot is not lost: it becomes progress when divided by the duration, and it
        // moves the destination past its offset. An overshoot of 0.05 gives 0.05 / 0.4 = 0.125 and
        // 0.2 + 0.05 = 0.25.
        EXPECT_NEAR(c.overshoot / 0.4f, result.m_Progress, 1e-5f);
        EXPECT_NEAR(0.2f + c.overshoot, result.m_DestinationTime, 1e-5f);
        EXPECT_EQ(0.4f, result.m_Duration);
        EXPECT_EQ(0.2f, result.m_Offset);
    }
}

// If and if not take booleans, greater and less take numbers, equal and not equal take integers;
// any other pairing fails. A missing parameter must fail the condition and not count as false or
// 0, or else if not, less than 100 and not equal to 100 would pass.
TEST(StateMachineConditions, ParameterModesReadTheirTypeAndAMissingParameterFails)
{
    // The starting values are given as floats whatever the type, so the flag is true, the count 3
    // and the speed 0.25. The layout and values below must come from this same list for their
    // slots to agree.
    const std::vector<ParameterDesc> params = {{kFlag, kBoolType, 1.0f}, {kCount, kIntType, 3.0f}, {kSpeed, kFloatType, 0.25f}};
    struct Case
    {
        const char* name;
        std::vector<ConditionDesc> conditions;
        bool fires;
    } const cases[] = {
        {"if: a true boolean", {If(kFlag)}, true},
        {"if not: a true boolean", {Condition(kConditionIfNot, kFlag, 0)}, false},
        {"greater on a boolean never passes", {Condition(kConditionGreater, kFlag, 0.0f)}, false},
        {"greater on a boolean never passes, below it either", {Condition(kConditionGreater, kFlag, -5.0f)}, false},
        {"less on a boolean never passes", {Condition(kConditionLess, kFlag, 5.0f)}, false},
        {"greater on an integer as a float", {Condition(kConditionGreater, kCount, 2.5f)}, true},
        {"less on an integer as a float", {Condition(kConditionLess, kCount, 3.0f)}, false},
        {"greater on a float", {Condition(kConditionGreater, kSpeed, 0.2f)}, true},
        {"less on a float", {Condition(kConditionLess, kSpeed, 0.2f)}, false},
        {"equal: 3 equals 3.0", {Condition(kConditionEquals, kCount, 3.0f)}, true},
        {"equal: 3 is not 3.5", {Condition(kConditionEquals, kCount, 3.5f)}, false},
        {"not equal: 3 against 3.0", {Condition(kConditionNotEqual, kCount, 3.0f)}, false},
        {"not equal: 3 against 4.0", {Condition(kConditionNotEqual, kCount, 4.0f)}, true},
        {"equal on a float fails", {Condition(kConditionEquals, kSpeed, 0.25f)}, false},
        {"if on an integer fails", {If(kCount)}, false},
        {"a missing parameter fails: if", {If(99)}, false},
        {"a missing parameter fails: if not", {Condition(kConditionIfNot, 99, 0)}, false},
        {"a missing parameter fails: less", {Condition(kConditionLess, 99, 100.0f)}, false},
        {"a missing parameter fails: not equal", {Condition(kConditionNotEqual, 99, 100.0f)}, false},
        {"an unknown mode never passes", {Condition(8, kFlag, 0)}, false},
        {"mode 0 never passes", {Condition(0, kFlag, 0)}, false},
        {"no conditions: never", {}, false},
        {"all must pass", {If(kFlag), Condition(kConditionEquals, kCount, 3.0f)}, true},
        {"one failing stops it", {If(kFlag), Condition(kConditionEquals, kCount, 4.0f)}, false},
        {"one failing first stops it", {Condition(kConditionIfNot, kFlag, 0), If(kFlag)}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefinitionBuilder b;
        const ValueArrayConstant* layout = b.Layout(params);
        const ValueSet* values = b.Values(params);
        const StateMachineDefinition* machine = b.StateMachine({.states = {{.transitions = {{.destination = 0, .conditions = c.conditions}}}}});
        TransitionResult result {};
        // The times are fixed fillers, since none of these conditions is an exit time.
        EvaluateTransitionConditions(*GetTransition(*machine, *machine->m_StateArray[0], 0), ConditionInput {values, 0.5f, 1.0f, 0.5f, 0.4f},
                                     result, layout);
        EXPECT_EQ(c.fires, result.m_Fired);
    }
}

TEST(StateMachineConditions, GetTransitionReadsAnyStateIndicesFrom20000)
{
    DefinitionBuilder b;
    // The state has two transitions and the machine three any-state ones, so the last two checks
    // below ask for the first index past the end of each list and must get null.
    const StateMachineDefinition* machine = b.StateMachine(
        {.states = {{.transitions = {On(kGo, 0), On(kGo, 1)}}, {}}, .anyState = {On(kA0, 1), On(kA1, 1), On(kA2, 0)}});
    const StateDefinition& state = *machine->m_StateArray[0];
    EXPECT_EQ(machine->m_StateArray[0]->m_TransitionArray[1].Get(), GetTransition(*machine, state, 1));
    EXPECT_EQ(machine->m_AnyStateTransitionArray[2].Get(), GetTransition(*machine, state, kAnyStateTransitionBase + 2));
    EXPECT_EQ(nullptr, GetTransition(*machine, state, 2));
    EXPECT_EQ(nullptr, GetTransition(*machine, state, kAnyStateTransitionBase + 3));
}

// ---- Transitions ----------------------------------------------------------------------------

TEST(StateMachineTransitions, AnyStateTransitionsAreSearchedBeforeTheStates)
{
    // Both transitions wait for the same flag, so only the search order decides: state 2 shows
    // that the any-state one was found first, state 1 would mean the state's own.
    Machine m({.states = {{.trees = {SingleClip(0)}, .transitions = {On(kGo, 1)}}, {.trees = {SingleClip(1)}}, {.trees = {SingleClip(2)}}},
               .anyState = {On(kGo, 2)}},
              {{kGo, kBoolType, 1.0f}});
    m.Step(0.1f);
    ASSERT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(2u, m.memory->m_NextState);
    EXPECT_EQ(kAnyStateTransitionBase + 0, m.memory->m_TransitionIndex);
    // Starting from rest is not an interruption, so the flag stays clear.
    EXPECT_FALSE(m.memory->m_Interrupted);
}

TEST(StateMachineTransitions, OnlyHigherPriorityTransitionsInterrupt)
{
    // Every transition leads to a different state and hangs on its own flag. Among the any-state
    // transitions a lower index means a higher priority, and all of them rank above the state's
    // own.
    const StateMachineDesc desc {.states = {{.trees = {SingleClip(0)}, .transitions = {On(kGo, 4)}}, {.trees = {SingleClip(1)}}, {.trees = {SingleClip(2)}},
                                            {.trees = {SingleClip(3)}}, {.trees = {SingleClip(4)}}},
                                 .anyState = {On(kA0, 1), On(kA1, 2), On(kA2, 3)}};
    const std::vector<ParameterDesc> params = {{kA0, kBoolType}, {kA1, kBoolType}, {kA2, kBoolType}, {kGo, kBoolType}};
    struct Case
    {
        const char* name;
        bool uninterruptible;
        uint32_t raise;                 // raised in the second update
        uint32_t transitionIndex;       // after it
        bool interrupted;
    } const cases[] = {
        {"any-state 0 interrupts any-state 2", false, kA0, kAnyStateTransitionBase + 0, true},
        {"any-state 1 interrupts any-state 2", false, kA1, kAnyStateTransitionBase + 1, true},
        {"a state transition cannot", false, kGo, kAnyStateTransitionBase + 2, false},
        {"an uninterruptible one is never interrupted", true, kA0, kAnyStateTransitionBase + 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The description is copied because the next lines change it; a change to the shared one
        // would leak into later cases.
        StateMachineDesc d = desc;
        d.anyState[2].uninterruptible = c.uninterruptible;
        d.anyState[2].duration = 10.0f;   // still running in the second update
        Machine m(d, params);
        m.SetBool(kA2, true);
        m.Step(0.1f);
        ASSERT_TRUE(m.memory->m_InTransition);
        ASSERT_EQ(kAnyStateTransitionBase + 2, m.memory->m_TransitionIndex);
        EXPECT_EQ(c.uninterruptible, IsCurrentTransitionUninterruptible(*m.definition, *m.memory));
        // With its flag cleared, the running transition cannot fire afresh, so the raised flag
        // alone decides what happens next. A transition that has begun does not need its condition
        // to stay true.
        m.SetBool(kA2, false);
        m.SetBool(c.raise, true);
        m.Step(0.1f);
        EXPECT_TRUE(m.memory->m_InTransition);
        EXPECT_EQ(0u, m.memory->m_CurrentState);   // an interruption keeps the source
        EXPECT_EQ(c.transitionIndex, m.memory->m_TransitionIndex);
        EXPECT_EQ(c.interrupted, m.memory->m_Interrupted != 0);
    }
}

// For a running state transition, all any-state transitions and the state's own ones with a lower
// index may cut in. The test climbs through them: index 1, then 0, then any-state 0.
TEST(StateMachineTransitions, AStateTransitionIsInterruptedByAnyStateAndEarlierStateTransitions)
{
    Machine m({.states = {{.trees = {SingleClip(0)}, .transitions = {On(kA0, 1), On(kA1, 2)}}, {.trees = {SingleClip(1)}}, {.trees = {SingleClip(2)}},
                          {.trees = {SingleClip(3)}}},
               .anyState = {On(kA2, 3)}},
              {{kA0, kBoolType}, {kA1, kBoolType}, {kA2, kBoolType}});
    m.SetBool(kA1, true);
    // Steps of 0.01 s against a duration of 0.5 keep each transition far from its end, so a change
    // of index can only be an interruption.
    m.Step(0.01f);
    ASSERT_EQ(1u, m.memory->m_TransitionIndex);
    // The flag of transition 1 stays set, which shows that it does not hold its place against
    // transition 0.
    m.SetBool(kA0, true);
    m.Step(0.01f);
    EXPECT_EQ(0u, m.memory->m_TransitionIndex);
    EXPECT_EQ(1u, m.memory->m_NextState);
    m.SetBool(kA2, true);
    m.Step(0.01f);
    EXPECT_EQ(kAnyStateTransitionBase, m.memory->m_TransitionIndex);
    EXPECT_EQ(3u, m.memory->m_NextState);
}

TEST(StateMachineTransitions, AStartingTransitionKeepsItsProgressThenAdvancesAndEnds)
{
    // State 0 lasts 2 s: 0.2 s is 0.1 of normalised time. The transition lasts 0.5 of it (1 s).
    Machine m({.states = {{.trees = {SingleClip(7, 2.0f)},
                           .transitions = {{.destination = 1, .duration = 0.5f, .offset = 0.3f, .conditions = {ExitTime(0.9f)}}}},
                          {.trees = {SingleClip(8, 4.0f)}}}});
    // The step adds 0.2 / 2 = 0.1, taking the time from 0.85 to 0.95 and past the exit time by
    // 0.05.
    m.State(0).m_Time = 0.85f;
    m.Step(0.2f);
    ASSERT_TRUE(m.memory->m_InTransition);
    EXPECT_NEAR(0.1f, m.memory->m_TransitionProgress, 1e-5f);   // (0.95 - 0.9) / 0.5, not advanced
    EXPECT_NEAR(0.1f, m.result->m_TransitionWeight, 1e-5f);
    // The destination starts at offset + overshoot and runs in the same update.
    EXPECT_NEAR(0.35f + 0.2f / 4.0f, m.result->m_Destination.m_Time, 1e-5f);
    EXPECT_NEAR(0.35f, m.result->m_Destination.m_PreviousTime, 1e-5f);
    ASSERT_EQ(1u, m.result->m_Destination.m_Leaves[0].m_Count);
    EXPECT_EQ(1u, m.result->m_Destination.m_Leaves[0].m_LeafIndices[0]);   // the machine's second leaf
    EXPECT_EQ(1.0f, m.Weight(0)) << "both halves have leaves in set 0: the set keeps its weight";

    m.Step(0.5f);   // 0.5 / (0.5 * 2) = 0.5 more
    ASSERT_TRUE(m.memory->m_InTransition);
    EXPECT_NEAR(0.6f, m.memory->m_TransitionProgress, 1e-5f);
    EXPECT_NEAR(0.6f, m.result->m_TransitionWeight, 1e-5f);

    // Another 0.5 takes the progress from 0.6 past 1, so the transition ends in this update and
    // state 1 becomes the current one.
    m.Step(0.5f);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(1u, m.memory->m_CurrentState);
    EXPECT_EQ(0.0f, m.result->m_TransitionWeight);
    EXPECT_EQ(0.0f, m.memory->m_TransitionProgress);
    ASSERT_EQ(1u, m.result->m_Source.m_Leaves[0].m_Count);   // the destination half became the source
    EXPECT_EQ(1u, m.result->m_Source.m_Leaves[0].m_LeafIndices[0]);
    EXPECT_EQ(m.State(1).m_Time, m.result->m_Source.m_Time);
    // The freed half must read as empty, or leaves of the finished transition would still appear
    // to play.
    EXPECT_EQ(0u, m.result->m_Destination.m_Leaves[0].m_Count);
    // The two halves must keep separate leaf arrays after the change-over. If both pointed to one
    // array, the next transition would write its destination over the source.
    EXPECT_NE(m.result->m_Source.m_Leaves, m.result->m_Destination.m_Leaves);
}

TEST(StateMachineTransitions, MotionSetsOfOneHalfOnlyTakeTheTransitionWeight)
{
    // State 0 plays only in set 0, state 1 only in set 1; set 2 has no leaves in either.
    Machine m({.states = {{.trees = {SingleClip(0)}, .treeIndices = {0, -1, -1}, .transitions = {On(kGo, 1)}},
                          {.trees = {SingleClip(1)}, .treeIndices = {-1, 0, -1}}},
               .motionSets = 3},
              {{kGo, kBoolType, 1.0f}});
    // A step of no length starts the transition at progress 0, so the source's set still has full
    // weight and the destination's has none.
    m.Step(0.0f);
    EXPECT_EQ(1.0f, m.Weight(0));
    EXPECT_EQ(0.0f, m.Weight(1));
    m.Step(0.2f);   // state 0 lasts 1 s: 0.2 / (0.5 * 1) more progress
    ASSERT_TRUE(m.memory->m_InTransition);
    // The weight is taken from the result so that the sets are compared with what the machine
    // reported: set 0 fades out by exactly what set 1 gains.
    const float t = m.result->m_TransitionWeight;
    EXPECT_NEAR(0.4f, t, 1e-5f);
    EXPECT_NEAR(1.0f - t, m.Weight(0), 1e-6f);
    EXPECT_NEAR(t, m.Weight(1), 1e-6f);
    EXPECT_EQ(0.0f, m.Weight(2));
}

TEST(StateMachineStates, AStateWithoutDurationAdvancesByTheRawDeltaTimesItsSpeed)
{
    struct Case
    {
        const char* name;
        StateDesc state;
        float expected;
    } const cases[] = {
        {"no tree: duration 0, speed -2", StateDesc {.speed = -2.0f}, 0.1f + 0.3f * 2.0f},
        {"a 2 s clip at speed 0.5", StateDesc {.trees = {SingleClip(0, 2.0f)}, .speed = 0.5f}, 0.1f + 0.3f / 2.0f * 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Machine m({.states = {c.state}});
        m.State(0).m_Time = 0.1f;
        m.Step(0.3f);
        EXPECT_NEAR(c.expected, m.result->m_Source.m_Time, 1e-6f);
        EXPECT_NEAR(0.1f, m.result->m_Source.m_PreviousTime, 1e-6f);
        // The new time must also be stored in the state memory, since the next update goes on from
        // there.
        EXPECT_NEAR(c.expected, m.State(0).m_Time, 1e-6f);
    }
}

TEST(StateMachineStates, TheRequestSetsTimeAndPreviousTime)
{
    Machine m({.states = {{.trees = {SingleClip(0, 2.0f)}}}});
    m.State(0).m_Time = 0.7f;
    // The requested time replaces the stored 0.7 altogether. The previous time is worked back from
    // the request by this step's length, 0.4 / 2 = 0.2, which gives 0.05.
    m.Step(0.4f, true, 0.25f);
    EXPECT_EQ(0.25f, m.result->m_Source.m_Time);
    EXPECT_NEAR(0.25f - 0.2f, m.result->m_Source.m_PreviousTime, 1e-6f);
    EXPECT_EQ(0.25f, m.State(0).m_Time);
    EXPECT_EQ(2.0f, m.State(0).m_Duration);
}

TEST(StateMachineStates, BlendTreeLeavesGiveWeightsLeafIndicesAndReverseFlags)
{
    // Two states of three-clip 1D trees; the second's leaves come after the first's. A negative
    // clip duration and a negative speed each reverse the clip.
    TreeDesc reversedMiddle = Tree1D(kBlend, {0, 1, 2}, {30, 31, 32}, 2.0f);
    // Node 0 is the tree's root and the clips follow, so node 2 is the middle clip, at threshold
    // 1.
    reversedMiddle.nodes[2].duration = -2.0f;
    Machine m({.states = {{.trees = {Tree1D(kBlend, {0, 1, 2}, {20, 21, 22}, 1.0f)}, .transitions = {On(kGo, 1)}},
                          {.trees = {reversedMiddle}, .speed = -1.0f, .foot = true}}},
              {{kBlend, kFloatType, 0.25f}, {kGo, kBoolType, 1.0f}});
    // The blend value 0.25 lies between the thresholds 0 and 1, so those clips get 0.75 and 0.25,
    // and the third is left out of the list. The go flag is already set, so the transition starts
    // in this update too.
    m.Step(0.0f);
    const StateLeafEntry& source = m.result->m_Source.m_Leaves[0];
    ASSERT_EQ(2u, source.m_Count);
    EXPECT_EQ(0u, source.m_LeafIndices[0]);
    EXPECT_EQ(1u, source.m_LeafIndices[1]);
    EXPECT_FLOAT_EQ(0.75f, source.m_Weights[0]);
    EXPECT_FLOAT_EQ(0.25f, source.m_Weights[1]);
    EXPECT_EQ(0, source.m_Reverse[0]);
    EXPECT_EQ(0, m.result->m_Source.m_FootIK);
    EXPECT_FLOAT_EQ(1.0f, m.State(0).m_Duration);

    m.SetFloat(kBlend, 1.5f);
    // At 1.5 the clips at thresholds 1 and 2 get half each. A step of no length keeps the
    // transition from ending, so state 1 is still found in the destination half.
    m.Step(0.0f);
    const StateLeafEntry& destination = m.result->m_Destination.m_Leaves[0];
    ASSERT_EQ(2u, destination.m_Count);
    // Leaf indices run through the whole machine: the first state's three leaves come first, so
    // the second state's clip 1 is leaf 4.
    EXPECT_EQ(3u + 1u, destination.m_LeafIndices[0]);
    EXPECT_EQ(3u + 2u, destination.m_LeafIndices[1]);
    EXPECT_FLOAT_EQ(0.5f, destination.m_Weights[0]);
    EXPECT_EQ(0, destination.m_Reverse[0]) << "negative speed and negative duration cancel";
    EXPECT_EQ(1, destination.m_Reverse[1]) << "negative speed";
    EXPECT_EQ(1, m.result->m_Destination.m_FootIK);
    // The length uses the clips' magnitudes: 0.5 * 2 + 0.5 * 2 = 2. With the middle clip's sign
    // kept, the halves would cancel to 0.
    EXPECT_FLOAT_EQ(2.0f, m.State(1).m_Duration);
}

TEST(StateMachineStates, AMachineWithoutStatesWeightsEverySetZero)
{
    Machine m({.motionSets = 2});
    // The weights are set to something other than zero first, so the zeros below can only come
    // from the update.
    m.memory->m_MotionSetWeights[0] = m.memory->m_MotionSetWeights[1] = 0.5f;
    m.Step(0.1f);
    EXPECT_EQ(0.0f, m.Weight(0));
    EXPECT_EQ(0.0f, m.Weight(1));
    // Each motion set has its leaf entry even in a machine without states, and it must be empty.
    EXPECT_EQ(0u, m.result->m_Source.m_Leaves[0].m_Count);
}

TEST(StateMachineStates, ATransitionOfNoDurationEndsInTheUpdateItStarts)
{
    Machine m({.states = {{.trees = {SingleClip(0)}, .transitions = {{.destination = 1, .duration = 0.0f, .conditions = {ExitTime(0.5f)}}}},
                          {.trees = {SingleClip(1)}}}});
    // The clip lasts 1 s, so the step ends exactly on the exit time, which counts as crossed.
    m.State(0).m_Time = 0.4f;
    m.Step(0.1f);   // crosses exactly 0.5: an overshoot of 0 over a duration of 0
    // A plain 0 / 0 would give a progress of NaN, which no comparison with 1 finds to be complete,
    // so a duration of zero must count as finished at once.
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(1u, m.memory->m_CurrentState);
}
