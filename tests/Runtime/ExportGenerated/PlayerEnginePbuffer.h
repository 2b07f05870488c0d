#pragma once
// The OpenGL ES 2.0 device on a pbuffer of width x height (Mesa) that the player's engine of
// PlayerEngineSuite draws with: made before the engine starts and kept, with its context, for
// the process.
#include "Platform/EAGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"

#include <gtest/gtest.h>

#include <memory>

template<int kPbufferWidth, int kPbufferHeight>
GfxDevice* MakePlayerPbufferDevice()
{
    gGraphicsCaps = GraphicsCaps();
    ResetDeviceInformationForTests();
    ResetGLExtensionString();
    static std::unique_ptr<EAGLContext> s_Context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kPbufferWidth, kPbufferHeight));
    if (s_Context == nullptr)
        return nullptr;
    GfxDevice* device = CreateGLES20GfxDevice();
    if (device != nullptr)
        device->SetViewport(0, 0, kPbufferWidth, kPbufferHeight);
    return device;
}

// The shared player engine on that pbuffer, its screen and window the pbuffer's size.
template<int kPbufferWidth, int kPbufferHeight>
::testing::AssertionResult StartPlayerEngineOnPbuffer()
{
    PlayerEngineSuite& engine = SharedPlayerEngine(&MakePlayerPbufferDevice<kPbufferWidth, kPbufferHeight>);
    if (!engine.started)
        return ::testing::AssertionFailure() << "the engine did not start: " << engine.printed;
    if (!engine.loaded)
        return ::testing::AssertionFailure() << "the scripts did not load";
    if (!IsGfxDevicePresent())
        return ::testing::AssertionFailure() << "no OpenGL ES 2.0 device";
    GetScreenManager()->SetSize(kPbufferWidth, kPbufferHeight);
    GetRenderManager().SetWindowRect(Rectf(0, 0, kPbufferWidth, kPbufferHeight));
    return ::testing::AssertionSuccess();
}
