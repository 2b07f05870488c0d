#pragma once
// Renderer (class 25, abstract): the component of every drawable thing. It owns the stored
// fields (materials, shadows, lightmap index and tiling, static-batch subsets and root, light
// probes), keeps itself registered in the scene of cullable renderers (Runtime/Camera/MirelScene)
// while it is enabled, visible and active, keeps the scene's copy of its bounds, layer and LOD
// fields current, relays visibility to scripts ("OnBecameVisible", "OnBecameInvisible") and to
// listeners (animation culling), and answers transform and layer changes. Registration changes
// go through one global update queue, applied before the cameras render
// (Renderer::UpdateAllQueued). The rendering side is BaseRenderer (Runtime/GfxDevice/Renderers/BaseRenderer.h).
// Main thread only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class RendererLODGroup;
class Transform;
namespace Mirel
{
class Material;
}

// What renderer listeners are told.
enum RendererEvent
{
    kRendererEventBecameVisible = 0,
    kRendererEventBecameInvisible = 1,
    kRendererEventDestroyed = 2,
};

class Renderer : public Component, public BaseRenderer
{
public:
    static constexpr int kClassID = ClassID(Renderer);

    // A material reference: an instance ID, transferred as "PPtr<Material>".
    typedef PPtr<Mirel::Material> MaterialReference;
    // Listeners: callback(user data, renderer, RendererEvent).
    typedef EventManager::EventCallback EventCallback;

    Renderer(MemLabelId label, ObjectCreationMode mode, uint8_t rendererType);
    // Tells listeners it is destroyed, releases them and leaves the update queue (the scene was
    // left before, through Deactivate).
    ~Renderer() override;

    int GetClassID() const override { return kClassID; }

    // After the Component fields: "m_Enabled", "m_CastShadows", "m_ReceiveShadows",
    // "m_LightmapIndex", "m_LightmapTilingOffset", "m_Materials", "m_SubsetIndices",
    // "m_StaticBatchRoot", "m_UseLightProbes" (aligned to 4), "m_LightProbeAnchor".
    DECLARE_OBJECT_SERIALIZE()

    // Component's step; unless the mode has the from-disk bit, re-applies the visible flag;
    // then queues the renderer when its game object is active.
    void AfterLoad(AfterLoadMode mode) override;
    // Leaves the scene, then the update queue.
    void Deactivate(DeactivateOperation operation) override;
    void CheckConsistency() override;
    // One material slot.
    void Reset() override;
    // Refreshes the node's wants-render-message byte.
    void SupportedMessagesDidChange(uint32_t mask) override;

    // BaseRenderer.
    void RefreshTransformCache() override;
    void NotifyVisible() override;
    void NotifyInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    int32_t GetMaterialInstanceID(int index) const override { return m_Materials[index].GetInstanceID(); }
    // The index, or for a statically batched renderer its entry of the subset indices.
    int GetSubmeshForMaterial(int index) const override
    {
        return m_SubsetIndices.empty() ? index : static_cast<int>(m_SubsetIndices[index]);
    }

    // The local bounds (the base has none: nothing changes); mesh renderers override it.
    virtual void ComputeLocalBounds() {}
    // Brings the scene registration up to date (called for queued renderers).
    virtual void UpdateRenderer();

    bool GetEnabled() const { return m_Enabled; }
    // Stores the switch and brings the registration up to date through the queue.
    void SetEnabled(bool enabled);

    // index must be below the material count.
    const MaterialReference& GetMaterial(int index) const { return m_Materials[index]; }
    void SetMaterial(int index, const MaterialReference& material) { m_Materials[index] = material; }
    // Resizes the slots (new ones empty), then corrects the subset indices and the bounds.
    void SetMaterialCount(int count);
    // The material this renderer should own at index (an instance of the shared one).
    Mirel::Material* InstantiateMaterialAt(int index, bool allowInEditMode);

    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetSubsetIndices(const std::vector<uint32_t>& indices) { m_SubsetIndices = indices; BoundsChanged(); }
    // Empties the subset indices (the renderer is no longer statically batched).
    void ClearSubsetIndices();
    // A non-empty subset list is given as many entries as there are materials (new ones i).
    void CheckSubsetIndices();
    void SetStaticBatchRoot(Transform* root);

    // The game object's transform, or for a statically batched renderer its batch root (the
    // shared identity transform when there is none or it is gone).
    Transform* GetTransformForRendering() const;
    // The light-probe anchor's position, else the centre of visibleWorldBounds (the culler's
    // copy) when given, else of the world bounds; the origin for non-finite bounds.
    Vector3f GetLightProbeSamplePosition(const AABB* visibleWorldBounds = nullptr);
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    void SetLightProbeAnchor(Transform* anchor);
    int& LightProbeSearchHint() { return m_LightProbeHint; }

    // The second switch, not stored: a renderer that is not visible leaves the scene.
    void SetVisibleFlag(bool visible);
    bool GetVisibleFlag() const { return m_VisibleFlag; }
    bool IsSeenByCamera() const { return m_IsVisibleInScene; }

    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    // For the scene, which rewrites it when it moves nodes.
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }

    void AddEventCallback(EventCallback* callback, void* userData);
    void RemoveEventCallback(EventCallback* callback, void* userData);

    // Links the renderer at the front of the update queue, or unlinks it.
    void SetQueuedForUpdate(bool queued);
    bool IsQueuedForUpdate() const { return m_UpdateQueueLink.IsInList(); }
    // Unlinks and updates every queued renderer; the render manager calls it once a frame.
    static void UpdateAllQueued();

    // The LOD group that lists this renderer (set and cleared by the group).
    RendererLODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(RendererLODGroup* group) { m_LODGroup = group; }

    // The bounds must be recomputed (the scene is told when registered).
    void BoundsChanged();
    // The world matrix must be fetched again, and so the bounds.
    void TransformChanged();

    static void InitializeClass();
    static void CleanupClass() {}
    static void RegisterClass();

protected:
    // Enabled, visible, and a game object that exists and is active.
    bool WantsSceneNode() const;
    // Writes bounds, layer, message byte and LOD fields into the scene's node.
    void RefreshSceneNode();
    // The node's LOD group index and LOD mask from the group that claimed this renderer.
    void RefreshSceneLODFields(SceneNode& node) const;
    // Leaves the scene; a renderer that was visible becomes invisible.
    void RemoveFromScene();

    // The update-queue link with its renderer.
    struct QueueLink : ListElement
    {
        Renderer* owner = nullptr;
    };

    SceneHandle m_SceneHandle = kInvalidSceneHandle;
    QueueLink m_UpdateQueueLink;
    std::vector<MaterialReference> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    EventManager::EventEntry* m_Listeners = nullptr;
    RendererLODGroup* m_LODGroup = nullptr;
    bool m_Enabled = true;
    bool m_VisibleFlag = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LightProbeHint = -1;
};

// The object when its class derives from Renderer, else null.
Renderer* CastToRenderer(Object* object);

// The one hidden identity transform drawing statically batched renderers without a batch root:
// made during graphics start-up (once), destroyed at shutdown.
void CreateIdentityTransformForRenderers();
void DestroyIdentityTransformForRenderers();
Transform* GetIdentityTransformForRenderers();
