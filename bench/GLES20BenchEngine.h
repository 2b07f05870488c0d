#pragma once
// The start of the benchmarks that draw through the engine on an OpenGL ES 2.0 pbuffer (Mesa):
// the context, the engine's classes and message handlers, and the device, kept for the run.
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include <cstdio>
#include <memory>

struct GLES20BenchEngine
{
    std::unique_ptr<EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES20> device;
};

// False (with a message) when there is no pbuffer or no device.
inline bool StartGLES20BenchEngine(int size, GLES20BenchEngine& engine)
{
    engine.context.reset(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, size, size));
    if (!engine.context)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 pbuffer context: %s\n", EAGLContext::GetLastError());
        return false;
    }
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    CallPostInitializeClassCallbacks();
    GetMessageHandler().InheritHandlers();
    engine.device.reset(static_cast<GfxDeviceGLES20*>(CreateGLES20GfxDevice()));
    if (!engine.device)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 device\n");
        return false;
    }
    SetGfxDevice(engine.device.get());
    return true;
}
