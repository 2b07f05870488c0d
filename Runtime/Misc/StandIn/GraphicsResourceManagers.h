#pragma once
// Stand-in for what the engine uses of two services of the textures area: the screen manager and
// the pool of temporary render textures. Engine start-up creates and shutdown destroys them. The
// screen manager keeps the screen's state and stores resolution requests; applying a request
// (re-creating the drawing surface), its per-frame work and the orientation mask come with that
// area, which replaces this file. The pool and the render textures have no work of their own
// here.

class ScreenManager
{
public:
    // A pending resolution request; -1 when none is pending.
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsFullScreen() const { return m_FullScreen; }
    int GetRefreshRate() const { return m_RefreshRate; }

    // Stores a request that the screen applies later.
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    // The number of requests stored so far (what a test of the callers looks at).
    int GetResolutionRequestCount() const { return m_RequestCount; }

    // The screen's current state, as the drawing surface reports it.
    void SetCurrentResolution(int width, int height, bool fullScreen, int refreshRate);

    // Per frame: would apply a pending resolution or cursor-lock request (the drawing surface
    // does not follow requests yet).
    void Update() {}
    bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    void SetCursorInsideWindow(bool inside) { m_CursorInsideWindow = inside; }
    bool GetIsFocused() const { return m_Focused; }
    void SetIsFocused(bool focused) { m_Focused = focused; }
    // Window-system calls of other platforms; nothing to do on a phone.
    void SetShowCursor(bool) {}
    void SetLockCursor(bool) {}

private:
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    bool m_RequestedFullScreen = false;
    int m_RequestedRefreshRate = 0;
    int m_RequestCount = 0;
    int m_Width = 0;
    int m_Height = 0;
    bool m_FullScreen = true;
    int m_RefreshRate = 60;
    bool m_CursorInsideWindow = false;
    bool m_Focused = true;
};

class RenderBufferManager
{
public:
    // Releases every pooled buffer (engine shutdown); the pool holds none yet.
    void Cleanup() {}
    // Per frame: ages the pooled buffers and releases those unused for a while.
    void GarbageCollect() {}
};

class RenderTexture
{
public:
    // Releases every render texture's device resources (after a level load); none exist yet.
    static void ReleaseAll() {}
};

// Create the instance (once; a second call keeps the first) and destroy it.
void InitializeScreenManager();
void ReleaseScreenManager();
// The screen manager, or null before InitializeScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
// The pool, or null before InitializeRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManager();
