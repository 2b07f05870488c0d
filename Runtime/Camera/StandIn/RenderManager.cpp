/*
 * Keeps the list of on-screen cameras and works out each camera's viewport, projection and
 * screen-point rays. The window rectangle held by the render manager feeds the viewports; a
 * viewport gives the aspect of the computed projection, which is rebuilt only when next asked for
 * after being marked dirty. Rays run back from screen pixels through the inverse projection and
 * the camera's transform. Cameras are listed by plain pointer, so each must leave the list before
 * its memory goes.
 */
#include "Runtime/Camera/StandIn/RenderManager.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"

#include <algorithm>
#include <cmath>

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

Camera::~Camera()
{
    // Leaves no dangling pointer in the list; if the camera has already left, the call changes
    // nothing.
    GetRenderManager().RemoveCamera(this);
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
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

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        matrix = transform->GetLocalToWorldMatrix();
    // The camera looks along its transform's z; camera space looks along -z.
    return matrix.Scale(Vector3f(1.0f, 1.0f, -1.0f));
}

namespace
{
// The camera-space point of normalized device coordinates (x, y, z); false when the projection
// puts it at infinity.
bool UnprojectCameraSpace(const Matrix4x4f& inverseProjection, float x, float y, float z, Vector3f& point)
{
    const float* m = inverseProjection.GetPtr();
    // The fourth row gives the homogeneous w that the other three rows are divided by; near zero
    // the division would blow up.
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(w) < 1e-7f)
        return false;
    point = Vector3f((m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
                     (m[2] * x + m[6] * y + m[10] * z + m[14]) / w);
    return true;
}
}

Ray Camera::ScreenPointToRay(const Vector3f& screenPoint)
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Ray ray { cameraToWorld.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f)), Vector3f(0.0f, 0.0f, 1.0f) };
    const RectInt viewport = GetScreenViewportRect(true);
    Matrix4x4f inverseProjection;
    if (viewport.width <= 0 || viewport.height <= 0 || !InvertMatrix4x4Full(GetProjectionMatrix().GetPtr(), inverseProjection.GetPtr()))
        return ray;
    // Maps pixels to -1..1 across the viewport: with x 0 and width 800, pixel 600 gives 2 * 600 /
    // 800 - 1 = 0.5.
    const float x = 2.0f * (screenPoint.x - static_cast<float>(viewport.x)) / static_cast<float>(viewport.width) - 1.0f;
    const float y = 2.0f * (screenPoint.y - static_cast<float>(viewport.y)) / static_cast<float>(viewport.height) - 1.0f;
    // The pixel's line in camera space, through its points on the near and far planes; the two
    // points wanted lie on it at depths near and near + 1.
    Vector3f onNear, onFar;
    if (!UnprojectCameraSpace(inverseProjection, x, y, -1.0f, onNear) || !UnprojectCameraSpace(inverseProjection, x, y, 1.0f, onFar)
        || std::fabs(onFar.z - onNear.z) < 1e-7f)
        return ray;
    // Camera space looks along -z, so depth d lies at z = -d. With the default near 0.3 and far
    // 1000 the end points are at z -0.3 and -1000: depth 0.3 gives fraction 0, depth 1.3 gives 1 /
    // 999.7.
    const auto atDepth = [&](float depth) { return onNear + (onFar - onNear) * ((-depth - onNear.z) / (onFar.z - onNear.z)); };
    const Vector3f first = cameraToWorld.MultiplyPoint3(atDepth(m_NearClip));
    const Vector3f second = cameraToWorld.MultiplyPoint3(atDepth(m_NearClip + 1.0f));
    const Vector3f difference = second - first;
    const float length = Magnitude(difference);
    // Written as a negation so that a NaN length also returns the fallback ray.
    if (!(length > 0.0f))
        return ray;
    ray.origin = first;
    ray.direction = difference * (1.0f / length);
    return ray;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screenPoint) const
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    // The window's x and y are left out here, unlike in GetScreenViewportRect. In an 800 wide
    // window, a viewport with x 0.5 and width 0.5 starts at 400, so screen x 600 gives 0.5.
    const float x = m_NormalizedViewportRect.x * window.width, y = m_NormalizedViewportRect.y * window.height;
    const float width = m_NormalizedViewportRect.width * window.width, height = m_NormalizedViewportRect.height * window.height;
    return Vector3f((screenPoint.x - x) / width, (screenPoint.y - y) / height, screenPoint.z);
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewportRect = rect;
    m_DirtyProjection = true;
    m_DirtyMatrices = true;
}

RectInt Camera::GetScreenViewportRect(bool rounded) const
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    const float x = window.x + m_NormalizedViewportRect.x * window.width;
    const float y = window.y + m_NormalizedViewportRect.y * window.height;
    const float width = m_NormalizedViewportRect.width * window.width;
    const float height = m_NormalizedViewportRect.height * window.height;
    // Rounding takes 10.6 to 11, while the plain casts below cut it to 10.
    if (rounded)
        return RectInt { static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                         static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)) };
    return RectInt { static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height) };
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    // A matrix set by hand clears m_ImplicitProjection, so it is returned untouched until
    // ResetProjectionMatrix.
    if (m_ImplicitProjection && m_DirtyProjection)
    {
        const RectInt viewport = GetScreenViewportRect(true);
        // An 800 by 600 viewport gives 1.333, so the orthographic box spans about -6.67 to 6.67
        // across and -5 to 5 up; a viewport with no height falls back to 1.
        const float aspect = viewport.height > 0 ? static_cast<float>(viewport.width) / viewport.height : 1.0f;
        if (m_Orthographic)
            m_Projection.SetOrtho(-5.0f * aspect, 5.0f * aspect, -5.0f, 5.0f, m_NearClip, m_FarClip);
        else
            m_Projection.SetPerspective(60.0f, aspect, m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ImplicitProjection = false;
    m_DirtyProjection = false;
    m_DirtyMatrices = true;
}

// Gives each listed camera its own viewport rectangle again, just to mark its projection dirty for
// the new window shape.
void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // Every camera's aspect follows the window.
    for (Camera* camera : m_Cameras)
        camera->SetNormalizedViewportRect(camera->GetNormalizedViewportRect());
}

void RenderManager::AddCamera(Camera* camera)
{
    // A camera already listed keeps its place in the rendering order.
    if (std::find(m_Cameras.begin(), m_Cameras.end(), camera) == m_Cameras.end())
        m_Cameras.push_back(camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), camera), m_Cameras.end());
}

Camera* RenderManager::FindCamera(int id) const
{
    for (Camera* camera : m_Cameras)
        if (camera->GetID() == id)
            return camera;
    return nullptr;
}

// A camera that a callback adds is not in the copy, so its first turn comes with the next call.
void RenderManager::RenderCameras()
{
    // Copied: a callback may remove cameras.
    const std::vector<Camera*> cameras = m_Cameras;
    for (Camera* camera : cameras)
        if (m_Callback != nullptr && FindCamera(camera->GetID()) == camera)
            m_Callback(*camera, m_CallbackData);
}

void RenderManager::SetRenderCallback(RenderCallback callback, void* userData)
{
    m_Callback = callback;
    m_CallbackData = userData;
}

RenderManager& GetRenderManager()
{
    static RenderManager manager;
    return manager;
}
