#pragma once
// The shell's shared state: the flags and counters that the delegate, the frame driver, the
// drawing surface and the views set and read. One object for the run, at the bottom of the shell
// so that every other file of the shell reads it without reaching up to the file that sets it.
// Main thread only.
class UIAccelerometerDelegate;

struct ShellState
{
    // The application delegate while it has launched: the shared accelerometer's delegate,
    // registered by the frame driver.
    UIAccelerometerDelegate* accelerometerDelegate = nullptr;
    // Between the application's resign-active and its become-active; the frame driver repaints
    // nothing and the surface presents nothing meanwhile (AppController).
    bool paused = false;
    // The first level has loaded and the device counts frame statistics (FinishEngineStartup).
    bool engineStarted = false;
    // Set by PrepareRunLoop before the first repaint; until then a view's size change only asks
    // for a new surface and the views finish no rendering.
    bool engineReadyForRendering = false;
    // While RecreateSurface runs the player loop; presenting is suppressed meanwhile.
    bool insideSurfaceRecreate = false;
    // Set by the engine view when its size changes; the next repaint re-creates the surface.
    bool surfaceNeedsRecreate = false;
    // Player-loop passes of frames run so far (the extra passes of a surface re-creation not
    // counted): the next frame is this + 1, as the command line's screenshots and the input
    // script count frames.
    int framePassCount = 0;
    // Set once by the launch: the system version is at least 3.0, 3.1, 4.3, 5.0, 6.0.
    bool versionAtLeast30 = false;
    bool versionAtLeast31 = false;
    bool versionAtLeast43 = false;
    bool versionAtLeast50 = false;
    bool versionAtLeast60 = false;
};

ShellState& GetShellState();
