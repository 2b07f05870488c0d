/*
 * Holds the screen's size, full-screen flag and refresh rate, and passes an accepted resolution to
 * the surface handler. SetScreenOrientation and SetCurrentResolution change the same state without
 * calling that handler. A single file-level instance lives from InitializeScreenManager to
 * ReleaseScreenManager.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
    ScreenManagerIPhone* s_ScreenManager = nullptr;
}

bool ScreenManagerIPhone::SetResolution(int width, int height, bool fullscreen, int refreshRate)
{
    if (width < 1 || height < 1)
        return false;
    SetSize(width, height);
    m_OptionBytes[3] = fullscreen;
    // A rate of 0 or below keeps the previous one.
    if (refreshRate > 0)
        m_RefreshRate = refreshRate;
    if (s_SurfaceHandler != nullptr)
        s_SurfaceHandler(width, height);
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = m_RefreshRate;
    return resolution;
}

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    const bool wasLandscape = m_Orientation == 3 || m_Orientation == 4;
    const bool landscape = orientation == 3 || orientation == 4;
    // Only a change between the two groups swaps the sides: from orientation 1 to 3, 320 x 480
    // becomes 480 x 320, while 3 to 4 leaves it alone.
    if (wasLandscape != landscape)
        SetSize(m_Height, m_Width);
    m_Orientation = orientation;
}

void ScreenManagerIPhone::SetCurrentResolution(int width, int height, bool fullscreen, int refreshRate)
{
    SetSize(width, height);
    m_OptionBytes[3] = fullscreen;
    m_RefreshRate = refreshRate;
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
