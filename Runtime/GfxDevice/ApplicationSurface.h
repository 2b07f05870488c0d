#pragma once
// The application's drawing surface as the graphics device sees it: what creates the GL context
// and the device that matches it, what presents a frame, and the multisample check of the
// surface. The application shell installs its surface (SetApplicationSurface) before the device
// is created. Without one (engine tests, tools) the device draws into a plain off-screen pbuffer
// of the size SetGfxDeviceCreationOptions gives, never multisampled.
#include "Platform/EAGL/EAGLContext.h"

class GfxDevice;

struct ApplicationSurface
{
    // Creates the context, the surface and the device; null on failure.
    GfxDevice* (*createDevice)() = nullptr;
    // Presents the frame just rendered (resolve, upscale, screenshot, discard, present).
    void (*present)() = nullptr;
    // Whether rendering into framebuffer needs the surface's multisample resolve first.
    bool (*isMultisampleResolveNeeded)(unsigned int framebuffer) = nullptr;
};
// The surface to use from now on (null: the plain pbuffer). The record must outlive its use.
void SetApplicationSurface(const ApplicationSurface* surface);

// What the plain pbuffer is made with: the context API and the size.
struct GfxDeviceCreationOptions
{
    EAGLRenderingAPI api = kEAGLRenderingAPIOpenGLES2;
    int width = 480;
    int height = 320;
};
void SetGfxDeviceCreationOptions(const GfxDeviceCreationOptions& options);

// Creates the context, the surface and the device through the installed surface; with none, the
// pbuffer of the configured API and the device of that API (OpenGL ES 2.0 or 1.1).
GfxDevice* CreateGfxDevice();
// Destroys the plain pbuffer's context (the device must be gone first) and forgets the GL
// extension string read from that context.
void DestroyGfxDeviceContext();
// The plain pbuffer's context, or null.
EAGLContext* GetDrawingSurfaceContext();

// The device's present: the installed surface's, else a swap of the pbuffer.
void PresentGLESFrame();

// True when the surface is multisampled with resolve and `framebuffer` is neither of its own
// framebuffers.
bool IsDrawingSurfaceMultisampledForOtherTarget(unsigned int framebuffer);

// The surface's multisample resolve into a render texture, for grabbing the screen into one. The
// shell installs it (SetDrawingSurfaceResolve) when its surface is multisampled; without it a grab
// from such a surface is refused.
struct DrawingSurfaceResolve
{
    // Resolves the multisampled surface into the given GL names (0: none): a colour texture or
    // colour render buffer and a depth texture or depth render buffer, all of the screen's size.
    void (*resolveInto)(unsigned int colorTexture, unsigned int colorRenderBuffer, unsigned int depthTexture, unsigned int depthRenderBuffer) = nullptr;
    // The screen's size in pixels.
    void (*getScreenSize)(int& width, int& height) = nullptr;
};
// The resolve to use from now on (null: none). The record must outlive its use.
void SetDrawingSurfaceResolve(const DrawingSurfaceResolve* resolve);
// The installed resolve when it has both operations, else null.
const DrawingSurfaceResolve* GetDrawingSurfaceResolve();
