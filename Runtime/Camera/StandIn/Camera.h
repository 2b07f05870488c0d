#pragma once
// Stand-in for the camera component (class 20) until the scene-rendering area builds it: what the
// render manager, the temporary render-texture pool, the screenshot capture and the scripts use
// of a camera, under the names the real camera will have. It keeps its normalized viewport,
// depth, target texture, projection (implicit or set), clear flags, background colour, culling
// mask and clip planes, computes its pixel viewport, aspect and matrices, and converts points
// between world, screen and viewport. Culling does nothing; rendering makes the camera current,
// sets its target and viewport and calls the render callback, which draws whatever the caller
// wants. A camera joins the render manager while it is enabled on an active game object.
// Cull and Render are virtual so that tests can stand a recording camera in. Main thread only.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class RenderTexture;

class Camera : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Camera);
    // Render flags: make the target active and set the viewport; let image filters prepare.
    enum { kRenderFlagSetRenderTarget = 2, kRenderFlagPrepareImageFilters = 4 };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    int GetClassID() const override { return kClassID; }
    // Joins and leaves the render manager's cameras (the aspect follows the window on joining).
    void AddToManager() override;
    void RemoveFromManager() override;

    // Fills the visible list (nothing to cull yet).
    virtual void Cull() {}
    // Makes the camera current, with flag 2 its target active and its viewport set, then calls
    // the render callback. Nothing for a camera that cannot render (IsValidToRender).
    virtual void Render(int renderFlags);
    typedef void (*RenderCallback)(Camera& camera, void* userData);
    static void SetRenderCallback(RenderCallback callback, void* userData);

    // Scripts' properties (clear flags 1 skybox, 2 solid colour, 3 depth, 4 nothing).
    int GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackgroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetNear() const { return m_NearClip; }
    void SetNear(float value) { m_NearClip = value; MarkProjectionDirty(); }
    float GetFar() const { return m_FarClip; }
    void SetFar(float value) { m_FarClip = value; MarkProjectionDirty(); }
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value) { m_FieldOfView = value; MarkProjectionDirty(); }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; MarkProjectionDirty(); }
    // Order among cameras, lower first; the render manager reads it when the camera is added.
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    // The render texture the camera draws into (null: the screen). The render manager's lists
    // follow a change only when the camera is added again.
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewportRect; }
    // Stores the rectangle (fractions of the target) and recomputes the aspect.
    void SetNormalizedViewportRect(const Rectf& rect);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; MarkProjectionDirty(); }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    // Returns the camera to its computed projection.
    void ResetProjectionMatrix() { m_ImplicitProjection = true; MarkProjectionDirty(); }

    // The pixel rectangle: the normalized viewport over the target texture, or over the render
    // manager's window (its offset dropped when ignoreWindowOffset), clipped to the target.
    Rectf GetScreenViewportRect(bool ignoreWindowOffset = false) const;
    // Aspect = pixel width / height (1 for a zero height); the projection is recomputed.
    void ResetAspect();
    float GetAspect() const { return m_Aspect; }
    // A viewport that shows something and planes and projection that make sense.
    bool IsValidToRender() const;

    // The projection; an implicit one is recomputed when dirty (perspective of the field of view,
    // or orthographic of the orthographic size, near and far, the aspect).
    const Matrix4x4f& GetProjectionMatrix();
    // Stores a custom projection; the camera no longer computes its own.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // The camera's transform without scale, looking along its negative z.
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    Matrix4x4f GetWorldToClipMatrix();
    Vector3f GetPosition() const;

    // Point conversions (screen: pixels of the viewport without window offset, z the distance in
    // front of the camera; viewport: 0..1 of the viewport).
    Vector3f ScreenToViewportPoint(const Vector3f& screenPoint) const;
    Vector3f WorldToScreenPoint(const Vector3f& worldPoint, bool* success = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& worldPoint);
    Vector3f ScreenToWorldPoint(const Vector3f& screenPoint);
    // Through the pixel at the near plane and one unit further; the camera's position and
    // (0, 0, 1) when either point cannot be found.
    Ray ScreenPointToRay(const Vector3f& screenPoint);
    float GetFarPlaneWorldWidth();

    // Enters the camera's old field name ("is ortho graphic", now "orthographic").
    static void InitializeClass();
    static void CleanupClass() {}
    static void RegisterClass();

private:
    void MarkProjectionDirty() { m_DirtyProjection = true; }
    bool ScreenToWorldPoint(const Vector3f& screenPoint, Vector3f& out);

    Rectf m_NormalizedViewportRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    int m_ClearFlags = 1;
    ColorRGBAf m_BackgroundColor = ColorRGBAf(0.192f, 0.302f, 0.475f, 0.0f);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    float m_Aspect = 1.0f;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_Orthographic = false;
    bool m_ImplicitProjection = true;
    bool m_DirtyProjection = true;
    Matrix4x4f m_Projection = Matrix4x4f::identity;
};

// The cameras' pending culling work, flushed at a level change; nothing is culled yet.
namespace Culler
{
inline void Flush() {}
}
