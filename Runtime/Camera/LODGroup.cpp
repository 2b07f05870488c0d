/*
 * Ties the renderers of a level-of-detail group to the LOD group manager and to their scene nodes.
 * Register claims the renderers, adds an enabled group to the manager and writes group index and
 * level bits into the nodes; Unregister undoes this, and AfterLoad, Deactivate and the destructor
 * all rely on it. m_LODGroupIndex carries the state: -1 means unregistered, 0 registered without a
 * manager entry, and above 0 the group's index in the manager. Transform changes refresh only the
 * manager's data.
 */
#include "Runtime/Camera/LODGroup.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
void OnLODGroupTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->TransformChanged(data.GetInt());
}

// The renderer's node, when the renderer is in the scene.
SceneNode* NodeOf(Renderer& renderer)
{
    // Callers take null to mean that there is nothing to update: a renderer outside the scene can
    // still be claimed, but has no node to write.
    if (!renderer.IsInScene() || GetScenePtr() == nullptr)
        return nullptr;
    return &GetScene().GetNode(renderer.GetSceneHandle());
}
} // namespace

template<class TransferFunction>
void LODGroup::LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template<class TransferFunction>
void LODGroup::LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
}

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_CachedRenderers(kMemRenderer)
{
}

LODGroup::~LODGroup()
{
    // A group destroyed without being deactivated must leave no renderer pointing at it.
    Unregister();
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled");
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

void LODGroup::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    // Unregister works from m_CachedRenderers and not from m_LODs, so it finds the old claims even
    // after loading has replaced the level lists. Without it, loading again would add a second
    // manager entry and lose the index of the first.
    Unregister();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Register();
}

void LODGroup::CheckConsistency()
{
    Component::CheckConsistency();
    if (m_LODs.size() > kMaximumLODLevels)
        m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::Reset()
{
    Component::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::PostReset()
{
    Component::PostReset();
    // The levels are appended, so this relies on Reset having emptied m_LODs; a second call on its
    // own would leave six.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Component::Deactivate(operation);
    Unregister();
}

void LODGroup::GetWorldReferencePointAndSize(Vector3f& point, float& size)
{
    point = m_LocalReferencePoint;
    size = m_Size;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    point = transform->TransformPoint(m_LocalReferencePoint);
    const Vector3f scale = transform->GetWorldScaleLossy();
    // The largest absolute axis scale counts, so mirroring does not make the size negative: m_Size
    // 2 with scale (1, -3, 2) gives 6.
    size = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z))) * m_Size;
}

void LODGroup::WriteGroupData(const Vector3f& point, float size)
{
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr || m_LODGroupIndex <= 0)
        return;
    float heights[kMaximumLODLevels];
    // Clamped because heights has room for kMaximumLODLevels entries. Those past count stay unset,
    // so count has to travel with the array.
    const int count = std::min(static_cast<int>(m_LODs.size()), static_cast<int>(kMaximumLODLevels));
    for (int i = 0; i < count; ++i)
        heights[i] = m_LODs[i].screenRelativeHeight;
    manager->SetLODGroupData(m_LODGroupIndex, this, point, size, heights, count, m_ScreenRelativeTransitionHeight);
}

void LODGroup::Register()
{
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr)
        return;
    // A disabled group still claims its renderers and sets their level bits, but their nodes get
    // group index 0, the same value Unregister writes.
    if (m_Enabled)
    {
        Vector3f point;
        float size;
        GetWorldReferencePointAndSize(point, size);
        // The index has to be stored before WriteGroupData, which does nothing for 0 or below, and
        // before the loop that copies it into the nodes.
        m_LODGroupIndex = manager->AddLODGroup();
        WriteGroupData(point, size);
    }
    else
        m_LODGroupIndex = 0;

    const int count = std::min(static_cast<int>(m_LODs.size()), static_cast<int>(kMaximumLODLevels));
    for (int i = 0; i < count; ++i)
    {
        const int bit = 1 << i;
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            // The reference reads as null unless it resolves to a renderer.
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            // Only LOD groups claim renderers.
            LODGroup* owner = static_cast<LODGroup*>(renderer->GetLODGroup());
            // The first group to reach a renderer keeps it; a later group only logs a warning. For
            // a renderer in levels 0 and 2, the first visit claims it and sets lodMask to 1, and
            // the second finds this group as owner and adds 4, giving 5. Caching only at the claim
            // keeps a renderer from being stored twice.
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (SceneNode* node = NodeOf(*renderer))
                {
                    node->lodGroupIndex = m_LODGroupIndex;
                    node->lodMask = bit;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                const std::string message = std::string("Renderer '") + renderer->GetName() + "' is registered with more than one LODGroup ('" + GetName() + "' and '" + owner->GetName() + "').";
                WarningStringObject(message, renderer->GetInstanceID());
            }
            else if (SceneNode* node = NodeOf(*renderer))
                node->lodMask |= bit;
        }
    }
}

void LODGroup::Unregister()
{
    if (m_LODGroupIndex == -1)
        return;
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = NodeOf(*renderer))
        {
            node->lodGroupIndex = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
    // Index 0 has no manager entry to remove, though its renderers had to be let go above.
    if (m_LODGroupIndex > 0)
    {
        if (LODGroupManager* manager = GetLODGroupManager())
        {
            // Removal can hand back another group that now occupies the freed index. That group
            // must adopt it, or its nodes and later manager calls would go on using its old one.
            if (LODGroup* moved = manager->RemoveLODGroup(m_LODGroupIndex))
                moved->SetLODGroupIndex(m_LODGroupIndex);
        }
    }
    m_LODGroupIndex = -1;
}

void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
        if (SceneNode* node = NodeOf(*renderer))
            node->lodGroupIndex = index;
}

void LODGroup::TransformChanged(int changeFlags)
{
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr || m_LODGroupIndex <= 0)
        return;
    Vector3f point;
    float size;
    GetWorldReferencePointAndSize(point, size);
    // The size depends on scale alone, so without kScaleChanged a new point is enough; with it,
    // all the group's data is written again.
    if ((changeFlags & Transform::kScaleChanged) != 0)
        WriteGroupData(point, size);
    else
        manager->SetWorldReferencePoint(m_LODGroupIndex, point);
}

// Built from the level lists, so it works for a renderer without a scene node and does not depend
// on which group claimed it. The break leaves only the current level: a renderer in levels 1 and 3
// gives 2 | 8 = 10.
uint32_t LODGroup::GetLODMask(const Renderer& renderer) const
{
    const int32_t instanceID = renderer.GetInstanceID();
    uint32_t mask = 0;
    const int count = std::min(static_cast<int>(m_LODs.size()), static_cast<int>(kMaximumLODLevels));
    for (int i = 0; i < count; ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == instanceID)
            {
                mask |= 1u << i;
                break;
            }
    return mask;
}

// The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
// Unregister and SetLODGroupIndex dereference these raw pointers, so a renderer has to be taken
// out before it is destroyed. Its group pointer and node are not touched here.
void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] != renderer)
            continue;
        m_CachedRenderers[i] = m_CachedRenderers.back();
        m_CachedRenderers.pop_back();
        return;
    }
}

void LODGroup::InitializeClass()
{
    InitializeLODGroupManager();
    // The message's integer holds the change flags that TransformChanged tests for kScaleChanged.
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnLODGroupTransformChanged, kIntMessageParameter);
}

void LODGroup::CleanupClass()
{
    CleanupLODGroupManager();
}

void LODGroup::RegisterClass()
{
    // The base class is registered first when missing, since the entry below names it as parent.
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "LODGroup", sizeof(LODGroup), &ProduceObject<LODGroup>, false);
}
