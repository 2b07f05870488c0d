/*
 * Keeps drawable components registered in the scene of cullable renderers and keeps the scene's
 * copy of their data current. Entering the scene is deferred: a renderer links itself into one
 * shared queue, and UpdateAllQueued later lets UpdateRenderer register it and fill its node.
 * Leaving is immediate and goes through RemoveFromScene, which also reports lost visibility.
 * Transform and bounds changes only set dirty flags and mark the node; RefreshTransformCache does
 * the matrix and box work. The scene pointer must be set before a queued renderer that wants a
 * node is updated.
 */
#include "Runtime/Filters/Renderer.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/RendererLODGroup.h"
#include "Runtime/Filters/RendererScene.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>

using Mirel::Material;

// The names are part of the stored format, so renaming a string here changes what saved data can
// be matched with.
template<class TransferFunction>
void LightmapTilingOffset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
}

namespace
{
// The queue of renderers whose registration is to be brought up to date before rendering.
List<ListElement>& UpdateQueue()
{
    // A function-local static is constructed on first use, so the queue exists however early the
    // first renderer links itself.
    static List<ListElement> queue;
    return queue;
}

// Null before CreateIdentityTransformForRenderers and after its destroy counterpart;
// RefreshTransformCache copes with null by using the identity matrix.
Transform* s_IdentityTransform = nullptr;

// Held, not owned. Replacing it leaves the handles stored in renderers untouched, so a handle is
// only meaningful for the scene that was set when it was handed out.
RendererScene* s_RendererScene = nullptr;

Transform* TransformOfRenderer(const Renderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void OnRendererTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast relies on InitializeClass registering this callback under the Renderer class ID.
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void OnLayersChangedMessage(Object* receiver, int, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(receiver);
    // The layer is written straight into the node without queueing. A renderer outside the scene
    // needs nothing, because RefreshSceneNode reads the layer when it registers.
    if (renderer->IsInScene())
        GetRendererScene()->GetNode(renderer->GetSceneHandle()).layer = renderer->GetLayer();
}

bool Finite(const AABB& box)
{
    return std::isfinite(box.m_Center.x) && std::isfinite(box.m_Center.y) && std::isfinite(box.m_Center.z) &&
           std::isfinite(box.m_Extent.x) && std::isfinite(box.m_Extent.y) && std::isfinite(box.m_Extent.z);
}

// The box transformed by the matrix: centre by the matrix, extents by its absolute 3x3 part.
AABB TransformBox(const AABB& box, const Matrix4x4f& m)
{
    AABB out;
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    // Absolute values keep the box enclosing: signed terms could cancel and shrink it. A 90 degree
    // turn about z with extents (1, 2, 3) gives row 0 = 0*1 + 1*2 + 0*3 = 2 and row 1 = 1, so the
    // result is (2, 1, 3).
    for (int row = 0; row < 3; ++row)
        out.m_Extent[row] = std::fabs(m.Get(row, 0)) * box.m_Extent.x + std::fabs(m.Get(row, 1)) * box.m_Extent.y + std::fabs(m.Get(row, 2)) * box.m_Extent.z;
    return out;
}
} // namespace

RendererScene* GetRendererScene()
{
    return s_RendererScene;
}

void SetRendererScene(RendererScene* scene)
{
    s_RendererScene = scene;
}

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode, uint8_t rendererType)
    : Component(label, mode)
    , BaseRenderer(rendererType)
{
    // The queue holds bare links, so this back pointer is how UpdateAllQueued gets from a link to
    // its renderer. It must be set before the first queueing.
    m_UpdateQueueLink.owner = this;
}

Renderer::~Renderer()
{
    // Listeners hear of the destruction while their list still exists; only then is it released.
    // Derived parts are already gone here, so virtual calls made by a listener reach Renderer's
    // own versions.
    EventManager::InvokeEvent(m_Listeners, this, kRendererEventDestroyed);
    GetEventManager().RemoveAllEvents(m_Listeners);
    m_Listeners = nullptr;
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    m_LODGroup = nullptr;
    // The link is a member of this object, so leaving it in the queue would make the next walk
    // touch freed memory.
    m_UpdateQueueLink.RemoveFromList();
    // A renderer destroyed without being deactivated must not stay in the scene.
    if (IsInScene() && GetRendererScene() != nullptr)
        GetRendererScene()->RemoveRenderer(m_SceneHandle);
}

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 1);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 1);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void Renderer::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    // Passing the flag its own value looks idle, but it makes SetVisibleFlag compare the wanted
    // state with the registration again, since the transfer may have changed m_Enabled.
    if ((mode & kAfterLoadFromDisk) == 0)
        SetVisibleFlag(m_VisibleFlag);
    GameObject* gameObject = GetGameObjectPtr();
    SetQueuedForUpdate(gameObject != nullptr && gameObject->IsActive());
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Component::Deactivate(operation);
    // Leaving the scene can run listeners and script messages. Unlinking afterwards also undoes
    // any queueing they caused.
    RemoveFromScene();
    SetQueuedForUpdate(false);
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    CheckSubsetIndices();
}

void Renderer::Reset()
{
    Component::Reset();
    // The resize keeps an existing first material, drops the others, and gives an empty list one
    // empty slot.
    m_Materials.resize(1);
}

void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    // Outside the scene there is no node to write; RefreshSceneNode derives the same byte from the
    // game object on registration.
    if (IsInScene())
        GetRendererScene()->GetNode(m_SceneHandle).wantsRenderMessage = (mask & kSupportsWillRenderObject) != 0 ? 1 : 0;
}

Transform* Renderer::GetTransformForRendering() const
{
    // A non-empty subset list is what marks static batching here: while it is empty, a stored
    // batch root is ignored.
    if (m_SubsetIndices.empty())
        return TransformOfRenderer(*this);
    Transform* root = m_StaticBatchRoot.IsNull() ? nullptr : m_StaticBatchRoot.Get();
    return root != nullptr ? root : s_IdentityTransform;
}

void Renderer::RefreshTransformCache()
{
    Transform* transform = GetTransformForRendering();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        else
        {
            m_TransformInfo.worldMatrix = Matrix4x4f::identity;
            m_TransformInfo.transformType = kNoScaleTransformType;
        }
    }
    if (m_BoundsDirty)
        ComputeLocalBounds();
    // This must precede the GetWorldMatrixAndScale call, which overwrites worldMatrix: a freshly
    // fetched matrix still contains the scale that the unscaled local box needs.
    m_TransformInfo.worldAABB = TransformBox(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix);
    if (m_TransformInfo.transformType == kNoScaleTransformType || transform == nullptr)
        return;
    Matrix4x4f scaleMatrix;
    float uniformScale = 1.0f;
    const int type = transform->GetWorldMatrixAndScale(m_TransformInfo.worldMatrix, scaleMatrix, uniformScale);
    m_TransformInfo.transformType = type;
    // The inverse is stored, so a uniform scale of 2 gives 0.5.
    m_TransformInfo.invScale = 1.0f / uniformScale;
    if (type & kNonUniformScaleTransformType)
    {
        // The local bounds follow the scale-free drawing matrix.
        ComputeLocalBounds();
        // Starting from a recomputed box applies the scale once, provided the override of
        // ComputeLocalBounds rewrites the box. An extent of 1 under scale 2 becomes 2; scaling the
        // stored result again would give 4.
        m_TransformInfo.localAABB = TransformBox(m_TransformInfo.localAABB, scaleMatrix);
    }
}

void Renderer::NotifyVisible()
{
    // The flag changes before anyone is told, so callbacks asking IsSeenByCamera get the new
    // state. Listeners come before the game object here, and after it in NotifyInvisible.
    m_IsVisibleInScene = true;
    EventManager::InvokeEvent(m_Listeners, this, kRendererEventBecameVisible);
    MessageData data;
    SendMessageToGameObject(kOnBecameVisible, data);
}

void Renderer::NotifyInvisible()
{
    m_IsVisibleInScene = false;
    MessageData data;
    SendMessageToGameObject(kOnBecameInvisible, data);
    EventManager::InvokeEvent(m_Listeners, this, kRendererEventBecameInvisible);
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

void Renderer::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // Re-applies the unchanged visible flag to re-evaluate registration: disabling leaves the
    // scene at once, enabling waits for the queue.
    SetVisibleFlag(m_VisibleFlag);
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    CheckSubsetIndices();
    BoundsChanged();
}

Material* Renderer::InstantiateMaterialAt(int index, bool allowInEditMode)
{
    Material* material = index >= 0 && index < GetMaterialCount() ? static_cast<Material*>(m_Materials[index].Get()) : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(material, GetInstanceID(), allowInEditMode);
    if (instance != material)
    {
        // An index past the end grows the list, leaving empty references in the slots between.
        if (GetMaterialCount() < index + 1)
            SetMaterialCount(index + 1);
        m_Materials[index] = MaterialReference(instance);
    }
    return instance;
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::CheckSubsetIndices()
{
    const size_t materials = m_Materials.size();
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == materials)
        return;
    const size_t previous = m_SubsetIndices.size();
    // With subsets {4, 5}, four materials give {4, 5, 2, 3} and one gives {4}; when shrinking, the
    // loop below does not run. Zero materials empty the list, which also ends static batching for
    // this renderer.
    m_SubsetIndices.resize(materials);
    for (size_t i = previous; i < materials; ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    BoundsChanged();
}

void Renderer::SetStaticBatchRoot(Transform* root)
{
    m_StaticBatchRoot = PPtr<Transform>(root);
    // The root may supply the drawing matrix, so the cached matrix is stale as well as the bounds.
    TransformChanged();
}

void Renderer::SetLightProbeAnchor(Transform* anchor)
{
    m_LightProbeAnchor = PPtr<Transform>(anchor);
}

Vector3f Renderer::GetLightProbeSamplePosition(const AABB* visibleWorldBounds)
{
    if (Transform* anchor = m_LightProbeAnchor.IsNull() ? nullptr : m_LightProbeAnchor.Get())
        return anchor->GetPosition();
    // The caller's box is used as given; only the renderer's own bounds below are checked for
    // infinities and NaN.
    if (visibleWorldBounds != nullptr)
        return visibleWorldBounds->GetCenter();
    const AABB bounds = GetWorldBounds();
    return Finite(bounds) ? bounds.GetCenter() : Vector3f(0.0f, 0.0f, 0.0f);
}

bool Renderer::WantsSceneNode() const
{
    if (!m_Enabled || !m_VisibleFlag)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetVisibleFlag(bool visible)
{
    m_VisibleFlag = visible;
    const bool wants = WantsSceneNode();
    // Also taken when a renderer is queued but no longer wants a node. It stays linked, and
    // UpdateRenderer then finds nothing to register.
    if (wants == IsInScene())
        return;
    if (wants)
    {
        SetQueuedForUpdate(true);
        return;
    }
    // Read before RemoveFromScene, whose NotifyInvisible clears the flag. Listeners get the
    // invisible event on both paths, while the game object's message is sent only if the renderer
    // was visible.
    const bool wasVisible = m_IsVisibleInScene;
    RemoveFromScene();
    SetQueuedForUpdate(false);
    // RemoveFromScene told the listeners already when the renderer was visible.
    if (!wasVisible)
        EventManager::InvokeEvent(m_Listeners, this, kRendererEventBecameInvisible);
}

void Renderer::UpdateRenderer()
{
    // Checked again because the renderer may have been disabled, hidden or deactivated since it
    // was queued.
    if (!WantsSceneNode())
    {
        RemoveFromScene();
        return;
    }
    if (!IsInScene())
        m_SceneHandle = GetRendererScene()->AddRenderer(*this);
    RefreshSceneNode();
}

void Renderer::RefreshSceneNode()
{
    if (!IsInScene())
        return;
    RendererScene& scene = *GetRendererScene();
    scene.SetBounds(m_SceneHandle, GetWorldBounds());
    SceneNode& node = scene.GetNode(m_SceneHandle);
    // The bounds were written just above, so a pending request to recompute them is settled.
    node.boundsDirty = 0;
    GameObject* gameObject = GetGameObjectPtr();
    node.wantsRenderMessage = gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsWillRenderObject) != 0 ? 1 : 0;
    node.layer = GetLayer();
    RefreshSceneLODFields(node);
}

void Renderer::RefreshSceneLODFields(SceneNode& node) const
{
    // A renderer without a group is not LOD-controlled. A group that is not registered has
    // index -1 and claims no renderer, so a claimed renderer's group index is 0 or above.
    node.lodGroupIndex = m_LODGroup != nullptr ? std::max(m_LODGroup->GetLODGroupIndex(), 0) : 0;
    node.lodMask = m_LODGroup != nullptr ? static_cast<int>(m_LODGroup->GetLODMask(*this)) : 0;
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    const bool wasVisible = m_IsVisibleInScene;
    if (GetRendererScene() != nullptr)
        GetRendererScene()->RemoveRenderer(m_SceneHandle);
    // The handle is invalidated before the notification, so callbacks see a renderer outside the
    // scene and a nested call returns early. It is cleared even when the scene itself is gone.
    m_SceneHandle = kInvalidSceneHandle;
    if (wasVisible)
        NotifyInvisible();
}

void Renderer::AddEventCallback(EventCallback* callback, void* userData)
{
    // The returned entry replaces the stored list head, which adding or removing a callback can
    // change.
    m_Listeners = GetEventManager().AddEvent(callback, userData, m_Listeners);
}

void Renderer::RemoveEventCallback(EventCallback* callback, void* userData)
{
    m_Listeners = GetEventManager().RemoveEvent(m_Listeners, callback, userData);
}

void Renderer::SetQueuedForUpdate(bool queued)
{
    // This guard keeps an already linked element from being linked twice.
    if (queued == IsQueuedForUpdate())
        return;
    if (queued)
        UpdateQueue().push_front(m_UpdateQueueLink);
    else
        m_UpdateQueueLink.RemoveFromList();
}

void Renderer::UpdateAllQueued()
{
    List<ListElement>& queue = UpdateQueue();
    ListElement* element = queue.begin().element();
    while (element != queue.end().element())
    {
        // The successor is read before unlinking, which detaches the element. Unlinking before the
        // update lets a renderer queue itself again: it goes to the front, behind this walk, and
        // waits for the next call. With A and B queued, an A that requeues itself is not visited
        // twice.
        ListElement* next = element->GetNext();
        element->RemoveFromList();
        // The downcast holds because SetQueuedForUpdate is the one place that fills this queue,
        // and it links QueueLink members.
        static_cast<QueueLink*>(element)->owner->UpdateRenderer();
        element = next;
    }
}

void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    if (IsInScene() && GetRendererScene() != nullptr)
        GetRendererScene()->SetDirtyAABB(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    // World bounds depend on the matrix, so a moved renderer needs both flags.
    BoundsChanged();
}

void Renderer::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnRendererTransformChanged, kIntMessageParameter);
    RegisterMessageCallback(kClassID, kOnLayersChanged, &OnLayersChangedMessage, kNoMessageParameter);
}

void Renderer::RegisterClass()
{
    // The registration below names Component as the base class, so that class has to be known
    // first.
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Renderer", sizeof(Renderer), &ProduceNothing, true);
}

Renderer* CastToRenderer(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(Renderer)) ? static_cast<Renderer*>(object) : nullptr;
}

void CreateIdentityTransformForRenderers()
{
    // Repeated calls keep the existing transform, so pointers already handed out stay valid.
    if (s_IdentityTransform != nullptr)
        return;
    Object* object = CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    s_IdentityTransform = static_cast<Transform*>(object);
    if (s_IdentityTransform == nullptr)
        return;
    s_IdentityTransform->SetHideFlags(13);
    s_IdentityTransform->Reset();
    s_IdentityTransform->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    s_IdentityTransform->SetLocalRotation(Quaternionf::identity);
    s_IdentityTransform->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
}

void DestroyIdentityTransformForRenderers()
{
    if (s_IdentityTransform == nullptr)
        return;
    DeleteObjectWithLabel(s_IdentityTransform);
    // Clearing the pointer lets a later create call build a new transform and keeps
    // GetTransformForRendering from returning a deleted one.
    s_IdentityTransform = nullptr;
}

Transform* GetIdentityTransformForRenderers()
{
    return s_IdentityTransform;
}
