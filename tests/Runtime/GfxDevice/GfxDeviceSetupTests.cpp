// Device creation through the shell stand-in: the context API decides the device.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StandIn/AppShell.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(InitializeGfxDevice, AnOpenGLES20ContextGivesTheOpenGLES20Device)
{
    GfxDeviceCreationOptions options;
    options.api = kEAGLRenderingAPIOpenGLES2;
    options.width = 32;
    options.height = 16;
    SetGfxDeviceCreationOptions(options);
    ConsoleCapture console;
    ASSERT_TRUE(InitializeGfxDevice()) << EAGLContext::GetLastError();
    const std::string printed = console.Stop();
    EXPECT_NE(printed.find("Creating OpenGLES2.0 graphics device"), std::string::npos);
    ASSERT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_EQ(gGraphicsCaps.shaderLevel, 30) << "the probe ran before construction";
    EXPECT_EQ(GetDrawingSurfaceContext()->GetWidth(), 32);
    EXPECT_EQ(GetActiveColorSpace(), 0) << "linear space is not supported, so gamma";
    GetGfxDevice().PresentFrame();
    ShutdownGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    DestroyGfxDeviceContext();
}

TEST(InitializeGfxDevice, AnOpenGLES11ContextGivesNoDeviceYet)
{
    GfxDeviceCreationOptions options;
    options.api = kEAGLRenderingAPIOpenGLES1;
    SetGfxDeviceCreationOptions(options);
    LogCapture capture;
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevicePresent());
    DestroyGfxDeviceContext();
}
} // namespace
