#pragma once
// MirelScene: the one registry of everything a camera can cull. Every enabled, visible renderer
// owns one SceneNode, addressed by its SceneHandle (the node's index); world bounds and per-frame
// visibility bytes sit in arrays parallel to the nodes. The scene answers one culling request
// per camera or shadow pass (plane, layer, layer-distance and LOD-mask tests, and with a level's
// precomputed visibility data the occlusion runtime's answer for its static objects), tells
// renderers when they become visible or invisible, defers removals asked for while it is locked,
// and culls the animations that play only while seen. Created by the SceneSettings class's
// initialisation (GetScene), deleted at its cleanup; the renderers reach it through the
// RendererScene it implements (installed while it exists). Main thread only.
#include "Runtime/Filters/RendererScene.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class Renderer;
struct CullingParameters;
struct OcclusionData;
struct OcclusionQuery;

// What the scene needs of an animation that is culled by its own bounds; the animation
// implements it and keeps an AnimationCullingRecord.
class CulledAnimation
{
public:
    virtual ~CulledAnimation() = default;
    // The game object's layer.
    virtual int GetCullingLayer() const = 0;
    // The world bounds by which the animation is culled; false when it has none.
    virtual bool GetCullingBounds(AABB& bounds) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// Kept inside the animation: linked into the scene by MirelScene::AddAnimation, unlinked by the
// animation itself (RemoveFromList) when it stops culling by its bounds.
struct AnimationCullingRecord : ListElement
{
    CulledAnimation* animation = nullptr;
    uint8_t visible = 0; // seen since the last camera preparation
};

// The culling callback: keeps the node (true) or drops it from the visible set (false).
typedef bool CullSceneCallback(void* context, const SceneNode& node, const AABB& bounds);

class MirelScene final : public RendererScene
{
public:
    // Visibility byte bits.
    enum
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    MirelScene();
    ~MirelScene();
    MirelScene(const MirelScene&) = delete;
    MirelScene& operator=(const MirelScene&) = delete;

    // Registers the renderer: its node index, or -1 (nothing added) while the scene is locked.
    SceneHandle AddRenderer(Renderer& renderer) override;
    // Removes the node (deferred while locked); its renderer, or null with "Invalid SceneHandle"
    // for a handle out of range.
    BaseRenderer* RemoveRenderer(SceneHandle handle) override;
    // Lists the node for a bounds update before the next cull.
    void SetDirtyAABB(SceneHandle handle) override;
    // True adds one to the lock count, false takes one away.
    void SetLocked(bool locked) { m_LockCount += locked ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }
    // Performs the deferred removals, highest handle first.
    void ApplyPendingRemovals();

    // Start of a frame: became-invisible for nodes seen last frame and not since; the
    // visibility bytes move on to the new frame.
    void BeginFrame();
    // End of a frame (the bookkeeping happens in BeginFrame).
    void EndFrame() {}
    // Zeroes every visibility byte.
    void ClearVisibilityFlags();

    // One camera's or shadow pass's cull: the callback is called for each node that passed every
    // test, in visible-list order, and may drop it; then animations are culled and renderers
    // seen for the first time this frame are told.
    void CullScene(CullingParameters& parameters, CullSceneCallback* callback, void* context);

    // Before each on-screen camera: maps occlusion data when asked to, and tells animations
    // that no camera saw since the last preparation that they are not visible.
    void PrepareCameraRender();
    // The scene settings' data changed: cleans up now and maps the new data at the next camera.
    void RequestOcclusionInit();
    void CleanupOcclusion();
    // Whether the scene uses this data object (the scene settings ask before releasing it).
    bool UsesOcclusionData(const OcclusionData* data) const { return data != nullptr && m_OcclusionData == data; }
    bool HasOcclusionQuery() const { return m_OcclusionQuery != nullptr; }

    // Puts the record at the end of the animation list (its visible byte cleared).
    void AddAnimation(AnimationCullingRecord& record);

    // Whether a cull has anything to test: a node or an animation record.
    bool HasAnythingToCull() const { return !m_Nodes.empty() || !m_Animations.empty(); }
    // Nodes, bounds and visibility bytes (parallel).
    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[handle]; }
    SceneNode& GetNode(SceneHandle handle) override { return m_Nodes[handle]; }
    const AABB& GetBounds(SceneHandle handle) const { return m_Bounds[handle]; }
    void SetBounds(SceneHandle handle, const AABB& bounds) override { m_Bounds[handle] = bounds; }
    uint8_t GetVisibilityFlags(SceneHandle handle) const { return m_Visibility[handle]; }
    int GetPendingRemovalCount() const { return static_cast<int>(m_PendingRemovals.size()); }
    int GetDirtyBoundsCount() const { return static_cast<int>(m_DirtyBounds.size()); }
    uint32_t GetQueryFlags() const { return m_QueryFlags; }

private:
    void RemoveNodeNow(SceneHandle handle);
    void RecalculateDirtyBounds();
    // Writes the indices of the nodes that pass every test into indices; their number.
    int CullNodes(CullingParameters& parameters, int* indices);
    void CullAnimations(const CullingParameters& parameters);
    void NotifyBecameVisible();
    void InitializeOcclusion();
    void SwapNodes(int a, int b);
    void MoveHandle(int index);

    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<SceneHandle> m_DirtyBounds;
    List<AnimationCullingRecord> m_Animations;
    OcclusionQuery* m_OcclusionQuery = nullptr;
    uint8_t* m_GateStates = nullptr;
    const OcclusionData* m_OcclusionData = nullptr; // borrowed from the scene settings
    uint32_t m_QueryFlags = 1;
    int m_LockCount = 0;
    bool m_OcclusionInitRequested = false;
};

// The one scene (made by the SceneSettings class's initialisation; null before it).
MirelScene& GetScene();
MirelScene* GetScenePtr();
void CreateScene();
void DestroyScene();
