// Device creation through the shell stand-in: the context API decides the device, and the
// player settings (when loaded) decide the engine-wide colour space.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/DeviceSetup/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
void UseContext(EAGLRenderingAPI api)
{
    GfxDeviceCreationOptions options;
    options.api = api;
    options.width = 32;
    options.height = 16;
    SetGfxDeviceCreationOptions(options);
}

TEST(InitializeGfxDevice, AnOpenGLES20ContextGivesTheOpenGLES20Device)
{
    UseContext(kEAGLRenderingAPIOpenGLES2);
    ConsoleCapture console;
    ASSERT_TRUE(InitializeGfxDevice()) << EAGLContext::GetLastError();
    const std::string printed = console.Stop();
    EXPECT_NE(printed.find("Creating OpenGLES2.0 graphics device"), std::string::npos);
    ASSERT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_EQ(gGraphicsCaps.shaderLevel, 30) << "the probe ran before construction";
    EXPECT_EQ(GetDrawingSurfaceContext()->GetWidth(), 32);
    GetGfxDevice().PresentFrame();
    ShutdownGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    DestroyGfxDeviceContext();
}

TEST(InitializeGfxDevice, TheLoadedPlayerSettingsDecideTheColorSpace)
{
    InitializeEngineClassesOnce();
    struct Case
    {
        const char* name;
        bool settingsLoaded;
        int expected;
    };
    // The settings ask for gamma by default, and the OpenGL ES 2.0 probe reports no linear
    // space anyway; without settings the cell keeps what it had. The two cases make two
    // contexts one after the other: the second probe must not read the first context's
    // extension string.
    const Case cases[] = {
        { "settings loaded", true, 0 },
        { "no settings yet", false, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerSettings* settings = nullptr;
        if (c.settingsLoaded)
        {
            settings = static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(settings, nullptr);
            SetGameManager(kPlayerSettingsSlot, settings);
        }
        SetActiveColorSpace(1);
        UseContext(kEAGLRenderingAPIOpenGLES2);
        ConsoleCapture console;
        ASSERT_TRUE(InitializeGfxDevice()) << EAGLContext::GetLastError();
        EXPECT_EQ(GetActiveColorSpace(), c.expected);
        ShutdownGfxDevice();
        DestroyGfxDeviceContext();
        DeleteObjectImmediate(settings);
        EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    }
    SetActiveColorSpace(-1);
}

TEST(InitializeGfxDevice, AnOpenGLES11ContextGivesTheOpenGLES11Device)
{
    UseContext(kEAGLRenderingAPIOpenGLES1);
    ConsoleCapture console;
    ASSERT_TRUE(InitializeGfxDevice()) << EAGLContext::GetLastError();
    const std::string printed = console.Stop();
    EXPECT_NE(printed.find("Creating OpenGLES1.x graphics device"), std::string::npos);
    ASSERT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES);
    EXPECT_EQ(gGraphicsCaps.shaderLevel, 6) << "the OpenGL ES 1.1 probe ran before construction";
    GetGfxDevice().PresentFrame();
    ShutdownGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    DestroyGfxDeviceContext();
}
} // namespace
