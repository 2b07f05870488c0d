/*
 * Turns a camera's settings and its transform into matrices, culling input and a drawn frame. The
 * matrices are cached behind dirty flags, which setters and the transform message raise and the
 * getters clear by rebuilding. Cull fills m_VisibleNodes and Render draws from that list without
 * calling Cull itself, so the list has to be filled beforehand. Render goes from depth textures
 * through target and shader setup, clear and render loop to image effects and the GUI layer, then
 * gives its temporary textures back. Viewport and aspect follow the target texture, or the window
 * when there is none.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullingMaskField.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "External/quelvar/State/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The cast relies on InitializeClass, which registers this callback under Camera's own class ID.
void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}

// Null when the camera has no game object or the object has no Transform. Callers bring their own
// fallback: the origin in GetPosition, identity matrices in RecomputeTransformMatrices.
Transform* TransformOf(const Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

const QualitySetting* CurrentQuality()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// Without quality settings the answer is 0, which the callers read as antialiasing switched off.
int CurrentAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->antiAliasing : 0;
}

// The built-in vector of a name, looked up once per name by the caller's static.
int BuiltinVector(const char* name)
{
    // An unknown name yields -1, and SetBuiltinVector ignores negative indices, so the caller
    // needs no check of its own.
    int index = -1;
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        values.SetVectorParam(index, x, y, z, w);
}

float SRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    // The usual sRGB curve: the default background's red, 49/255 = 0.192, becomes ((0.192 + 0.055)
    // / 1.055)^2.4, about 0.031. At 1 this branch and the plain power below both give 1, so the
    // curve has no jump there.
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, defaults and the stored form

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
    // Room for 200 nodes from the start. CustomCull empties the list without freeing its storage,
    // so later culls allocate again only when they outgrow it.
    m_VisibleNodes.reserve(200);
    m_RenderLoop = CreateRenderLoop(*this);
}

// The camera owns its culler and its render loop. It leaves the render manager before either is
// deleted, so the manager is not left with a camera whose parts are already gone.
Camera::~Camera()
{
    ReleaseTemporaryTextures();
    GetRenderManager().RemoveCamera(this);
    if (m_Culler != nullptr)
    {
        m_Culler->FlushResults();
        delete m_Culler;
        m_Culler = nullptr;
    }
    DeleteRenderLoop(m_RenderLoop);
    m_RenderLoop = nullptr;
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kSkybox;
    m_BackgroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewportRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 100.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_TargetTexture = PPtr<RenderTexture>();
    m_HDR = false;
    m_Aspect = 1.0f;
    m_TransparencySortMode = 0;
    // The fields above were written directly, past the setters, so the cached matrices have to be
    // marked stale by hand.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

// The strings are the names in the stored form and differ from the field names in places, such as
// "near clip plane" for m_NearClip. Changing one would cut existing data off from its field unless
// a rename is registered, as InitializeClass does for "orthographic".
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackgroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewportRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    // Realigns the stream after the bool, before the float that follows.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask travels through a wrapper type and is copied back afterwards. When reading, that
    // stores the loaded bits; when writing, it puts the same value back.
    CullingMaskField mask { m_CullingMask };
    transfer.Transfer(mask, "m_CullingMask");
    m_CullingMask = mask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, static_cast<int>(kRenderPathUsePlayerSettings), static_cast<int>(kRenderPathDeferred));
    // A perspective projection needs a near plane in front of the eye, so it is held at 0.01 or
    // more. An orthographic camera may keep a zero or negative one.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane has its final value, because the far plane is measured from it:
    // near 5 with far 3 gives far 5.01.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    MarkProjectionDirty();
}

void Camera::AfterLoad(AfterLoadMode mode)
{
    Behaviour::AfterLoad(mode);
    // On a load that is not from disk the camera may be registered already. Taking it out and
    // adding it again registers it with the loaded values, and AddToManager also restarts its
    // velocity at zero.
    if ((mode & kAfterLoadFromDisk) == 0 && IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    ResetAspect();
    // These are warnings and leave m_HDR as it is. IsHDRUsed decides for itself at render time,
    // and it turns HDR down for antialiasing in any rendering path, not just the forward one.
    if (m_HDR)
    {
        if (CurrentAntiAliasing() > 0 && GetRenderingPath() == kRenderPathForward)
            WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.", GetInstanceID());
        if (!gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDefaultHDR])
            WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.", GetInstanceID());
    }
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    ResetAspect();
    // Render derives the velocity from the distance to m_LastPosition. Starting from the present
    // position keeps the first frame from reporting a jump: a camera added at x = 100 would
    // otherwise seem to have come there from an old position within one frame.
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (Transform* transform = TransformOf(*this))
        m_LastPosition = transform->GetPosition();
}

void Camera::RemoveFromManager()
{
    if (m_Culler != nullptr)
        m_Culler->FlushResults();
    GetRenderManager().RemoveCamera(this);
}

// The projection does not depend on the transform, so its flag stays as it is. World-to-clip has a
// flag of its own because GetWorldToCameraMatrix clears the first one, after which this flag alone
// still says that the product is stale.
void Camera::TransformChanged()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

void Camera::InitializeClass()
{
    // Lets data stored under the older field name load into the field that Transfer calls
    // "orthographic".
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnCameraTransformChanged, kIntMessageParameter);
}

void Camera::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "Camera", sizeof(Camera), &ProduceObject<Camera>, false);
}

// ---------------------------------------------------------------------------------------------
// Properties

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Get();
}

RenderTexture* Camera::ResolvedTargetTexture() const
{
    return GetTargetTexture();
}

// The aspect comes from the size of the target, so it is worked out again whenever the target
// changes.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    m_TargetTexture = PPtr<RenderTexture>(texture);
    ResetAspect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewportRect = rect;
    ResetAspect();
}

// Reads 32 floats, one per layer, so the caller's array must have that many. In planar culling a 0
// means that the layer uses the far clip distance; spherical culling gets the values as they are.
void Camera::SetLayerCullDistances(const float distances[32])
{
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

// ---------------------------------------------------------------------------------------------
// Viewport, validity, paths

Rectf Camera::GetScreenViewportRect(bool ignoreWindowOffset) const
{
    // The normalized rect scaled to the pixels of the target texture, or of the window, and then
    // cut to the target's bounds.
    Rectf target;
    if (const RenderTexture* texture = GetTargetTexture())
        target = Rectf(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    else
    {
        target = GetRenderManager().GetWindowRect();
        // Point conversions and the aspect want coordinates that start at the window's own corner,
        // while drawing needs the window's real offset.
        if (ignoreWindowOffset)
            target.x = target.y = 0.0f;
    }
    const Rectf& n = m_NormalizedViewportRect;
    // The far edges are taken from the uncut origin, so cutting one side does not move the other.
    // On an 800 wide target, x = 0.5 with width 1 spans 400 to 1200 and is cut to 400 to 800, a
    // width of 400.
    float x = n.x * target.width + target.x;
    float y = n.y * target.height + target.y;
    float xMax = x + n.width * target.width;
    float yMax = y + n.height * target.height;
    x = std::max(x, target.x);
    y = std::max(y, target.y);
    xMax = std::min(xMax, target.GetXMax());
    yMax = std::min(yMax, target.GetYMax());
    // A rect wholly outside the target would come out with a negative size: x = 1.5 on 800 pixels
    // starts at 1200 but ends at 800. It is given size 0 instead.
    return Rectf(x, y, std::max(xMax - x, 0.0f), std::max(yMax - y, 0.0f));
}

Rectf Camera::GetRenderRectangle() const
{
    // While the camera draws into an intermediate texture of the image filters, the whole of that
    // texture is its rectangle and the normalized viewport plays no part.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetWidth()), static_cast<float>(m_CurrentTargetTexture->GetHeight()));
    return GetScreenViewportRect(false);
}

void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect(true);
    // A viewport without height gets aspect 1, which avoids a division by zero.
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    MarkProjectionDirty();
}

bool Camera::IsValidToRender() const
{
    const Rectf& n = m_NormalizedViewportRect;
    // Rejects a rect that is practically empty or lies wholly outside the 0 to 1 range; one that
    // overlaps it partly passes. The condition is written as a negated whole so that a NaN, which
    // fails each comparison, is rejected too.
    if (!(n.width > 0.00001f && n.height > 0.00001f && n.x < 1.0f && n.x + n.width > 0.0f && n.y < 1.0f && n.y + n.height > 0.0f))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    // The size and the field of view are tested by magnitude, so negative values pass and just
    // those near zero are refused. A perspective camera must also have its near plane above zero,
    // which an orthographic one need not.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

int Camera::GetRenderingPath() const
{
    // The fallbacks run in order, each on the result of the one before: the player's setting is
    // looked up first, deferred becomes forward, and forward becomes vertex lit where the hardware
    // falls short. A deferred camera at shader level 10 therefore ends up vertex lit, and the
    // deferred value is never returned.
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPath() : kRenderPathForward;
    }
    if (path == kRenderPathDeferred)
        path = kRenderPathForward;
    // The forward loop needs shader level 20 and fragment programs.
    if (path == kRenderPathForward && !(gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.reservedFlag2))
        return kRenderPathVertexLit;
    return path;
}

bool Camera::IsHDRUsed() const
{
    // An antialiasing setting of 1 is enough to turn HDR off here, whereas the multisample tests
    // in HasImageEffects and ShouldRenderToBackbuffer start above 1.
    return m_HDR && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDefaultHDR] && CurrentAntiAliasing() == 0;
}

bool Camera::HasImageEffects() const
{
    // With a multisampled framebuffer in use, the filters are reported as absent, so SetupRender
    // prepares none and ShouldRenderToBackbuffer can choose the framebuffer.
    if (gGraphicsCaps.hasFramebufferMultisample && CurrentAntiAliasing() > 1)
        return false;
    return m_RenderLoop != nullptr && RenderLoopHasImageFilters(*m_RenderLoop);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->imageFilters->AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    // Just the behaviour and the callback are passed on, so the filter given here need not be the
    // same object that was added.
    m_RenderLoop->imageFilters->RemoveImageFilter(filter.behaviour, filter.callback);
}

bool Camera::ShouldRenderToBackbuffer() const
{
    // Image effects need a texture to read from, and a target texture is the destination itself,
    // so both rule the back buffer out before anything else is asked.
    if (HasImageEffects() || GetTargetTexture() != nullptr)
        return false;
    if (gGraphicsCaps.hasFramebufferMultisample && CurrentAntiAliasing() > 1)
        return true;
    // What remains are the modes that do not clear colour and so build on what has already been
    // drawn. For skybox and solid colour the answer is false, and SetupRender takes the filters'
    // first texture or, without one, the camera's target.
    return m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor;
}

// ---------------------------------------------------------------------------------------------
// Matrices

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // A matrix given to SetProjectionMatrix is returned as it is; it is never rebuilt from the
    // camera's fields.
    if (m_ImplicitProjection && m_DirtyProjection)
    {
        if (m_Orthographic)
        {
            // The orthographic size is half the height of the view: size 5 at aspect 2 spans -10
            // to 10 across and -5 to 5 up.
            const float s = m_OrthographicSize;
            const float w = s * m_Aspect;
            m_Projection.SetOrtho(-w, w, -s, s, m_NearClip, m_FarClip);
        }
        else
            m_Projection.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    // From here on field of view, aspect and clip planes no longer shape the projection.
    // World-to-clip was built with the old matrix and has to be marked as well.
    m_ImplicitProjection = false;
    m_DirtyProjection = false;
    m_DirtyWorldToClip = true;
}

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // The camera's own near clip answers for a projection built from the fields, and also for a
    // custom one with any of these off-diagonal terms, such as an off-centre frustum. The
    // remaining custom matrices have their plane read back below.
    if (m_ImplicitProjection || m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f
        || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    // The sum of the fourth and third rows is the near plane of a clip space running from -w to w,
    // and dividing by the normal's length turns its constant into a distance. A perspective matrix
    // with near 1 and far 3 has -2 and -3 in the third row and -1 in the fourth, so z = -3 and the
    // result is 3 / 3 = 1.
    const float x = m.Get(3, 0) + m.Get(2, 0), y = m.Get(3, 1) + m.Get(2, 1), z = m.Get(3, 2) + m.Get(2, 2);
    return -(m.Get(3, 3) + m.Get(2, 3)) / std::sqrt(x * x + y * y + z * z);
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f
        || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    // The far plane is the fourth row minus the third. With the same near 1 and far 3 matrix, z =
    // -1 + 2 = 1 and the constant is 0 + 3, so the result is 3 / 1 = 3.
    const float x = m.Get(3, 0) - m.Get(2, 0), y = m.Get(3, 1) - m.Get(2, 1), z = m.Get(3, 2) - m.Get(2, 2);
    return (m.Get(3, 3) - m.Get(2, 3)) / std::sqrt(x * x + y * y + z * z);
}

Matrix4x4f Camera::GetProjectionMatrixWithPlanes(float nearPlane, float farPlane)
{
    // A custom projection is returned unchanged, with the requested planes ignored. Otherwise the
    // result is built in a local matrix, so the cached projection and its flag are untouched.
    if (!m_ImplicitProjection)
        return GetProjectionMatrix();
    Matrix4x4f matrix;
    if (m_Orthographic)
    {
        const float s = m_OrthographicSize, w = s * m_Aspect;
        matrix.SetOrtho(-w, w, -s, s, nearPlane, farPlane);
    }
    else
        matrix.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
    return matrix;
}

Matrix4x4f Camera::GetProjectionMatrixWithNear(float nearPlane)
{
    return GetProjectionMatrixWithPlanes(nearPlane, m_FarClip);
}

void Camera::RecomputeTransformMatrices() const
{
    Transform* transform = TransformOf(*this);
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    if (transform != nullptr)
        worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    // The transform looks along its positive z axis, while view space looks along negative z, so z
    // is mirrored: a point 5 units ahead has local z = 5 and view z = -5.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    m_WorldToCamera = flip.MultiplyInPlace(worldToLocal);
    if (!InvertMatrix4x4Full(m_WorldToCamera.GetPtr(), m_CameraToWorld.GetPtr()))
        m_CameraToWorld = Matrix4x4f::identity;
    // A second pair of matrices without the mirrored z, kept for the shader parameters. Both pairs
    // are refreshed under the same flag, so a reader of the members has to test
    // m_DirtyWorldToCamera first.
    m_TransformToWorld = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    m_WorldToTransform = Matrix4x4f::identity;
    InvertMatrix4x4Full(m_TransformToWorld.GetPtr(), m_WorldToTransform.GetPtr());
    m_DirtyWorldToCamera = false;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCamera)
        RecomputeTransformMatrices();
    return m_WorldToCamera;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    if (m_DirtyWorldToCamera)
        RecomputeTransformMatrices();
    return m_CameraToWorld;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // Any stale input makes the product stale, even when its own flag is clear. A custom
    // projection is left out of the test because it has nothing to rebuild.
    if (m_DirtyWorldToClip || m_DirtyWorldToCamera || (m_ImplicitProjection && m_DirtyProjection))
    {
        m_WorldToClip = GetProjectionMatrix();
        // Multiplies onto a copy of the projection, giving projection * view: a point goes to
        // camera space first and then to clip space.
        m_WorldToClip.MultiplyInPlace(GetWorldToCameraMatrix());
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClip;
}

Vector3f Camera::GetPosition() const
{
    if (Transform* transform = TransformOf(*this))
        return transform->GetPosition();
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Point conversions

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    // Uses the rect without the window offset, the same one that WorldToScreenPoint projects into.
    // On a full 800 by 600 view, (400, 150) becomes (0.5, 0.25); z passes through unchanged.
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& worldPoint, bool* success)
{
    Vector3f out;
    const bool ok = CameraProject(worldPoint, GetWorldToClipMatrix(), GetCameraToWorldMatrix(), RectfToRectInt(GetScreenViewportRect(true)), out);
    if (success != nullptr)
        *success = ok;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& worldPoint)
{
    return ScreenToViewportPoint(WorldToScreenPoint(worldPoint));
}

bool Camera::ScreenToWorldPoint(const Vector3f& screenPoint, Vector3f& out)
{
    Matrix4x4f clipToWorld;
    // A projection or view that cannot be inverted has no way back to the world, so the caller
    // gets the origin together with false.
    if (!InvertMatrix4x4Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr()))
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    return CameraUnproject(screenPoint, GetCameraToWorldMatrix(), clipToWorld, RectfToRectInt(GetScreenViewportRect(true)), out);
}

// Drops the success flag, so a failure caused by a singular matrix looks like a point at the
// origin.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screenPoint)
{
    Vector3f out;
    ScreenToWorldPoint(screenPoint, out);
    return out;
}

Ray Camera::ScreenPointToRay(const Vector3f& screenPoint)
{
    // Unprojects the pixel at two depths, the near clip distance and one unit further, and takes
    // the normalized difference as the direction. The ray thus starts on the near plane, not at
    // the camera.
    Vector3f first, second;
    if (ScreenToWorldPoint(Vector3f(screenPoint.x, screenPoint.y, m_NearClip), first)
        && ScreenToWorldPoint(Vector3f(screenPoint.x, screenPoint.y, m_NearClip + 1.0f), second))
    {
        const Vector3f difference = second - first;
        const float length = Magnitude(difference);
        if (length > 0.0f)
            return Ray { first, difference * (1.0f / length) };
    }
    // When either point fails, or both coincide, the ray starts at the camera and runs along the
    // world's z axis, whatever way the camera faces.
    return Ray { GetPosition(), Vector3f(0.0f, 0.0f, 1.0f) };
}

float Camera::GetFarPlaneWorldWidth()
{
    const Rectf r = GetScreenViewportRect(true);
    // Unprojects the two ends of the viewport's y = r.y edge at the far clip depth; the distance
    // between them is the width in world units.
    const Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(right - left);
}

// ---------------------------------------------------------------------------------------------
// Culling

void Camera::Cull()
{
    CustomCull(m_UseOcclusionCulling);
}

void Camera::CustomCull(bool useOcclusionCulling)
{
    // A cull of this camera from inside its own cull (a script answering one of its messages)
    // is refused by the culler before anything changes: emptying the list here would take the
    // outer cull's results away from under it.
    if (m_Culler != nullptr && m_Culler->IsCulling())
    {
        CullingParameters unused;
        m_Culler->Cull(unused, m_VisibleNodes);
        return;
    }
    m_VisibleNodes.clear(); // keeps its storage
    // The list has been emptied by now, so an invalid camera ends up with nothing to draw rather
    // than the nodes of its last cull. Leaving here also comes before UpdateRenderingDepth(true),
    // which keeps its calls paired.
    if (!IsValidToRender())
        return;
    UpdateRenderingDepth(true);
    MessageData data;
    // Sent before the frustum is computed, so that a pose or a setting changed by a script in
    // answer still counts for this cull.
    SendMessageToGameObject(kOnPreCull, data);
    // The frustum only for a scene with something in it to cull; over an empty one (a camera that
    // draws only its GUI layer) the culler gets no layer to cull and tests nothing.
    CullingParameters parameters;
    const MirelScene* scene = GetScenePtr();
    if (scene != nullptr && scene->HasAnythingToCull())
        CalculateCullingParameters(parameters, useOcclusionCulling);
    if (m_CullingMask != 0 && s_PreCullHook != nullptr)
        s_PreCullHook(static_cast<int>(m_CullingMask));
    GameObject* gameObject = GetGameObjectPtr();
    // Tested after the message, since its receivers may have disabled the camera or deactivated
    // its object. The list then stays empty.
    if (gameObject != nullptr && gameObject->IsActive() && GetEnabled())
    {
        // The culler is made on the first cull that gets this far and is kept until the
        // destructor.
        if (m_Culler == nullptr)
            m_Culler = new Culler();
        m_Culler->Cull(parameters, m_VisibleNodes);
    }
    UpdateRenderingDepth(false);
}

void Camera::CalculateFrustumPlanes(float planes[6][4], const Matrix4x4f& worldToClip, float farDistance, float& outFarPlaneBase)
{
    // The side planes come from the matrix. Near and far are then overwritten with planes built
    // from the camera's position and direction, so with a custom projection they still follow
    // m_NearClip and the distance passed in.
    ExtractProjectionPlanes(worldToClip, planes);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // The third column of camera-to-world is the backward axis, because view space looks along
    // negative z; negating it gives the viewing direction.
    const Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const Vector3f position = GetPosition();
    // The camera's position measured along its own viewing direction. For a camera at z = 10
    // looking along positive z this is 10; near 0.3 and far 1000 then give plane constants of
    // -10.3 and 1010, and a point at z = 50 is inside both, with 39.7 and 960.
    const float base = Dot(forward, position);
    planes[4][0] = forward.x;
    planes[4][1] = forward.y;
    planes[4][2] = forward.z;
    planes[4][3] = -base - m_NearClip;
    planes[5][0] = -forward.x;
    planes[5][1] = -forward.y;
    planes[5][2] = -forward.z;
    planes[5][3] = base + farDistance;
    outFarPlaneBase = base;
}

void Camera::CalculateCullingParameters(CullingParameters& parameters, bool useOcclusionCulling)
{
    parameters.worldToClip = GetWorldToClipMatrix();
    float farPlaneBase = 0.0f;
    float planes[6][4];
    CalculateFrustumPlanes(planes, parameters.worldToClip, m_FarClip, farPlaneBase);
    const Vector3f position = GetPosition();
    parameters.lodPosition = position;
    parameters.lodFieldOfView = m_FieldOfView;
    parameters.lodOrthographicSize = m_OrthographicSize;
    parameters.lodViewportHeight = static_cast<int>(GetScreenViewportRect(false).height);
    std::memcpy(parameters.cullingPlanes, planes, sizeof(planes));
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = m_CullingMask;
    parameters.isOrthographic = m_Orthographic ? 1 : 0;
    parameters.useOcclusionCulling = useOcclusionCulling ? 1 : 0;
    parameters.lodMasks = nullptr;
    parameters.occlusionBuffer = nullptr;
    parameters.position = position;
    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied as they are, zeros included, without the far clip
        // substitute that the planar case applies.
        std::memcpy(parameters.layerFarCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        parameters.layerCull = CullingParameters::kLayerCullSpherical;
    }
    else
    {
        for (int layer = 0; layer < CullingParameters::kLayerCount; ++layer)
        {
            // Planar distances are stored in the form of the far plane's constant, the distance
            // plus the camera's position along its view. With a base of 10, a layer limit of 50
            // becomes 60, and a limit of 0 with far clip 1000 becomes 1010.
            const float distance = m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip;
            parameters.layerFarCullDistances[layer] = distance + farPlaneBase;
        }
        parameters.layerCull = CullingParameters::kLayerCullPlanar;
    }
}

// ---------------------------------------------------------------------------------------------
// Rendering

void Camera::Render(int renderFlags)
{
    if (!IsValidToRender())
        return;
    UpdateRenderingDepth(true);

    const Vector3f position = GetPosition();
    TimeManager* time = GetTimeManagerPtr();
    // World units per second since the last Render. Without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;

    GetRenderManager().SetCurrentCamera(this);
    // The depth passes bind targets of their own and call SetupRender themselves, so they have to
    // be finished before the frame's own setup.
    UpdateDepthTextures();
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender();

    if (GetEnabled())
    {
        // Lens flares come with the flare layer; scripts' OnRenderObject, then the image effects
        // after all objects.
        GameObject* gameObject = GetGameObjectPtr();
        FlareLayer* flareLayer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
        if (flareLayer != nullptr && flareLayer->GetEnabled())
            GetFlareManager().RenderFlares();
        GetRenderManager().InvokeOnRenderObjectCallbacks();
        RunImageEffects(*m_RenderLoop, GetTargetTexture(), false);
    }
    // After the effects the picture is in the camera's real target. Recording that makes
    // GetRenderRectangle answer with the camera's viewport again rather than an intermediate
    // texture's full size.
    m_CurrentTargetTexture = GetTargetTexture();
    // Asked again because the scripts called above may have disabled the camera in the meantime.
    if (GetEnabled())
    {
        GameObject* gameObject = GetGameObjectPtr();
        GUILayer* layer = gameObject != nullptr ? gameObject->QueryComponent<GUILayer>() : nullptr;
        if (layer != nullptr && layer->GetEnabled())
            layer->Render();
    }

    UpdateRenderingDepth(false);
    CleanupRenderLoop(*m_RenderLoop);
    // The depth textures go back to the pool at the end of the frame, so they are valid just while
    // this camera renders.
    ReleaseTemporaryTextures();
}

void Camera::SetupRender(int renderFlags)
{
    // The decision is taken once here and stored, and the filters are prepared with that same
    // value.
    m_UsesHDRThisFrame = IsHDRUsed();
    ImageFilters& filters = *m_RenderLoop->imageFilters;
    if (renderFlags & kRenderFlagPrepareImageFilters)
        filters.Prepare(HasImageEffects(), m_UsesHDRThisFrame);
    if (ShouldRenderToBackbuffer())
        m_CurrentTargetTexture = nullptr;
    else
    {
        // Prepare has to come before this, as it is told whether effects and HDR are in use. With
        // no intermediate texture the camera draws straight into its target, which is null for the
        // window.
        RenderTexture* first = filters.GetFirstTemporary();
        m_CurrentTargetTexture = first != nullptr ? first : GetTargetTexture();
    }

    RenderManager& manager = GetRenderManager();
    const RectInt viewport = RectfToRectInt(GetScreenViewportRect(false));
    manager.SetCurrentViewport(viewport);
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (renderFlags & kRenderFlagSetRenderTarget)
    {
        // The face is passed for a target of dimension 4; for the others, and for the window, it
        // is -1.
        const int face = m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture->GetDimension() == 4 ? m_CubemapFace : -1;
        RenderTexture::SetActive(m_CurrentTargetTexture, face, 0);
        // For a texture the rectangle may be the whole intermediate texture, while the viewport
        // given to the manager above remains the camera's own.
        RectInt deviceViewport = m_CurrentTargetTexture != nullptr ? RectfToRectInt(GetRenderRectangle()) : viewport;
        FlipScreenRect(device, deviceViewport);
        device.SetViewport(deviceViewport.x, deviceViewport.y, deviceViewport.width, deviceViewport.height);
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetupShaderCameraParams();
}

void Camera::DoRender()
{
    if (!IsValidToRender())
        return;
    MessageData data;
    SendMessageToGameObject(kOnPreRender, data);
    const bool linear = GetActiveColorSpace() == 1;
    if (IsGfxDevicePresent())
    {
        RenderTexture* active = RenderTexture::GetActive();
        // The sRGB conversion follows the bound texture, or the project's colour space when none
        // is bound. It is on for the clear at most and is switched off again before the render
        // loop starts.
        GetGfxDevice().SetSRGBWrite(active != nullptr ? active->GetSRGB() : linear);
    }
    ColorRGBAf color = m_BackgroundColor;
    // In linear space the background is turned into linear values before the clear. Alpha is no
    // colour and passes through unconverted.
    if (linear)
        color = ColorRGBAf(SRGBToLinear(color.r), SRGBToLinear(color.g), SRGBToLinear(color.b), color.a);
    const bool skyboxAvailable = GetCameraSkyboxMaterial(*this) != nullptr;
    ClearCamera(static_cast<int>(m_ClearFlags), GetRenderRectangle(), color, skyboxAvailable);
    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(false);

    DoRenderLoop(*m_RenderLoop, GetRenderingPath(), m_VisibleNodes);

    if (IsGfxDevicePresent())
        GetGfxDevice().SetNormalizationBackface(0, false);
    SendMessageToGameObject(kOnPostRender, data);
}

uint32_t Camera::GetClearBits(int clearFlags, bool skyboxAvailable)
{
    switch (clearFlags)
    {
    case kSkybox:
        // With a skybox material the colour is left for the sky to fill, so depth and stencil are
        // enough. Without one nothing would cover the old picture, and colour is cleared too.
        return skyboxAvailable ? (kGfxClearDepth | kGfxClearStencil) : kGfxClearAll;
    case kDepthOnly:
        return kGfxClearDepth | kGfxClearStencil;
    case kDontClear:
        return 0;
    // Solid colour lands here, and so does any value that matches none of the cases.
    default:
        return kGfxClearAll;
    }
}

void Camera::ClearCamera(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool skyboxAvailable)
{
    const uint32_t bits = GetClearBits(clearFlags, skyboxAvailable);
    if (bits == 0 || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // The scissor confines the clear to this camera's rectangle, so that what other cameras drew
    // elsewhere in the same target survives. It is switched off again straight after the clear.
    RectInt scissor = RectfToRectInt(rect);
    FlipScreenRect(device, scissor);
    device.SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
    const float rgba[4] = { color.r, color.g, color.b, color.a };
    device.Clear(bits, rgba, 1.0f, 0);
    device.DisableScissor();
}

void Camera::SetupShaderCameraParams()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    // The property-name registry builds the built-in tables: it comes first.
    static const int kReflection = Quelvar::PropertyName::Init("_Reflection");
    static const int kCameraPos = BuiltinVector("_WorldSpaceCameraPos");
    static const int kTime = BuiltinVector("_Time");
    static const int kSinTime = BuiltinVector("_SinTime");
    static const int kCosTime = BuiltinVector("_CosTime");
    static const int kPiTime = BuiltinVector("_PiTime");
    static const int kDeltaTime = BuiltinVector("mirel_DeltaTime");
    static const int kProjectionParams = BuiltinVector("_ProjectionParams");
    static const int kScreenParams = BuiltinVector("_ScreenParams");
    static const int kZBufferParams = BuiltinVector("_ZBufferParams");
    static const int kColorSpaceGrey = BuiltinVector("mirel_ColorSpaceGrey");

    const Vector3f position = GetPosition();
    SetBuiltinVector(values, kCameraPos, position.x, position.y, position.z, 0.0f);
    // The matrices below are read as members, not through the getters, so a stale set has to be
    // rebuilt here.
    if (m_DirtyWorldToCamera)
        RecomputeTransformMatrices();
    const Matrix4x4f& cameraToWorld = m_TransformToWorld;
    values.GetMatrixParam(kShaderMatWorldToCamera) = m_WorldToTransform;
    values.GetMatrixParam(kShaderMatCameraToWorld) = cameraToWorld;

    TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
    // Both delta times are held between 0.005 and 0.2, which keeps their reciprocals between 5 and
    // 200. A paused frame with a delta of 0 gives 0.005 and 200 instead of a division by zero.
    const float dt = std::clamp(time != nullptr ? time->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float sdt = std::clamp(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float pi = 3.14159265358979f;
    // Four speeds of the same clock: 40 seconds after the level load the vector is (2, 40, 80,
    // 120).
    SetBuiltinVector(values, kTime, t / 20.0f, t, 2.0f * t, 3.0f * t);
    SetBuiltinVector(values, kSinTime, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    SetBuiltinVector(values, kCosTime, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    SetBuiltinVector(values, kPiTime, std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi));
    SetBuiltinVector(values, kDeltaTime, dt, 1.0f / dt, sdt, 1.0f / sdt);

    // Taken from the projection in use rather than from the clip fields, so that depth computed in
    // shaders also fits a custom matrix.
    const float nearPlane = GetProjectionNear(), farPlane = GetProjectionFar();
    SetBuiltinVector(values, kProjectionParams, device.GetInvertProjection() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane);
    const Rectf screen = GetScreenViewportRect(true);
    // The last two hold one plus the size of a pixel: 800 wide gives 1.00125.
    SetBuiltinVector(values, kScreenParams, screen.width, screen.height, 1.0f + 1.0f / screen.width, 1.0f + 1.0f / screen.height);
    // Factors for turning a depth value back into a distance: 1 / (x * depth + y) is the fraction
    // of the far distance. With near 0.3 and far 1000, x is about -3332.33 and y about 3333.33, so
    // depth 0 gives 0.0003 and depth 1 gives 1. The last two components are the same pair divided
    // by far.
    const double oneMinus = 1.0 - static_cast<double>(farPlane) / static_cast<double>(nearPlane);
    const float ratio = farPlane / nearPlane;
    SetBuiltinVector(values, kZBufferParams, static_cast<float>(oneMinus), ratio, static_cast<float>(oneMinus / farPlane), ratio / farPlane);
    // Middle grey in the project's colour space. 0.526066 is (0.5 + 0.055) / 1.055, so the power
    // yields 0.5 converted from sRGB to linear, about 0.214.
    const float grey = GetActiveColorSpace() == 1 ? std::pow(0.526066f, 2.4f) : 0.5f;
    SetBuiltinVector(values, kColorSpaceGrey, grey, grey, grey, 0.5f);

    // "_Reflection": camera-to-world times scale (1, 1, -1).
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f reflection = cameraToWorld;
    reflection.MultiplyInPlace(flip);
    Quelvar::GetGlobalProperties().SetArray(kReflection, 16, reflection.GetPtr());

    SetupCameraWorldClipPlanes();
}

void Camera::UpdateDepthTextures()
{
    static const int kSoftParticles = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    // Switched off first, so that a camera leaving early below does not inherit the keyword from
    // one rendered before it.
    DisableShaderKeyword(kSoftParticles);
    const int mode = m_DepthTextureMode;
    if (mode == 0 || gGraphicsCaps.shaderLevel < 20 || !gGraphicsCaps.hasRenderToTexture)
        return;
    const QualitySetting* quality = CurrentQuality();
    if (quality != nullptr && quality->softParticles && (mode & kDepthTextureModeDepth))
        EnableShaderKeyword(kSoftParticles);
    if (!IsValidToRender())
        return;
    static const int kDepthTextureProperty = Quelvar::PropertyName::Init("_CameraDepthTexture");
    static const int kDepthNormalsProperty = Quelvar::PropertyName::Init("_CameraDepthNormalsTexture");
    if (mode & kDepthTextureModeDepth)
        RenderDepthTexture(m_DepthTexture, kRTFormatDepth, UsableShader("Hidden/Camera-DepthTexture"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), kDepthTextureProperty);
    if (mode & kDepthTextureModeDepthNormals)
        RenderDepthTexture(m_DepthNormalsTexture, kRTFormatARGB32, UsableShader("Hidden/Camera-DepthNormalTexture"), ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), kDepthNormalsProperty);
    const GfxDeviceRenderer renderer = IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    // The passes leave their own texture bound. On the OpenGL ES renderers the camera's current
    // target is bound again here, whatever flags the caller gave to Render.
    if ((mode & (kDepthTextureModeDepth | kDepthTextureModeDepthNormals)) && (renderer == kGfxRendererOpenGLES || renderer == kGfxRendererOpenGLES20))
        RenderTexture::SetActive(m_CurrentTargetTexture, -1, 0);
}

Shader* Camera::UsableShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    // A shader that exists but is not supported counts as missing, and RenderDepthTexture then
    // skips its pass.
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void Camera::RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor, int property)
{
    // Without a usable shader nothing is drawn and the global property keeps its last texture.
    RenderBufferManager* pool = GetRenderBufferManager();
    if (shader == nullptr || pool == nullptr || !IsGfxDevicePresent())
        return;
    // A texture still held from an earlier pass goes back to the pool before its slot is
    // overwritten; otherwise nothing would be left to release it by.
    if (slot != nullptr)
        pool->ReleaseTempBuffer(slot);
    // The camera's viewport size, a 16-bit depth buffer, never sRGB.
    slot = pool->GetTempBuffer(-1, -1, RenderTexture::kDepthFormat16, format, 0, RenderBufferManager::kColorSpaceLinear);
    if (slot == nullptr)
        return;
    RenderTexture::SetActive(slot, -1, 0);
    const float rgba[4] = { clearColor.r, clearColor.g, clearColor.b, clearColor.a };
    GetGfxDevice().Clear(kGfxClearAll, rgba, 1.0f, 0);
    // With no flags the camera's matrices and shader parameters are set, but the target bound
    // above stays active and the image filters are not prepared again.
    SetupRender(0);
    UpdateRenderingDepth(true);
    RenderWithReplacement(m_VisibleNodes, *shader, "RenderType");
    UpdateRenderingDepth(false);
    GetGfxDevice().SetNormalizationBackface(0, false);
    // Published once the drawing is done, so the replacement pass itself does not run with its own
    // target as the global texture.
    Quelvar::GetGlobalProperties().SetTexture(property, slot);
}

void Camera::RenderSkybox()
{
    // Matches GetClearBits, which leaves the colour uncleared for this same mode when a skybox
    // material exists.
    if (m_ClearFlags != kSkybox || !IsGfxDevicePresent())
        return;
    if (Mirel::Material* material = GetCameraSkyboxMaterial(*this))
        DrawSkybox(*material, *this);
}

void Camera::ReleaseTemporaryTextures()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    // Goes over the addresses of the members so that each slot can be set to null. A later call,
    // such as the destructor's after a finished Render, then finds nothing to release.
    for (RenderTexture** slot : { &m_DepthTexture, &m_DepthNormalsTexture })
    {
        if (*slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}
