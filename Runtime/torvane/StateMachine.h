#pragma once
// One update of a state machine: the current state's time advances, its blend trees give the
// weighted leaves (clips) of each motion set, a transition whose conditions pass starts, a
// running transition advances and, at progress 1, ends in its destination state; per motion
// set the machine reports the weight it contributes with. The records are StateMachineRecords.h;
// nothing here allocates.
//
// Transition index: below kAnyStateTransitionBase the position in the current state's
// transition array; from it on kAnyStateTransitionBase plus the position in the any-state array.
// Priority: any-state transitions before the state's, lower positions before higher; a running
// transition can be interrupted only by one of higher priority, and never when it is
// uninterruptible.
#include "Runtime/torvane/StateMachineRecords.h"

#include <cstdint>

namespace torvane
{
    inline constexpr uint32_t kAnyStateTransitionBase = 20000;

    // What the conditions of a transition test.
    struct ConditionInput
    {
        const ValueSet* m_Values;                   // the controller's parameters
        float m_StateTime;
        float m_StateDuration;
        float m_Time;                               // the source state's normalised time, this update
        float m_PreviousTime;                       //   and the last one
    };

    struct TransitionResult
    {
        bool m_Fired;
        float m_Progress;                           // the starting progress
        float m_DestinationTime;                    // the destination state's starting time
        float m_Duration;
        float m_Offset;
    };

    // One update: delta time, parameters and request from input, the parameter layout from
    // memory.m_Values.
    void EvaluateStateMachine(const StateMachineDefinition& definition, const StateMachineUpdateArgs& input, StateMachineResult& output,
                              StateMachineRuntimeState& memory, StateMachineScratch& scratch);

    // Advances one state and fills one half of the output; duration receives the state's
    // duration (the weighted duration of its motion set 0).
    void EvaluateStateMotion(const ValueArrayConstant* layout, const StateDefinition& state, const StateMachineUpdateArgs& input,
                             float& duration, StateOutput& output, StateRuntimeState& stateMemory, StateScratch& stateScratch);

    // Appends each motion set's weighted leaves (weight times weight) to the output half and
    // returns the weighted duration of set 0 (0 when set 0 has no tree).
    float EvaluateStateBlendTrees(const StateDefinition& state, StateOutput& output, StateScratch& stateScratch,
                                  const ValueArrayConstant* layout, const StateMachineUpdateArgs& input, float weight);

    // Tests every condition of the transition (all must pass; none: it never fires).
    void EvaluateTransitionConditions(const TransitionDefinition& transition, const ConditionInput& input, TransitionResult& result,
                                      const ValueArrayConstant* layout);

    // The transition at a transition index from the state; null when there is none.
    const TransitionDefinition* GetTransition(const StateMachineDefinition& definition, const StateDefinition& state, uint32_t index);

    // The uninterruptible flag of the current transition, seen from the current state.
    bool IsCurrentTransitionUninterruptible(const StateMachineDefinition& definition, const StateMachineRuntimeState& memory);
}
