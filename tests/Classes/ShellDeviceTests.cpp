// The shell creates the device of the OpenGL ES version the player settings select, on a real
// Mesa context of that version, with no fall-back to the other one; also when the headless display
// was opened ahead on another thread (with the OpenGL ES 2.0 context prepared there), the
// device's context is of the selected version and draws.
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{
TEST(ShellDevice, ThePlayerSettingSelectsTheOpenGLESVersion)
{
    InitializeEngineClassesOnce();
    struct Case
    {
        const char* name;
        int targetGlesGraphics;
        GfxDeviceRenderer renderer;
        EAGLRenderingAPI api;
        const char* banner;
        bool openedAhead;
    };
    const Case cases[] = {
        {"OpenGL ES 2.0", 1, kGfxRendererOpenGLES20, kEAGLRenderingAPIOpenGLES2, "Creating OpenGLES2.0 graphics device", false},
        {"OpenGL ES 1.1", 0, kGfxRendererOpenGLES, kEAGLRenderingAPIOpenGLES1, "Creating OpenGLES1.x graphics device", false},
        {"OpenGL ES 2.0, display opened ahead", 1, kGfxRendererOpenGLES20, kEAGLRenderingAPIOpenGLES2, "Creating OpenGLES2.0 graphics device", true},
        {"OpenGL ES 1.1, display opened ahead", 0, kGfxRendererOpenGLES, kEAGLRenderingAPIOpenGLES1, "Creating OpenGLES1.x graphics device", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.openedAhead)
            EAGLContext::BeginOpeningHeadlessDisplay();
        PlayerSettings* settings = static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
        settings->SetTargetGlesGraphics(c.targetGlesGraphics);
        SetGameManager(kPlayerSettingsSlot, settings);
        UIWindowBackendSetAllowed(false);
        UIDeviceResetSettings();
        InitializeScreenManager();
        gGraphicsCaps = GraphicsCaps();

        testing::internal::CaptureStdout();
        CreateWindowAndViews();
        std::unique_ptr<GfxDevice> device(CreateShellGfxDevice());
        const bool created = device != nullptr;
        const GfxDeviceRenderer renderer = created ? device->GetRenderer() : kGfxRendererNull;
        const EAGLRenderingAPI api = GetMainContext() != nullptr ? GetMainContext()->GetAPI() : kEAGLRenderingAPIOpenGLES2;
        // The context draws: a pixel cleared in the framebuffer the device left bound reads back.
        uint8_t pixel[4] = {0, 0, 0, 0};
        if (created)
        {
            gles().ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
            gles().Clear(GL_COLOR_BUFFER_BIT);
            gles().ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
        device.reset();
        DestroyGLES();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(created) << EAGLContext::GetLastError() << output;
        EXPECT_EQ(renderer, c.renderer);
        EXPECT_EQ(api, c.api);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[2], 255);
        EXPECT_NE(output.find(c.banner), std::string::npos) << output;
        EXPECT_EQ(output.find("OpenGLES error"), std::string::npos) << output;

        DestroyWindowAndViews();
        ReleaseScreenManager();
        UIWindowBackendSetAllowed(true);
        SetGameManager(kPlayerSettingsSlot, nullptr);
        DeleteObjectWithLabel(settings);
    }
}
} // namespace
