// The animator's binding: the skeleton to the transforms, the library's records in the order
// the library gives (made and freed through the component's allocator), the layer bone masks and
// the controller's clips to the skeleton.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Pelmor.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/ControllerEval.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "Runtime/torvane/HumanPoseMask.h"
#include "Runtime/torvane/PlugNames.h"
#include "Runtime/torvane/SkeletonPose.h"
#include "Runtime/torvane/ValueSet.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace torvane;

namespace
{
    // A human description with an empty skeleton counts as no human at all. The result becomes
    // m_Humanoid, which decides how the clips of every leaf are bound.
    bool HasHumanSkeleton(const PelmorDefinition& pelmor)
    {
        const HumanDefinition* human = pelmor.m_Human.Get();
        if (human == nullptr)
            return false;
        const SkeletonDefinition* skeleton = human->m_Skeleton.Get();
        return skeleton != nullptr && skeleton->m_Count != 0;
    }

    // The first transform of the name below root (not root itself), depth first: a child is
    // compared before its own children, and they before the child's later siblings. Walked with
    // a stack of (transform, next child) so a very deep hierarchy cannot exhaust the call stack.
    Transform* FindDepthFirst(Transform& root, const std::string& name)
    {
        std::vector<std::pair<Transform*, int>> stack;
        stack.emplace_back(&root, 0);
        while (!stack.empty())
        {
            Transform& parent = *stack.back().first;
            // The next child's index is advanced in the stack before anything is pushed, since a
            // push may move the stack's elements; parent refers to the transform itself and stays
            // valid. With children A (holding A1) and B under root, the order of comparison is A,
            // A1, B.
            const int i = stack.back().second++;
            if (i >= parent.GetChildrenCount())
            {
                stack.pop_back();
                continue;
            }
            Transform* child = parent.GetChild(i);
            if (child == nullptr)
                continue;
            GameObject* gameObject = child->GetGameObjectPtr();
            if (gameObject != nullptr && name == gameObject->GetName())
                return child;
            stack.emplace_back(child, 0);
        }
        return nullptr;
    }

    bool IsHumanSkeletonNode(const PelmorDefinition& pelmor, int32_t node)
    {
        const uint32_t* indices = pelmor.m_HumanSkeletonIndexArray.Get();
        for (uint32_t i = 0; i < pelmor.m_HumanSkeletonIndexCount && indices != nullptr; ++i)
            if (static_cast<int32_t>(indices[i]) == node)
                return true;
        return false;
    }
}

// ---- The skeleton -------------------------------------------------------------------------------

bool Animator::BindSkeleton()
{
    // Rebuilds two parallel lists: m_BoundTransforms[n] is the instance ID of the transform that
    // plays skeleton node m_BoundNodes[n]. Both are emptied first, so a failure leaves no pairs of
    // an earlier skeleton behind.
    m_WriteTargetsValid = false;
    m_BoundTransforms.clear();
    m_BoundNodes.clear();
    const PelmorDefinition* pelmor = m_PelmorObject != nullptr ? m_PelmorObject->GetDefinition() : nullptr;
    if (pelmor == nullptr)
    {
        ErrorStringObject("Pelmor binding is not valid", GetInstanceID());
        return false;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Node 0 is the animator's own transform, whatever its name, and takes entry 0 even when there
    // is no transform (ID 0). The search by name therefore starts at node 1.
    m_BoundTransforms.push_back(root != nullptr ? root->GetInstanceID() : 0);
    m_BoundNodes.push_back(0);
    const SkeletonDefinition& skeleton = *pelmor->m_AvatarSkeleton.Get();
    const uint32_t* ids = skeleton.m_ID.Get();
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const std::string name = ids != nullptr ? LookupPelmorName(m_PelmorObject->GetNameTable(), ids[i]) : std::string();
        // A node without a name fails the whole binding, while a named node without a transform is
        // only logged and left out. With four nodes and no transform for node 2, m_BoundNodes
        // becomes 0, 1, 3, so a position in the list is not a node index.
        if (name.empty())
        {
            ErrorStringObject("Binding Skeleton to Pelmor failed", GetInstanceID());
            m_BoundTransforms.clear();
            m_BoundNodes.clear();
            return false;
        }
        Transform* found = root != nullptr ? FindDepthFirst(*root, name) : nullptr;
        if (found == nullptr)
        {
            LogString(FormatString("[torvane]: BindSkeleton: cannot find Transform '%s'", name.c_str()));
            continue;
        }
        m_BoundTransforms.push_back(found->GetInstanceID());
        m_BoundNodes.push_back(static_cast<int32_t>(i));
    }
    return true;
}

// ---- Initialise and release ---------------------------------------------------------------------

bool Animator::IsBound()
{
    if (m_RuntimeState == nullptr || m_ControllerState == nullptr)
        Initialize();
    // The answer is the controller state, not what Initialize returns, because Initialize also
    // returns false for an animator that is bound but not visible. While binding cannot succeed,
    // each call tries it again from the start.
    return m_ControllerState != nullptr;
}

bool Animator::Initialize()
{
    // Starting from a full release lets this run over a complete or a half-made binding without
    // leaking the earlier records.
    ReleaseBindings();
    if (m_PelmorObject == nullptr || !BindSkeleton())
        return false;
    // BindSkeleton succeeded, so GetDefinition is not null here and its skeleton exists.
    const PelmorDefinition& pelmor = *m_PelmorObject->GetDefinition();
    m_PelmorDefinition = &pelmor;
    m_RuntimeState = CreatePelmorRuntimeState(pelmor, m_Allocator);
    m_UpdateArgs = CreatePelmorUpdateArgs(pelmor, m_Allocator);
    m_PelmorScratch = CreatePelmorScratch(pelmor, m_Allocator);
    m_PoseResult = CreatePelmorPoseResult(pelmor, m_Allocator);
    if (m_RuntimeState == nullptr || m_UpdateArgs == nullptr || m_PelmorScratch == nullptr || m_PoseResult == nullptr)
    {
        ReleaseBindings();
        return false;
    }

    const ControllerDefinition* controller = m_ControllerObject != nullptr ? m_ControllerObject->GetDefinition() : nullptr;
    // Without a controller the skeleton records stay allocated, but with no controller state
    // IsBound still reports false. The next Initialize or ReleaseBindings frees them.
    if (controller == nullptr)
        return false;
    m_ControllerDefinition = controller;
    for (const PPtr<AnimationClip>& entry : m_ControllerObject->GetClips())
    {
        AnimationClip* clip = entry.Get();
        // A clip that has no constant only earns a warning: BindLeaf leaves its leaf null and the
        // rest of the controller still binds.
        if (clip != nullptr && clip->GetRuntimeClipConstant() == nullptr)
            WarningStringObject(FormatString("Animatorcontroller failed to load AnimationClip %s", clip->GetName()), GetInstanceID());
    }
    // From here on the controller can reach this animator with messages. The failure paths below
    // go through ReleaseBindings, which takes the link out of the list again.
    m_ControllerObject->AddAnimator(m_ControllerLink);
    m_ControllerScratch = CreateControllerScratch(*controller, pelmor, m_Allocator);
    if (m_ControllerScratch == nullptr)
    {
        ReleaseBindings();
        return false;
    }
    m_PelmorScratch->m_Controller = m_ControllerScratch;
    CreateEvaluationStructures();
    // CreateEvaluationStructures returns nothing, so a missing controller state is how its failure
    // shows here.
    if (m_ControllerState == nullptr)
    {
        ReleaseBindings();
        return false;
    }

    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetWorldPose(position, rotation);
        // The root starts from the transform's current world pose. Later changes arrive through
        // OnTransformChanged, which ignores them until the binding exists.
        m_RuntimeState->m_RootX.t = float4 {position.x, position.y, position.z, 0.0f};
        m_RuntimeState->m_RootX.q = float4 {rotation.x, rotation.y, rotation.z, rotation.w};
    }
    m_Visible = EvaluateCulling();
    return m_Visible;
}

void Animator::CreateEvaluationStructures()
{
    ReleaseLeaves();
    const PelmorDefinition& pelmor = *m_PelmorDefinition;
    const ControllerDefinition& controller = *m_ControllerDefinition;
    m_ClipTable = CreateLayerLeafTable<LayerClipEntry>(controller, m_Allocator);
    m_ScratchTable = CreateLayerLeafTable<ClipEvalScratch*>(controller, m_Allocator);
    m_ControllerState = CreateControllerRuntimeState(controller, pelmor, m_Allocator);
    if (m_ClipTable == nullptr || m_ScratchTable == nullptr || m_ControllerState == nullptr)
        return;

    // Every leaf unbound until its clip binds: the tables come unwritten.
    m_LayerCount = controller.m_LayerCount;
    // ReleaseLeaves walks the tables by these counts. They stay empty when a table could not be
    // made, so it never reads unwritten entries.
    m_LeafCounts.assign(m_LayerCount, 0);
    for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
    {
        const uint32_t leaves = LayerLeafTotal(controller, layer);
        m_LeafCounts[layer] = leaves;
        for (uint32_t leaf = 0; leaf < leaves; ++leaf)
        {
            m_ClipTable->m_Layers[layer][leaf] = LayerClipEntry {nullptr, 0};
            m_ScratchTable->m_Layers[layer][leaf] = nullptr;
            m_ControllerScratch->m_LayerOutputs[layer][leaf] = nullptr;
        }
    }

    // Bone masks: identifier 0 is node 0, identifiers of no node are dropped.
    const SkeletonDefinition& skeleton = *pelmor.m_AvatarSkeleton.Get();
    for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
    {
        const LayerDefinition& definition = *controller.m_LayerArray[layer].Get();
        const BoneMaskDefinition* mask = definition.m_BoneMask.Get();
        if (mask == nullptr)
            continue;
        std::vector<BoneWeight> pairs;
        for (uint32_t i = 0; i < mask->m_Count; ++i)
        {
            const BoneWeight& entry = mask->m_Data[i];
            // For example, a mask with identifiers 0, one found at node 5 and one of no node gives
            // two pairs, for nodes 0 and 5, each with its own weight. If nothing is left, the
            // layer gets no mask rather than an empty one.
            const int32_t node = entry.m_Index == 0 ? 0 : FindSkeletonNode(skeleton, entry.m_Index);
            if (node >= 0)
                pairs.push_back(BoneWeight {static_cast<uint32_t>(node), entry.m_Weight});
        }
        if (!pairs.empty())
            m_ControllerState->m_Masks[layer].Set(CreateBoneMask(static_cast<uint32_t>(pairs.size()), pairs.data(), m_Allocator));
    }
    m_RuntimeState->m_Controller.Set(m_ControllerState);
    // Each binding starts from the controller's default weights, so a weight given through
    // SetLayerWeight does not survive a rebind.
    for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
        m_ControllerState->m_LayerWeights[layer] = m_ControllerObject->GetDefaultLayerWeight(layer);

    // The clips, in step with the layers, the states of each layer's state machine and the
    // leaves of each state.
    m_Humanoid = HasHumanSkeleton(pelmor);
    m_ControllerObject->RegisterClipUsers();
    const std::vector<PPtr<AnimationClip>>& clips = m_ControllerObject->GetClips();
    // next is a running position in the controller's flat clip list and moves only for leaves that
    // are visited. A layer or state skipped below consumes no clips, so the list must hold no
    // entries for it.
    size_t next = 0;
    for (uint32_t layer = 0; layer < m_LayerCount; ++layer)
    {
        const LayerDefinition& definition = *controller.m_LayerArray[layer].Get();
        if (definition.m_StateMachineIndex >= controller.m_StateMachineCount)
            continue;
        const StateMachineDefinition& machine = *controller.m_StateMachineArray[definition.m_StateMachineIndex].Get();
        for (uint32_t s = 0; s < machine.m_StateCount; ++s)
        {
            const StateDefinition& state = *machine.m_StateArray[s].Get();
            if (definition.m_MotionSetIndex >= state.m_LeafCount)
                continue;
            const LeafEntry& entry = state.m_LeafArray[definition.m_MotionSetIndex];
            for (uint32_t k = 0; k < entry.m_Count; ++k)
            {
                AnimationClip* clip = next < clips.size() ? clips[next].Get() : nullptr;
                // Advances even when the clip is null or the leaf is out of range, otherwise every
                // later leaf would get its neighbour's clip. An entry with base index 2 and count
                // 3, reached at next = 7, binds clips 7, 8 and 9 to leaves 2, 3 and 4.
                ++next;
                const uint32_t leaf = entry.m_BaseIndex + k;
                if (leaf < m_LeafCounts[layer])
                    BindLeaf(layer, leaf, clip);
            }
        }
    }
}

void Animator::BindLeaf(uint32_t layer, uint32_t leaf, AnimationClip* clip)
{
    const ClipMuscleConstant* constant = clip != nullptr ? clip->GetRuntimeClipConstant() : nullptr;
    if (constant == nullptr)
        return;   // the leaf's entries stay null
    const PelmorDefinition& pelmor = *m_PelmorDefinition;
    const LayerDefinition& definition = *m_ControllerDefinition->m_LayerArray[layer].Get();
    const bool additive = definition.m_LayerBlendingMode == 1;
    ClipEvalOutput* output = CreateClipEvalOutput(*constant, m_Allocator);
    // Only an additive layer passes the skeleton, and only an additive layer of a humanoid sets
    // the flag before it. The reference poses filled in further down are tested for null because
    // they depend on these arguments.
    ClipEvalScratch* scratch = CreateClipEvalScratch(*constant, m_Humanoid && additive, additive ? pelmor.m_AvatarSkeleton.Get() : nullptr, m_Allocator);
    if (output == nullptr || scratch == nullptr)
    {
        DestroyClipEvalScratch(scratch, m_Allocator);
        DestroyClipEvalOutput(output, m_Allocator);
        return;
    }
    // The three tables are written only once both records exist, so a leaf is either set in all of
    // them or null in all of them. The tables now hold the records, and ReleaseLeaves frees them.
    m_ClipTable->m_Layers[layer][leaf] = LayerClipEntry {constant, clip->GetMuscleClipSize()};
    m_ScratchTable->m_Layers[layer][leaf] = scratch;
    m_ControllerScratch->m_LayerOutputs[layer][leaf] = output;

    // Generic curves: the xform component each "PositionX" .. "ScaleZ" binding animates, on the
    // skeleton node of the binding's identifier (0 the root; no node: unbound).
    const SkeletonDefinition& skeleton = *pelmor.m_AvatarSkeleton.Get();
    const Clip* curves = constant->m_Clip.Get();
    const ValueArrayConstant* binding = curves != nullptr ? curves->m_Binding.Get() : nullptr;
    bool humanNodeAnimated = false;
    if (binding != nullptr && scratch->m_Cache != nullptr && scratch->m_Cache->m_Pairs != nullptr)
    {
        // The pairs cover the streamed curves and then the dense ones, and never run past the
        // binding. With 10 bound values, 4 streamed curves and 3 dense ones, 7 pairs are examined.
        const uint32_t pairs = std::min(binding->m_Count, curves->m_StreamedClip.m_CurveCount + curves->m_DenseClip.m_CurveCount);
        for (uint32_t k = 0; k < pairs; ++k)
        {
            const ValueConstant& value = binding->m_ValueArray[k];
            const int slot = XformComponentSlot(value.m_TypeID);
            // A value that is no xform component, or whose node the skeleton lacks, leaves its
            // pair as the scratch was created.
            if (slot < 0)
                continue;
            const int32_t node = value.m_ID == 0 ? 0 : FindSkeletonNode(skeleton, value.m_ID);
            if (node < 0)
                continue;
            scratch->m_Cache->m_Pairs[k] = ClipCurvePair {node, slot};
            // This only prepares the warning at the end of the method; the pair has been stored
            // all the same. A clip with human motion is exempt.
            if (m_Humanoid && !clip->IsHumanMotion() && IsHumanSkeletonNode(pelmor, node))
                humanNodeAnimated = true;
        }
    }

    // Float curves that drive a controller value.
    const ValueArrayConstant* values = m_ControllerDefinition->m_Values.Get();
    const int32_t* additional = constant->m_AdditionalCurveIndexArray.Get();
    for (uint32_t i = 0; binding != nullptr && additional != nullptr && i < constant->m_AdditionalCurveIndexCount; ++i)
    {
        const int32_t curve = additional[i];
        // Each additional index is a position in the binding, and the identifier found there is
        // looked up among the controller's values. Both results are range checked before use. A
        // mark set for one leaf stays when later leaves bind, so it means that at least one bound
        // clip drives the value.
        if (curve < 0 || static_cast<uint32_t>(curve) >= binding->m_Count)
            continue;
        const int32_t index = FindValueIndex(values, binding->m_ValueArray[curve].m_ID);
        if (index >= 0 && static_cast<uint32_t>(index) < m_ControllerState->m_ValueCount)
            m_ControllerState->m_ClipDriven[index] = 1;
    }

    // Additive layers: the reference pose the clip's poses are taken relative to, the clip at
    // time 0.
    if (additive && scratch->m_ReferenceRigPose != nullptr && pelmor.m_DefaultPose.Get() != nullptr)
    {
        const ClipSampleRequest request {0.0f, 0.0f, 0, 1.0f, 0};
        // The order matters: the evaluation fills output, which the next call turns into a pose
        // using the pairs stored above. The pose buffers are the animator's shared ones and serve
        // here as working space, so their contents are overwritten for each additive leaf.
        EvaluateHumanClip(*constant, request, *output, *scratch);
        PelmorScratch& buffers = *m_PelmorScratch;
        WriteGenericCurvesToPose(pelmor, *scratch->m_ReferenceRigPose, *buffers.m_Pose, buffers.m_NodeChannels, *buffers.m_StartPose,
                                 *buffers.m_StopPose, *pelmor.m_DefaultPose.Get(), *constant, *output, scratch->m_Cache->m_Pairs);
        // Only a humanoid also keeps the human part of the pose.
        if (m_Humanoid && scratch->m_ReferencePose != nullptr)
            CopyHumanPose(*scratch->m_ReferencePose, output->m_Pose);
    }

    // At most one warning per leaf, however many curves are concerned. The two cases exclude each
    // other, since the first needs a humanoid and the second its absence, and in both the clip
    // stays bound.
    if (humanNodeAnimated)
        WarningStringObject(FormatString("Human Animator [%s], has a generic AnimationClip [%s],  with animation on human transforms, animation on "
                                         "those transforms will be discarded",
                                         GetName(), clip->GetName()),
                            GetInstanceID());
    else if (!m_Humanoid && clip->IsHumanMotion())
        WarningStringObject(FormatString("Generic Animator [%s] has a human AnimationClip [%s] that cannot be applied on non-human Animator", GetName(),
                                         clip->GetName()),
                            GetInstanceID());
}

void Animator::SetLayerWeight(uint32_t layer, float weight)
{
    // Without a binding, or for a layer out of range, the weight is dropped and not remembered.
    if (m_ControllerState != nullptr && layer < m_ControllerState->m_LayerCount)
        m_ControllerState->m_LayerWeights[layer] = weight;
}

void Animator::ReleaseLeaves()
{
    // The outputs live in the controller scratch and the clip scratches in their own table, so
    // both must still exist for the leaves to be freed. Leaves that never bound pass null to the
    // destroy functions.
    if (m_ScratchTable != nullptr && m_ControllerScratch != nullptr)
    {
        for (uint32_t layer = 0; layer < m_LeafCounts.size(); ++layer)
            for (uint32_t leaf = 0; leaf < m_LeafCounts[layer]; ++leaf)
            {
                DestroyClipEvalScratch(m_ScratchTable->m_Layers[layer][leaf], m_Allocator);
                DestroyClipEvalOutput(m_ControllerScratch->m_LayerOutputs[layer][leaf], m_Allocator);
                m_ScratchTable->m_Layers[layer][leaf] = nullptr;
                m_ControllerScratch->m_LayerOutputs[layer][leaf] = nullptr;
            }
    }
    DestroyLayerLeafTable(m_ScratchTable, m_Allocator);
    DestroyLayerLeafTable(m_ClipTable, m_Allocator);
    m_ScratchTable = nullptr;
    m_ClipTable = nullptr;
    m_LeafCounts.clear();
    m_LayerCount = 0;
    if (m_ControllerState != nullptr)
    {
        // The masks were allocated one by one in CreateEvaluationStructures and are freed here,
        // while the state that refers to them still exists. The loop uses the state's own layer
        // count because m_LayerCount has just been reset.
        for (uint32_t layer = 0; layer < m_ControllerState->m_LayerCount; ++layer)
        {
            DestroyBoneMask(m_ControllerState->m_Masks[layer].Get(), m_Allocator);
            m_ControllerState->m_Masks[layer].Set(nullptr);
        }
    }
}

void Animator::ReleaseBindings()
{
    // Must come first: it reads the controller scratch and the controller state, which are
    // destroyed below. Initialize calls this method whether or not anything is bound, so each
    // pointer may be null here and is set to null afterwards.
    ReleaseLeaves();
    DeleteRecord(m_RuntimeState, m_Allocator);
    DestroyControllerRuntimeState(m_ControllerState, m_Allocator);
    DeleteRecord(m_UpdateArgs, m_Allocator);
    DestroyPelmorPoseResult(m_PoseResult, m_Allocator);
    DestroyControllerScratch(m_ControllerScratch, m_Allocator);
    DestroyPelmorScratch(m_PelmorScratch, m_Allocator);
    m_RuntimeState = nullptr;
    m_ControllerState = nullptr;
    m_UpdateArgs = nullptr;
    m_PoseResult = nullptr;
    m_ControllerScratch = nullptr;
    m_PelmorScratch = nullptr;
    m_PelmorDefinition = nullptr;
    m_ControllerDefinition = nullptr;
    m_Humanoid = false;
    m_CullingRenderers.Clear();
    // Leaving the list is what lets the loop in the controller's destructor end, since it keeps
    // taking the first animator until none remains.
    m_ControllerLink.RemoveFromList();
}

// ---- Root transform -----------------------------------------------------------------------------

void Animator::OnTransformChanged(int flags)
{
    // Before the binding is complete there is no root pose to keep up to date, and Initialize
    // reads the transform itself.
    if (m_RuntimeState == nullptr || m_ControllerState == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    // The flags are bits: 1 updates the position, 2 the rotation and 3 both. The part whose bit is
    // not set keeps its value in m_RootX.
    if (flags & 1)
    {
        const Vector3f position = transform->GetPosition();
        m_RuntimeState->m_RootX.t = float4 {position.x, position.y, position.z, 0.0f};
    }
    if (flags & 2)
    {
        const Quaternionf rotation = transform->GetRotation();
        m_RuntimeState->m_RootX.q = float4 {rotation.x, rotation.y, rotation.z, rotation.w};
    }
}
