/*
 * Advances a layered animation state machine by one step. The current state's blend trees are
 * evaluated first, which yields its clip leaves, its duration and its new time; the transitions
 * are then tested against that step in time, and a running transition evaluates the destination
 * state as a second half of the result. Progress, state times, the current state and the motion
 * set weights persist in the runtime state, while the result is rebuilt on each update. Two routes
 * lead through this, a general one that walks the definition and a flat one over data prepared in
 * the scratch, and a change to the rules of one has to be made in the other as well.
 */
#include "Runtime/torvane/StateMachine.h"

#include "Runtime/torvane/BlendTree.h"
#include "Runtime/torvane/Internal/FlatState.h"
#include "Runtime/torvane/ValueSet.h"

#include <cmath>

namespace torvane
{
namespace
{
    // Null stands for an index past the end, a missing array or an empty entry, so callers need a
    // single test before they use the state.
    const StateDefinition* StateAt(const StateMachineDefinition& definition, uint32_t index)
    {
        if (index >= definition.m_StateCount || definition.m_StateArray.IsNull())
            return nullptr;
        return definition.m_StateArray[index].Get();
    }

    // Turns the negative index of a failed search into null, so that the result can be tested like
    // the other look-ups here.
    const ValueConstant* FindParameter(const ValueArrayConstant* layout, uint32_t id)
    {
        const int32_t found = FindValueIndex(layout, id);
        return found < 0 ? nullptr : &layout->m_ValueArray[found];
    }

    // The value of a parameter of the given type; false when its type differs or its slot lies
    // outside the set.
    bool ReadBool(const ValueConstant& entry, const ValueSet& values, bool& value)
    {
        // The type is compared before the slot because each type has its own value array and
        // count: slot 3 of the bools says nothing about slot 3 of the floats. On failure value is
        // left unwritten.
        if (entry.m_Type != kBoolType || entry.m_Index >= values.m_BoolCount)
            return false;
        value = values.m_BoolValues[entry.m_Index] != 0;
        return true;
    }
    bool ReadInt(const ValueConstant& entry, const ValueSet& values, int32_t& value)
    {
        if (entry.m_Type != kIntType || entry.m_Index >= values.m_IntCount)
            return false;
        value = values.m_IntValues[entry.m_Index];
        return true;
    }
    bool ReadNumber(const ValueConstant& entry, const ValueSet& values, float& value)
    {
        // An integer parameter is accepted as a number and converted, so the greater and less
        // conditions work on both types. An integer entry whose slot is out of range falls through
        // to the float test and fails there by its type.
        int32_t integer;
        if (ReadInt(entry, values, integer))
        {
            value = static_cast<float>(integer);
            return true;
        }
        if (entry.m_Type != kFloatType || entry.m_Index >= values.m_FloatCount)
            return false;
        value = values.m_FloatValues[entry.m_Index];
        return true;
    }

    // fmod(t, 1) without the libm call where the integer part fits: t - trunc(t) is exact in
    // floating point, so both give the same value (up to the sign of a zero, which no
    // comparison sees).
    inline float FractionOf(float t)
    {
        constexpr float kLimit = 9.0e15f;   // within int64_t; beyond 2^24 every float is whole
        // Written as a negated comparison so that NaN, for which every ordered comparison is
        // false, also takes the fmod branch. Converting NaN or a value outside int64_t to an
        // integer would be undefined behaviour.
        if (!(std::fabs(t) < kLimit))
            return std::fmod(t, 1.0f);   // also NaN and the infinities
        // The conversion truncates towards zero, so the fraction keeps the sign of t: 2.75 gives
        // 0.75 and -0.25 gives -0.25.
        return t - static_cast<float>(static_cast<int64_t>(t));
    }

    // Exit time e crossed between t0 and t1; overshoot receives f - e.
    inline bool CrossesExitTime(float t0, float t1, float e, float& overshoot)
    {
        // Only the fractions are compared, so an exit time of 0.75 is met in the first loop (0.7
        // to 0.8) and again in the fourth (3.7 to 3.8).
        const float p = FractionOf(t0), c = FractionOf(t1);
        // pw and cw are the two ends of the step moved by one loop. After a wrap the step is seen
        // once from the new loop (pw to c) and once from the old one (p to cw); without a wrap
        // both views are the same interval.
        float pw = p, cw = c;
        if (p > c)   // the time wrapped
        {
            pw = p - 1.0f;
            cw = c + 1.0f;
        }
        // The new loop's view. The start is excluded and the end included, so an exit time that
        // falls exactly on the border of two updates counts once: 0.25 to 0.5 crosses 0.5 with
        // overshoot 0, and the next step, starting at 0.5, does not.
        if (pw < e && e <= c)
        {
            overshoot = c - e;
            return true;
        }
        // The old loop's view. For a step from 0.9 to 1.1, p is 0.9, c is 0.1 and cw is 1.1: an
        // exit time of 0.95 is found here with overshoot 0.15, while 0.05 was already found above
        // with overshoot 0.05. An exit time of 1 is also reached through this view.
        if (p < e && e <= cw)
        {
            overshoot = cw - e;
            return true;
        }
        return false;
    }

    // Modes 1 to 4, 6 and 7: the parameter's value against the threshold.
    bool ParameterConditionPasses(const ConditionDefinition& condition, const ConditionInput& input, const ValueArrayConstant* layout)
    {
        // The range test relies on the numeric order of the mode constants. Without a value set no
        // parameter condition can pass, not even a negated one.
        if (condition.m_ConditionMode < kConditionIf || condition.m_ConditionMode > kConditionNotEqual || input.m_Values == nullptr)
            return false;
        const ValueConstant* entry = FindParameter(layout, condition.m_EventID);
        if (entry == nullptr)
            return false;
        const ValueSet& values = *input.m_Values;
        bool flag = false;
        int32_t integer = 0;
        float number = 0.0f;
        switch (condition.m_ConditionMode)
        {
        // A failed read fails the condition in both directions: a parameter that is missing or not
        // a bool satisfies neither the plain nor the negated test, instead of counting as false.
        case kConditionIf: return ReadBool(*entry, values, flag) && flag;
        case kConditionIfNot: return ReadBool(*entry, values, flag) && !flag;
        case kConditionGreater: return ReadNumber(*entry, values, number) && number > condition.m_Threshold;
        case kConditionLess: return ReadNumber(*entry, values, number) && number < condition.m_Threshold;
        // Equality is offered for integer parameters only; a float parameter fails both this case
        // and the next. The integer is converted to compare it with the float threshold.
        case kConditionEquals: return ReadInt(*entry, values, integer) && static_cast<float>(integer) == condition.m_Threshold;
        case kConditionNotEqual: return ReadInt(*entry, values, integer) && static_cast<float>(integer) != condition.m_Threshold;
        default: return false;
        }
    }

    // Besides the verdict, an exit time condition writes the start values of the transition into
    // result. With several of them the last one tested decides. Values written before a later
    // condition fails do no harm, as the caller drops the result when it has not fired.
    [[gnu::always_inline]] inline bool ConditionPasses(const ConditionDefinition& condition, const ConditionInput& input,
                                                       const ValueArrayConstant* layout, TransitionResult& result)
    {
        if (condition.m_ConditionMode != kConditionExitTime)
            return ParameterConditionPasses(condition, input, layout);
        float overshoot;
        // The overshoot is the part of the step that lies past the exit time. It is carried into
        // the transition so that the start does not depend on where the update borders fall.
        if (!CrossesExitTime(input.m_PreviousTime, input.m_Time, condition.m_ExitTime, overshoot))
            return false;
        // A transition of no duration is instant: its progress is 1, not a quotient by 0.
        result.m_Progress = result.m_Duration != 0.0f ? overshoot / result.m_Duration : 1.0f;
        // The destination has been playing since the exit time, so the overshoot is added to its
        // offset. With duration 0.25, offset 0.1 and overshoot 0.05 the progress starts at 0.2 and
        // the destination time at 0.15.
        result.m_DestinationTime = result.m_Offset + overshoot;
        return true;
    }

    // GetTransition, inline in the machine's update.
    inline const TransitionDefinition* TransitionAt(const StateMachineDefinition& definition, const StateDefinition& state, uint32_t index)
    {
        // One index covers two lists: values from kAnyStateTransitionBase upwards address the
        // machine's any-state transitions, lower ones the transitions of the given state. The same
        // number is stored in m_TransitionIndex, so it can only be resolved together with the
        // right state.
        if (index >= kAnyStateTransitionBase)
        {
            const uint32_t position = index - kAnyStateTransitionBase;
            if (position >= definition.m_AnyStateTransitionCount || definition.m_AnyStateTransitionArray.IsNull())
                return nullptr;
            return definition.m_AnyStateTransitionArray[position].Get();
        }
        if (index >= state.m_TransitionCount || state.m_TransitionArray.IsNull())
            return nullptr;
        return state.m_TransitionArray[index].Get();
    }

    // EvaluateTransitionConditions, inline in the machine's update.
    [[gnu::always_inline]] inline void TestConditions(const TransitionDefinition& transition, const ConditionInput& input, TransitionResult& result,
                                                      const ValueArrayConstant* layout)
    {
        // A transition without conditions does not fire; otherwise it starts as fired and each
        // condition may take that back.
        result.m_Fired = transition.m_ConditionCount != 0;
        // These defaults have to be in place before the loop: exit time conditions read m_Duration
        // and m_Offset from the result, and a transition fired by parameters alone starts with
        // them at progress 0.
        result.m_Progress = 0.0f;
        result.m_DestinationTime = transition.m_TransitionOffset;
        result.m_Duration = transition.m_TransitionDuration;
        result.m_Offset = transition.m_TransitionOffset;
        const OffsetPtr<ConditionDefinition>* conditions = transition.m_ConditionArray.Get();
        // The conditions are joined by a logical and, and the loop stops at the first that fails.
        // A missing array or a null entry counts as a failed condition.
        for (uint32_t i = 0; result.m_Fired && i < transition.m_ConditionCount; ++i)
        {
            const ConditionDefinition* condition = conditions != nullptr ? conditions[i].Get() : nullptr;
            result.m_Fired = condition != nullptr && ConditionPasses(*condition, input, layout, result);
        }
    }

    // Tries the transition at index; on firing it becomes the machine's current transition.
    [[gnu::noinline]] bool TryTransition(const StateMachineDefinition& definition, const StateDefinition& state, uint32_t index, const ConditionInput& input,
                       StateMachineRuntimeState& memory, bool wasInTransition)
    {
        const TransitionDefinition* transition = TransitionAt(definition, state, index);
        if (transition == nullptr)
            return false;
        TransitionResult result;
        TestConditions(*transition, input, result, memory.m_Values.Get());
        // The destination is checked against the runtime state's count before anything is written,
        // as it indexes m_StateArray below. A transition that is refused leaves the memory as it
        // was.
        if (!result.m_Fired || transition->m_DestinationState >= memory.m_StateCount)
            return false;
        memory.m_InTransition = 1;
        memory.m_NextState = transition->m_DestinationState;
        memory.m_TransitionIndex = index;
        memory.m_TransitionDuration = result.m_Duration;
        memory.m_TransitionOffset = result.m_Offset;
        memory.m_TransitionProgress = result.m_Progress;
        // The start time goes into the destination state's own memory, from where its motion
        // evaluation picks it up later in the same update.
        memory.m_StateArray[transition->m_DestinationState]->m_Time = result.m_DestinationTime;
        memory.m_Interrupted = wasInTransition ? 1 : 0;
        return true;
    }

    // TryTransition for a transition laid out flat: the same test of its exit times and the
    // same start.
    [[gnu::always_inline]] inline bool TryFlatTransition(const FlatTransition& transition, uint32_t index, const ConditionInput& input,
                                                         StateMachineRuntimeState& memory, bool wasInTransition)
    {
        // A flat transition carries nothing but exit times, so no parameter look-up is needed. As
        // in the general test, an empty list does not fire.
        if (transition.m_ConditionCount == 0)
            return false;
        // Kept in locals until the whole list has passed, so that a later exit time that is not
        // crossed leaves the memory untouched.
        float progress = 0.0f, destinationTime = transition.m_Offset;
        for (uint32_t i = 0; i < transition.m_ConditionCount; ++i)
        {
            float overshoot;
            if (!CrossesExitTime(input.m_PreviousTime, input.m_Time, transition.m_ExitTimes[i], overshoot))
                return false;
            // Overwritten on each pass, so the last exit time decides, as in ConditionPasses.
            progress = transition.m_Duration != 0.0f ? overshoot / transition.m_Duration : 1.0f;
            destinationTime = transition.m_Offset + overshoot;
        }
        if (transition.m_DestinationState >= memory.m_StateCount)
            return false;
        // These writes mirror TryTransition field by field; the rest of the update cannot tell
        // which of the two started the transition.
        memory.m_InTransition = 1;
        memory.m_NextState = transition.m_DestinationState;
        memory.m_TransitionIndex = index;
        memory.m_TransitionDuration = transition.m_Duration;
        memory.m_TransitionOffset = transition.m_Offset;
        memory.m_TransitionProgress = progress;
        memory.m_StateArray[transition.m_DestinationState]->m_Time = destinationTime;
        memory.m_Interrupted = wasInTransition ? 1 : 0;
        return true;
    }

    // Priority is the order of the search: any-state transitions first, then the state's own, and
    // the first that fires ends it. While a transition runs, only those ranked before it may
    // replace it, so it can neither restart itself nor be displaced by a lower one.
    void SearchTransitions(const StateMachineDefinition& definition, const StateDefinition& state, const StateScratch& stateScratch,
                           const ConditionInput& input, StateMachineRuntimeState& memory, bool wasInTransition)
    {
        uint32_t anyStateEnd = definition.m_AnyStateTransitionCount, stateEnd = state.m_TransitionCount;
        if (wasInTransition)
        {
            const TransitionDefinition* running = TransitionAt(definition, state, memory.m_TransitionIndex);
            if (running != nullptr && running->m_Atomic != 0)
                return;   // uninterruptible (IsCurrentTransitionUninterruptible, seen from the current state)
            // With the any-state transition at position 2 running, only positions 0 and 1 are
            // tried and none of the state's own. With the state's own transition 3 running, the
            // any-state ones and the own transitions 0 to 2 are tried.
            if (memory.m_TransitionIndex >= kAnyStateTransitionBase)
            {
                const uint32_t position = memory.m_TransitionIndex - kAnyStateTransitionBase;
                // The smaller of the two keeps a stored index beyond the list from widening the
                // search past its end.
                anyStateEnd = position < anyStateEnd ? position : anyStateEnd;
                stateEnd = 0;
            }
            else if (memory.m_TransitionIndex < stateEnd)
                stateEnd = memory.m_TransitionIndex;
        }
        for (uint32_t i = 0; i < anyStateEnd; ++i)
            if (TryTransition(definition, state, kAnyStateTransitionBase + i, input, memory, wasInTransition))
                return;
        // Flat copies are optional, both for the state as a whole and for the single transition.
        // Both lists share the same index i, so mixing the two forms keeps the priority order.
        const FlatTransition* flat = stateScratch.m_FlatTransitions;
        const uint32_t flatCount = flat != nullptr ? stateScratch.m_TransitionCount : 0;
        for (uint32_t i = 0; i < stateEnd; ++i)
        {
            if (i < flatCount && flat[i].m_Flat != 0)
            {
                if (TryFlatTransition(flat[i], i, input, memory, wasInTransition))
                    return;
            }
            else if (TryTransition(definition, state, i, input, memory, wasInTransition))
                return;
        }
    }

    // Resetting the counts is enough, since the leaf arrays are read only up to m_Count. It has to
    // precede the blend trees, which in the general walk append behind the existing count.
    void ClearLeafCounts(StateOutput& half, uint32_t sets)
    {
        for (uint32_t i = 0; half.m_Leaves != nullptr && i < sets; ++i)
            half.m_Leaves[i].m_Count = 0;
    }

    bool HasLeaves(const StateOutput& half, uint32_t set) { return half.m_Leaves != nullptr && half.m_Leaves[set].m_Count != 0; }
}

// ---- Conditions -----------------------------------------------------------------------------

void EvaluateTransitionConditions(const TransitionDefinition& transition, const ConditionInput& input, TransitionResult& result,
                                  const ValueArrayConstant* layout)
{
    TestConditions(transition, input, result, layout);
}

const TransitionDefinition* GetTransition(const StateMachineDefinition& definition, const StateDefinition& state, uint32_t index)
{
    return TransitionAt(definition, state, index);
}

// Looks the running transition up from the current state, which stays the source until the
// transition ends. m_InTransition is not consulted, and m_TransitionIndex keeps its last value
// afterwards, so the answer has meaning only while a transition runs.
bool IsCurrentTransitionUninterruptible(const StateMachineDefinition& definition, const StateMachineRuntimeState& memory)
{
    const StateDefinition* state = StateAt(definition, memory.m_CurrentState);
    const TransitionDefinition* transition = state != nullptr ? GetTransition(definition, *state, memory.m_TransitionIndex) : nullptr;
    return transition != nullptr && transition->m_Atomic != 0;
}

// ---- States ---------------------------------------------------------------------------------

namespace
{
    // One motion set by the general walk: the tree's parameters copied from the controller's,
    // the tree evaluated, its leaves looked up in the set's leaf entry. False when the set has no
    // tree (nothing appended); else setDuration receives the blend's duration. Out of line: the
    // machine's update inlines only the flat form.
    [[gnu::noinline]] bool GeneralSetOf(const StateDefinition& state, uint32_t set, const int32_t* treeIndices, const LeafEntry* leafEntries,
                                        StateOutput& output, StateScratch& stateScratch, const ValueArrayConstant* layout,
                                        const StateMachineUpdateArgs& input, float weight, float& setDuration)
    {
        // A negative entry marks a motion set for which the state has no tree.
        const int32_t treeIndex = treeIndices[set];
        if (treeIndex < 0 || static_cast<uint32_t>(treeIndex) >= state.m_BlendTreeCount)
            return false;
        const BlendTreeDefinition* tree = state.m_BlendTreeArray[treeIndex].Get();
        BlendTreeValues* values = stateScratch.m_Values[set];
        BlendLeafList* list = stateScratch.m_Leaves[set];
        BlendNodeWeights* weights = stateScratch.m_Weights[set];
        // The scratch of a set consists of three records, and the set is skipped as a whole if one
        // of them is missing.
        if (tree == nullptr || values == nullptr || list == nullptr || weights == nullptr)
            return false;
        // The tree's parameters from the controller's floats (0 where the controller lacks one).
        const ValueArrayConstant* treeLayout = tree->m_Parameters.Get();
        // The tree has its own parameter layout and slots, so the values are matched by identifier
        // and not by index.
        const ValueConstant* treeEntries = treeLayout != nullptr ? treeLayout->m_ValueArray.Get() : nullptr;
        if (treeEntries != nullptr && values->m_Values != nullptr)
        {
            ValueSet& treeValues = *values->m_Values;
            float* treeFloats = treeValues.m_FloatValues.Get();
            // With no layout or no values the counts become 0, and each float parameter of the
            // tree is then written as 0 instead of keeping its value from an earlier update.
            const ValueConstant* entries = layout != nullptr ? layout->m_ValueArray.Get() : nullptr;
            const uint32_t entryCount = entries != nullptr ? layout->m_Count : 0;
            const float* floats = input.m_Values != nullptr ? input.m_Values->m_FloatValues.Get() : nullptr;
            const uint32_t floatCount = floats != nullptr ? input.m_Values->m_FloatCount : 0;
            for (uint32_t p = 0; p < treeLayout->m_Count; ++p)
            {
                const ValueConstant& parameter = treeEntries[p];
                if (parameter.m_Type != kFloatType || parameter.m_Index >= treeValues.m_FloatCount)
                    continue;
                float value = 0.0f;
                for (uint32_t e = 0; e < entryCount; ++e)
                {
                    // If the first entry with this identifier is not a float, or its slot is out
                    // of range, the search still ends here and the parameter stays 0.
                    if (entries[e].m_ID != parameter.m_ID)
                        continue;
                    if (entries[e].m_Type == kFloatType && entries[e].m_Index < floatCount)
                        value = floats[entries[e].m_Index];
                    break;   // the first entry of the identifier counts
                }
                treeFloats[parameter.m_Index] = value;
            }
        }
        // Has to follow the copy above, as the tree is weighted from these values. The leaves and
        // the duration read below come from this call.
        EvaluateBlendTree(*tree, *values, *list, *weights);

        StateLeafEntry& out = output.m_Leaves[set];
        const LeafEntry* leafEntry = leafEntries != nullptr && set < state.m_LeafCount ? &leafEntries[set] : nullptr;
        const uint32_t* clipIDs = leafEntry != nullptr ? leafEntry->m_ClipIDs.Get() : nullptr;
        const uint32_t clipCount = clipIDs != nullptr ? leafEntry->m_Count : 0;
        const bool reverseState = state.m_Speed < 0.0f;
        // Starts at the present count, so leaves are appended to what the set already holds;
        // callers that want a fresh set clear it first.
        uint32_t count = out.m_Count, search = 0;
        for (uint32_t k = 0; k < list->m_Capacity; ++k)
        {
            const BlendLeaf& leaf = list->m_Leaves[k];
            // A clip index of -1 ends the list before its capacity is reached.
            if (leaf.m_ClipIndex == -1)
                break;
            // The leaf's clip among the set's clips, looking on after the previous match.
            uint32_t position = search;
            // Going on behind the last match gives repeated clips their own positions: with clips
            // {7, 9, 7} and leaves 7 and 7, the first leaf gets position 0 and the second position
            // 2. It also means that the leaves have to come in the order of the set's clips.
            while (position < clipCount && clipIDs[position] != static_cast<uint32_t>(leaf.m_ClipIndex))
                ++position;
            // A leaf whose clip is not found is dropped, and search stays where it was, so that
            // the leaves after it can still be matched.
            if (position == clipCount)
                continue;
            search = position + 1;
            out.m_LeafIndices[count] = leafEntry->m_BaseIndex + position;
            out.m_Weights[count] = leaf.m_Weight * weight;
            // Two reversals cancel out: a negative state speed with a negative leaf duration plays
            // forwards, and just one of them plays backwards.
            out.m_Reverse[count] = reverseState != leaf.m_NegativeDuration ? 1 : 0;
            ++count;
        }
        out.m_Count = count;
        setDuration = list->m_Duration;
        return true;
    }

    // EvaluateStateBlendTrees and EvaluateStateMotion, inline in the machine's update.
    [[gnu::always_inline]] inline float BlendTreesOf(const StateDefinition& state, StateOutput& output, StateScratch& stateScratch,
                                                     const ValueArrayConstant* layout, const StateMachineUpdateArgs& input, float weight)
    {
        // The duration returned is that of motion set 0 alone, because the state has one clock for
        // its sets. It stays 0 when set 0 has no tree.
        float duration = 0.0f;
        const int32_t* treeIndices = state.m_BlendTreeIndex.Get();
        const LeafEntry* leafEntries = state.m_LeafArray.Get();
        for (uint32_t set = 0; set < stateScratch.m_MotionSetCount && treeIndices != nullptr; ++set)
        {
            float setDuration;
            // A child count of 0 marks a set that was not laid out flat. The choice is made for
            // each set, so one state may mix both forms.
            if (stateScratch.m_Flat != nullptr && stateScratch.m_Flat[set].m_ChildCount != 0)
            {
                // The tree laid out flat when the scratch was made (for the tree and the records
                // the general walk finds): the same leaves, inline.
                setDuration =
                    EvaluateFlatBlendTree(stateScratch.m_Flat[set], layout, input.m_Values, state.m_Speed < 0.0f, weight, output.m_Leaves[set]);
            }
            else if (!GeneralSetOf(state, set, treeIndices, leafEntries, output, stateScratch, layout, input, weight, setDuration))
                continue;
            if (set == 0)
                duration = setDuration;
        }
        return duration;
    }

    [[gnu::always_inline]] inline void MotionOf(const ValueArrayConstant* layout, const StateDefinition& state, const StateMachineUpdateArgs& input,
                                                float& duration, StateOutput& output, StateRuntimeState& stateMemory, StateScratch& stateScratch)
    {
        // The counts are cleared before the trees run, since a second evaluation into the same
        // output would otherwise add its leaves to the old ones.
        ClearLeafCounts(output, stateScratch.m_MotionSetCount);
        output.m_FootIK = state.m_FootIK;
        const float d = BlendTreesOf(state, output, stateScratch, layout, input, 1.0f);
        duration = d;
        // State time is counted in loops, so the time step is divided by the duration: 0.5 s in a
        // state of 2 s gives 0.25. With duration 0 the step is used undivided, which avoids the
        // division by zero.
        const float delta = d != 0.0f ? input.m_DeltaTime / d : input.m_DeltaTime;
        // A requested time replaces the clock, and the speed is not applied. The previous time is
        // placed one step before it, so that exit times still see an interval and not a single
        // point.
        if (input.m_Request != 0)
        {
            output.m_Time = input.m_RequestedTime;
            output.m_PreviousTime = input.m_RequestedTime - delta;
        }
        else
        {
            // Time runs forwards even at a negative speed; the direction is carried by the reverse
            // flags of the leaves. The exit time test relies on this when it reads a smaller
            // fraction as a wrap.
            output.m_Time = stateMemory.m_Time + delta * std::fabs(state.m_Speed);
            output.m_PreviousTime = stateMemory.m_Time;
        }
        // Stored after the previous time has been read from the same field. A requested time is
        // stored too, so later updates without a request go on from there.
        stateMemory.m_Time = output.m_Time;
        stateMemory.m_Duration = d;
    }
}

// Appends to the output's leaves without clearing them and leaves the state's clock alone;
// EvaluateStateMotion does both steps around the same walk.
float EvaluateStateBlendTrees(const StateDefinition& state, StateOutput& output, StateScratch& stateScratch, const ValueArrayConstant* layout,
                              const StateMachineUpdateArgs& input, float weight)
{
    return BlendTreesOf(state, output, stateScratch, layout, input, weight);
}

void EvaluateStateMotion(const ValueArrayConstant* layout, const StateDefinition& state, const StateMachineUpdateArgs& input, float& duration,
                         StateOutput& output, StateRuntimeState& stateMemory, StateScratch& stateScratch)
{
    MotionOf(layout, state, input, duration, output, stateMemory, stateScratch);
}

// ---- Machine --------------------------------------------------------------------------------

namespace
{
    // A running transition's progress after this update, and its weight (clamped to 0 .. 1).
    [[gnu::always_inline]] inline float AdvanceTransition(const StateMachineUpdateArgs& input, StateMachineRuntimeState& memory, float currentDuration,
                                                          bool wasInTransition)
    {
        // A transition that started in this update keeps the progress its overshoot gave it; only
        // one that was already running moves on by the time step.
        if (wasInTransition)
        {
            // The transition duration is a fraction of the current state's duration: 0.25 in a
            // state of 2 s spans 0.5 s, so a step of 0.1 s adds 0.2. For a state of duration 0 it
            // is taken as seconds.
            const float span = memory.m_TransitionDuration * (currentDuration != 0.0f ? currentDuration : 1.0f);
            // A transition of no duration is instant (no quotient by 0 that could stay NaN).
            memory.m_TransitionProgress = span != 0.0f ? memory.m_TransitionProgress + input.m_DeltaTime / span : 1.0f;
        }
        // Only the returned weight is clamped. The stored progress may go past 1, which
        // FinishTransitionStep accepts as the end.
        const float progress = memory.m_TransitionProgress;
        return progress > 0.0f ? (progress < 1.0f ? progress : 1.0f) : 0.0f;   // NaN gives 0, as fmin(fmax(p, 0), 1)
    }

    // A running transition's motion set weights once both halves are evaluated and, at progress
    // 1, its end: the destination half becomes the source.
    [[gnu::always_inline]] inline void FinishTransitionStep(StateMachineResult& output, StateMachineRuntimeState& memory, float* weights, uint32_t sets,
                                                            float t)
    {
        // The update has already set each weight to 1 where the source has leaves and to 0
        // elsewhere. Here a set that only one half animates is faded in or out; one that both
        // animate stays at 1, as the blend between the halves is left to m_TransitionWeight.
        for (uint32_t i = 0; i < memory.m_MotionSetCount && i < sets; ++i)
        {
            const bool source = HasLeaves(output.m_Source, i), destination = HasLeaves(output.m_Destination, i);
            if (destination && !source)
                weights[i] = t;
            else if (source && !destination)
                weights[i] = 1.0f - t;
        }
        // At this point t is 1, so the set weights written above already suit the destination as
        // the sole state: 1 where it has leaves, 0 where only the old source had them.
        if (memory.m_TransitionProgress >= 1.0f)
        {
            memory.m_InTransition = 0;
            memory.m_Interrupted = 0;
            memory.m_TransitionProgress = memory.m_TransitionDuration = memory.m_TransitionOffset = 0.0f;
            memory.m_CurrentState = memory.m_NextState;
            // The halves trade their leaf arrays. Copying the destination alone would leave both
            // halves pointing at the same array, and the next update would write both states into
            // it.
            StateLeafEntry* oldSource = output.m_Source.m_Leaves;
            output.m_Source = output.m_Destination;
            output.m_Destination.m_Leaves = oldSource;
            if (oldSource != nullptr && sets != 0)
                oldSource[0].m_Count = 0;
            // The finished state now sits in the source half, so a weight of 1 would point the
            // reader at the wrong half.
            output.m_TransitionWeight = 0.0f;
        }
    }

    // The running transition's update: its progress, the destination state's motion, the motion
    // set weights and, at progress 1, its end. Out of line, so that the update of a state out of
    // a transition keeps its values in registers.
    [[gnu::noinline]] void RunTransition(const StateMachineDefinition& definition, const StateMachineUpdateArgs& input, StateMachineResult& output,
                                         StateMachineRuntimeState& memory, StateMachineScratch& scratch, const ValueArrayConstant* layout,
                                         float* weights, uint32_t sets, float currentDuration, bool wasInTransition)
    {
        // Uses the duration of the state being left, which is why the source half has to be
        // evaluated before this call.
        const float t = AdvanceTransition(input, memory, currentDuration, wasInTransition);
        output.m_TransitionWeight = t;
        const StateDefinition* next = StateAt(definition, memory.m_NextState);
        StateScratch* nextScratch = memory.m_NextState < scratch.m_StateCount ? scratch.m_States[memory.m_NextState] : nullptr;
        // If the destination cannot be evaluated its half stays empty, but the progress still
        // advances and the transition still comes to its end.
        if (next != nullptr && nextScratch != nullptr)
        {
            float nextDuration = 0.0f;
            MotionOf(layout, *next, input, nextDuration, output.m_Destination, *memory.m_StateArray[memory.m_NextState], *nextScratch);
        }
        FinishTransitionStep(output, memory, weights, sets, t);
    }

    // A flat state's motion: MotionOf where every motion set's tree is laid out flat (the leaf
    // counts are cleared already).
    [[gnu::always_inline]] inline float FlatMotionOf(const ValueArrayConstant* layout, const StateMachineUpdateArgs& input, StateOutput& output,
                                                     StateRuntimeState& stateMemory, StateScratch& stateScratch, uint32_t sets)
    {
        // Foot IK and speed come from the scratch, so the flat route does not touch the state's
        // definition.
        output.m_FootIK = stateScratch.m_FootIK;
        const bool reverse = stateScratch.m_Speed < 0.0f;
        FlatBlendTree* trees = stateScratch.m_Flat;
        // Set 0 is evaluated on its own because its duration drives the clock. This needs at least
        // one motion set, which EvaluateStateMachine ensures before it takes the flat route.
        const float d = EvaluateFlatBlendTree(trees[0], layout, input.m_Values, reverse, 1.0f, output.m_Leaves[0]);
        for (uint32_t set = 1; set < sets; ++set)
            EvaluateFlatBlendTree(trees[set], layout, input.m_Values, reverse, 1.0f, output.m_Leaves[set]);
        // The clock rules from here on are those of MotionOf and have to stay equal to them, or a
        // machine would run differently depending on its route.
        const float delta = d != 0.0f ? input.m_DeltaTime / d : input.m_DeltaTime;
        if (input.m_Request != 0)
        {
            output.m_Time = input.m_RequestedTime;
            output.m_PreviousTime = input.m_RequestedTime - delta;
        }
        else
        {
            output.m_Time = stateMemory.m_Time + delta * std::fabs(stateScratch.m_Speed);
            output.m_PreviousTime = stateMemory.m_Time;
        }
        stateMemory.m_Time = output.m_Time;
        stateMemory.m_Duration = d;
        return d;
    }

    // RunTransition of the flat update. Out of line, as the general one.
    [[gnu::noinline]] void RunFlatTransition(const StateMachineUpdateArgs& input, StateMachineResult& output, StateMachineRuntimeState& memory,
                                             StateMachineScratch& scratch, const ValueArrayConstant* layout, float* weights, uint32_t sets,
                                             float currentDuration, bool wasInTransition)
    {
        const float t = AdvanceTransition(input, memory, currentDuration, wasInTransition);
        output.m_TransitionWeight = t;
        const uint32_t next = memory.m_NextState;
        if (next < scratch.m_StateCount)
            FlatMotionOf(layout, input, output.m_Destination, *memory.m_StateArray[next], *scratch.m_States[next], sets);
        FinishTransitionStep(output, memory, weights, sets, t);
    }

    // The update of a machine whose every state is flat (StateMachineScratch::m_FlatMotionSets):
    // what GeneralMachineUpdate does for it, without the general walk's look-ups and checks. Every
    // state has its definition, its scratch and the same motion set count as the result; there
    // are no any-state transitions.
    [[gnu::always_inline]] inline void FlatMachineUpdate(const StateMachineUpdateArgs& input, StateMachineResult& output,
                                                         StateMachineRuntimeState& memory, StateMachineScratch& scratch)
    {
        const uint32_t sets = output.m_MotionSetCount;
        output.m_TransitionWeight = 0.0f;
        StateLeafEntry* sourceLeaves = output.m_Source.m_Leaves;
        StateLeafEntry* destinationLeaves = output.m_Destination.m_Leaves;
        // Both halves are cleared, so that a destination left over from an earlier update is not
        // seen when no transition runs.
        for (uint32_t i = 0; i < sets; ++i)
            sourceLeaves[i].m_Count = destinationLeaves[i].m_Count = 0;
        float* weights = memory.m_MotionSetWeights.Get();
        const uint32_t current = memory.m_CurrentState;
        // Without a valid current state the result is empty: the leaf counts are already 0, and
        // zero weights switch the motion sets off.
        if (current >= scratch.m_StateCount)
        {
            for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
                weights[i] = 0.0f;
            return;
        }
        const ValueArrayConstant* layout = memory.m_Values.Get();
        StateRuntimeState& currentMemory = *memory.m_StateArray[current];
        StateScratch& currentScratch = *scratch.m_States[current];
        const float currentDuration = FlatMotionOf(layout, input, output.m_Source, currentMemory, currentScratch, sets);
        for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
            weights[i] = i < sets && sourceLeaves[i].m_Count != 0 ? 1.0f : 0.0f;

        // SearchTransitions without any-state transitions: a running transition is interrupted
        // only by the state's transitions before it, and not at all when uninterruptible.
        const bool wasInTransition = memory.m_InTransition != 0;
        const FlatTransition* transitions = currentScratch.m_FlatTransitions;
        uint32_t end = currentScratch.m_TransitionCount;
        if (wasInTransition)
        {
            // With transition 2 running, only 0 and 1 are tried, or none if it is atomic. An
            // any-state index does not belong to this state's list, so it stops the search as
            // well.
            const uint32_t running = memory.m_TransitionIndex;
            if (running >= kAnyStateTransitionBase)
                end = 0;
            else if (running < end)
                end = transitions[running].m_Atomic != 0 ? 0 : running;
        }
        // Built after the motion, because the exit times are tested against the step the source
        // has just made. Before it, the output would still hold the times of the last update.
        const ConditionInput conditions {input.m_Values, currentMemory.m_Time, currentMemory.m_Duration, output.m_Source.m_Time,
                                         output.m_Source.m_PreviousTime};
        for (uint32_t i = 0; i < end; ++i)
            if (TryFlatTransition(transitions[i], i, conditions, memory, wasInTransition))
                break;

        // Read again after the search, since a transition may have started just now; it then runs
        // in this same update.
        if (memory.m_InTransition == 0)
            return;
        RunFlatTransition(input, output, memory, scratch, layout, weights, sets, currentDuration, wasInTransition);
    }

    // The update of any machine: every state through MotionOf and SearchTransitions.
    [[gnu::noinline]] void GeneralMachineUpdate(const StateMachineDefinition& definition, const StateMachineUpdateArgs& input,
                                                StateMachineResult& output, StateMachineRuntimeState& memory, StateMachineScratch& scratch)
    {
        const uint32_t sets = output.m_MotionSetCount;
        output.m_TransitionWeight = 0.0f;
        ClearLeafCounts(output.m_Source, sets);
        ClearLeafCounts(output.m_Destination, sets);
        float* weights = memory.m_MotionSetWeights.Get();
        const StateDefinition* current = StateAt(definition, memory.m_CurrentState);
        // The current state needs its definition, its runtime memory and its scratch; if one is
        // missing the update yields empty leaves and zero weights and leaves the clock and any
        // transition as they are.
        if (current == nullptr || memory.m_CurrentState >= memory.m_StateCount || scratch.m_States[memory.m_CurrentState] == nullptr)
        {
            for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
                weights[i] = 0.0f;
            return;
        }
        const ValueArrayConstant* layout = memory.m_Values.Get();
        StateRuntimeState& currentMemory = *memory.m_StateArray[memory.m_CurrentState];
        float currentDuration = 0.0f;
        MotionOf(layout, *current, input, currentDuration, output.m_Source, currentMemory, *scratch.m_States[memory.m_CurrentState]);
        // These weights hold for the source alone; a running transition adjusts them once the
        // destination's leaves are known.
        for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
            weights[i] = i < sets && HasLeaves(output.m_Source, i) ? 1.0f : 0.0f;

        const bool wasInTransition = memory.m_InTransition != 0;
        const ConditionInput conditions {input.m_Values, currentMemory.m_Time, currentMemory.m_Duration, output.m_Source.m_Time,
                                         output.m_Source.m_PreviousTime};
        // Has to come between the two motions: it needs the source's new times, and it chooses the
        // destination and its start time for RunTransition.
        SearchTransitions(definition, *current, *scratch.m_States[memory.m_CurrentState], conditions, memory, wasInTransition);

        if (memory.m_InTransition == 0)
            return;
        RunTransition(definition, input, output, memory, scratch, layout, weights, sets, currentDuration, wasInTransition);
    }
}

// When a transition ends in this call, the output already shows the new state as the source with
// transition weight 0, so callers need no special case. The two count comparisons matter to the
// flat route, which indexes trees, leaves and states by these counts without checking them again.
void EvaluateStateMachine(const StateMachineDefinition& definition, const StateMachineUpdateArgs& input, StateMachineResult& output,
                          StateMachineRuntimeState& memory, StateMachineScratch& scratch)
{
    // The flat update where the scratch found the whole machine flat and the records agree with
    // it; anything else takes the general update, the reference.
    if (scratch.m_FlatMotionSets != 0 && scratch.m_FlatMotionSets == output.m_MotionSetCount && memory.m_StateCount == scratch.m_StateCount)
        FlatMachineUpdate(input, output, memory, scratch);
    else
        GeneralMachineUpdate(definition, input, output, memory, scratch);
}
}
