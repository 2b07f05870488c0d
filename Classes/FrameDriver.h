#pragma once
// The frame driver: after start-up it loads the first level and then repaints from the display
// link (one player-loop pass per frame), or, on systems without a display link, from a thread
// that asks the main thread to repaint and sleeps for the rest of the frame. Main thread only,
// except the fallback thread's timing.

// The start of the frame driver, scheduled on the run loop after the launch: the first level,
// the display link (or the fallback thread), two repaints.
void PrepareRunLoop();
// One frame: the surface when it must be re-created, sensors and input, the player loop, the
// interface orientation, the accelerometer watchdog.
void Repaint();
// The display link's target: delivers pending touch events, then repaints.
void RepaintDisplayLink();
// The player loop once unless the player is paused; a quit that was asked for during the pass
// shuts the player down and ends the process with the command line's status.
void RunPlayerLoopOnce();
// The player's first level, then the device's frame statistics start.
void FinishEngineStartup();
// Frame interval of the display link for a new target frame rate (scripts changed it).
void SetDisplayLinkFrameRate(int framesPerSecond);
// The display link's frame interval; 0 without a display link.
int GetDisplayLinkFrameInterval();
// Stops the display link or the fallback thread (before the engine goes away).
void StopFrameDriver();

// The player's target frame rate held to 1..60 (GetTargetFrameRate through ClampTargetFrameRate).
int GetClampedTargetFrameRate();

// Below 1 gives 30, above 60 gives 60.
inline int ClampTargetFrameRate(int framesPerSecond)
{
    if (framesPerSecond < 1)
        return 30;
    return framesPerSecond > 60 ? 60 : framesPerSecond;
}
// The display link's frame interval at start-up: 60 / the clamped rate, truncated (1 for 31 to
// 60 frames per second, 2 for 30 or less).
inline int StartupFrameIntervalForRate(int framesPerSecond)
{
    return static_cast<int>(60.0 / ClampTargetFrameRate(framesPerSecond));
}
// The display link's frame interval after a script's change: 60 / rate truncated, at least 1;
// rates below 1 count as 60.
inline int DisplayLinkFrameIntervalForRate(int framesPerSecond)
{
    const int interval = 60 / (framesPerSecond < 1 ? 60 : framesPerSecond);
    return interval < 1 ? 1 : interval;
}
// The fallback thread's sleep after a frame that took elapsed seconds at the given rate: the
// rest of the frame; 1 ms after a frame that overran by more than 1 ms; none after a smaller
// overrun.
inline double FallbackThreadSleepSeconds(int framesPerSecond, double elapsed)
{
    double rest = 1.0 / framesPerSecond - elapsed;
    if (rest < -0.001)
        rest = 0.001;
    return rest > 0.0 ? rest : 0.0;
}

// Destroys and creates the drawing surface at the screen manager's size; the frame is drawn
// into the new surface at once (and presented, outside a repaint).
void RecreateSurface(bool insideRepaint);
// The screen manager's surface handler: a resolution it applied becomes the cameras' window and
// the drawing surface is re-created at that size by the next repaint.
void ResizeDrawingSurface(int width, int height);
