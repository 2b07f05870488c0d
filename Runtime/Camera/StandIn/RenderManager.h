#pragma once
// Stand-in for what the screenshot capture and the scripts' camera calls use of the scene
// rendering area: the render manager's window rectangle and its list of on-screen cameras,
// rendering those cameras, and of each camera (an engine component, class 20) its normalized
// viewport, projection (implicit or set), pixel viewport, clear flags, background colour,
// culling mask, clip planes, target texture (none: render textures come with the texture area)
// and the screen-point ray. A camera joins the render manager's list while it is enabled on an
// active game object. Culling, renderers, drawing and the camera's serialized form come with
// that area, which replaces this file; until then rendering a camera calls the render callback,
// which draws whatever the caller wants. It also keeps the script components with
// OnRenderObject. Main thread only.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

struct RectInt
{
    int x, y, width, height;
};

class Camera : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Camera);

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    int GetClassID() const override { return kClassID; }
    // Joins and leaves the render manager's on-screen cameras.
    void AddToManager() override;
    void RemoveFromManager() override;

    // The instance ID: what the render manager finds the camera by.
    int GetID() const { return GetInstanceID(); }

    // What scripts read and write directly (1 skybox, 2 solid colour, 3 depth, 4 nothing).
    int GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackgroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetFar(float far) { m_FarClip = far; }
    // The render texture the camera draws into; null: the screen (always, for now).
    Object* GetTargetTexture() const { return nullptr; }

    // The screen point (pixels, z ignored) unprojected at the near-clip depth and one unit
    // further, through the pixel viewport, the projection and the camera's transform: origin the
    // first point, direction towards the second. When that cannot be done (an empty viewport, a
    // projection without inverse) the camera's position and (0, 0, 1).
    Ray ScreenPointToRay(const Vector3f& screenPoint);
    // The screen point in viewport units: ((x - r.x) / r.width, (y - r.y) / r.height, z), r the
    // pixel viewport without the window offset.
    Vector3f ScreenToViewportPoint(const Vector3f& screenPoint) const;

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

    // Enters the camera's old field name ("is ortho graphic", now "orthographic").
    static void InitializeClass();
    static void CleanupClass() {}
    static void RegisterClass();

private:
    // The camera's transform to the world (identity without a game object or transform).
    Matrix4x4f GetCameraToWorldMatrix();

    Rectf m_NormalizedViewportRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    int m_ClearFlags = 1;
    ColorRGBAf m_BackgroundColor = ColorRGBAf(0.192f, 0.302f, 0.475f, 0.0f);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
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
