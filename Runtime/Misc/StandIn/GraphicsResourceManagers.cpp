/*
 * Keeps one screen manager and one render buffer manager behind file-local pointers, each with a
 * function to create, fetch and destroy it.
 */
#include "Runtime/Misc/StandIn/GraphicsResourceManagers.h"

namespace
{
    ScreenManager* s_ScreenManager = nullptr;
    RenderBufferManager* s_RenderBufferManager = nullptr;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    // The current size stays as it is until SetCurrentResolution; a newer request overwrites this
    // one, though both are counted.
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

void InitializeScreenManager()
{
    if (s_ScreenManager == nullptr)
        s_ScreenManager = new ScreenManager();
}

void ReleaseScreenManager()
{
    // Deleting null does nothing, so a repeated release is harmless, and clearing the pointer lets
    // InitializeScreenManager create a new instance.
    delete s_ScreenManager;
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
