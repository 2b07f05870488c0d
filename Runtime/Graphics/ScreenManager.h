#pragma once
// ScreenManager: the keeper of the screen size, the resolution and full-screen requests, the
// screen orientation and the allowed orientations. One instance per process: on this player the
// iOS subclass (PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h), made by
// InitializeScreenManager at start-up and destroyed by ReleaseScreenManager. Requests are stored
// and applied once per frame by ApplyPendingChanges (the player loop). Main thread only.
#include <vector>

struct Resolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

class ScreenManager
{
public:
    virtual ~ScreenManager() = default;

    // Operations in slot order. A pending resolution goes to SetResolution, a pending
    // full-screen request to SetFullscreen; both are cleared.
    virtual void ApplyPendingChanges();
    // Changes the drawing surface; the base cannot (false).
    virtual bool SetResolution(int width, int height, bool fullscreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolution() const;
    // Player-window options (no behaviour on this platform).
    virtual bool GetWindowOption0() const { return true; }
    virtual void SetWindowOption0(bool) {}
    virtual bool GetWindowOption1() const { return false; }
    virtual void SetWindowOption1(bool) {}
    virtual bool GetWindowOption2() const { return true; }
    virtual void SetWindowOption2(bool) {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetWindowOption3() const { return true; }
    virtual void SetWindowOption3(bool) {}
    virtual bool GetStoredOption() const { return m_OptionBytes[2]; }
    virtual void SetStoredOption(bool value);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual int GetRequestedWidth() const { return m_RequestedWidth; }
    virtual int GetRequestedHeight() const { return m_RequestedHeight; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_OptionBytes[3]; }
    virtual int GetScreenOrientation() const { return m_Orientation; }
    virtual void SetScreenOrientation(int orientation) { m_Orientation = orientation; }
    virtual void SetSize(int width, int height);

    // Stores a request (-1 sizes: none) for the next ApplyPendingChanges.
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    void RequestFullscreen(bool fullscreen) { m_RequestedFullscreenMode = fullscreen ? 1 : 0; }
    // Honoured only where the device can change full screen; a change re-applies the size.
    void SetFullscreen(bool fullscreen);
    // After the shell's orientation bookkeeping, sets or clears the bit; a change tells the
    // orientation listener (the shell's rotation check).
    void SetAllowedOrientation(int bit, bool allowed);
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    bool IsOrientationAllowed(int code) const { return code >= 1 && code <= 4 && (m_AllowedOrientations & (1 << (code - 1))) != 0; }
    // Written by scripts, acted upon by the platform code (0 to 5, 5 = automatic rotation).
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
    // Stores the second option byte; false also clears the second option (level load, pause).
    void SetOptionAndReset(bool flag);
    static void SetOrientationListener(void (*listener)()) { s_OrientationListener = listener; }
    // The cameras' window rectangle (0, 0, width, height) is set through this handler, which the
    // render manager's area installs at class registration (it lies above this one); null: none.
    static void SetRenderWindowHandler(void (*handler)(int width, int height)) { s_RenderWindowHandler = handler; }

    // What the player loop and the shell keep about the pointer and focus.
    bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    void SetCursorInsideWindow(bool inside) { m_CursorInsideWindow = inside; }
    bool GetIsFocused() const { return m_Focused; }
    void SetIsFocused(bool focused) { m_Focused = focused; }
    // Window-system calls of other platforms; nothing to do on a phone.
    void SetShowCursor(bool) {}
    void SetLockCursor(bool) {}
    // The number of resolution requests stored so far (statistics for the callers' tests).
    int GetResolutionRequestCount() const { return m_RequestCount; }

protected:
    int m_Width = 0;
    int m_Height = 0;
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedRefreshRate = -1;
    bool m_RequestedFullscreen = false;
    int m_RequestedFullscreenMode = -1; // -1 none, else 0 or 1
    // Player-window option bytes; the last is the full-screen state.
    bool m_OptionBytes[4] = {true, true, false, false};
    int m_AllowedOrientations = 0;
    int m_Orientation = 1;
    int m_RequestedOrientation = 0;
    int m_RequestCount = 0;
    bool m_CursorInsideWindow = false;
    bool m_Focused = true;
    static inline void (*s_OrientationListener)() = nullptr;
    static inline void (*s_RenderWindowHandler)(int width, int height) = nullptr;
};

// Creates the platform's screen manager (once; a second call keeps the first) and destroys it.
void InitializeScreenManager();
void ReleaseScreenManager();
// The screen manager, or null before InitializeScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();
