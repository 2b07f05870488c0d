#pragma once
// The per-animator records of one state machine: the memory that lasts from update to update
// (StateMachineRuntimeState, one StateRuntimeState per state), the output the layer evaluation
// reads (StateMachineResult: per motion set the weighted leaves of the source and destination
// state) and the scratch with each state's blend tree records. Built from a
// StateMachineDefinition (Records.h) through the caller's allocator; StateMachine.h fills them.
// Runtime records of one animator: one thread at a time.
#include "Runtime/torvane/Records.h"

#include <cstdint>

namespace torvane
{
    struct BlendTreeValues;
    struct BlendLeafList;
    struct BlendNodeWeights;
    struct FlatBlendTree;
    struct FlatTransition;

    // Filled by the controller evaluation before each update.
    struct StateMachineUpdateArgs
    {
        float m_DeltaTime = 0.0f;                   // seconds of this update
        const ValueSet* m_Values = nullptr;         // the controller's parameters
        uint8_t m_Request = 0;                      // sets the states' time to m_RequestedTime
        float m_RequestedTime = 0.0f;               // normalised
    };

    struct StateRuntimeState
    {
        float m_Time = 0.0f;                        // normalised
        float m_Duration = 0.0f;                    // seconds, at the last evaluation
    };

    struct StateMachineRuntimeState
    {
        uint32_t m_MotionSetCount;
        OffsetPtr<float> m_MotionSetWeights;        // written by every evaluation before it is read
        uint32_t m_StateCount;
        OffsetPtr<OffsetPtr<StateRuntimeState>> m_StateArray;
        OffsetPtr<const ValueArrayConstant> m_Values;   // the parameter layout; set before each evaluation
        uint32_t m_CurrentState;
        uint32_t m_NextState;
        uint32_t m_TransitionIndex;                 // see StateMachine.h
        float m_TransitionProgress;
        float m_TransitionDuration;
        float m_TransitionOffset;
        uint8_t m_Interrupted;                      // the running transition started during another
        uint8_t m_InTransition;
    };

    // The leaves of one state in one motion set. The three arrays hold the capacity the result
    // was made with.
    struct StateLeafEntry
    {
        uint32_t m_Count;
        uint32_t* m_LeafIndices;
        float* m_Weights;
        uint8_t* m_Reverse;
    };

    // One state's share of the result.
    struct StateOutput
    {
        StateLeafEntry* m_Leaves;                   // one per motion set
        float m_Time;                               // normalised
        float m_PreviousTime;
        uint8_t m_FootIK;
    };

    struct StateMachineResult
    {
        float m_TransitionWeight;
        StateOutput m_Source;
        StateOutput m_Destination;
        uint32_t m_MotionSetCount;
    };

    // Plain addresses, not OffsetPtr.
    struct StateScratch
    {
        uint32_t** m_Transitions;                   // one word per transition: its condition count
        BlendTreeValues** m_Values;                 // per motion set; null without a tree
        BlendLeafList** m_Leaves;
        BlendNodeWeights** m_Weights;
        uint32_t m_TransitionCount;
        uint32_t m_MotionSetCount;
        FlatBlendTree* m_Flat;                      // per motion set, its tree laid out flat where it can be; null when no set's can
        FlatTransition* m_FlatTransitions;          // per transition, laid out flat where it can be; null without transitions
        float m_Speed;                              // the state's, for the machine's flat update
        uint8_t m_FootIK;
    };

    struct StateMachineScratch
    {
        StateScratch** m_States;
        uint32_t m_StateCount;
        uint32_t** m_AnyStateTransitions;           // one word per any-state transition: its condition count
        uint32_t m_AnyStateTransitionCount;
        // Non-zero when every state's trees and transitions are laid out flat and the machine has
        // no any-state transitions: the motion set count of every state, and EvaluateStateMachine
        // takes its flat update, which never enters the general walk. 0: the general update.
        uint32_t m_FlatMotionSets;
    };

    // Builders take the allocator last and return null when an allocation fails, after giving
    // back what they took. Destroyers accept null and records their builder left partly made,
    // and free the linked blocks before the record.
    StateMachineRuntimeState* CreateStateMachineRuntimeState(const StateMachineDefinition& definition, memory::Allocator& allocator);
    void DestroyStateMachineRuntimeState(StateMachineRuntimeState* memory, memory::Allocator& allocator);
    // capacity leaves per motion set and half (0: null arrays).
    StateMachineResult* CreateStateMachineResult(const StateMachineDefinition& definition, uint32_t capacity, memory::Allocator& allocator);
    void DestroyStateMachineResult(StateMachineResult* output, memory::Allocator& allocator);
    StateMachineScratch* CreateStateMachineScratch(const StateMachineDefinition& definition, uint32_t capacity, memory::Allocator& allocator);
    void DestroyStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator);
    StateScratch* CreateStateScratch(const StateDefinition& state, uint32_t capacity, memory::Allocator& allocator);
    void DestroyStateScratch(StateScratch* scratch, memory::Allocator& allocator);

    // Defaults of the typed allocations: everything zero.
    template<>
    struct RecordDefaults<StateRuntimeState>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(StateRuntimeState& state) { state = StateRuntimeState {}; }
    };
    template<>
    struct RecordDefaults<StateMachineRuntimeState>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(StateMachineRuntimeState& memory)
        {
            memory.m_MotionSetCount = 0;
            memory.m_MotionSetWeights.Set(nullptr);
            memory.m_StateCount = 0;
            memory.m_StateArray.Set(nullptr);
            memory.m_Values.Set(nullptr);
            memory.m_CurrentState = memory.m_NextState = memory.m_TransitionIndex = 0;
            memory.m_TransitionProgress = memory.m_TransitionDuration = memory.m_TransitionOffset = 0.0f;
            memory.m_Interrupted = memory.m_InTransition = 0;
        }
    };
    template<>
    struct RecordDefaults<StateLeafEntry>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(StateLeafEntry& entry) { entry = StateLeafEntry {0, nullptr, nullptr, nullptr}; }
    };
    template<>
    struct RecordDefaults<StateMachineResult>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(StateMachineResult& output) { output = StateMachineResult {0.0f, {nullptr, 0.0f, 0.0f, 0}, {nullptr, 0.0f, 0.0f, 0}, 0}; }
    };
    template<>
    struct RecordDefaults<StateScratch>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(StateScratch& scratch) { scratch = StateScratch {nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0.0f, 0}; }
    };
    template<>
    struct RecordDefaults<StateMachineScratch>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(StateMachineScratch& scratch) { scratch = StateMachineScratch {nullptr, 0, nullptr, 0, 0}; }
    };
}
