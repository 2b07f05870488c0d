#pragma once
// The iOS screen manager: the screen is the drawing surface of the shell, of the native size the
// surface was made with. The screen orientation turns the size (landscape: the long side across),
// the refresh rate is 60, the sleep timeout is the system idle timer, the density is the
// device's. An applied resolution request also asks the shell, through the installed surface
// handler, to re-create the drawing surface at the new size. Main thread only.
#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    // The screen of a phone is always full screen; native size 0 x 0 until the surface exists.
    ScreenManagerIPhone() { m_OptionBytes[3] = true; }
    // A size other than the native one (in either orientation) needs render textures of any size (else "NPOT RTs are not
    // supported: ignoring SetResolution\n" and false); the size is turned to the orientation
    // (portrait: the short side across; landscape: the long side; other orientations keep the
    // current size) and the render window follows. Sizes below 1 are refused (false). The
    // surface handler hears the new size.
    bool SetResolution(int width, int height, bool fullscreen, int refreshRate) override;
    Resolution GetCurrentResolution() const override;
    // 15 while the system idle timer is enabled, else -1 (never sleeps); -1 disables it, any
    // other value enables it.
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int value) override;
    float GetDPI() const override;
    // Orientations above 5 (and below 0) and the current one are ignored; otherwise stored, and
    // the requested size (the current one where none) turned to it.
    void SetScreenOrientation(int orientation) override;

    // The drawing surface's own size: the native and the current size.
    void SetNativeSize(int width, int height);
    int GetNativeWidth() const { return m_NativeWidth; }
    int GetNativeHeight() const { return m_NativeHeight; }
    int GetRefreshRate() const { return kRefreshRate; }

    // The shell's handler that re-creates the drawing surface at the screen's new size; null: no
    // surface (engine tests).
    typedef void (*SurfaceHandler)(int width, int height);
    static void SetSurfaceHandler(SurfaceHandler handler) { s_SurfaceHandler = handler; }

private:
    // Steps of SetResolution without the surface handler: the size check, the turn, the window.
    bool ApplyResolution(int width, int height);

    static constexpr int kRefreshRate = 60;
    int m_NativeWidth = 0;
    int m_NativeHeight = 0;
    static inline SurfaceHandler s_SurfaceHandler = nullptr;
};

// The screen manager of this player, or null before InitializeScreenManager.
ScreenManagerIPhone* GetScreenManagerIPhone();
