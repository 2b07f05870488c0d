/*
 * Requests are only recorded here; ApplyPendingChanges later consumes them and passes them to
 * SetResolution or SetFullscreen. SetFullscreen itself ends in SetResolution, so that virtual is
 * the one place a subclass must override to change the surface. The base refuses every change and
 * leaves the size to SetSize.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

void ScreenManager::ApplyPendingChanges()
{
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        // Copied and cleared before the virtual call, so a request made inside SetResolution
        // survives until the next call.
        const int width = m_RequestedWidth;
        const int height = m_RequestedHeight;
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
        SetResolution(width, height, m_RequestedFullscreen, m_RequestedRefreshRate);
    }
    if (m_RequestedFullscreenMode != -1)
    {
        const bool fullscreen = m_RequestedFullscreenMode != 0;
        m_RequestedFullscreenMode = -1;
        SetFullscreen(fullscreen);
    }
}

bool ScreenManager::SetResolution(int, int, bool, int)
{
    return false;
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetStoredOption(bool value)
{
    m_OptionBytes[2] = value;
    // Hands option 0 its current value, so an overriding setter runs again after the byte changed.
    SetWindowOption0(GetWindowOption0());
}

void ScreenManager::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
    ++m_RequestCount;
}

void ScreenManager::SetFullscreen(bool fullscreen)
{
    // Without device support wanted is false, so leaving full screen still works.
    const bool wanted = fullscreen && gGraphicsCaps.hasFullscreenSupport;
    if (wanted != IsFullscreen())
        SetResolution(GetWidth(), GetHeight(), wanted, 0);
}

void ScreenManager::SetAllowedOrientation(int bit, bool allowed)
{
    const int mask = allowed ? (m_AllowedOrientations | bit) : (m_AllowedOrientations & ~bit);
    if (mask == m_AllowedOrientations)
        return;
    // Stored before the listener runs, so it reads the new mask.
    m_AllowedOrientations = mask;
    if (s_OrientationListener != nullptr)
        s_OrientationListener();
}

void ScreenManager::SetOptionAndReset(bool flag)
{
    m_OptionBytes[1] = flag;
    if (!flag)
        SetWindowOption1(false);
}
