// The reduced-resolution frame drawn over the screen: the texture that lends the target's GPU
// texture to the copy material answers as a plain 2D texture that owns nothing, and on real Mesa
// OpenGL ES 2.0 the copy material's picture matches the framebuffer blit's within rasteriser
// rounding.
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "PlatformDependent/iPhonePlayer/Blit/LowerResBlitTexture.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(LowerResBlitTexture, AnswersAsA2DTextureThatOwnsNothing)
{
    InitializeEngineClassesOnce();
    LowerResBlitTexture* texture = LowerResBlitTexture::Create(kMemTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_EQ(texture->GetHideFlags(), 13);
    texture->Lend(77, 480, 720);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_EQ(texture->GetTextureID(), 77u);
    EXPECT_EQ(texture->GetGLWidth(), 480);
    EXPECT_EQ(texture->GetGLHeight(), 720);
    EXPECT_EQ(texture->GetDataWidth(), 480);
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->CountMipmaps(), 1);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 480.0f);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 720.0f);
    // Nothing to extract: the image keeps its pixels.
    Image image(2, 2, kTexFormatRGBA32);
    image.GetImageData()[0] = 0x5A;
    EXPECT_FALSE(texture->ExtractImage(&image));
    EXPECT_EQ(image.GetImageData()[0], 0x5A);
    DeleteObjectWithLabel(texture);
}

// The reduced target: four quadrants of distinct colours.
void PaintTarget(const EAGLSurface& surface)
{
    const GLESFunctions& gl = gles();
    gl.BindFramebuffer(GL_FRAMEBUFFER, surface.lowerResFramebuffer);
    gl.Enable(GL_SCISSOR_TEST);
    const int w = static_cast<int>(surface.targetWidth), h = static_cast<int>(surface.targetHeight);
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int q = 0; q < 4; ++q)
    {
        gl.Scissor((q % 2) * w / 2, (q / 2) * h / 2, w / 2, h / 2);
        gl.ClearColor(colours[q][0], colours[q][1], colours[q][2], 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.Disable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> ReadScreen(const EAGLSurface& surface)
{
    std::vector<uint8_t> pixels(size_t(surface.width) * surface.height * 4);
    gles().BindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
    gles().ReadPixels(0, 0, static_cast<GLsizei>(surface.width), static_cast<GLsizei>(surface.height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(ShellBlit, TheCopyMaterialDrawsTheReducedTargetAsTheFramebufferBlitDoes)
{
    InitializeEngineClassesOnce();
    PlayerSettings* settings = static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
    settings->SetTargetGlesGraphics(1);
    SetGameManager(kPlayerSettingsSlot, settings);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kScriptMapperSlot, mapper);
    UIWindowBackendSetAllowed(false);
    UIDeviceResetSettings();
    InitializeScreenManager();
    gGraphicsCaps = GraphicsCaps();
    testing::internal::CaptureStdout();
    CreateWindowAndViews();
    std::unique_ptr<GfxDevice> device(CreateShellGfxDevice());
    ASSERT_NE(device, nullptr) << EAGLContext::GetLastError();
    SetGfxDevice(device.get());

    EAGLSurface& surface = GetMainSurface();
    surface.targetWidth = 320;
    surface.targetHeight = 480;
    CreateExtraBuffers(surface);
    ASSERT_NE(surface.lowerResFramebuffer, 0u);
    GetScreenManagerIPhone()->SetNativeSize(320, 480);

    // Without the copy shader: the framebuffer blit.
    ASSERT_EQ(ImageFilters::GetBlitCopyMaterial(), nullptr);
    PaintTarget(surface);
    PresentSurface(surface);
    const std::vector<uint8_t> framebufferBlit = ReadScreen(surface);

    // With the engine's own copy shader: the material draws the target through the blit texture.
    std::ifstream file(MIREL_SOURCE_DIR "/Runtime/Shaders/Builtin/Internal-BlitCopy.shader");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetText(text);
    mapper->AddShader(*shader, shader->GetShaderName());
    ASSERT_NE(ImageFilters::GetBlitCopyMaterial(), nullptr);
    // The screen is cleared first, so that only the blit can put the picture there.
    gles().BindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
    gles().ClearColor(0, 0, 0, 1);
    gles().Clear(GL_COLOR_BUFFER_BIT);
    PaintTarget(surface);
    PresentSurface(surface);
    const std::vector<uint8_t> materialBlit = ReadScreen(surface);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("OpenGLES error"), std::string::npos) << output;

    // Away from the quadrants' edges the two agree within rounding; at the edges linear filtering
    // of two samplings may place the blend one pixel apart.
    const int w = static_cast<int>(surface.width), h = static_cast<int>(surface.height);
    int compared = 0, different = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (std::abs(x - w / 2) <= 2 || std::abs(y - h / 2) <= 2)
                continue;
            const size_t at = (size_t(y) * w + x) * 4;
            ++compared;
            for (int c = 0; c < 3; ++c)
                different += std::abs(int(framebufferBlit[at + c]) - int(materialBlit[at + c])) > 2 ? 1 : 0;
        }
    EXPECT_GT(compared, w * h / 2);
    EXPECT_EQ(different, 0);
    // Spot checks: each quadrant's colour where the blit put it (row 0 is the bottom).
    EXPECT_EQ(materialBlit[(size_t(10) * w + 10) * 4 + 0], 255);
    EXPECT_EQ(materialBlit[(size_t(10) * w + (w - 10)) * 4 + 1], 255);
    EXPECT_EQ(materialBlit[(size_t(h - 10) * w + 10) * 4 + 2], 255);

    SetGfxDevice(nullptr);
    device.reset();
    DestroyGLES();
    ReleaseScreenManager();
    UIWindowBackendSetAllowed(true);
    SetGameManager(kScriptMapperSlot, nullptr);
    SetGameManager(kPlayerSettingsSlot, nullptr);
    DeleteObjectWithLabel(settings);
}
} // namespace
