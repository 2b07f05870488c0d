#pragma once
// RenderManager: owns the lists of cameras and drives the rendering of a frame. Cameras are kept
// by reference (instance ID) in two lists ordered by depth: those drawing into a render texture
// (off-screen) and those drawing to the screen; an entry that no longer resolves is skipped.
// Additions and removals asked for while a render step runs are deferred to its end. It also
// keeps the window rectangle of the drawing surface, the viewport last set on the device, the
// camera being rendered, the self-drawing objects by render queue and the script components with
// OnRenderObject. Once per frame the player loop calls RenderOffscreenCameras, then
// RenderCameras. Main thread only.
#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <list>
#include <map>

class Camera;

// An object the render loops draw at its render queue (the halo layer).
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(int queue) = 0;
};

class RenderManager
{
public:
    typedef std::list<int32_t> CameraList; // camera instance IDs
    typedef std::multimap<int, Renderable*> Renderables;

    RenderManager() = default;
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Puts the camera into the off-screen list (it has a target texture) or the on-screen list,
    // after every camera of lower or equal depth. While rendering: deferred.
    void AddCamera(Camera* camera);
    // Takes the camera out of the lists (deferred while rendering); the current camera becomes
    // the first on-screen camera, or none.
    void RemoveCamera(Camera* camera);
    // Culls and renders each enabled off-screen camera in order; the current viewport is kept.
    void RenderOffscreenCameras();
    // Culls and renders each enabled on-screen camera in order, with the scene's preparation
    // before and its pending removals after each.
    void RenderCameras();

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Stores the rectangle; every on-screen camera recomputes its aspect.
    void SetWindowRect(const Rectf& rect);
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    bool IsInsideRender() const { return m_InsideRender; }

    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // The listed camera with this instance ID (either list), or null when it is gone.
    Camera* FindCamera(int32_t instanceID) const;

    // Renderables at a queue; equal queues keep insertion order. Removal takes every entry of
    // the renderable, whatever its queue.
    void AddRenderable(int queue, Renderable* renderable) { m_Renderables.emplace(queue, renderable); }
    void RemoveRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // Script components with OnRenderObject, per execution order in joining order, while
    // enabled. A node leaves by unlinking itself (BaseBehaviourManager::RemoveBehaviour).
    void AddRenderObjectScript(BehaviourListNode& node, int executionOrder);
    int GetRenderObjectScriptCount() const;
    // Calls each script's OnRenderObject through the invoker the scripting layer installs; a
    // script may enable or disable scripts (itself included) from its callback.
    void InvokeOnRenderObjectCallbacks();
    typedef void (*RenderObjectInvoker)(Behaviour& behaviour);
    static void SetRenderObjectInvoker(RenderObjectInvoker invoker) { s_RenderObjectInvoker = invoker; }

private:
    void ApplyDelayedCameraChanges();
    void RenderCamera(Camera* camera);

    Camera* m_CurrentCamera = nullptr;
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRender = false;
    Rectf m_WindowRect = Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    RectInt m_CurrentViewport = RectInt { 0, 0, 128, 128 };
    Renderables m_Renderables;
    std::map<int, BehaviourList> m_RenderObjectScripts;
    static inline RenderObjectInvoker s_RenderObjectInvoker = nullptr;
};

// The one render manager (exists for the whole process).
RenderManager& GetRenderManager();

// What the player loop calls before rendering: the pending particle jobs and the queued
// renderer updates.
void UpdateQueuedRenderersAndParticleJobs();
// The particle systems' job sync (installed by them: they stand above the scene model), run
// first by UpdateQueuedRenderersAndParticleJobs; null: none.
void SetParticleJobSync(void (*sync)());
