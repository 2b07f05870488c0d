/*
 * Turns plain descriptions of trees, state machines, controllers and skeletons into the linked
 * definition records that the animation runtime reads, laid out in one zeroed block owned by the
 * builder. Building runs bottom up: child records are made first, gathered as raw pointers in a
 * temporary vector, then joined to their parent by a count and an array from Links. Pieces are
 * handed out front to back and not given back one by one, so the returned pointers are good only
 * while the builder lives. Indices in the descriptions are copied unchecked, which lets a test
 * build malformed definitions too.
 */
#include "tests/Runtime/torvane/DefinitionBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace torvane;

namespace TorvaneTest
{
// Builds a two-level tree: the root at node 0 and one leaf per clip after it. With three clips the
// nodes are 0 to 3 and the root's children are 1, 2 and 3. Every leaf gets the same duration.
TreeDesc Tree1D(uint32_t parameter, std::vector<float> thresholds, std::vector<int32_t> clips, float duration)
{
    TreeDesc tree;
    NodeDesc root;
    root.parameter = parameter;
    root.thresholds = std::move(thresholds);
    // Child numbers are positions in tree.nodes, hence the + 1 for the root. The leaves must be
    // appended after the root and in clip order for these to hold.
    for (size_t i = 0; i < clips.size(); ++i)
        root.children.push_back(static_cast<uint32_t>(i + 1));
    tree.nodes.push_back(root);
    for (int32_t clip : clips)
        tree.nodes.push_back(NodeDesc {.clip = clip, .duration = duration});
    return tree;
}

TreeDesc SingleClip(int32_t clip, float duration)
{
    return TreeDesc {{NodeDesc {.clip = clip, .duration = duration}}};
}

void DefinitionBuilder::Free::operator()(std::byte* p) const
{
    // Memory from aligned_alloc has to go back through free; delete would not match it.
    std::free(p);
}

// The size passed to aligned_alloc is rounded up to a multiple of the alignment, so a capacity of
// 100 allocates 128 bytes. m_Capacity keeps the requested 100, and that is the limit Take checks.
DefinitionBuilder::DefinitionBuilder(size_t capacity)
    : m_Block(static_cast<std::byte*>(std::aligned_alloc(64, (capacity + 63) / 64 * 64))), m_Capacity(capacity)
{
    std::memset(m_Block.get(), 0, m_Capacity);
}

void* DefinitionBuilder::Take(size_t bytes, size_t alignment)
{
    // Rounds the used size up to the alignment: with 5 bytes used and an alignment of 8, the piece
    // starts at 8. Only the offset is aligned, which is enough up to 64 because the block itself
    // starts on a 64-byte boundary.
    const size_t start = (m_Used + alignment - 1) / alignment * alignment;
    if (start + bytes > m_Capacity)
        std::abort();   // a test's definitions outgrew the block: give the builder more
    // An empty request still uses up one byte, so that the next piece cannot share its address.
    m_Used = start + (bytes == 0 ? 1 : bytes);
    return m_Block.get() + start;
}

// An empty list gives null rather than an empty array, so a parent with a count of zero has a null
// array pointer.
template<class T>
OffsetPtr<T>* DefinitionBuilder::Links(const std::vector<T*>& targets)
{
    if (targets.empty())
        return nullptr;
    OffsetPtr<T>* links = New<OffsetPtr<T>>(targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        links[i].Set(targets[i]);
    return links;
}

// Lists the parameters in their given order, each with its slot among those of the same type. The
// types float, int, float get slots 0, 0 and 1. Values numbers its slots the same way, and the two
// must stay in step for an entry to find its default.
const ValueArrayConstant* DefinitionBuilder::Layout(const std::vector<ParameterDesc>& parameters)
{
    ValueArrayConstant* layout = New<ValueArrayConstant>();
    layout->m_Count = static_cast<uint32_t>(parameters.size());
    ValueConstant* entries = parameters.empty() ? nullptr : New<ValueConstant>(parameters.size());
    uint32_t slots[kLastType + 1] = {};
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const uint32_t type = parameters[i].type;
        // A type above kLastType keeps its entry but gets slot 0, since it has no counter in
        // slots.
        entries[i] = ValueConstant {parameters[i].id, 0, type, type <= kLastType ? slots[type]++ : 0};
    }
    layout->m_ValueArray.Set(entries);
    return layout;
}

// Makes one value array per type, sized by counting the parameters, with null for a type that has
// none. A floats of zero or more replaces the counted number of floats, so a test can make the set
// disagree with the layout; a negative one keeps the count.
ValueSet* DefinitionBuilder::Values(const std::vector<ParameterDesc>& parameters, int32_t floats)
{
    uint32_t counts[kLastType + 1] = {};
    for (const ParameterDesc& p : parameters)
        if (p.type <= kLastType)
            ++counts[p.type];
    if (floats >= 0)
        counts[kFloatType] = static_cast<uint32_t>(floats);
    ValueSet* set = New<ValueSet>();
    set->m_BoolCount = counts[kBoolType];
    set->m_BoolValues.Set(counts[kBoolType] != 0 ? New<uint8_t>(counts[kBoolType]) : nullptr);
    set->m_IntCount = counts[kIntType];
    set->m_IntValues.Set(counts[kIntType] != 0 ? New<int32_t>(counts[kIntType]) : nullptr);
    set->m_FloatCount = counts[kFloatType];
    set->m_FloatValues.Set(counts[kFloatType] != 0 ? New<float>(counts[kFloatType]) : nullptr);
    set->m_VectorCount = counts[kVectorType];
    set->m_VectorValues.Set(counts[kVectorType] != 0 ? New<float4>(counts[kVectorType]) : nullptr);
    uint32_t slots[kLastType + 1] = {};
    for (const ParameterDesc& p : parameters)
    {
        // Such a type has no counter and no array here, so indexing slots with it would run past
        // the end.
        if (p.type > kLastType)
            continue;
        // The slot advances even when the value is then dropped. With three float parameters and
        // floats at 2, the third has slot 2 and fails the check against m_FloatCount below, which
        // prevents a write past the array.
        const uint32_t slot = slots[p.type]++;
        if (p.type == kBoolType)
            set->m_BoolValues[slot] = p.value != 0.0f;
        else if (p.type == kIntType)
            set->m_IntValues[slot] = static_cast<int32_t>(p.value);
        else if (p.type == kFloatType && slot < set->m_FloatCount)
            set->m_FloatValues[slot] = p.value;
        else if (p.type == kVectorType)
            set->m_VectorValues[slot] = {p.value, p.value, p.value, p.value};
    }
    return set;
}

TransitionDefinition* DefinitionBuilder::Transition(const TransitionDesc& desc)
{
    TransitionDefinition* transition = New<TransitionDefinition>();
    std::vector<ConditionDefinition*> conditions;
    for (const ConditionDesc& c : desc.conditions)
    {
        ConditionDefinition* condition = New<ConditionDefinition>();
        *condition = ConditionDefinition {c.mode, c.parameter, c.threshold, c.exitTime};
        conditions.push_back(condition);
    }
    transition->m_ConditionCount = static_cast<uint32_t>(conditions.size());
    transition->m_ConditionArray.Set(Links(conditions));
    transition->m_DestinationState = desc.destination;
    transition->m_TransitionDuration = desc.duration;
    transition->m_TransitionOffset = desc.offset;
    transition->m_Atomic = desc.uninterruptible ? 1 : 0;
    return transition;
}

// Copies the nodes in order, so child indices keep their meaning, and collects the parameters that
// the tree's inner nodes blend by.
BlendTreeDefinition* DefinitionBuilder::Tree(const TreeDesc& desc)
{
    BlendTreeDefinition* tree = New<BlendTreeDefinition>();
    std::vector<BlendTreeNodeDefinition*> nodes;
    std::vector<ParameterDesc> parameters;
    for (const NodeDesc& n : desc.nodes)
    {
        BlendTreeNodeDefinition* node = New<BlendTreeNodeDefinition>();
        node->m_ClipIndex = n.clip;
        node->m_Duration = n.duration;
        node->m_ParameterID = n.parameter;
        node->m_ChildCount = static_cast<uint32_t>(n.children.size());
        // Only a node with children gets child and threshold arrays and has its parameter
        // recorded; a leaf's parameter stays out of the tree's layout.
        if (!n.children.empty())
        {
            uint32_t* children = New<uint32_t>(n.children.size());
            float* thresholds = New<float>(n.children.size());
            for (size_t i = 0; i < n.children.size(); ++i)
            {
                children[i] = n.children[i];
                // A threshold list shorter than the children is filled up with 0, so both arrays
                // have m_ChildCount elements.
                thresholds[i] = i < n.thresholds.size() ? n.thresholds[i] : 0.0f;
            }
            node->m_ChildIndices.Set(children);
            node->m_Thresholds.Set(thresholds);
            // Nodes that blend by the same parameter share one entry in the layout.
            bool known = false;
            for (const ParameterDesc& p : parameters)
                known = known || p.id == n.parameter;
            if (!known)
                parameters.push_back({n.parameter, kFloatType});
        }
        nodes.push_back(node);
    }
    tree->m_NodeCount = static_cast<uint32_t>(nodes.size());
    tree->m_NodeArray.Set(Links(nodes));
    // A tree without inner nodes has a null parameter layout, whereas Controller sets a layout
    // even for an empty parameter list.
    tree->m_Parameters.Set(parameters.empty() ? nullptr : const_cast<ValueArrayConstant*>(Layout(parameters)));
    return tree;
}

const StateMachineDefinition* DefinitionBuilder::StateMachine(const StateMachineDesc& desc)
{
    StateMachineDefinition* machine = New<StateMachineDefinition>();
    // Running clip total for each motion set, carried across the states. If the first two states
    // have 2 and 3 clips in a set, their base indices are 0 and 2, and a third state starts at 5.
    std::vector<uint32_t> base(desc.motionSets, 0);
    std::vector<StateDefinition*> states;
    for (const StateDesc& s : desc.states)
    {
        StateDefinition* state = New<StateDefinition>();
        std::vector<TransitionDefinition*> transitions;
        for (const TransitionDesc& t : s.transitions)
            transitions.push_back(Transition(t));
        state->m_TransitionCount = static_cast<uint32_t>(transitions.size());
        state->m_TransitionArray.Set(Links(transitions));
        std::vector<BlendTreeDefinition*> trees;
        for (const TreeDesc& t : s.trees)
            trees.push_back(Tree(t));
        state->m_BlendTreeCount = static_cast<uint32_t>(trees.size());
        state->m_BlendTreeArray.Set(Links(trees));
        state->m_MotionSetCount = desc.motionSets;
        state->m_LeafCount = desc.motionSets;
        int32_t* indices = desc.motionSets != 0 ? New<int32_t>(desc.motionSets) : nullptr;
        LeafEntry* entries = desc.motionSets != 0 ? New<LeafEntry>(desc.motionSets) : nullptr;
        for (uint32_t set = 0; set < desc.motionSets; ++set)
        {
            // An explicit index wins; otherwise set n takes tree n if there is one, else -1. With
            // three sets, two trees and treeIndices {1}, the result is 1, 1, -1.
            const int32_t index = set < s.treeIndices.size() ? s.treeIndices[set] : (set < s.trees.size() ? static_cast<int32_t>(set) : -1);
            indices[set] = index;
            std::vector<uint32_t> clips;
            // An index outside the trees is still stored in indices, but its leaf entry has no
            // clips and the base does not move.
            if (index >= 0 && static_cast<size_t>(index) < s.trees.size())
                for (const NodeDesc& n : s.trees[index].nodes)
                    if (n.clip >= 0)
                        clips.push_back(static_cast<uint32_t>(n.clip));
            entries[set].m_Count = static_cast<uint32_t>(clips.size());
            uint32_t* ids = clips.empty() ? nullptr : New<uint32_t>(clips.size());
            for (size_t i = 0; i < clips.size(); ++i)
                ids[i] = clips[i];
            entries[set].m_ClipIDs.Set(ids);
            // The base is stored before this state's clips are added, so it counts earlier states
            // only.
            entries[set].m_BaseIndex = base[set];
            base[set] += static_cast<uint32_t>(clips.size());
        }
        state->m_BlendTreeIndex.Set(indices);
        state->m_LeafArray.Set(entries);
        state->m_Speed = s.speed;
        state->m_FootIK = s.foot ? 1 : 0;
        states.push_back(state);
    }
    machine->m_StateCount = static_cast<uint32_t>(states.size());
    machine->m_StateArray.Set(Links(states));
    std::vector<TransitionDefinition*> anyState;
    for (const TransitionDesc& t : desc.anyState)
        anyState.push_back(Transition(t));
    machine->m_AnyStateTransitionCount = static_cast<uint32_t>(anyState.size());
    machine->m_AnyStateTransitionArray.Set(Links(anyState));
    machine->m_DefaultState = desc.defaultState;
    machine->m_MotionSetCount = desc.motionSets;
    return machine;
}

const ControllerDefinition* DefinitionBuilder::Controller(const ControllerDesc& desc)
{
    ControllerDefinition* controller = New<ControllerDefinition>();
    std::vector<StateMachineDefinition*> machines;
    for (const StateMachineDesc& m : desc.stateMachines)
        machines.push_back(const_cast<StateMachineDefinition*>(StateMachine(m)));
    std::vector<LayerDefinition*> layers;
    for (const LayerDesc& l : desc.layers)
    {
        LayerDefinition* layer = New<LayerDefinition>();
        layer->m_StateMachineIndex = l.stateMachine;
        layer->m_MotionSetIndex = l.motionSet;
        layer->m_LayerBlendingMode = l.blending;
        layer->m_IKPass = l.ikPass ? 1 : 0;
        // Without mask entries the layer's mask pointer is left unset, instead of pointing to a
        // mask with a count of zero.
        if (!l.mask.empty())
        {
            BoneMaskDefinition* mask = New<BoneMaskDefinition>();
            BoneWeight* pairs = New<BoneWeight>(l.mask.size());
            std::copy(l.mask.begin(), l.mask.end(), pairs);
            mask->m_Count = static_cast<uint32_t>(l.mask.size());
            mask->m_Data.Set(pairs);
            layer->m_BoneMask.Set(mask);
        }
        layers.push_back(layer);
    }
    controller->m_LayerCount = static_cast<uint32_t>(layers.size());
    controller->m_LayerArray.Set(Links(layers));
    controller->m_StateMachineCount = static_cast<uint32_t>(machines.size());
    controller->m_StateMachineArray.Set(Links(machines));
    controller->m_Values.Set(const_cast<ValueArrayConstant*>(Layout(desc.parameters)));
    controller->m_DefaultValues.Set(Values(desc.parameters, desc.defaultFloats));
    return controller;
}

const PelmorDefinition* DefinitionBuilder::Pelmor(const PelmorDesc& desc)
{
    // Makes a single chain: the first field of node i is i - 1, so node 0 gets -1 and no parent.
    // Three nodes get the IDs 1000, 1001 and 1002. Both skeletons number from 1000, so equal
    // positions have equal IDs.
    const auto skeletonOf = [this](uint32_t count) {
        SkeletonDefinition* skeleton = New<SkeletonDefinition>();
        skeleton->m_Count = count;
        if (count != 0)
        {
            SkeletonNode* nodes = New<SkeletonNode>(count);
            uint32_t* ids = New<uint32_t>(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                nodes[i] = SkeletonNode {static_cast<int32_t>(i) - 1, -1};
                ids[i] = 1000 + i;
            }
            skeleton->m_Node.Set(nodes);
            skeleton->m_ID.Set(ids);
        }
        return skeleton;
    };
    PelmorDefinition* pelmor = New<PelmorDefinition>();
    pelmor->m_AvatarSkeleton.Set(skeletonOf(desc.nodes));
    // A negative humanNodes means no human record at all, while zero gives one whose skeleton is
    // empty.
    if (desc.humanNodes >= 0)
    {
        HumanDefinition* human = New<HumanDefinition>();
        human->m_Skeleton.Set(skeletonOf(static_cast<uint32_t>(desc.humanNodes)));
        pelmor->m_Human.Set(human);
    }
    return pelmor;
}
}
