/*
 * Works out a camera's pixel viewport, aspect and matrices, and builds the point conversions and
 * rendering on them. Setters only mark the projection dirty; GetProjectionMatrix rebuilds it on
 * demand, and GetWorldToClipMatrix combines it with the view matrix for the conversions. Changes
 * of viewport or target go through ResetAspect, since the aspect feeds the projection. Render
 * publishes the camera and its viewport to the render manager before it calls the callback, which
 * all cameras share.
 */
#include "Runtime/Camera/StandIn/Camera.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
// One slot for all cameras: setting a new callback replaces the last. The user data is handed back
// untouched and is not owned here.
Camera::RenderCallback s_RenderCallback = nullptr;
void* s_RenderCallbackData = nullptr;

RectInt ToRectInt(const Rectf& rect)
{
    return RectfToRectInt(rect);
}
}

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

Camera::~Camera()
{
    // Repeats the removal made on disabling, so that the manager keeps no pointer to a destroyed
    // camera even if RemoveFromManager did not run.
    GetRenderManager().RemoveCamera(this);
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    ResetAspect();
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

void Camera::SetRenderCallback(RenderCallback callback, void* userData)
{
    s_RenderCallback = callback;
    s_RenderCallbackData = userData;
}

void Camera::Render(int renderFlags)
{
    // Leaving here keeps the manager's current camera and viewport as they were, and the callback
    // is not called.
    if (!IsValidToRender())
        return;
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(this);
    RenderTexture* target = GetTargetTexture();
    const RectInt viewport = ToRectInt(GetScreenViewportRect());
    manager.SetCurrentViewport(viewport);
    // Without the flag, or without a device, the target, viewport and matrices on the device stay
    // as the caller left them, yet the callback still runs.
    if ((renderFlags & kRenderFlagSetRenderTarget) && IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        RenderTexture::SetActive(target, -1, 0);
        // The flip works on a copy, because the manager has been given the unflipped rectangle.
        RectInt deviceViewport = viewport;
        FlipScreenRect(device, deviceViewport);
        device.SetViewport(deviceViewport.x, deviceViewport.y, deviceViewport.width, deviceViewport.height);
        device.SetProjectionMatrix(GetProjectionMatrix());
        device.SetViewMatrix(GetWorldToCameraMatrix());
    }
    if (s_RenderCallback != nullptr)
        s_RenderCallback(*this, s_RenderCallbackData);
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Get();
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    m_TargetTexture = PPtr<RenderTexture>(texture);
    ResetAspect();
}

void Camera::InitializeClass()
{
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
}

void Camera::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "Camera", sizeof(Camera), &ProduceObject<Camera>, false);
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewportRect = rect;
    ResetAspect();
}

Rectf Camera::GetScreenViewportRect(bool ignoreWindowOffset) const
{
    Rectf target;
    if (const RenderTexture* texture = GetTargetTexture())
        target = Rectf(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    else
    {
        target = GetRenderManager().GetWindowRect();
        if (ignoreWindowOffset)
            target.x = target.y = 0.0f;
    }
    const Rectf& n = m_NormalizedViewportRect;
    float x = n.x * target.width + target.x;
    float y = n.y * target.height + target.y;
    // The far edges are taken from the unclipped origin. On an 800-pixel-wide target at 0, x -0.25
    // and width 0.5 span -200 to 200, which clips to 0 to 200; clamping x first would wrongly give
    // a width of 400.
    float xMax = x + n.width * target.width;
    float yMax = y + n.height * target.height;
    x = std::max(x, target.x);
    y = std::max(y, target.y);
    xMax = std::min(xMax, target.GetXMax());
    yMax = std::min(yMax, target.GetYMax());
    // A viewport wholly outside the target would come out negative here, so it is held at zero
    // size.
    return Rectf(x, y, std::max(xMax - x, 0.0f), std::max(yMax - y, 0.0f));
}

// The only place m_Aspect is assigned, so a new window size affects the projection only once this
// is called. A 400 by 600 viewport gives about 0.667.
void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect(true);
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    MarkProjectionDirty();
}

bool Camera::IsValidToRender() const
{
    const Rectf& n = m_NormalizedViewportRect;
    // The tests are written as negated positives so that a NaN, which fails every comparison,
    // makes the camera invalid.
    if (!(n.width > 0.00001f && n.height > 0.00001f && n.x < 1.0f && n.x + n.width > 0.0f && n.y < 1.0f && n.y + n.height > 0.0f))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    // An orthographic camera may have a zero or negative near plane; a perspective one may not.
    // Negative sizes and angles pass, as only values close to zero are refused.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // A custom matrix is never overwritten here, even if a setter has marked the projection dirty
    // since. The returned reference is to the cached member, so a later rebuild changes what it
    // shows.
    if (m_ImplicitProjection && m_DirtyProjection)
    {
        if (m_Orthographic)
        {
            // The size is half the visible height: size 5 with aspect 1.6 shows 16 by 10 units.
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
    // Stays off until ResetProjectionMatrix, so later changes to the field of view or clip planes
    // are stored but have no effect on the matrix.
    m_ImplicitProjection = false;
    m_DirtyProjection = false;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    // A camera without a game object or Transform sits at the origin with no rotation.
    Matrix4x4f matrix = Matrix4x4f::identity;
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        matrix.SetTR(transform->GetPosition(), transform->GetRotation());
    // The camera looks along its transform's z; camera space looks along -z.
    return matrix.Scale(Vector3f(1.0f, 1.0f, -1.0f));
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(GetCameraToWorldMatrix().GetPtr(), inverse.GetPtr()))
        return Matrix4x4f::identity;
    return inverse;
}

Matrix4x4f Camera::GetWorldToClipMatrix()
{
    // Must be a copy: the multiplication happens in place and would otherwise corrupt the cached
    // projection.
    Matrix4x4f clip = GetProjectionMatrix();
    return clip.MultiplyInPlace(GetWorldToCameraMatrix());
}

Vector3f Camera::GetPosition() const
{
    const Matrix4x4f m = GetCameraToWorldMatrix();
    return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
}

// Needs a viewport of non-zero width and height. With x 400 and width 400, screen x 600 becomes
// 0.5; z passes through unchanged.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& worldPoint, bool* success)
{
    Vector3f out;
    const bool ok = CameraProject(worldPoint, GetWorldToClipMatrix(), GetCameraToWorldMatrix(), ToRectInt(GetScreenViewportRect(true)), out);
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
    // A projection that cannot be inverted, such as a custom one that flattens an axis, yields the
    // zero point and false.
    if (!InvertMatrix4x4Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr()))
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    return CameraUnproject(screenPoint, GetCameraToWorldMatrix(), clipToWorld, ToRectInt(GetScreenViewportRect(true)), out);
}

// Drops the success flag, so a caller cannot tell a failed conversion from a real point;
// ScreenPointToRay uses the private overload for that reason.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screenPoint)
{
    Vector3f out;
    ScreenToWorldPoint(screenPoint, out);
    return out;
}

Ray Camera::ScreenPointToRay(const Vector3f& screenPoint)
{
    Vector3f first, second;
    // Taking two depths, 0.3 and 1.3 for a near plane of 0.3, lets one method serve both
    // perspective and orthographic cameras. The ray starts on the near plane, not at the camera.
    if (ScreenToWorldPoint(Vector3f(screenPoint.x, screenPoint.y, m_NearClip), first)
        && ScreenToWorldPoint(Vector3f(screenPoint.x, screenPoint.y, m_NearClip + 1.0f), second))
    {
        const Vector3f difference = second - first;
        const float length = Magnitude(difference);
        // Guards the division; coinciding points use the fallback ray below.
        if (length > 0.0f)
            return Ray { first, difference * (1.0f / length) };
    }
    return Ray { GetPosition(), Vector3f(0.0f, 0.0f, 1.0f) };
}

// Measures between the two corners on the viewport's y edge at far distance. A 60 degree field of
// view, aspect 1 and far 1000 give about 1155 units.
float Camera::GetFarPlaneWorldWidth()
{
    const Rectf r = GetScreenViewportRect(true);
    const Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(right - left);
}
