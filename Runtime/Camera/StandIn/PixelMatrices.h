#pragma once
// Stand-in for the pixel-space operations of the scene rendering's screen rectangles, as the GUI
// drawing uses them: an orthographic pixel matrix over a rectangle (LoadPixelMatrix), the
// full-window viewport with that matrix (SetFullWindowViewport), and saving and restoring the
// device's world, view and projection matrices (DeviceMatricesSaver). The OpenGL ES devices
// have the bottom-left origin and no half-texel offset, so nothing is flipped or shifted. The
// screen-rectangle code replaces this file. Main thread only.
#include "Runtime/Camera/StandIn/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <cmath>
#include <cstring>

// Projection = the orthographic box over the rectangle from near -1 to far 100; with setView an
// identity view matrix too.
inline void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool /*flip*/)
{
    Matrix4x4f m = Matrix4x4f::identity;
    float* p = m.GetPtr(); // column major: p[column * 4 + row]
    std::memset(p, 0, sizeof(float) * 16);
    p[0] = 2.0f / rect.width;
    p[5] = 2.0f / rect.height;
    p[10] = -2.0f / 101.0f;
    p[12] = -(2.0f * rect.x + rect.width) / rect.width;
    p[13] = -(2.0f * rect.y + rect.height) / rect.height;
    p[14] = -99.0f / 101.0f;
    p[15] = 1.0f;
    device.SetProjectionMatrix(m);
    if (setView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

// The device viewport = the render manager's window rectangle (rounded), then its pixel matrix
// with an identity view.
inline void SetFullWindowViewport()
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(static_cast<int>(std::floor(window.x + 0.5f)), static_cast<int>(std::floor(window.y + 0.5f)),
                       static_cast<int>(window.width + 0.5f), static_cast<int>(window.height + 0.5f));
    LoadPixelMatrix(window, device, true, false);
}

// Saves the device's world, view and projection matrices; the destructor sets view, world, then
// projection back.
class DeviceMatricesSaver
{
public:
    DeviceMatricesSaver()
    {
        GfxDevice& device = GetGfxDevice();
        std::memcpy(m_World.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
        std::memcpy(m_View.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
        std::memcpy(m_Projection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    }
    ~DeviceMatricesSaver()
    {
        GfxDevice& device = GetGfxDevice();
        device.SetViewMatrix(m_View);
        device.SetWorldMatrix(m_World);
        device.SetProjectionMatrix(m_Projection);
    }
    DeviceMatricesSaver(const DeviceMatricesSaver&) = delete;
    DeviceMatricesSaver& operator=(const DeviceMatricesSaver&) = delete;

private:
    Matrix4x4f m_World, m_View, m_Projection;
};
