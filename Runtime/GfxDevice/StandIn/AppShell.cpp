/*
 * Owns a single rendering context and builds the graphics device that fits it. Options are stored
 * first, CreateGfxDevice reads them to make the context and makes it current, PresentGLESFrame
 * runs the optional hook and then presents, and DestroyGfxDeviceContext deletes the context so
 * that a later create starts afresh.
 */
#include "Runtime/GfxDevice/StandIn/AppShell.h"

#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/Logging.h"

namespace
{
GfxDeviceCreationOptions s_Options;
EAGLContext* s_Context = nullptr;
void (*s_BeforePresentSurface)() = nullptr;
}

void SetGfxDeviceCreationOptions(const GfxDeviceCreationOptions& options)
{
    s_Options = options;
}

GfxDevice* CreateGfxDevice()
{
    // An existing context is reused, so options changed meanwhile count only after
    // DestroyGfxDeviceContext.
    if (s_Context == nullptr)
        s_Context = EAGLContext::Create(s_Options.api, s_Options.width, s_Options.height);
    if (s_Context == nullptr)
        return nullptr;
    s_Context->MakeCurrent();
    if (s_Context->GetAPI() == kEAGLRenderingAPIOpenGLES2)
        return CreateGLES20GfxDevice();
    // The context stays in s_Context here and still needs DestroyGfxDeviceContext.
    ErrorString("OpenGLES1.1 has no graphics device yet");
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

void SetBeforePresentSurface(void (*step)())
{
    s_BeforePresentSurface = step;
}

void PresentGLESFrame()
{
    if (s_BeforePresentSurface != nullptr)
        s_BeforePresentSurface();
    if (s_Context)
        s_Context->PresentRenderbuffer();
}

bool IsDrawingSurfaceMultisampledForOtherTarget(unsigned int)
{
    return false;
}
