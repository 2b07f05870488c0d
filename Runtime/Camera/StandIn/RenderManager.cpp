#include "Runtime/Camera/StandIn/RenderManager.h"

#include <algorithm>
#include <cmath>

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
    if (rounded)
        return RectInt { static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                         static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)) };
    return RectInt { static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height) };
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_ImplicitProjection && m_DirtyProjection)
    {
        const RectInt viewport = GetScreenViewportRect(true);
        const float aspect = viewport.height > 0 ? static_cast<float>(viewport.width) / viewport.height : 1.0f;
        if (m_Orthographic)
            m_Projection.SetOrtho(-5.0f * aspect, 5.0f * aspect, -5.0f, 5.0f, 0.3f, 1000.0f);
        else
            m_Projection.SetPerspective(60.0f, aspect, 0.3f, 1000.0f);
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

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // Every camera's aspect follows the window.
    for (Camera* camera : m_Cameras)
        camera->SetNormalizedViewportRect(camera->GetNormalizedViewportRect());
}

void RenderManager::AddCamera(Camera* camera)
{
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
