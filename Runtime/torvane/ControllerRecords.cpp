/*
 * Sizes, allocates and frees the working memory that a Pelmor and its controller use while
 * running, with every size read from the two definitions. Small lookups turn a null link or an
 * index past the end into null or 0, and the builders take their node, leaf and value counts from
 * them. LayerLeafTotal sizes both the layer outputs of the controller scratch and the rows of the
 * leaf tables, so the rows of one layer have equal lengths. The controller scratch also searches
 * the blend trees for the widest one and derives from it the slot count shared by the blend
 * scratch and the state machine records. Blocks go back through the allocator they came from.
 */
#include "Runtime/torvane/ControllerRecords.h"

#include "Runtime/torvane/BlendTree.h"
#include "Runtime/torvane/Internal/LinkArrays.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/StateMachineRecords.h"
#include "Runtime/torvane/ValueSet.h"

#include <cstring>
#include <initializer_list>

// Every builder starts from a record whose links are null and fills it step by step; when an
// allocation fails it hands the partly made record to its destroyer, which walks only what is
// linked, and returns null.
namespace torvane
{
namespace
{

    // count zeroed elements; false when the allocation fails (count 0: null, true).
    template<class T>
    bool NewZeroedArray(uint32_t count, size_t alignment, T*& array, memory::Allocator& allocator)
    {
        // Written to the caller's link even on failure, so a destroyer finds either null or a
        // block it can free.
        array = NewRecordArray<T>(allocator, count, alignment);
        if (array != nullptr)
            std::memset(static_cast<void*>(array), 0, sizeof(T) * count);
        // A null array is a failure only when elements were asked for, so callers can chain this
        // with && without testing for empty counts.
        return count == 0 || array != nullptr;
    }

    // Node count of the whole skeleton; 0 when the Pelmor has no skeleton, which the builders
    // treat as a valid empty size.
    uint32_t SkeletonNodeCount(const PelmorDefinition& pelmor)
    {
        const SkeletonDefinition* skeleton = pelmor.m_AvatarSkeleton.Get();
        return skeleton != nullptr ? skeleton->m_Count : 0;
    }

    // The human skeleton's node count; 0 without a human.
    uint32_t HumanNodeCount(const PelmorDefinition& pelmor)
    {
        const HumanDefinition* human = pelmor.m_Human.Get();
        const SkeletonDefinition* skeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
        return skeleton != nullptr ? skeleton->m_Count : 0;
    }

    // Null for an index past the layer count, for a null layer array or for a null entry, so
    // callers need a single test.
    const LayerDefinition* LayerAt(const ControllerDefinition& controller, uint32_t layer)
    {
        return layer < controller.m_LayerCount && !controller.m_LayerArray.IsNull() ? controller.m_LayerArray[layer].Get() : nullptr;
    }

    // Has the same null rules as LayerAt. The index may come straight from a layer definition, so
    // it is checked against the count here.
    const StateMachineDefinition* StateMachineAt(const ControllerDefinition& controller, uint32_t index)
    {
        return index < controller.m_StateMachineCount && !controller.m_StateMachineArray.IsNull() ? controller.m_StateMachineArray[index].Get()
                                                                                                   : nullptr;
    }

    // Goes from layer to state machine through the index stored in the layer, not through the
    // layer's own number: two layers may name the same machine. Null when either step finds
    // nothing.
    const StateMachineDefinition* LayerStateMachine(const ControllerDefinition& controller, uint32_t layer)
    {
        const LayerDefinition* definition = LayerAt(controller, layer);
        return definition != nullptr ? StateMachineAt(controller, definition->m_StateMachineIndex) : nullptr;
    }

    // Visits the states in index order and skips null entries. A null state array ends the loop at
    // once, whatever the count says.
    template<class F>
    void ForEachState(const StateMachineDefinition& machine, F&& visit)
    {
        for (uint32_t s = 0; s < machine.m_StateCount && !machine.m_StateArray.IsNull(); ++s)
            if (const StateDefinition* state = machine.m_StateArray[s].Get())
                visit(*state);
    }

    // The most leaves any blend tree of the layer's state machine weights at once.
    uint32_t LayerMaxActiveLeaves(const ControllerDefinition& controller, uint32_t layer)
    {
        const StateMachineDefinition* machine = LayerStateMachine(controller, layer);
        // A maximum over trees, not a sum: a state with trees of 2 and 4 active leaves beside a
        // state with one of 3 gives 4. It stays 0 without a state machine or without trees.
        uint32_t most = 0;
        if (machine != nullptr)
            ForEachState(*machine, [&most](const StateDefinition& state) {
                for (uint32_t t = 0; t < state.m_BlendTreeCount && !state.m_BlendTreeArray.IsNull(); ++t)
                    if (const BlendTreeDefinition* tree = state.m_BlendTreeArray[t].Get())
                        if (const uint32_t active = MaxActiveLeaves(*tree); active > most)
                            most = active;
            });
        return most;
    }
}

uint32_t LayerLeafTotal(const ControllerDefinition& controller, uint32_t layer)
{
    const LayerDefinition* definition = LayerAt(controller, layer);
    const StateMachineDefinition* machine = LayerStateMachine(controller, layer);
    if (definition == nullptr || machine == nullptr)
        return 0;
    const uint32_t set = definition->m_MotionSetIndex;
    uint32_t total = 0;
    // Only the entry for this layer's motion set counts, and a state without such an entry adds
    // nothing. With set 1 and states holding leaf counts {4, 3}, {5} and {1, 2}, the total is 3 +
    // 0 + 2 = 5.
    ForEachState(*machine, [&total, set](const StateDefinition& state) {
        if (set < state.m_LeafCount && !state.m_LeafArray.IsNull())
            total += state.m_LeafArray[set].m_Count;
    });
    return total;
}

// ---- Pelmor records -------------------------------------------------------------------------

PelmorUpdateArgs* CreatePelmorUpdateArgs(const PelmorDefinition&, memory::Allocator& allocator)
{
    // The definition is not read, since the record has a fixed size. Its starting values come from
    // RecordDefaults, for example target index -1 for no target.
    return NewRecord<PelmorUpdateArgs>(allocator, 4);
}

PelmorRuntimeState* CreatePelmorRuntimeState(const PelmorDefinition&, memory::Allocator& allocator)
{
    // Also independent of the definition. The defaults set identity transforms, a pivot weight of
    // 0.5 and the first-update flag; the controller link stays null until it is set from outside.
    return NewRecord<PelmorRuntimeState>(allocator, 16);
}

PelmorScratch* CreatePelmorScratch(const PelmorDefinition& pelmor, memory::Allocator& allocator)
{
    PelmorScratch* scratch = NewRecord<PelmorScratch>(allocator, 16);
    if (scratch == nullptr)
        return nullptr;
    const uint32_t nodes = SkeletonNodeCount(pelmor);
    // The chain stops at the first allocation that fails, which leaves the later links null for
    // the destroyer. A null pose counts as a failure even with 0 nodes, while the channel array
    // may be missing then.
    bool made = (scratch->m_Pose = CreateRigPose(nodes, allocator)) != nullptr && (scratch->m_StartPose = CreateRigPose(nodes, allocator)) != nullptr &&
                (scratch->m_StopPose = CreateRigPose(nodes, allocator)) != nullptr &&
                (nodes == 0 || (scratch->m_NodeChannels = NewRecordArray<uint32_t>(allocator, nodes, 4)) != nullptr);
    // The human poses are sized by the human's own skeleton, which can have a different node count
    // from the whole one. Without human nodes they stay null and this is no failure.
    if (const uint32_t humanNodes = HumanNodeCount(pelmor); made && humanNodes != 0)
        made = (scratch->m_HumanPose = CreateRigPose(humanNodes, allocator)) != nullptr &&
               (scratch->m_HumanStartPose = CreateRigPose(humanNodes, allocator)) != nullptr &&
               (scratch->m_HumanStopPose = CreateRigPose(humanNodes, allocator)) != nullptr;
    if (!made)
    {
        DestroyPelmorScratch(scratch, allocator);
        return nullptr;
    }
    return scratch;
}

void DestroyPelmorScratch(PelmorScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    // Some of these links may be null: the human ones without a human, or the later ones after a
    // build that stopped early.
    for (RigPose* pose : {scratch->m_Pose, scratch->m_StartPose, scratch->m_StopPose, scratch->m_HumanPose, scratch->m_HumanStartPose,
                          scratch->m_HumanStopPose})
        DestroyRigPose(pose, allocator);
    DeleteRecord(scratch->m_NodeChannels, allocator);
    // Last, because the links above are read from this record. The controller scratch it may point
    // to is not touched, so its link must not be the only one left to that block.
    DeleteRecord(scratch, allocator);
}

PelmorPoseResult* CreatePelmorPoseResult(const PelmorDefinition& pelmor, memory::Allocator& allocator)
{
    PelmorPoseResult* result = NewRecord<PelmorPoseResult>(allocator, 16);
    if (result == nullptr)
        return nullptr;
    result->m_Pose = CreateRigPose(SkeletonNodeCount(pelmor), allocator);
    if (result->m_Pose == nullptr)
    {
        // The pose is the only linked block and it was not made, so freeing the record is enough
        // here.
        DeleteRecord(result, allocator);
        return nullptr;
    }
    return result;
}

void DestroyPelmorPoseResult(PelmorPoseResult* result, memory::Allocator& allocator)
{
    if (result == nullptr)
        return;
    DestroyRigPose(result->m_Pose, allocator);
    DeleteRecord(result, allocator);
}

// ---- Blend scratch --------------------------------------------------------------------------

BlendScratch* CreateBlendScratch(uint32_t slotCount, const PelmorDefinition& pelmor, memory::Allocator& allocator)
{
    BlendScratch* scratch = NewRecord<BlendScratch>(allocator, 4);
    if (scratch == nullptr)
        return nullptr;
    // Set before the arrays exist, so the destroyer must test the arrays it indexes for null
    // before using this count.
    scratch->m_SlotCount = slotCount;
    // One element per slot in each array. Those built by NewZeroedArray start with zero weights,
    // null links and zero counts. The chain stops at the first null, so later arrays keep their
    // null links.
    bool made = (scratch->m_HumanPoses = NewLinkArray<HumanPose>(slotCount, allocator)) != nullptr &&
                (scratch->m_Poses = NewLinkArray<RigPose>(slotCount, allocator)) != nullptr &&
                (scratch->m_NodeChannels = NewLinkArray<uint32_t>(slotCount, allocator)) != nullptr &&
                (scratch->m_RootMotionX = NewRecordArray<xform>(allocator, slotCount, 16)) != nullptr &&
                (scratch->m_TargetX = NewRecordArray<xform>(allocator, slotCount, 16)) != nullptr &&
                (scratch->m_PreviousRootX = NewRecordArray<xform>(allocator, slotCount, 16)) != nullptr &&
                (scratch->m_PreviousLeftFootX = NewRecordArray<xform>(allocator, slotCount, 16)) != nullptr &&
                (scratch->m_PreviousRightFootX = NewRecordArray<xform>(allocator, slotCount, 16)) != nullptr &&
                NewZeroedArray(slotCount, 4, scratch->m_GravityWeights, allocator) &&
                NewZeroedArray(slotCount, 4, scratch->m_SlotWeights, allocator) && NewZeroedArray(slotCount, 4, scratch->m_ClipLayouts, allocator) &&
                NewZeroedArray(slotCount, 4, scratch->m_Values, allocator) && NewZeroedArray(slotCount, 4, scratch->m_AdditionalCurveIndices, allocator) &&
                NewZeroedArray(slotCount, 4, scratch->m_AdditionalCurveCounts, allocator);
    const uint32_t nodes = SkeletonNodeCount(pelmor);
    // Gives each slot its own pose and channel words, so leaves evaluated into different slots do
    // not overwrite each other. Human poses get no storage here; their links stay null.
    for (uint32_t i = 0; made && i < slotCount; ++i)
        made = (scratch->m_Poses[i] = CreateRigPose(nodes, allocator)) != nullptr &&
               (nodes == 0 || (scratch->m_NodeChannels[i] = NewRecordArray<uint32_t>(allocator, nodes, 4)) != nullptr);
    // With 0 slots an array may come back null and end the chain early. That is not treated as a
    // failure, as there is no slot to index, and the record is returned.
    if (!made && slotCount != 0)
    {
        DestroyBlendScratch(scratch, allocator);
        return nullptr;
    }
    return scratch;
}

void DestroyBlendScratch(BlendScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    // After a build that failed partway, either array may be null, or its later links may be.
    // Hence the test on each array inside the loop.
    for (uint32_t i = 0; i < scratch->m_SlotCount; ++i)
    {
        if (scratch->m_Poses != nullptr)
            DestroyRigPose(scratch->m_Poses[i], allocator);
        if (scratch->m_NodeChannels != nullptr)
            DeleteRecord(scratch->m_NodeChannels[i], allocator);
    }
    // For the human poses, clip layouts, value sets and curve indices only the arrays of links are
    // freed. What those links point to belongs to whoever stored them.
    DeleteRecord(scratch->m_HumanPoses, allocator);
    DeleteRecord(scratch->m_Poses, allocator);
    DeleteRecord(scratch->m_NodeChannels, allocator);
    DeleteRecord(scratch->m_RootMotionX, allocator);
    DeleteRecord(scratch->m_TargetX, allocator);
    DeleteRecord(scratch->m_PreviousRootX, allocator);
    DeleteRecord(scratch->m_PreviousLeftFootX, allocator);
    DeleteRecord(scratch->m_PreviousRightFootX, allocator);
    DeleteRecord(scratch->m_GravityWeights, allocator);
    DeleteRecord(scratch->m_SlotWeights, allocator);
    DeleteRecord(scratch->m_ClipLayouts, allocator);
    DeleteRecord(scratch->m_Values, allocator);
    DeleteRecord(scratch->m_AdditionalCurveIndices, allocator);
    DeleteRecord(scratch->m_AdditionalCurveCounts, allocator);
    DeleteRecord(scratch, allocator);
}

// ---- Controller scratch ---------------------------------------------------------------------

ControllerScratch* CreateControllerScratch(const ControllerDefinition& controller, const PelmorDefinition& pelmor, memory::Allocator& allocator)
{
    ControllerScratch* scratch = NewRecord<ControllerScratch>(allocator, 4);
    if (scratch == nullptr)
        return nullptr;
    const uint32_t machines = controller.m_StateMachineCount, layers = controller.m_LayerCount;
    const ValueArrayConstant* layout = controller.m_Values.Get();
    const uint32_t values = layout != nullptr ? layout->m_Count : 0;
    // The two state machine arrays are made together or skipped together when there are no
    // machines. A null value set is a failure even when the controller has no value layout.
    bool made = (machines == 0 || ((scratch->m_StateMachineScratch = NewLinkArray<StateMachineScratch>(machines, allocator)) != nullptr &&
                                   (scratch->m_StateMachineResults = NewLinkArray<StateMachineResult>(machines, allocator)) != nullptr)) &&
                (scratch->m_Values = CreateValueSet(layout, allocator)) != nullptr && NewZeroedArray(values, 4, scratch->m_ValueWeights, allocator);
    if (made)
    {
        // Counts only once the arrays they count exist, so that the destroyer walks no more.
        scratch->m_StateMachineCount = machines;
        made = layers == 0 || (scratch->m_LayerOutputs = NewLinkArray<ClipEvalOutput*>(layers, allocator)) != nullptr;
    }
    // Widest tree found so far over all layers. It needs the full pass below, because the slot
    // count applies to the one blend scratch that the whole controller shares.
    uint32_t most = 0;
    if (made)
    {
        scratch->m_LayerCount = layers;
        for (uint32_t layer = 0; made && layer < layers; ++layer)
        {
            const uint32_t leaves = LayerLeafTotal(controller, layer);
            // One null link per leaf. A layer without leaves may keep a null row, which counts as
            // success.
            made = NewZeroedArray(leaves, 4, scratch->m_LayerOutputs[layer], allocator);
            if (const uint32_t active = LayerMaxActiveLeaves(controller, layer); active > most)
                most = active;
        }
    }
    // Twice the widest tree, but never below two: a maximum of 0 or 1 gives 2 slots, and 3 gives
    // 6. The lower bound also keeps CreateBlendScratch away from its 0 slot case.
    const uint32_t slots = 2 * most > 2 ? 2 * most : 2;
    made = made && (scratch->m_Blend = CreateBlendScratch(slots, pelmor, allocator)) != nullptr;
    for (uint32_t i = 0; made && i < machines; ++i)
    {
        const StateMachineDefinition* machine = StateMachineAt(controller, i);
        // A state machine missing from the definition keeps its null result and scratch links. The
        // build goes on, so users of these arrays must expect null entries.
        if (machine == nullptr)
            continue;
        // Both records get the same slot count as the blend scratch, which keeps slot numbers
        // valid in all three.
        made = (scratch->m_StateMachineResults[i] = CreateStateMachineResult(*machine, slots, allocator)) != nullptr &&
               (scratch->m_StateMachineScratch[i] = CreateStateMachineScratch(*machine, slots, allocator)) != nullptr;
    }
    if (!made)
    {
        DestroyControllerScratch(scratch, allocator);
        return nullptr;
    }
    return scratch;
}

void DestroyControllerScratch(ControllerScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    // Frees the row of links for each layer, not the outputs the links point to; these must be
    // released before, while the rows still exist.
    for (uint32_t layer = 0; scratch->m_LayerOutputs != nullptr && layer < scratch->m_LayerCount; ++layer)
        DeleteRecord(scratch->m_LayerOutputs[layer], allocator);
    // No null test on the arrays is needed: the builder sets this count only after both exist, and
    // it is 0 otherwise.
    for (uint32_t i = 0; i < scratch->m_StateMachineCount; ++i)
    {
        DestroyStateMachineResult(scratch->m_StateMachineResults[i], allocator);
        DestroyStateMachineScratch(scratch->m_StateMachineScratch[i], allocator);
    }
    // The blend scratch link is null if the build stopped before it was made, which this destroyer
    // accepts.
    DestroyBlendScratch(scratch->m_Blend, allocator);
    DeleteRecord(scratch->m_LayerOutputs, allocator);
    DeleteRecord(scratch->m_StateMachineScratch, allocator);
    DeleteRecord(scratch->m_StateMachineResults, allocator);
    DestroyValueSet(scratch->m_Values, allocator);
    DeleteRecord(scratch->m_ValueWeights, allocator);
    DeleteRecord(scratch, allocator);
}

// ---- Controller runtime state ---------------------------------------------------------------

ControllerRuntimeState* CreateControllerRuntimeState(const ControllerDefinition& controller, const PelmorDefinition& pelmor,
                                                     memory::Allocator& allocator)
{
    ControllerRuntimeState* state = NewRecord<ControllerRuntimeState>(allocator, 4);
    if (state == nullptr)
        return nullptr;
    const uint32_t machines = controller.m_StateMachineCount, layers = controller.m_LayerCount;
    const ValueArrayConstant* layout = controller.m_Values.Get();
    const uint32_t values = layout != nullptr ? layout->m_Count : 0;
    const uint32_t nodes = SkeletonNodeCount(pelmor);

    bool made = true;
    if (machines != 0)
    {
        OffsetPtr<StateMachineRuntimeState>* links = NewRecordArray<OffsetPtr<StateMachineRuntimeState>>(allocator, machines, 4);
        // Linked before the result is judged, so that the array is reachable for the destroyer if
        // a later step fails.
        state->m_StateMachines.Set(links);
        state->m_StateMachineCount = links != nullptr ? machines : 0;
        made = links != nullptr;
    }
    if (made && layers != 0)
    {
        LayerBlendSlot* slots = NewRecordArray<LayerBlendSlot>(allocator, layers, 16);
        // Each array is tried only if the one before it was made, so non-null masks prove that all
        // three exist and the last test is enough.
        float* weights = slots != nullptr ? NewRecordArray<float>(allocator, layers, 4) : nullptr;
        OffsetPtr<BoneMask>* masks = weights != nullptr ? NewRecordArray<OffsetPtr<BoneMask>>(allocator, layers, 4) : nullptr;
        state->m_Layers.Set(slots);
        state->m_LayerWeights.Set(weights);
        state->m_Masks.Set(masks);
        // Follows the slots alone. If the weights or masks fail, the destroyer still walks every
        // slot, which works because the slot defaults have null links.
        state->m_LayerCount = slots != nullptr ? layers : 0;
        made = masks != nullptr;
    }
    if (made)
    {
        ValueSet* parameters = CreateValueSet(layout, allocator);
        state->m_Values.Set(parameters);
        made = parameters != nullptr;
        // Without default values in the definition, the parameters keep what CreateValueSet gave
        // them. The defaults must match the controller's value layout, since the copy goes into a
        // set built from it.
        if (made && !controller.m_DefaultValues.IsNull())
            CopyValueSet(*controller.m_DefaultValues, *parameters);
    }
    if (made)
    {
        uint8_t* flags = nullptr;
        // One zero byte per value, so no parameter starts out marked as driven by a clip.
        made = NewZeroedArray(values, 1, flags, allocator);
        state->m_ClipDriven.Set(flags);
        state->m_ValueCount = values;
    }
    for (uint32_t i = 0; made && i < state->m_LayerCount; ++i)
    {
        state->m_LayerWeights[i] = 0.0f;
        LayerBlendSlot& slot = state->m_Layers[i];
        HumanPose* humanPose = NewRecord<HumanPose>(allocator, 16);
        slot.m_HumanPose.Set(humanPose);
        // Every allocation depends on the one before, and each result, null or not, is linked at
        // once. After a failure the slot holds a run of valid links followed by null ones.
        RigPose* pose = humanPose != nullptr ? CreateRigPose(nodes, allocator) : nullptr;
        slot.m_Pose.Set(pose);
        uint32_t* channels = pose != nullptr ? NewRecordArray<uint32_t>(allocator, nodes, 4) : nullptr;
        slot.m_NodeChannels.Set(channels);
        // The channel array may be null only with 0 nodes; otherwise a null there stops the chain
        // before the value set is made.
        ValueSet* slotValues = pose != nullptr && (nodes == 0 || channels != nullptr) ? CreateValueSet(layout, allocator) : nullptr;
        slot.m_Values.Set(slotValues);
        // Starts at the full layout size, which is also the capacity of the index array. A list
        // written into it later must not grow past that.
        slot.m_ValueIndexCount = values;
        uint32_t* indices = slotValues != nullptr ? NewRecordArray<uint32_t>(allocator, values, 4) : nullptr;
        slot.m_ValueIndices.Set(indices);
        // A value set implies that the human pose, pose and channels were made, so only the
        // indices are left to test, and they may be null when the layout is empty.
        made = slotValues != nullptr && (values == 0 || indices != nullptr);
    }
    for (uint32_t i = 0; made && i < state->m_StateMachineCount; ++i)
    {
        const StateMachineDefinition* machine = StateMachineAt(controller, i);
        // The link for a missing state machine stays null while the count still includes it, so
        // code that walks the machines must test each link.
        if (machine == nullptr)
            continue;
        StateMachineRuntimeState* memory = CreateStateMachineRuntimeState(*machine, allocator);
        state->m_StateMachines[i].Set(memory);
        made = memory != nullptr;
    }
    if (!made)
    {
        DestroyControllerRuntimeState(state, allocator);
        return nullptr;
    }
    return state;
}

void DestroyControllerRuntimeState(ControllerRuntimeState* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    // The slot contents go first, because their links are stored inside the layer array that is
    // freed further down.
    for (uint32_t i = 0; !state->m_Layers.IsNull() && i < state->m_LayerCount; ++i)
    {
        LayerBlendSlot& slot = state->m_Layers[i];
        DeleteRecord(slot.m_HumanPose.Get(), allocator);
        DestroyRigPose(slot.m_Pose.Get(), allocator);
        DestroyValueSet(slot.m_Values.Get(), allocator);
        DeleteRecord(slot.m_ValueIndices.Get(), allocator);
        DeleteRecord(slot.m_NodeChannels.Get(), allocator);
    }
    for (uint32_t i = 0; !state->m_StateMachines.IsNull() && i < state->m_StateMachineCount; ++i)
        DestroyStateMachineRuntimeState(state->m_StateMachines[i].Get(), allocator);
    DestroyValueSet(state->m_Values.Get(), allocator);
    // Frees only the array of links. Masks still linked here would lose their last known address,
    // so they must be freed before this call.
    DeleteRecord(state->m_Masks.Get(), allocator);
    DeleteRecord(state->m_LayerWeights.Get(), allocator);
    DeleteRecord(state->m_ClipDriven.Get(), allocator);
    DeleteRecord(state->m_Layers.Get(), allocator);
    DeleteRecord(state->m_StateMachines.Get(), allocator);
    DeleteRecord(state, allocator);
}

// ---- Layer leaf tables ----------------------------------------------------------------------

template<class Entry>
LayerLeafTable<Entry>* CreateLayerLeafTable(const ControllerDefinition& controller, memory::Allocator& allocator)
{
    LayerLeafTable<Entry>* table = NewRecord<LayerLeafTable<Entry>>(allocator, 4);
    if (table == nullptr)
        return nullptr;
    // One row link per layer, all null at first, so rows not yet made are harmless to the
    // destroyer.
    table->m_Layers = NewLinkArray<Entry>(controller.m_LayerCount, allocator);
    // Stays 0 if the row array could not be made, which keeps both the loop below and the
    // destroyer from indexing it.
    table->m_LayerCount = table->m_Layers != nullptr ? controller.m_LayerCount : 0;
    bool made = controller.m_LayerCount == 0 || table->m_Layers != nullptr;
    for (uint32_t layer = 0; made && layer < table->m_LayerCount; ++layer)
    {
        const uint32_t leaves = LayerLeafTotal(controller, layer);
        table->m_Layers[layer] = NewRecordArray<Entry>(allocator, leaves, 4);
        // A layer without leaves may have a null row. Three layers with 4, 0 and 2 leaves give
        // rows of 4 entries, possibly none, and 2 entries; reading a row needs the leaf total as
        // its bound.
        made = leaves == 0 || table->m_Layers[layer] != nullptr;
    }
    if (!made)
    {
        DestroyLayerLeafTable(table, allocator);
        return nullptr;
    }
    return table;
}

// Frees rows, row array and table, in that order. Anything the entries point to, such as the clip
// scratches of the second table, must be freed first, since the entries vanish with the rows.
template<class Entry>
void DestroyLayerLeafTable(LayerLeafTable<Entry>* table, memory::Allocator& allocator)
{
    if (table == nullptr)
        return;
    for (uint32_t layer = 0; table->m_Layers != nullptr && layer < table->m_LayerCount; ++layer)
        DeleteRecord(table->m_Layers[layer], allocator);
    DeleteRecord(table->m_Layers, allocator);
    DeleteRecord(table, allocator);
}

// The template bodies are in this source while the header only declares them, so other sources can
// link just the entry types instantiated here. A new entry type needs its own create and destroy
// lines.
template LayerClipTable* CreateLayerLeafTable<LayerClipEntry>(const ControllerDefinition&, memory::Allocator&);
template LayerScratchTable* CreateLayerLeafTable<ClipEvalScratch*>(const ControllerDefinition&, memory::Allocator&);
template void DestroyLayerLeafTable<LayerClipEntry>(LayerClipTable*, memory::Allocator&);
template void DestroyLayerLeafTable<ClipEvalScratch*>(LayerScratchTable*, memory::Allocator&);
}
