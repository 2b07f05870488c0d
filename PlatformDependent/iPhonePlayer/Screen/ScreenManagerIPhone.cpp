/*
 * Keeps the screen size matched to the orientation and to the resolution asked for. SetResolution
 * and SetScreenOrientation both go through ApplyResolution, which checks the size, turns it and
 * tells the render window; only SetResolution then calls the surface handler. One file-level
 * instance serves both getters, which return null before InitializeScreenManager and after
 * ReleaseScreenManager.
 */
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"

#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

namespace
{
    ScreenManagerIPhone* s_ScreenManager = nullptr;
}

bool ScreenManagerIPhone::ApplyResolution(int width, int height)
{
    // The native size in either orientation is the surface itself (turning back from landscape
    // must not need render textures).
    const bool native = (width == m_NativeWidth && height == m_NativeHeight) || (width == m_NativeHeight && height == m_NativeWidth);
    if (!native && !gGraphicsCaps.hasNPOTRenderTextures)
    {
        LogPrintf("NPOT RTs are not supported: ignoring SetResolution\n");
        return false;
    }
    // The caller's order of width and height does not matter: 480 x 320 becomes 320 x 480 in
    // orientation 1 and stays 480 x 320 in orientation 3.
    const int longSide = std::max(width, height), shortSide = std::min(width, height);
    if (m_Orientation == 3 || m_Orientation == 4)
        SetSize(longSide, shortSide);
    else if (m_Orientation == 1 || m_Orientation == 2)
        SetSize(shortSide, longSide);
    if (s_RenderWindowHandler != nullptr)
        s_RenderWindowHandler(m_Width, m_Height);
    return true;
}

bool ScreenManagerIPhone::SetResolution(int width, int height, bool fullscreen, int refreshRate)
{
    if (width < 1 || height < 1 || !ApplyResolution(width, height))
        return false;
    // The members are passed rather than the arguments, because ApplyResolution may have swapped
    // the two sides.
    if (s_SurfaceHandler != nullptr)
        s_SurfaceHandler(m_Width, m_Height);
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    // The rate is the fixed one, whatever rate SetResolution was given.
    resolution.refreshRate = kRefreshRate;
    return resolution;
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int value)
{
    SetIdleTimerEnabled(value != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDPI();
}

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    if (orientation < 0 || orientation > 5 || orientation == m_Orientation)
        return;
    // Stored before ApplyResolution runs, since the turn there reads m_Orientation.
    m_Orientation = orientation;
    // A requested side of -1 means no request, so the current side is used.
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : m_Width;
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : m_Height;
    ApplyResolution(width, height);
}

void ScreenManagerIPhone::SetNativeSize(int width, int height)
{
    m_NativeWidth = width;
    m_NativeHeight = height;
    // Goes straight to SetSize, past the turn and the render window call of ApplyResolution.
    SetSize(width, height);
}

void InitializeScreenManager()
{
    if (s_ScreenManager == nullptr)
        s_ScreenManager = new ScreenManagerIPhone();
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}

ScreenManager* GetScreenManager()
{
    return s_ScreenManager;
}

ScreenManagerIPhone* GetScreenManagerIPhone()
{
    return s_ScreenManager;
}
