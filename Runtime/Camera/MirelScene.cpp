/*
 * Keeps nodes, bounds and visibility bytes in arrays sharing one index, and turns culling
 * parameters into the nodes a camera sees. A cull refreshes dirty bounds, gathers candidates by
 * plane tests or the occlusion query, filters them by layer, LOD mask and layer distance, offers
 * them to the callback, then tests animations and sends became-visible calls. Removal fills a gap
 * with the last node, so handles move and renderers are told; mapped occlusion data pins its
 * objects to the first indices instead. While locked, additions are refused and removals wait for
 * ApplyPendingRemovals, as unlocking performs none.
 */
#include "Runtime/Camera/MirelScene.h"

#include "Platform/Umbra/OcclusionRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
MirelScene* s_Scene = nullptr;

// Index buffers of a cull live on the stack below this many bytes.
constexpr size_t kStackBufferBytes = 2000;
// The 16 bytes taken off cover the pointer beside the array and its padding: with 4-byte ints,
// (2000 - 16) / 4 = 496 indices fit before the heap is used.
constexpr size_t kStackIndexCount = (kStackBufferBytes - 16) / sizeof(int);

// The culling planes of the parameters as planes (four floats each, the same layout).
const Plane* PlanesOf(const CullingParameters& parameters)
{
    // The cast below reads rows of floats as Plane objects, so a Plane that changes size must stop
    // the build here.
    static_assert(sizeof(parameters.cullingPlanes[0]) == sizeof(Plane), "a culling plane is a plane");
    return reinterpret_cast<const Plane*>(parameters.cullingPlanes);
}

// The radius is the box's half-size projected on the normal, so only a box wholly on the negative
// side is behind. With normal (0, 0, 1), distance 0 and extents of 1, a centre at z = -3 gives -3
// + 1 = -2 and is behind; z = -1 gives 0, touches the plane and stays.
bool BoxBehindPlane(const AABB& box, const Vector3f& normal, float distance)
{
    const float centre = normal.x * box.m_Center.x + normal.y * box.m_Center.y + normal.z * box.m_Center.z + distance;
    const float radius = std::fabs(normal.x) * box.m_Extent.x + std::fabs(normal.y) * box.m_Extent.y + std::fabs(normal.z) * box.m_Extent.z;
    return centre + radius < 0.0f;
}

// Each plane is tested alone, so a box outside the view near a corner may still pass, but a box
// that reaches inside is not lost. With no planes every box passes.
bool PassesPlanes(const CullingParameters& parameters, const AABB& box)
{
    const Plane* planes = PlanesOf(parameters);
    for (int i = 0; i < parameters.cullingPlaneCount; ++i)
        if (BoxBehindPlane(box, planes[i].normal, planes[i].distance))
            return false;
    return true;
}

// CullNodes sets the occlusion buffer when it runs a query and CullScene frees it; in between,
// dynamic nodes and animations are tested against it instead of the planes.
bool PassesViewTest(const CullingParameters& parameters, const AABB& box)
{
    if (parameters.occlusionBuffer != nullptr)
        return GetOcclusionRuntime().TestBox(parameters.occlusionBuffer, box.GetMin(), box.GetMax());
    return PassesPlanes(parameters, box);
}

bool CulledByLayerDistance(const CullingParameters& parameters, const AABB& box, int layer)
{
    // A layer outside the table has no distance of its own, and the early return keeps the read
    // below in bounds.
    if (layer < 0 || layer >= CullingParameters::kLayerCount)
        return false;
    const float distance = parameters.layerFarCullDistances[layer];
    if (parameters.layerCull == CullingParameters::kLayerCullSpherical)
    {
        // Zero means no limit. The test takes the box's centre alone and compares squares: with a
        // limit of 100, a centre 101 away gives 10201 > 10000 and is culled however large the box
        // is.
        if (distance == 0.0f)
            return false;
        const Vector3f offset = box.m_Center - parameters.position;
        return Dot(offset, offset) > distance * distance;
    }
    if (parameters.layerCull == CullingParameters::kLayerCullPlanar)
    {
        // Planar mode takes the direction of plane 5 and puts the layer's value in place of its
        // constant term. The value is thus a plane distance here, and zero is not a special case.
        const float* far = parameters.cullingPlanes[5];
        return BoxBehindPlane(box, Vector3f(far[0], far[1], far[2]), distance);
    }
    return false;
}

bool LayerInMask(uint32_t mask, int layer)
{
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// An index buffer of count entries: the stack one when it fits, else temporary memory.
class IndexBuffer
{
public:
    // The entries start uninitialised and a count of zero gives a null pointer. Copying is deleted
    // because m_Data may point into the object itself or own heap memory.
    explicit IndexBuffer(size_t count)
    {
        if (count == 0)
            m_Data = nullptr;
        else if (count <= kStackIndexCount)
            m_Data = m_Stack;
        else
            m_Data = static_cast<int*>(MIREL_MALLOC_ALIGNED(kMemDefaultTemp, count * sizeof(int), 16));
    }
    ~IndexBuffer()
    {
        if (m_Data != nullptr && m_Data != m_Stack)
            MIREL_FREE(kMemDefaultTemp, m_Data);
    }
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    int* Get() { return m_Data; }
    bool OnHeap() const { return m_Data != nullptr && m_Data != m_Stack; }

private:
    alignas(16) int m_Stack[kStackIndexCount];
    int* m_Data;
};

Renderer* AsRenderer(BaseRenderer* renderer)
{
    // Every renderer of the scene is a Renderer component.
    return static_cast<Renderer*>(renderer);
}
} // namespace

MirelScene::MirelScene()
    : m_PendingRemovals(kMemRenderer)
    , m_Nodes(kMemRenderer)
    , m_Bounds(kMemRenderer)
    , m_Visibility(kMemRenderer)
    , m_DirtyBounds(kMemRenderer)
{
}

MirelScene::~MirelScene()
{
    EndFrame();
    CleanupOcclusion();
    // The records live inside the animations, so this only unlinks them.
    m_Animations.clear();
    // Renderers that outlive the scene (engine shutdown) are no longer registered anywhere.
    for (SceneNode& node : m_Nodes)
        if (node.renderer != nullptr)
            AsRenderer(node.renderer)->SetSceneHandle(kInvalidSceneHandle);
}

// Appends to all three parallel arrays, which must keep equal lengths. The new handle is only
// returned; later changes of it reach the renderer through MoveHandle. The visibility byte of 0
// makes the first cull that keeps the node send the became-visible call. While locked nothing is
// added, because growing the arrays would break references held by the running pass.
SceneHandle MirelScene::AddRenderer(Renderer& renderer)
{
    if (m_LockCount > 0)
        return kInvalidSceneHandle;
    const AABB bounds = renderer.GetWorldBounds();
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    const SceneHandle handle = static_cast<SceneHandle>(m_Nodes.size());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return handle;
}

BaseRenderer* MirelScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= static_cast<SceneHandle>(m_Nodes.size()))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[handle];
    BaseRenderer* renderer = node.renderer;
    if (m_LockCount > 0)
    {
        // The mark keeps a repeated request from listing the handle twice. Culls, notifications
        // and bounds updates skip a marked node until ApplyPendingRemovals takes it out.
        if (node.pendingRemoval == 0)
        {
            m_PendingRemovals.push_back(handle);
            node.pendingRemoval = 1;
        }
        return renderer;
    }
    RemoveNodeNow(handle);
    return renderer;
}

// A dynamic node is removed by moving the last node into its gap. With 6 nodes, removing handle 2
// moves node 5 to index 2, tells its renderer and leaves 5 nodes.
void MirelScene::RemoveNodeNow(SceneHandle handle)
{
    // Zero when no occlusion data is mapped, and then every node is treated as dynamic.
    const int staticCount = m_OcclusionData != nullptr ? GetOcclusionRuntime().GetObjectCount(*m_OcclusionData) : 0;
    if (handle < staticCount)
    {
        // Static objects keep their indices: the slot is emptied in place.
        SceneNode& node = m_Nodes[handle];
        // The null renderer makes the cull's node test drop this slot until CleanupOcclusion
        // compacts the arrays.
        node.renderer = nullptr;
        node.boundsDirty = 0;
        node.pendingRemoval = 0;
        m_Visibility[handle] = 0;
        return;
    }
    const SceneHandle last = static_cast<SceneHandle>(m_Nodes.size()) - 1;
    if (handle != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        // The dirty list still names the old index, so the moved node is listed again under its
        // new one. RecalculateDirtyBounds skips the stale entry.
        if (m_Nodes[handle].boundsDirty)
            m_DirtyBounds.push_back(handle);
        MoveHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void MirelScene::MoveHandle(int index)
{
    // Empty static slots have no renderer to tell.
    if (m_Nodes[index].renderer != nullptr)
        AsRenderer(m_Nodes[index].renderer)->SetSceneHandle(index);
}

void MirelScene::SetDirtyAABB(SceneHandle handle)
{
    if (handle < 0 || handle >= static_cast<SceneHandle>(m_Nodes.size()))
        return;
    SceneNode& node = m_Nodes[handle];
    // A flagged node is on the list already, so repeated changes add no further entries.
    if (node.boundsDirty)
        return;
    m_DirtyBounds.push_back(handle);
    node.boundsDirty = 1;
}

void MirelScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    SceneHandle* end = std::unique(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Highest first, so that the node moved into a gap is not itself still waiting. With 6 nodes
    // and handles 2 and 5, removing 5 and then 2 moves node 4 into index 2; the other order would
    // move the waiting node 5 there and leave its listed handle out of range.
    for (SceneHandle* it = end; it != m_PendingRemovals.begin();)
    {
        --it;
        if (*it < static_cast<SceneHandle>(m_Nodes.size()))
            RemoveNodeNow(*it);
    }
    m_PendingRemovals.clear_dealloc();
}

void MirelScene::BeginFrame()
{
    // Became-invisible may run scripts that remove renderers: the lock defers those removals,
    // so the pass walks the nodes it started with.
    SetLocked(true);
    const size_t count = m_Nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The reference stays good through the call below because the lock refuses additions and
        // defers removals.
        uint8_t& flags = m_Visibility[i];
        const SceneNode& node = m_Nodes[i];
        // Exactly 2 means seen last frame and by no cull since. A node seen again holds 3 and a
        // newly seen one 5; both become 2 below, while an unseen one is told and falls to 0.
        if (flags == kVisibleLastFrame && node.renderer != nullptr && node.pendingRemoval == 0)
            node.renderer->NotifyInvisible();
        flags = (flags & kVisibleThisFrame) ? kVisibleLastFrame : 0;
    }
    SetLocked(false);
}

// A cleared node counts as never seen: it gets no became-invisible call, and the next cull that
// keeps it sends became-visible again.
void MirelScene::ClearVisibilityFlags()
{
    if (!m_Visibility.empty())
        std::memset(m_Visibility.data(), 0, m_Visibility.size());
}

void MirelScene::NotifyBecameVisible()
{
    SetLocked(true);
    const size_t count = m_Nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Only the bare value 1 is new. A node also seen last frame holds 3, and one already told
        // this frame holds 5, so a second camera does not repeat the call.
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        const SceneNode& node = m_Nodes[i];
        if (node.renderer != nullptr && node.pendingRemoval == 0)
            node.renderer->NotifyVisible();
    }
    SetLocked(false);
}

void MirelScene::RecalculateDirtyBounds()
{
    const SceneHandle count = static_cast<SceneHandle>(m_Nodes.size());
    for (SceneHandle handle : m_DirtyBounds)
    {
        // Removals may have shortened the arrays since this entry was made.
        if (handle >= count)
            continue;
        SceneNode& node = m_Nodes[handle];
        if (!node.boundsDirty)
            continue;
        node.boundsDirty = 0;
        // A node waiting for removal may belong to a renderer that is gone.
        if (node.renderer != nullptr && node.pendingRemoval == 0)
            m_Bounds[handle] = node.renderer->GetWorldBounds();
    }
    m_DirtyBounds.clear();
}

int MirelScene::CullNodes(CullingParameters& parameters, int* indices)
{
    const int count = static_cast<int>(m_Nodes.size());
    // Has to come before the tests, which read m_Bounds.
    RecalculateDirtyBounds();
    int visible = 0;
    OcclusionRuntime& runtime = GetOcclusionRuntime();
    if (m_OcclusionQuery == nullptr || parameters.useOcclusionCulling == 0)
    {
        for (int i = 0; i < count; ++i)
            if (PassesPlanes(parameters, m_Bounds[i]))
                indices[visible++] = i;
    }
    else
    {
        // Nodes below staticCount are the query's objects under the same indices. The nodes after
        // them are unknown to the query and are tested one by one further down.
        const int staticCount = std::min(runtime.GetObjectCount(*m_OcclusionData), count);
        IndexBuffer results(static_cast<size_t>(count));
        OcclusionCamera camera;
        const Plane* planes = PlanesOf(parameters);
        // The query takes the view from worldToClip. Of the planes only those from index 6 on are
        // added, at most four: with 8 culling planes, numbers 6 and 7 go in.
        for (int i = 6; i < parameters.cullingPlaneCount && camera.extraPlaneCount < 4; ++i)
            camera.extraPlanes[camera.extraPlaneCount++] = planes[i];
        camera.worldToClip = parameters.worldToClip;
        camera.position = parameters.position;
        void* buffer = MIREL_MALLOC_ALIGNED(kMemDefaultTemp, kOcclusionBufferSize, 16);
        runtime.AttachOcclusionBuffer(*m_OcclusionQuery, buffer);
        // The buffer stays allocated beyond this method: TestBox reads it for the dynamic nodes
        // and later for the animations.
        parameters.occlusionBuffer = buffer;
        int resultCount = 0;
        const bool exact = runtime.QueryVisibleObjects(*m_OcclusionQuery, m_QueryFlags, camera, results.Get(), staticCount, resultCount);
        runtime.AttachOcclusionBuffer(*m_OcclusionQuery, nullptr);
        resultCount = std::clamp(resultCount, 0, staticCount);
        for (int r = 0; r < resultCount; ++r)
        {
            const int index = results.Get()[r];
            // Indices outside the static objects are not the runtime's to give.
            if (index < 0 || index >= staticCount)
                continue;
            // An exact answer is taken as it is; otherwise the static objects must pass the planes
            // as well.
            if (exact || PassesPlanes(parameters, m_Bounds[index]))
                indices[visible++] = index;
        }
        for (int i = staticCount; i < count; ++i)
            if (PassesViewTest(parameters, m_Bounds[i]))
                indices[visible++] = i;
    }

    // The node test, keeping the order.
    const uint8_t* lodMasks = static_cast<const uint8_t*>(parameters.lodMasks);
    // The list is compacted in place. This is possible because kept never runs ahead of v, so no
    // unread entry is overwritten.
    int kept = 0;
    for (int v = 0; v < visible; ++v)
    {
        const int index = indices[v];
        const SceneNode& node = m_Nodes[index];
        if (!LayerInMask(parameters.cullingMask, node.layer) || node.renderer == nullptr || node.pendingRemoval != 0)
            continue;
        // A lodMask of 0 skips the level test. Otherwise one shared bit is enough: binary 0010
        // stays against a group mask of 0110 and is dropped against 0001.
        if (node.lodMask != 0 && lodMasks != nullptr && (node.lodMask & lodMasks[node.lodGroupIndex]) == 0)
            continue;
        if (CulledByLayerDistance(parameters, m_Bounds[index], node.layer))
            continue;
        indices[kept++] = index;
    }
    return kept;
}

void MirelScene::CullScene(CullingParameters& parameters, CullSceneCallback* callback, void* context)
{
    // This camera's level mask per LOD group, read by the node test.
    LODGroupManager* lodGroups = GetLODGroupManager();
    parameters.lodMasks = lodGroups != nullptr ? lodGroups->CalculateLODMasks(parameters) : nullptr;
    const size_t count = m_Nodes.size();
    IndexBuffer indices(count);
    const int visible = count != 0 ? CullNodes(parameters, indices.Get()) : 0;
    for (int v = 0; v < visible; ++v)
    {
        const int index = indices.Get()[v];
        // The scene is not locked here, so the callback must not add or remove renderers: the
        // indices and the references it receives point into the live arrays. A node it drops gets
        // no visible bit and counts as unseen by this cull.
        if (callback != nullptr && !callback(context, m_Nodes[index], m_Bounds[index]))
            continue;
        m_Visibility[index] |= kVisibleThisFrame;
    }
    CullAnimations(parameters);
    parameters.lodMasks = nullptr;
    if (parameters.occlusionBuffer != nullptr)
    {
        MIREL_FREE(kMemDefaultTemp, const_cast<void*>(parameters.occlusionBuffer));
        parameters.occlusionBuffer = nullptr;
    }
    // Comes last, when the indices are used up and the temporary buffer is freed, because these
    // calls run renderer code.
    NotifyBecameVisible();
}

void MirelScene::CullAnimations(const CullingParameters& parameters)
{
    for (AnimationCullingRecord& record : m_Animations)
    {
        // An animation already seen stays visible until the next preparation, so later culls need
        // not test it.
        if (record.visible != 0 || record.animation == nullptr)
            continue;
        const int layer = record.animation->GetCullingLayer();
        if (!LayerInMask(parameters.cullingMask, layer))
            continue;
        AABB bounds;
        if (!record.animation->GetCullingBounds(bounds))
            continue;
        if (PassesViewTest(parameters, bounds) && !CulledByLayerDistance(parameters, bounds, layer))
        {
            record.animation->SetVisible(true);
            record.visible = 1;
        }
    }
}

void MirelScene::AddAnimation(AnimationCullingRecord& record)
{
    record.visible = 0;
    m_Animations.push_back(record);
}

void MirelScene::PrepareCameraRender()
{
    if (m_OcclusionInitRequested)
    {
        m_OcclusionInitRequested = false;
        InitializeOcclusion();
    }
    // Each record goes back into the list before its call, so that it may leave it then.
    List<AnimationCullingRecord> pending;
    // Walking a separate list lets m_Animations be refilled during the calls. A record that a cull
    // marked 1 is only reset to 0; if it is still 0 at the next preparation, its animation is told
    // that it is not visible.
    pending.append(m_Animations);
    while (!pending.empty())
    {
        AnimationCullingRecord& record = pending.front();
        // Linking the record here takes it off the pending list, which is what advances front()
        // and ends the loop.
        m_Animations.push_back(record);
        if (record.visible == 0 && record.animation != nullptr)
            record.animation->SetVisible(false);
        record.visible = 0;
    }
}

void MirelScene::RequestOcclusionInit()
{
    // Done at once, not at the next camera, because m_OcclusionData is borrowed and its owner may
    // release it after this call.
    CleanupOcclusion();
    m_OcclusionInitRequested = true;
}

void MirelScene::CleanupOcclusion()
{
    OcclusionRuntime& runtime = GetOcclusionRuntime();
    // Cleared before the compaction below, so that RemoveNodeNow counts no static objects and
    // really takes the empty slots out.
    m_OcclusionData = nullptr;
    // The query goes before the gate states, since it was given a pointer to them.
    if (m_OcclusionQuery != nullptr)
        runtime.DeleteQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    if (m_GateStates != nullptr)
        MIREL_FREE(kMemPVS, m_GateStates);
    m_GateStates = nullptr;
    m_QueryFlags = 1;
    for (SceneNode& node : m_Nodes)
        node.pvsIndex = -1;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveNodeNow(static_cast<SceneHandle>(i)); // the last node moves in: test i again
        else
            ++i;
    }
}

// Does not correct the dirty list, so the bounds must be up to date before nodes are swapped;
// InitializeOcclusion sees to that first.
void MirelScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    MoveHandle(a);
    MoveHandle(b);
}

// Arranges the nodes so that occlusion object i sits at index i, with all dynamic nodes behind the
// objects. CleanupOcclusion has to run first, since the pvsIndex of -1 it leaves marks a node as
// not yet taken.
void MirelScene::InitializeOcclusion()
{
    RecalculateDirtyBounds();
    CleanupOcclusion();
    SceneSettings* settings = GetSceneSettingsPtr();
    const OcclusionData* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;
    OcclusionRuntime& runtime = GetOcclusionRuntime();
    m_OcclusionData = data;
    m_QueryFlags = settings->GetQueryMode();

    const auto& objects = settings->GetPVSObjects();
    const int objectCount = runtime.GetObjectCount(*data);
    for (int i = 0; i < objectCount; ++i)
    {
        const int userIndex = runtime.GetObjectUserIndex(*data, i);
        Renderer* renderer = nullptr;
        if (userIndex >= 0 && static_cast<size_t>(userIndex) < objects.size())
            renderer = CastToRenderer(Object::FindByInstanceID(objects[userIndex].GetInstanceID()));
        SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // A renderer already taken by an earlier object keeps that one: the object gets its
        // own placeholder, so that every object index holds exactly one node.
        if (handle < 0 || handle >= GetNodeCount() || m_Nodes[handle].renderer != renderer || m_Nodes[handle].pvsIndex != -1)
        {
            // The placeholder has no renderer, so no cull reports it, but it fills the object's
            // index.
            handle = GetNodeCount();
            m_Nodes.push_back(SceneNode());
            m_Bounds.push_back(AABB::zero);
            m_Visibility.push_back(0);
        }
        m_Nodes[handle].pvsIndex = i;
    }
    for (int p = 0; p < GetNodeCount(); ++p)
    {
        // Each swap puts one node at its final index, so the loop ends. With pvsIndex values 2, 0,
        // 1 and p = 0, swapping 0 and 2 gives 1, 0, 2, and swapping 0 and 1 gives 0, 1, 2.
        while (m_Nodes[p].pvsIndex != -1 && m_Nodes[p].pvsIndex != p)
            SwapNodes(p, m_Nodes[p].pvsIndex);
    }

    m_OcclusionQuery = runtime.CreateQuery(*data);
    // The data stays mapped without a query: static slots keep their indices and CullNodes uses
    // the planes.
    if (m_OcclusionQuery == nullptr)
        return;
    const int gateCount = runtime.GetGateCount(*data);
    const size_t gateStateSize = runtime.GetGateStateSize(*data);
    if (gateCount > 0 && gateStateSize > 0 && !settings->GetPVSPortals().empty())
    {
        m_GateStates = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemPVS, gateStateSize, 16));
        std::memset(m_GateStates, 0, gateStateSize);
        runtime.AttachGateStates(*m_OcclusionQuery, m_GateStates);
        // The portals' open states come with the occlusion portal component; until it exists
        // no portal entry resolves and every gate keeps its initial state.
    }
}

// Valid only between CreateScene and DestroyScene; GetScenePtr gives null outside that span.
MirelScene& GetScene()
{
    return *s_Scene;
}

MirelScene* GetScenePtr()
{
    return s_Scene;
}

void CreateScene()
{
    if (s_Scene == nullptr)
        s_Scene = new MirelScene();
    SetRendererScene(s_Scene);
}

void DestroyScene()
{
    // Uninstalled before the delete, so that renderers do not reach a scene that is being
    // destroyed.
    SetRendererScene(nullptr);
    delete s_Scene;
    s_Scene = nullptr;
}
