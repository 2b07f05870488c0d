#pragma once
// Stand-in for what the frame driver calls of the rest of the application shell: the drawing
// surface's re-creation and GL extension detection, the engine view in the window, the interface
// orientation, and the sensors. The drawing surface is the off-screen surface the device was
// created on and never changes size; there is no window, no rotation and no sensor yet, so no
// accelerometer event ever arrives. The shell's surface, window and sensor code replaces this
// file.
#include "Runtime/GfxDevice/StandIn/AppShell.h"
#include "Runtime/Misc/StandIn/GraphicsResourceManagers.h"
#include "Runtime/Misc/StandIn/RenderManager.h"

// Set by the view when its bounds change; the next repaint re-creates the surface.
inline bool SurfaceNeedsRecreate = false;

// Whether the surface has its colour renderbuffer (the off-screen surface always has).
inline bool SurfaceHasColorRenderbuffer() { return true; }
// Destroys and creates the drawing surface again at the screen's size.
inline void RecreateSurfaceBuffers() {}
// Presents the surface (the device's present does the same at the end of a frame).
inline void PresentSurface() { PresentGLESFrame(); }
// After the device was created: the screen's size and the render manager's window are the
// surface's.
inline void ApplyDrawingSurfaceSize()
{
    const EAGLContext* context = GetDrawingSurfaceContext();
    ScreenManager* screen = GetScreenManager();
    if (context == nullptr || screen == nullptr)
        return;
    screen->SetCurrentResolution(context->GetWidth(), context->GetHeight(), true, 60);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(context->GetWidth()), static_cast<float>(context->GetHeight())));
}
inline void DetectGLExtensions() {}
// Removes the splash screen and puts the engine's view into the window.
inline void ShowEngineView() {}
// Applies a pending interface rotation.
inline void UpdateInterfaceOrientation() {}

// The accelerometer: registration with the shared accelerometer, whether an event ever arrived,
// whether the shared accelerometer still has the shell as its delegate.
inline void RegisterAccelerometer() {}
inline bool AccelerometerEventArrived() { return false; }
inline bool AccelerometerHasDelegate() { return false; }
inline void UpdateMotionSensors() {}
