/*
 * Holds two process-wide instances behind create, get and destroy functions, plus the screen
 * manager's state changes. Resolution requests are only stored and counted, while
 * SetCurrentResolution changes the reported size, which SetScreenOrientation also goes through.
 * The getters return null outside the create and destroy calls.
 */
#include "Runtime/Graphics/StandIn/GraphicsResourceManagers.h"

namespace
{
    ScreenManager* s_ScreenManager = nullptr;
    RenderBufferManager* s_RenderBufferManager = nullptr;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
    ++m_RequestCount;
}

void ScreenManager::SetCurrentResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    m_RefreshRate = refreshRate;
}

void ScreenManager::SetAllowedOrientation(int bit, bool allowed)
{
    // With mask 1, allowing bit 4 gives 5 and clearing it gives 1 again; an unchanged mask does
    // not call the listener.
    const int mask = allowed ? (m_AllowedOrientations | bit) : (m_AllowedOrientations & ~bit);
    if (mask == m_AllowedOrientations)
        return;
    m_AllowedOrientations = mask;
    if (s_OrientationListener != nullptr)
        s_OrientationListener();
}

void ScreenManager::SetScreenOrientation(int orientation)
{
    // Codes 3 and 4 are landscape. Going from 1 to 3 turns 640 x 960 into 960 x 640; going from 3
    // to 4 keeps the size.
    const bool wasLandscape = m_ScreenOrientation == 3 || m_ScreenOrientation == 4;
    const bool landscape = orientation == 3 || orientation == 4;
    if (wasLandscape != landscape)
        SetCurrentResolution(m_Height, m_Width, m_FullScreen, m_RefreshRate);
    m_ScreenOrientation = orientation;
}

void InitializeScreenManager()
{
    if (s_ScreenManager == nullptr)
        s_ScreenManager = new ScreenManager();
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    // Cleared so that a later InitializeScreenManager creates a new instance.
    s_ScreenManager = nullptr;
}

ScreenManager* GetScreenManager()
{
    return s_ScreenManager;
}

void InitializeRenderBufferManager()
{
    if (s_RenderBufferManager == nullptr)
        s_RenderBufferManager = new RenderBufferManager();
}

void CleanupRenderBufferManager()
{
    delete s_RenderBufferManager;
    s_RenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManager()
{
    return s_RenderBufferManager;
}
