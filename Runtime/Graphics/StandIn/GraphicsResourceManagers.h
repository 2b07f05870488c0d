#pragma once
// Stand-in for what the engine uses of two services of the textures area: the screen manager and
// the pool of temporary render textures. Engine start-up creates and shutdown destroys them. The
// screen manager keeps the screen's state and stores resolution requests; applying a request
// (re-creating the drawing surface) and its per-frame work come with that area, which replaces
// this file. It keeps the iOS screen manager's orientation state: the allowed-orientation mask
// (bit 1 << (code - 1) per interface orientation code), the requested orientation (0 to 5, 5 =
// automatic rotation), the screen's current orientation and the native size of the surface. The pool and the render textures have no work of their own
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
    // The allowed-orientation mask; changing a bit tells the orientation listener (the shell's
    // rotation check).
    void SetAllowedOrientation(int bit, bool allowed);
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    bool IsOrientationAllowed(int code) const { return code >= 1 && code <= 4 && (m_AllowedOrientations & (1 << (code - 1))) != 0; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
    int GetScreenOrientation() const { return m_ScreenOrientation; }
    // A change between portrait and landscape turns the screen's size with it.
    void SetScreenOrientation(int orientation);
    // The drawing surface's size (the screen's current size follows it).
    void SetNativeSize(int width, int height) { SetCurrentResolution(width, height, m_FullScreen, m_RefreshRate); }
    static void SetOrientationListener(void (*listener)()) { s_OrientationListener = listener; }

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
    int m_AllowedOrientations = 0;
    int m_RequestedOrientation = 0;
    int m_ScreenOrientation = 1;
    static inline void (*s_OrientationListener)() = nullptr;
};

class RenderBufferManager
{
public:
    // Releases every pooled buffer (engine shutdown); the pool holds none yet.
    void Cleanup() {}
    // Per frame: ages the pooled buffers and releases those unused for a while.
    void GarbageCollect() {}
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
