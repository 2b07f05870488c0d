#pragma once
// The iOS screen manager: the screen is the drawing surface of the shell. A resolution that is
// applied becomes the screen's size and asks the shell, through the installed surface handler, to
// re-create the drawing surface at that size (the shell scales it over the display). A change
// between portrait and landscape turns the size with it. Main thread only.
#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    // The screen of a phone is always full screen.
    ScreenManagerIPhone() { m_OptionBytes[3] = true; }
    // Sizes of at least 1 become the screen's size and go to the surface handler; false (nothing
    // changed) for anything smaller.
    bool SetResolution(int width, int height, bool fullscreen, int refreshRate) override;
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override { return m_SleepTimeout; }
    void SetSleepTimeout(int value) override { m_SleepTimeout = value; }
    void SetScreenOrientation(int orientation) override;

    // The drawing surface's own size, as the shell reports it (the screen follows it).
    void SetNativeSize(int width, int height) { SetSize(width, height); }
    // The screen's current state.
    void SetCurrentResolution(int width, int height, bool fullscreen, int refreshRate);
    int GetRefreshRate() const { return m_RefreshRate; }

    // The shell's handler that re-creates the drawing surface at the screen's new size; null: no
    // surface (engine tests).
    typedef void (*SurfaceHandler)(int width, int height);
    static void SetSurfaceHandler(SurfaceHandler handler) { s_SurfaceHandler = handler; }

private:
    int m_SleepTimeout = -1;
    int m_RefreshRate = 60;
    static inline SurfaceHandler s_SurfaceHandler = nullptr;
};

// The screen manager of this player, or null before InitializeScreenManager.
ScreenManagerIPhone* GetScreenManagerIPhone();
