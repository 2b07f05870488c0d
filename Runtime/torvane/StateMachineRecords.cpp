/*
 * Builds and frees the records one animator needs to run a state machine: the memory that lasts
 * between updates, the result's leaf arrays, and the scratch holding each state's blend tree
 * records. The builders share one scheme: a made flag turns false at the first failed allocation,
 * the later loops then stop, and the partly built record goes to the matching destroyer before
 * null is returned. That works only because counts and pointers are kept in a form the destroyer
 * can walk at any moment. The machine scratch builds a state scratch per state, and the flat forms
 * are derived last, from records that already exist.
 */
#include "Runtime/torvane/StateMachineRecords.h"

#include "Runtime/torvane/BlendTree.h"
#include "Runtime/torvane/Internal/FlatState.h"
#include "Runtime/torvane/Internal/LinkArrays.h"

#include <initializer_list>

namespace torvane
{
namespace
{
    // Goes from a motion set to its tree through the state's index table, and gives null for each
    // way the set can lack one: no table, a set past the count, a negative or too large index, or
    // no tree array. With indices {1, -1} and two trees, set 0 gives tree 1, while sets 1 and 2
    // give null. The scratch builder asks here in all its passes, so they agree on which sets have
    // a tree.
    const BlendTreeDefinition* MotionSetTree(const StateDefinition& state, uint32_t set)
    {
        const int32_t* indices = state.m_BlendTreeIndex.Get();
        if (indices == nullptr || set >= state.m_MotionSetCount)
            return nullptr;
        const int32_t index = indices[set];
        if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeCount || state.m_BlendTreeArray.IsNull())
            return nullptr;
        return state.m_BlendTreeArray[index].Get();
    }

    // A missing transition still gets a record, holding 0, so a null return can only mean that the
    // allocation failed; both callers rely on that to tell the two cases apart.
    uint32_t* NewConditionCountRecord(const TransitionDefinition* transition, memory::Allocator& allocator)
    {
        uint32_t* record = NewRecord<uint32_t>(allocator, 4);
        if (record != nullptr)
            *record = transition != nullptr ? transition->m_ConditionCount : 0;
        return record;
    }
}

// ---- Memory ---------------------------------------------------------------------------------

StateMachineRuntimeState* CreateStateMachineRuntimeState(const StateMachineDefinition& definition, memory::Allocator& allocator)
{
    StateMachineRuntimeState* memory = NewRecord<StateMachineRuntimeState>(allocator, 4);
    if (memory == nullptr)
        return nullptr;
    // Set by hand because the record's defaults would start the machine in state 0, whatever the
    // definition names.
    memory->m_CurrentState = definition.m_DefaultState;
    bool made = true;
    if (definition.m_StateCount != 0)
    {
        OffsetPtr<StateRuntimeState>* states = NewRecordArray<OffsetPtr<StateRuntimeState>>(allocator, definition.m_StateCount, 4);
        memory->m_StateArray.Set(states);
        // The count is stored only together with a real array, so the destroyer never walks a null
        // one.
        memory->m_StateCount = states != nullptr ? definition.m_StateCount : 0;
        made = states != nullptr;
    }
    if (made && definition.m_MotionSetCount != 0)
    {
        float* weights = NewRecordArray<float>(allocator, definition.m_MotionSetCount, 4);
        memory->m_MotionSetWeights.Set(weights);
        memory->m_MotionSetCount = weights != nullptr ? definition.m_MotionSetCount : 0;
        made = weights != nullptr;
    }
    // The count already covers slots not filled yet. If the second of three states fails, the loop
    // ends with i at 1, and the destroyer still visits all three slots, so an unfilled slot has to
    // read as null.
    for (uint32_t i = 0; made && i < memory->m_StateCount; ++i)
    {
        StateRuntimeState* state = NewRecord<StateRuntimeState>(allocator, 4);
        memory->m_StateArray[i].Set(state);
        made = state != nullptr;
    }
    if (!made)
    {
        DestroyStateMachineRuntimeState(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyStateMachineRuntimeState(StateMachineRuntimeState* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The per-state records go first, since their addresses are held only in the array that is
    // freed below.
    if (OffsetPtr<StateRuntimeState>* states = memory->m_StateArray.Get())
        for (uint32_t i = 0; i < memory->m_StateCount; ++i)
            DeleteRecord(states[i].Get(), allocator);
    DeleteRecord(memory->m_MotionSetWeights.Get(), allocator);
    DeleteRecord(memory->m_StateArray.Get(), allocator);
    DeleteRecord(memory, allocator);
}

// ---- Result ---------------------------------------------------------------------------------

StateMachineResult* CreateStateMachineResult(const StateMachineDefinition& definition, uint32_t capacity, memory::Allocator& allocator)
{
    StateMachineResult* output = NewRecord<StateMachineResult>(allocator, 4);
    if (output == nullptr)
        return nullptr;
    const uint32_t sets = definition.m_MotionSetCount;
    // Stored before the leaf arrays are known to exist, so the destroyer has to test each half's
    // array itself.
    output->m_MotionSetCount = sets;
    output->m_Source.m_Leaves = NewRecordArray<StateLeafEntry>(allocator, sets, 4);
    output->m_Destination.m_Leaves = NewRecordArray<StateLeafEntry>(allocator, sets, 4);
    // Without motion sets a null array is no failure; with them both halves are needed.
    bool made = sets == 0 || (output->m_Source.m_Leaves != nullptr && output->m_Destination.m_Leaves != nullptr);
    for (uint32_t i = 0; made && i < sets; ++i)
    {
        // Both halves get arrays of the same capacity. With 2 motion sets and a capacity of 8 the
        // loops make 12 arrays of 8 elements: 2 sets, 2 halves, 3 arrays each.
        for (StateLeafEntry* entry : {&output->m_Source.m_Leaves[i], &output->m_Destination.m_Leaves[i]})
        {
            entry->m_LeafIndices = NewRecordArray<uint32_t>(allocator, capacity, 4);
            entry->m_Weights = NewRecordArray<float>(allocator, capacity, 4);
            entry->m_Reverse = NewRecordArray<uint8_t>(allocator, capacity, 1);
            // made is and-ed with its old value because this inner loop does not stop on a
            // failure: when the source half fails, the destination half is still tried, and its
            // success must not hide the failure. The outer loop then ends before the next set.
            made = made && (capacity == 0 || (entry->m_LeafIndices != nullptr && entry->m_Weights != nullptr && entry->m_Reverse != nullptr));
        }
    }
    if (!made)
    {
        DestroyStateMachineResult(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineResult(StateMachineResult* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    for (uint32_t i = 0; i < output->m_MotionSetCount; ++i)
    {
        for (StateLeafEntry* entries : {output->m_Source.m_Leaves, output->m_Destination.m_Leaves})
        {
            // One half may have its array while the other does not, after a build that failed
            // between the two.
            if (entries == nullptr)
                continue;
            DeleteRecord(entries[i].m_Weights, allocator);
            DeleteRecord(entries[i].m_LeafIndices, allocator);
            DeleteRecord(entries[i].m_Reverse, allocator);
        }
    }
    DeleteRecord(output->m_Source.m_Leaves, allocator);
    DeleteRecord(output->m_Destination.m_Leaves, allocator);
    DeleteRecord(output, allocator);
}

// ---- Scratch --------------------------------------------------------------------------------

StateScratch* CreateStateScratch(const StateDefinition& state, uint32_t capacity, memory::Allocator& allocator)
{
    StateScratch* scratch = NewRecord<StateScratch>(allocator, 4);
    if (scratch == nullptr)
        return nullptr;
    // Copied once at build time: a later change of the definition's speed or foot IK flag does not
    // reach this scratch.
    scratch->m_Speed = state.m_Speed;
    scratch->m_FootIK = state.m_FootIK;
    bool made = true;
    if (state.m_TransitionCount != 0)
    {
        scratch->m_Transitions = NewLinkArray<uint32_t>(state.m_TransitionCount, allocator);
        scratch->m_TransitionCount = scratch->m_Transitions != nullptr ? state.m_TransitionCount : 0;
        made = scratch->m_Transitions != nullptr;
    }
    for (uint32_t i = 0; made && i < scratch->m_TransitionCount; ++i)
    {
        // A null array or entry is not an error here; the slot gets a record with a count of 0.
        const TransitionDefinition* transition = state.m_TransitionArray.IsNull() ? nullptr : state.m_TransitionArray[i].Get();
        scratch->m_Transitions[i] = NewConditionCountRecord(transition, allocator);
        made = scratch->m_Transitions[i] != nullptr;
    }
    if (made && scratch->m_TransitionCount != 0)
    {
        // The transitions laid out flat (those of other conditions keep the general test).
        scratch->m_FlatTransitions = NewRecordArray<FlatTransition>(allocator, scratch->m_TransitionCount, 4);
        // Only the allocation can fail the build. A transition that cannot be laid out flat leaves
        // made as it is.
        made = scratch->m_FlatTransitions != nullptr;
        for (uint32_t i = 0; made && i < scratch->m_TransitionCount; ++i)
            FlattenTransition(state.m_TransitionArray.IsNull() ? nullptr : state.m_TransitionArray[i].Get(), scratch->m_FlatTransitions[i]);
    }
    const uint32_t sets = state.m_MotionSetCount;
    if (made && sets != 0)
    {
        scratch->m_Values = NewLinkArray<BlendTreeValues>(sets, allocator);
        scratch->m_Leaves = NewLinkArray<BlendLeafList>(sets, allocator);
        scratch->m_Weights = NewLinkArray<BlendNodeWeights>(sets, allocator);
        made = scratch->m_Values != nullptr && scratch->m_Leaves != nullptr && scratch->m_Weights != nullptr;
        // The count is set only once the three arrays exist. If one of them failed it stays 0, so
        // the destroyer skips the per-set loop and just frees the arrays that were made.
        if (made)
            scratch->m_MotionSetCount = sets;
    }
    for (uint32_t i = 0; made && i < scratch->m_MotionSetCount; ++i)
    {
        const BlendTreeDefinition* tree = MotionSetTree(state, i);
        if (tree == nullptr)
            continue;   // the evaluation skips the set
        scratch->m_Values[i] = CreateBlendTreeValues(*tree, allocator);
        scratch->m_Leaves[i] = CreateBlendLeafList(*tree, capacity, allocator);
        scratch->m_Weights[i] = CreateBlendNodeWeights(*tree, allocator);
        // A set with a tree needs its three records together; one missing fails the whole state.
        made = scratch->m_Values[i] != nullptr && scratch->m_Leaves[i] != nullptr && scratch->m_Weights[i] != nullptr;
    }
    // The flat form of the sets' trees, where a tree has the shape for it.
    uint32_t flattened = 0;
    // A trial pass into a local, only to learn whether any set's tree can be flat, which a
    // non-zero child count shows. It dereferences the value and leaf records, so it must follow
    // the loop that makes them; made still being true guarantees they exist for each set with a
    // tree.
    for (uint32_t i = 0; made && i < scratch->m_MotionSetCount; ++i)
    {
        const BlendTreeDefinition* tree = MotionSetTree(state, i);
        FlatBlendTree flat;
        if (tree != nullptr)
            FlattenBlendTree(state, i, *tree, *scratch->m_Values[i], *scratch->m_Leaves[i], flat);
        flattened += tree != nullptr && flat.m_ChildCount != 0 ? 1 : 0;
    }
    // The array is sized by motion set, not by the number of flat trees, so it can be indexed by
    // set. With 3 sets of which only set 1 can be flat, flattened is 1 and the array has 3
    // entries. With none, m_Flat stays null.
    if (made && flattened != 0)
    {
        scratch->m_Flat = NewRecordArray<FlatBlendTree>(allocator, scratch->m_MotionSetCount, 4);
        made = scratch->m_Flat != nullptr;
        for (uint32_t i = 0; made && i < scratch->m_MotionSetCount; ++i)
            if (const BlendTreeDefinition* tree = MotionSetTree(state, i))
                FlattenBlendTree(state, i, *tree, *scratch->m_Values[i], *scratch->m_Leaves[i], scratch->m_Flat[i]);
    }
    if (!made)
    {
        DestroyStateScratch(scratch, allocator);
        return nullptr;
    }
    return scratch;
}

void DestroyStateScratch(StateScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    for (uint32_t i = 0; scratch->m_Transitions != nullptr && i < scratch->m_TransitionCount; ++i)
        DeleteRecord(scratch->m_Transitions[i], allocator);
    // A count above 0 does not mean the slots are filled: sets without a tree, and sets a failed
    // build did not reach, have no records to free.
    for (uint32_t i = 0; i < scratch->m_MotionSetCount; ++i)
    {
        if (scratch->m_Values != nullptr)
            DestroyBlendTreeValues(scratch->m_Values[i], allocator);
        if (scratch->m_Leaves != nullptr)
            DestroyBlendLeafList(scratch->m_Leaves[i], allocator);
        if (scratch->m_Weights != nullptr)
            DestroyBlendNodeWeights(scratch->m_Weights[i], allocator);
    }
    DeleteRecord(scratch->m_Flat, allocator);
    DeleteRecord(scratch->m_FlatTransitions, allocator);
    DeleteRecord(scratch->m_Values, allocator);
    DeleteRecord(scratch->m_Leaves, allocator);
    DeleteRecord(scratch->m_Weights, allocator);
    DeleteRecord(scratch->m_Transitions, allocator);
    DeleteRecord(scratch, allocator);
}

StateMachineScratch* CreateStateMachineScratch(const StateMachineDefinition& definition, uint32_t capacity, memory::Allocator& allocator)
{
    StateMachineScratch* scratch = NewRecord<StateMachineScratch>(allocator, 4);
    if (scratch == nullptr)
        return nullptr;
    bool made = true;
    if (definition.m_StateCount != 0)
    {
        scratch->m_States = NewLinkArray<StateScratch>(definition.m_StateCount, allocator);
        scratch->m_StateCount = scratch->m_States != nullptr ? definition.m_StateCount : 0;
        made = scratch->m_States != nullptr;
    }
    for (uint32_t i = 0; made && i < scratch->m_StateCount; ++i)
    {
        const StateDefinition* state = definition.m_StateArray.IsNull() ? nullptr : definition.m_StateArray[i].Get();
        // A missing state is no failure: its slot stays empty and the build goes on with the next
        // state.
        if (state == nullptr)
            continue;
        scratch->m_States[i] = CreateStateScratch(*state, capacity, allocator);
        made = scratch->m_States[i] != nullptr;
    }
    if (made && definition.m_AnyStateTransitionCount != 0)
    {
        scratch->m_AnyStateTransitions = NewLinkArray<uint32_t>(definition.m_AnyStateTransitionCount, allocator);
        scratch->m_AnyStateTransitionCount = scratch->m_AnyStateTransitions != nullptr ? definition.m_AnyStateTransitionCount : 0;
        made = scratch->m_AnyStateTransitions != nullptr;
    }
    // Same scheme as the state's own transitions: one condition count record per slot, 0 for a
    // missing transition.
    for (uint32_t i = 0; made && i < scratch->m_AnyStateTransitionCount; ++i)
    {
        const TransitionDefinition* transition =
            definition.m_AnyStateTransitionArray.IsNull() ? nullptr : definition.m_AnyStateTransitionArray[i].Get();
        scratch->m_AnyStateTransitions[i] = NewConditionCountRecord(transition, allocator);
        made = scratch->m_AnyStateTransitions[i] != nullptr;
    }
    if (!made)
    {
        DestroyStateMachineScratch(scratch, allocator);
        return nullptr;
    }
    // Comes last because it looks at the finished scratch of the states as well as the definition;
    // its answer decides between the flat and the general update.
    scratch->m_FlatMotionSets = FlatMachineMotionSets(definition, *scratch);
    return scratch;
}

void DestroyStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    // Slots of missing states are passed on as they are, since DestroyStateScratch returns at once
    // on null.
    for (uint32_t i = 0; scratch->m_States != nullptr && i < scratch->m_StateCount; ++i)
        DestroyStateScratch(scratch->m_States[i], allocator);
    for (uint32_t i = 0; scratch->m_AnyStateTransitions != nullptr && i < scratch->m_AnyStateTransitionCount; ++i)
        DeleteRecord(scratch->m_AnyStateTransitions[i], allocator);
    DeleteRecord(scratch->m_States, allocator);
    DeleteRecord(scratch->m_AnyStateTransitions, allocator);
    DeleteRecord(scratch, allocator);
}
}
