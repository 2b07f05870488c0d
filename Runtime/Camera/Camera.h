#pragma once
// Camera (class 20): the component that turns the scene into an image. It holds the projection
// (perspective or orthographic), the normalized viewport, the clear mode and background colour,
// the culling mask and per-layer cull distances, the rendering path, the HDR flag and an optional
// target render texture; it caches its world-to-camera, projection and world-to-clip matrices,
// sets the shaders' camera values, clears its rectangle and runs one camera's frame: culling,
// clearing, the render-loop dispatch and the GUI layer. The render manager orders the cameras
// and calls Cull and Render once per frame for each (Cull and Render are virtual so that tests
// can stand a recording camera in). A camera joins the render manager while it is enabled on an
// active game object. Main thread only.
//
// Stored after the behaviour part (type-tree version 2): "m_ClearFlags", "m_BackGroundColor",
// "m_NormalizedViewPortRect", "near clip plane", "far clip plane", "field of view",
// "orthographic" (aligned after), "orthographic size", "m_Depth", "m_CullingMask" (a "BitField"),
// "m_RenderingPath", "m_TargetTexture", "m_HDR" (not aligned after). Data that stores the old
// name "is ortho graphic" loads into "orthographic".
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class RenderTexture;
class Shader;
struct ImageFilter;
struct RenderLoop;

class Camera : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Camera);
    // Render flags: make the target active and set the viewport; let image filters prepare.
    enum { kRenderFlagSetRenderTarget = 2, kRenderFlagPrepareImageFilters = 4 };
    enum ClearMode { kSkybox = 1, kSolidColor = 2, kDepthOnly = 3, kDontClear = 4 };
    enum RenderingPath { kRenderPathUsePlayerSettings = -1, kRenderPathVertexLit = 0, kRenderPathForward = 1, kRenderPathDeferred = 2 };
    enum { kDepthTextureModeDepth = 1, kDepthTextureModeDepthNormals = 2 };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    int GetClassID() const override { return kClassID; }
    // The defaults of the stored fields, aspect 1, sort mode 0; the matrices are marked dirty.
    void Reset() override;
    // Rendering path into [-1, 2]; a perspective near plane of at least 0.01; far at least near + 0.01.
    void CheckConsistency() override;
    // The behaviour step; re-registers a registered camera (bit 1 of the mode clear) so that a
    // changed depth or target takes effect; matrices dirty; aspect; HDR support warnings.
    void AfterLoad(AfterLoadMode mode) override;
    // Joins the render manager (aspect from the window, velocity zero) and leaves it (the
    // culler's results flushed first).
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()

    // ---- Culling and rendering --------------------------------------------------------------
    // CustomCull with the camera's use-occlusion-culling flag.
    virtual void Cull();
    // Empties the visible list; for a camera that can render sends "OnPreCull", calls the
    // pre-cull hook (when installed and the culling mask is not 0) and, when the camera is
    // enabled on an active game object, culls the scene into the visible list.
    void CustomCull(bool useOcclusionCulling);
    // The engine's managed pre-cull hook, called with the culling mask (null: none). The
    // scripting layer installs it when the managed module has one.
    typedef void (*PreCullHook)(int cullingMask);
    static void SetPreCullHook(PreCullHook hook) { s_PreCullHook = hook; }
    void CalculateCullingParameters(CullingParameters& parameters, bool useOcclusionCulling);
    // The six frustum planes of the matrix (left, right, bottom, top, near, far), near and far
    // rebuilt from the camera's transform; outFarPlaneBase = dot(forward, position).
    void CalculateFrustumPlanes(float planes[6][4], const Matrix4x4f& worldToClip, float farDistance, float& outFarPlaneBase);
    // One camera's frame (nothing for a camera that cannot render, IsValidToRender): set-up,
    // clear, the render-loop dispatch, the GUI layer of its game object.
    virtual void Render(int renderFlags);
    // The render target, viewport, matrices and shader camera values of this frame.
    void SetupRender(int renderFlags);
    // "OnPreRender", the clear, the render-loop dispatch, "OnPostRender".
    void DoRender();
    // Clears the rectangle (pixels) as the clear mode asks; clear mode 4 touches nothing.
    static void ClearCamera(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool skyboxAvailable);
    // Device clear bits the clear mode asks for (1 colour, 2 depth, 4 stencil; 0 none).
    static uint32_t GetClearBits(int clearFlags, bool skyboxAvailable);
    void SetupShaderCameraParams();
    void ReleaseTemporaryTextures();
    // Called by the render-loop dispatch after the opaque queues: the skybox, only for clear
    // flags 1 with a skybox material.
    void RenderSkybox();
    const VisibleNodes& GetVisibleNodes() const { return m_VisibleNodes; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // A script's image filter joins or leaves the camera's lists (ImageFilters.h).
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);

    // ---- Stored properties (clear flags 1 skybox, 2 solid colour, 3 depth, 4 nothing) -----------
    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<uint32_t>(flags); }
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
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; MarkProjectionDirty(); }
    // Order among cameras, lower first; the render manager reads it when the camera is added.
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    int GetStoredRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    // The render texture the camera draws into (null: the screen, also for one that is gone).
    // The render manager's lists follow a change only when the camera is added again.
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewportRect; }
    // Stores the rectangle (fractions of the target) and recomputes the aspect.
    void SetNormalizedViewportRect(const Rectf& rect);

    // ---- Run-time properties ------------------------------------------------------------------
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    // 0 by projection, 1 perspective (distance), 2 orthographic (depth).
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    // 32 distances, one per layer (0: the far plane).
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    // The image effects after the opaque queues move the rest of the frame into their buffer.
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    bool GetUsesHDRThisFrame() const { return m_UsesHDRThisFrame; }

    // ---- Viewport, projection and matrices ------------------------------------------------------
    // The pixel rectangle: the normalized viewport over the target texture, or over the render
    // manager's window (its offset dropped when ignoreWindowOffset), clipped to the target.
    Rectf GetScreenViewportRect(bool ignoreWindowOffset = false) const;
    // The rectangle to clear and draw into this frame.
    Rectf GetRenderRectangle() const;
    // Aspect = pixel width / height (1 for a zero height); projection and world-to-clip dirty.
    void ResetAspect();
    float GetAspect() const { return m_Aspect; }
    // A viewport that shows something and planes and projection that make sense.
    bool IsValidToRender() const;
    // The stored path (-1: the player settings'); deferred draws forward; vertex lit without
    // shader level 20 or fragment programs.
    int GetRenderingPath() const;
    bool IsHDRUsed() const;
    bool HasImageEffects() const;
    bool ShouldRenderToBackbuffer() const;

    // The projection; an implicit one is rebuilt when dirty.
    const Matrix4x4f& GetProjectionMatrix();
    // Stores a custom projection; the camera no longer computes its own.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    // Returns the camera to its computed projection.
    void ResetProjectionMatrix() { m_ImplicitProjection = true; MarkProjectionDirty(); }
    // The near and far distances, read back from a projection a script set.
    float GetProjectionNear();
    float GetProjectionFar();
    // The camera's projection with other planes (the far plane kept in the second form).
    Matrix4x4f GetProjectionMatrixWithPlanes(float nearPlane, float farPlane);
    Matrix4x4f GetProjectionMatrixWithNear(float nearPlane);
    // Scale (1, 1, -1) times the transform's world-to-local without scale: the camera looks
    // along its negative z. Cached with its inverse; a transform change marks them dirty.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix();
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

    // Marks world-to-camera and world-to-clip dirty (the "OnTransformChanged" handler).
    void TransformChanged();

    // Enters the old field name and the transform-changed handler.
    static void InitializeClass();
    static void CleanupClass() {}
    static void RegisterClass();

private:
    void MarkProjectionDirty() { m_DirtyProjection = true; m_DirtyWorldToClip = true; }
    // Recomputes the matrices cached from the transform (see m_WorldToCamera) and clears
    // m_DirtyWorldToCamera; called when it is set.
    void RecomputeTransformMatrices() const;
    bool ScreenToWorldPoint(const Vector3f& screenPoint, Vector3f& out);
    void UpdateDepthTextures();
    // A shader of the name registry that runs on this device, or null.
    static Shader* UsableShader(const char* name);
    // Draws the visible list into a new temporary texture of the slot with the shader's
    // "RenderType" subshaders and sets it as the global texture property.
    void RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor, int property);
    RenderTexture* ResolvedTargetTexture() const;

    // Stored, in transfer order.
    uint32_t m_ClearFlags = kSkybox;
    ColorRGBAf m_BackgroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    Rectf m_NormalizedViewportRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 100.0f;
    float m_Depth = 0.0f;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int m_RenderingPath = kRenderPathUsePlayerSettings;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_HDR = false;

    // Run-time state.
    VisibleNodes m_VisibleNodes; // reserved for 200, emptied by every cull
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    float m_Aspect = 1.0f;
    int m_TransparencySortMode = 0;
    Culler* m_Culler = nullptr;          // made on the first cull, owned
    RenderLoop* m_RenderLoop = nullptr;  // owned
    // From the transform, recomputed when m_DirtyWorldToCamera is set: the view matrix and its
    // inverse (identity when it has none), and for the shaders the transform's local-to-world
    // without scale and its inverse.
    mutable Matrix4x4f m_WorldToCamera = Matrix4x4f::identity;
    mutable Matrix4x4f m_CameraToWorld = Matrix4x4f::identity;
    mutable Matrix4x4f m_TransformToWorld = Matrix4x4f::identity;
    mutable Matrix4x4f m_WorldToTransform = Matrix4x4f::identity;
    Matrix4x4f m_Projection = Matrix4x4f::identity;
    Matrix4x4f m_WorldToClip = Matrix4x4f::identity;
    mutable bool m_DirtyWorldToCamera = true;
    bool m_DirtyProjection = true;
    bool m_DirtyWorldToClip = true;
    bool m_ImplicitProjection = true;
    bool m_UseOcclusionCulling = true;
    bool m_UsesHDRThisFrame = false;
    RenderTexture* m_CurrentTargetTexture = nullptr; // this frame's target; null: the back buffer
    int m_CubemapFace = -1;
    int m_DepthTextureMode = 0;
    RenderTexture* m_DepthTexture = nullptr;         // temporary, only inside Render
    RenderTexture* m_DepthNormalsTexture = nullptr;  // likewise

    static inline PreCullHook s_PreCullHook = nullptr;
};
