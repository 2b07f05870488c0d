/*
 * Sends device creation and presenting to the installed application surface, or to a fallback
 * context owned here. Each callback is tested separately, so a surface that lacks one gets the
 * fallback for that operation alone.
 */
#include "Runtime/GfxDevice/ApplicationSurface.h"

#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
// The surface and resolve records are borrowed pointers, the options are a copy, and the context
// is owned and deleted by DestroyGfxDeviceContext.
const ApplicationSurface* s_Surface = nullptr;
const DrawingSurfaceResolve* s_Resolve = nullptr;
GfxDeviceCreationOptions s_Options;
EAGLContext* s_Context = nullptr;
}

void SetApplicationSurface(const ApplicationSurface* surface)
{
    s_Surface = surface;
}

void SetGfxDeviceCreationOptions(const GfxDeviceCreationOptions& options)
{
    s_Options = options;
}

GfxDevice* CreateGfxDevice()
{
    if (s_Surface != nullptr && s_Surface->createDevice != nullptr)
        return s_Surface->createDevice();
    // An existing context is reused, so changed options take effect only after
    // DestroyGfxDeviceContext.
    if (s_Context == nullptr)
        s_Context = EAGLContext::Create(s_Options.api, s_Options.width, s_Options.height);
    if (s_Context == nullptr)
        return nullptr;
    s_Context->MakeCurrent();
    // The device follows the API the context reports, not the one requested in the options.
    if (s_Context->GetAPI() == kEAGLRenderingAPIOpenGLES2)
        return CreateGLES20GfxDevice();
    if (s_Context->GetAPI() == kEAGLRenderingAPIOpenGLES1)
        return CreateGLESGfxDevice();
    return nullptr;
}

void DestroyGfxDeviceContext()
{
    delete s_Context;
    s_Context = nullptr;
    // The kept extension string belonged to the context just destroyed.
    ResetGLExtensionString();
}

EAGLContext* GetDrawingSurfaceContext()
{
    return s_Context;
}

void PresentGLESFrame()
{
    if (s_Surface != nullptr && s_Surface->present != nullptr)
        s_Surface->present();
    else if (s_Context != nullptr)
        s_Context->PresentRenderbuffer();
}

bool IsDrawingSurfaceMultisampledForOtherTarget(unsigned int framebuffer)
{
    // Without a surface or its callback the answer is false.
    return s_Surface != nullptr && s_Surface->isMultisampleResolveNeeded != nullptr && s_Surface->isMultisampleResolveNeeded(framebuffer);
}

void SetDrawingSurfaceResolve(const DrawingSurfaceResolve* resolve)
{
    s_Resolve = resolve;
}

const DrawingSurfaceResolve* GetDrawingSurfaceResolve()
{
    // A record with only one operation counts as none, so callers can use both without testing
    // them.
    return s_Resolve != nullptr && s_Resolve->resolveInto != nullptr && s_Resolve->getScreenSize != nullptr ? s_Resolve : nullptr;
}
