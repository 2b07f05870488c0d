/*
 * Keeps the cameras as instance IDs in two depth-ordered lists and renders each list in its own
 * step. A step raises m_InsideRender; while it is up, AddCamera and RemoveCamera only note the
 * request, and the step replays the requests after lowering it, so the list being walked never
 * changes. The rest is a queue-ordered map of renderables, the render-object scripts with their
 * callback walk, and hooks that answer viewport questions and run particle jobs.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenTargetQueries.h"

#include <algorithm>

namespace
{
// The camera an entry refers to, loaded when needed; null when it no longer exists.
Camera* ResolveCamera(int32_t instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    // The class check turns an ID that now belongs to another kind of object into null as well, so
    // callers need to test for null only.
    return object != nullptr && object->IsDerivedFrom(ClassID(Camera)) ? static_cast<Camera*>(object) : nullptr;
}

void RemoveEntries(RenderManager::CameraList& list, int32_t instanceID)
{
    list.remove(instanceID);
}
}

RenderManager::~RenderManager()
{
    // The nodes belong to the script components, which may outlive the manager, so they are
    // unlinked before the lists go away.
    for (auto& each : m_RenderObjectScripts)
        while (!each.second.empty())
            each.second.front().RemoveFromList();
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    if (m_InsideRender)
    {
        // The latest request wins: adding cancels a waiting removal and RemoveCamera cancels a
        // waiting addition, so an ID never waits in both lists.
        RemoveEntries(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    // Clearing the ID from every list first makes this a move as well: adding a listed camera
    // again after its depth or target changed puts it in its new place without a duplicate.
    RemoveEntries(m_CamerasToAdd, id);
    RemoveEntries(m_CamerasToRemove, id);
    RemoveEntries(m_Cameras, id);
    RemoveEntries(m_OffscreenCameras, id);

    CameraList& list = camera->GetTargetTexture() != nullptr ? m_OffscreenCameras : m_Cameras;
    const float depth = camera->GetDepth();
    auto it = list.begin();
    for (; it != list.end(); ++it)
    {
        Camera* other = ResolveCamera(*it);
        // Stops at the first strictly greater depth. Adding depth 0 to the depths -1, 0, 0, 1
        // places it just before the 1. Entries that no longer resolve are stepped over.
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    list.insert(it, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    RemoveEntries(m_CamerasToAdd, id);
    RemoveEntries(m_CamerasToRemove, id);
    if (m_InsideRender)
        m_CamerasToRemove.push_back(id);
    else
    {
        RemoveEntries(m_Cameras, id);
        RemoveEntries(m_OffscreenCameras, id);
    }
    if (m_CurrentCamera == camera)
        m_CurrentCamera = m_Cameras.empty() ? nullptr : ResolveCamera(m_Cameras.front());
}

void RenderManager::ApplyDelayedCameraChanges()
{
    // Moved to a local because RemoveCamera edits m_CamerasToRemove itself, which would break a
    // walk over the member. Must run with m_InsideRender false, or each request would only be
    // queued again.
    const CameraList toRemove = std::move(m_CamerasToRemove);
    m_CamerasToRemove.clear();
    for (int32_t id : toRemove)
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(camera);
    const CameraList toAdd = std::move(m_CamerasToAdd);
    m_CamerasToAdd.clear();
    for (int32_t id : toAdd)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(camera);
}

void RenderManager::RenderCamera(Camera* camera)
{
    // Set before the checks, so the current camera becomes null for an entry that is gone, and a
    // disabled camera becomes current without being rendered.
    m_CurrentCamera = camera;
    if (camera == nullptr || !camera->GetEnabled())
        return;
    camera->Cull();
    // A script called while culling may have disabled it.
    if (camera->GetEnabled())
        camera->Render(Camera::kRenderFlagSetRenderTarget);
}

void RenderManager::RenderOffscreenCameras()
{
    // A plain flag, not a counter: the two render steps must not run inside each other, since the
    // inner one would lower it too early.
    m_InsideRender = true;
    const RectInt viewport = m_CurrentViewport;
    // Entries added meanwhile wait in the cameras-to-add list, so the walk sees a fixed list.
    for (int32_t id : m_OffscreenCameras)
        RenderCamera(ResolveCamera(id));
    // Rendering a camera may set another viewport, so the one from before the step is put back.
    m_CurrentViewport = viewport;
    m_InsideRender = false;
    ApplyDelayedCameraChanges();
}

void RenderManager::RenderCameras()
{
    m_InsideRender = true;
    MirelScene& scene = GetScene();
    for (int32_t id : m_Cameras)
    {
        scene.PrepareCameraRender();
        RenderCamera(ResolveCamera(id));
        // Runs after each entry, even one that was skipped, to pair with the preparation above.
        scene.ApplyPendingRemovals();
    }
    m_InsideRender = false;
    ApplyDelayedCameraChanges();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (int32_t id : m_Cameras)
        if (Camera* camera = ResolveCamera(id))
            camera->ResetAspect();
}

Camera* RenderManager::FindCamera(int32_t instanceID) const
{
    // Looks at the two active lists only: a camera waiting to be added is not found yet, and one
    // waiting to be removed still is.
    const bool listed = std::find(m_Cameras.begin(), m_Cameras.end(), instanceID) != m_Cameras.end()
        || std::find(m_OffscreenCameras.begin(), m_OffscreenCameras.end(), instanceID) != m_OffscreenCameras.end();
    return listed ? ResolveCamera(instanceID) : nullptr;
}

void RenderManager::RemoveRenderable(Renderable* renderable)
{
    // Takes effect at once, unlike camera changes. The render loops hold an iterator into this map
    // while they draw, so a renderable must not remove itself from its own RenderRenderable.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::AddRenderObjectScript(BehaviourListNode& node, int executionOrder)
{
    // A node is in one list at a time, so adding it again moves it to the end of the given order.
    node.RemoveFromList();
    m_RenderObjectScripts[executionOrder].push_back(node);
}

int RenderManager::GetRenderObjectScriptCount() const
{
    int count = 0;
    for (const auto& each : m_RenderObjectScripts)
        count += static_cast<int>(each.second.size());
    return count;
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    for (auto& each : m_RenderObjectScripts)
    {
        // Moved aside first: each node goes back before its call, so a callback that unlinks or
        // links nodes (its own included) never breaks the walk.
        BehaviourList pending;
        while (!each.second.empty())
        {
            BehaviourListNode& node = each.second.front();
            node.RemoveFromList();
            pending.push_back(node);
        }
        // Nodes unlinked by an earlier callback have left pending and are not called. A node newly
        // linked to this order goes to the main list and waits for the next invocation.
        while (!pending.empty())
        {
            BehaviourListNode& node = pending.front();
            node.RemoveFromList();
            each.second.push_back(node);
            // Without an invoker the nodes still return in their old order; only the calls are
            // left out.
            if (s_RenderObjectInvoker != nullptr && node.GetBehaviour() != nullptr)
                s_RenderObjectInvoker(*node.GetBehaviour());
        }
    }
}

RenderManager& GetRenderManager()
{
    static RenderManager manager;
    return manager;
}

namespace
{
void SetWindowViewport(GfxDevice& device)
{
    // A copy is flipped for the device, so the stored window rectangle keeps its own orientation.
    RectInt window = RectfToRectInt(GetRenderManager().GetWindowRect());
    FlipScreenRect(device, window);
    device.SetViewport(window.x, window.y, window.width, window.height);
}

bool CurrentCameraViewport(Rectf& viewport)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    // The output is left untouched when there is no current camera, so callers must check the
    // result.
    if (camera == nullptr)
        return false;
    viewport = camera->GetScreenViewportRect();
    return true;
}

// The render textures' questions answered from here; installed with the first use of this file's
// code, which every program with a render manager links.
const ScreenTargetQueries kScreenTargetQueries = {&SetWindowViewport, &CurrentCameraViewport};
// The comma expression installs the table while this variable is initialized; the table is static,
// so its address stays valid for the whole process.
const bool s_ScreenTargetQueriesInstalled = (SetScreenTargetQueries(&kScreenTargetQueries), true);
}

namespace
{
void (*s_ParticleJobSync)() = nullptr;
}

void SetParticleJobSync(void (*sync)())
{
    s_ParticleJobSync = sync;
}

void UpdateQueuedRenderersAndParticleJobs()
{
    // No particle is read while its update job may still run; then the queued renderers bring
    // their scene registration up to date.
    if (s_ParticleJobSync != nullptr)
        s_ParticleJobSync();
    Renderer::UpdateAllQueued();
}
