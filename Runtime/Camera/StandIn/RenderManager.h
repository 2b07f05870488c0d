#pragma once
// Stand-in for what the screenshot capture uses of the scene rendering area: the render
// manager's window rectangle and its list of on-screen cameras, rendering those cameras, and of
// each camera its normalized viewport, projection (implicit or set) and pixel viewport. Cameras
// here are plain records with an id, not engine objects: culling, renderers and drawing come
// with that area, which replaces this file; until then rendering a camera calls the render
// callback, which draws whatever the caller wants. Main thread only.
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <map>
#include <vector>

struct RectInt
{
    int x, y, width, height;
};

class Camera
{
public:
    explicit Camera(int id) : m_ID(id) {}

    int GetID() const { return m_ID; }

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewportRect; }
    // Stores the rectangle (fractions of the window) and marks the projection dirty (the aspect
    // follows the viewport).
    void SetNormalizedViewportRect(const Rectf& rect);

    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; m_DirtyProjection = true; }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    // Returns the camera to its computed projection.
    void ResetProjectionMatrix() { m_ImplicitProjection = true; m_DirtyProjection = true; m_DirtyMatrices = true; }

    // The window rectangle times the normalized viewport; rounded to whole pixels when asked.
    RectInt GetScreenViewportRect(bool rounded) const;
    // The projection matrix; an implicit one is recomputed when dirty (perspective with a 60
    // degree field of view, or orthographic of size 5, near 0.3 and far 1000, the viewport's
    // aspect).
    const Matrix4x4f& GetProjectionMatrix();
    // Stores a custom projection; the camera no longer computes its own.
    void SetProjectionMatrix(const Matrix4x4f& matrix);

private:
    int m_ID;
    Rectf m_NormalizedViewportRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    bool m_Orthographic = false;
    bool m_ImplicitProjection = true;
    bool m_DirtyProjection = true;
    bool m_DirtyMatrices = true;
    Matrix4x4f m_Projection = Matrix4x4f::identity;
};

class RenderManager
{
public:
    typedef void (*RenderCallback)(Camera& camera, void* userData);

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect);

    // The on-screen cameras in rendering order; the manager does not own them.
    const std::vector<Camera*>& GetOnscreenCameras() const { return m_Cameras; }
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // The listed camera with this id, or null when it is gone.
    Camera* FindCamera(int id) const;

    // Renders the cameras that draw into render textures; none exist yet.
    void RenderOffscreenCameras() {}
    // Renders the on-screen cameras in order through the render callback.
    void RenderCameras();
    void SetRenderCallback(RenderCallback callback, void* userData);

    // Script components with OnRenderObject, per execution order in joining order, while
    // enabled; called after the cameras once cameras render scenes. A node leaves by unlinking
    // itself (BaseBehaviourManager::RemoveBehaviour).
    void AddRenderObjectScript(BehaviourListNode& node, int executionOrder)
    {
        node.RemoveFromList();
        m_RenderObjectScripts[executionOrder].push_back(node);
    }
    int GetRenderObjectScriptCount() const
    {
        int count = 0;
        for (const auto& each : m_RenderObjectScripts)
            count += each.second.size();
        return count;
    }

private:
    std::map<int, BehaviourList> m_RenderObjectScripts;
    Rectf m_WindowRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    std::vector<Camera*> m_Cameras;
    RenderCallback m_Callback = nullptr;
    void* m_CallbackData = nullptr;
};

// The one render manager (exists for the whole process here).
RenderManager& GetRenderManager();

// What a level change and shutdown call of the scene rendering: the queued renderer updates,
// the cameras' pending culling work. No renderer joins the scene yet, so both have nothing to do.
inline void UpdateQueuedRenderersAndParticleJobs() {}
namespace Culler
{
    inline void Flush() {}
}
