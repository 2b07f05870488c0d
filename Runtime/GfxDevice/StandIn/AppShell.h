#pragma once
// Stand-in for what the graphics device uses of the player and application shell: creating the
// GL context and drawing surface and then the device that matches it, presenting a frame and the
// multisample checks of the drawing surface. The drawing surface is the EAGL stand-in's pbuffer.
// Replaced by the shell area.
#include "Platform/EAGL/EAGLContext.h"

class GfxDevice;

// What CreateGfxDevice makes: the context API and the drawing-surface size.
struct GfxDeviceCreationOptions
{
    EAGLRenderingAPI api = kEAGLRenderingAPIOpenGLES2;
    int width = 480;
    int height = 320;
};
void SetGfxDeviceCreationOptions(const GfxDeviceCreationOptions& options);

// Initialises GL and the drawing surface, then creates the OpenGL ES 2.0 device when the context
// is OpenGL ES 2.0; any other context (OpenGL ES 1.1 has no device yet) gives null.
GfxDevice* CreateGfxDevice();
// Destroys the context and surface CreateGfxDevice made (the device must be gone first) and
// forgets the GL extension string read from that context.
void DestroyGfxDeviceContext();
// The context of the drawing surface, or null.
EAGLContext* GetDrawingSurfaceContext();

// Gathers the frame statistics and presents the drawing surface, after the shell's step for the
// frame about to be presented (the screenshot capture).
void PresentGLESFrame();
void SetBeforePresentSurface(void (*step)());

// True when the drawing surface is multisampled with resolve and `framebuffer` is neither of its
// own framebuffers. The pbuffer is never multisampled.
bool IsDrawingSurfaceMultisampledForOtherTarget(unsigned int framebuffer);
