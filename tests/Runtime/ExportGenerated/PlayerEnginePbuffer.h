#pragma once
// The OpenGL ES 2.0 device on a pbuffer of width x height (Mesa) that the player's engine of
// PlayerEngineSuite draws with: made before the engine starts (SharedPlayerEngine(&
// MakePlayerPbufferDevice<width, height>)) and kept, with its context, for the process.
#include "Platform/EAGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/StandIn/DeviceQueries.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <memory>

template<int kPbufferWidth, int kPbufferHeight>
GfxDevice* MakePlayerPbufferDevice()
{
    gGraphicsCaps = GraphicsCaps();
    ResetDeviceQueriesForTests();
    ResetGLExtensionString();
    static std::unique_ptr<EAGLContext> s_Context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kPbufferWidth, kPbufferHeight));
    if (s_Context == nullptr)
        return nullptr;
    GfxDevice* device = CreateGLES20GfxDevice();
    if (device != nullptr)
        device->SetViewport(0, 0, kPbufferWidth, kPbufferHeight);
    return device;
}
