// One small scene drawn through the OpenGL ES 2.0 device and through the OpenGL ES 1.1 device,
// each on its own Mesa pbuffer, only through the device interface: a clear, a textured quad and a
// lit triangle. Both frames must agree within a small tolerance.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"
#include "tests/Support/ShaderTextureDouble.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kSceneSize = 64;

int PropertyIDOf(const char* name)
{
    Quelvar::PropertyName property;
    Quelvar::PropertyName::Init(property, name);
    return property.index;
}

void DrawScene(GfxDevice& device)
{
    device.SetViewport(0, 0, kSceneSize, kSceneSize);
    device.SetProjectionMatrix(MakeOrtho(kSceneSize, kSceneSize));
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetDepthState(device.CreateDepthState(MakeDepth(kFuncDisabled, false)));
    device.SetRasterState(device.CreateRasterState(MakeRaster(kCullOff)));
    device.SetBlendState(device.CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    const float background[4] = {0.2f, 0.3f, 0.4f, 1.0f};
    device.Clear(kGfxClearAll, background, 1.0f, 0);

    // A textured quad on the left: a 2x2 texture of four colours, taken as it is.
    const TextureID texture = device.CreateTextureID();
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device.UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, 0, 0);
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    ShaderTextureDouble bound(texture);
    Quelvar::PropertySheet sheet;
    Quelvar::TextureStage stage;
    stage.texturePropertyID = PropertyIDOf("_MainTex");
    sheet.SetTexture(stage.texturePropertyID, &bound);
    TextureCombinersHandle* textured = device.CreateTextureCombiners(1, &stage, &sheet);
    device.SetTextureCombiners(textured, &sheet);
    device.SetFixedFunctionLighting(false, false, kColorMatDisabled);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateNormal(0, 0, 1);
    const float corners[4][4] = {{4, 4, 0, 0}, {4, 28, 0, 1}, {28, 28, 1, 1}, {28, 4, 1, 0}};
    for (const float* corner : corners)
    {
        device.ImmediateTexCoordAll(corner[2], corner[3], 0);
        device.ImmediateVertex(corner[0], corner[1], 0);
    }
    device.ImmediateEnd();

    // A lit triangle on the right: one directional light towards the viewer, a material without
    // colour material, a scene ambient.
    TextureCombinersHandle* untextured = device.CreateTextureCombiners(0, nullptr, &sheet);
    device.SetTextureCombiners(untextured, &sheet);
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f}, diffuse[4] = {1.0f, 0.5f, 0.25f, 1.0f}, none[4] = {0, 0, 0, 1};
    device.SetMaterial(ambient, diffuse, none, none, 0.0f);
    const float sceneAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    device.SetAmbient(sceneAmbient);
    GfxVertexLight light = {};
    light.position[2] = -1.0f; // travelling into the screen
    light.color[0] = light.color[1] = light.color[2] = 0.8f;
    light.color[3] = 1.0f;
    light.spotAngle = -1.0f;
    light.type = kLightDirectional;
    device.SetLight(0, light);
    device.DisableLights(1);
    device.SetFixedFunctionLighting(true, false, kColorMatDisabled);
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateNormal(0, 0, 1);
    device.ImmediateVertex(36, 4, 0);
    device.ImmediateVertex(60, 4, 0);
    device.ImmediateVertex(48, 60, 0);
    device.ImmediateEnd();
    device.SetFixedFunctionLighting(false, false, kColorMatDisabled);

    device.DeleteTextureCombiners(textured);
    device.DeleteTextureCombiners(untextured);
    device.DeleteTexture(texture);
}

// The scene's frame (RGBA, bottom row first) through the device of the API.
std::vector<uint8_t> RenderScene(EAGLRenderingAPI api)
{
    gGraphicsCaps = GraphicsCaps();
    ResetGLExtensionString();
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(api, kSceneSize, kSceneSize));
    EXPECT_NE(context, nullptr) << EAGLContext::GetLastError();
    if (!context)
        return {};
    std::unique_ptr<GfxDevice> device(api == kEAGLRenderingAPIOpenGLES2 ? CreateGLES20GfxDevice() : CreateGLESGfxDevice());
    EXPECT_NE(device, nullptr);
    if (!device)
        return {};
    SetGfxDevice(device.get());
    DrawScene(*device);
    std::vector<uint8_t> frame(kSceneSize * kSceneSize * 4);
    device->CaptureScreenshot(0, 0, kSceneSize, kSceneSize, frame.data());
    EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    SetGfxDevice(nullptr);
    device.reset();
    context.reset();
    ResetGLExtensionString();
    return frame;
}

std::array<int, 4> PixelOf(const std::vector<uint8_t>& frame, int x, int y)
{
    const uint8_t* p = frame.data() + (y * kSceneSize + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(GLESSameScene, BothDevicesDrawTheSamePixels)
{
    ConsoleCapture console;
    const std::vector<uint8_t> es2 = RenderScene(kEAGLRenderingAPIOpenGLES2);
    const std::vector<uint8_t> es1 = RenderScene(kEAGLRenderingAPIOpenGLES1);
    console.Stop();
    ASSERT_EQ(es2.size(), es1.size());
    ASSERT_FALSE(es2.empty());

    // The scene itself, in both frames: background, the four texels, the lit colour
    // (0.8 x diffuse + 0.2 x 0.5 ambient = 0.9, 0.5, 0.3).
    struct Sample
    {
        const char* name;
        int x, y;
        std::array<int, 4> expected;
    };
    const Sample samples[] = {
        {"background", 2, 60, {51, 77, 102, 255}},
        {"texel 0, 0", 8, 8, {255, 0, 0, 255}},
        {"texel 1, 0", 24, 8, {0, 255, 0, 255}},
        {"texel 0, 1", 8, 24, {0, 0, 255, 255}},
        {"texel 1, 1", 24, 24, {255, 255, 255, 255}},
        {"lit triangle", 48, 20, {230, 128, 77, 255}},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(s.name);
        for (const std::vector<uint8_t>* frame : {&es2, &es1})
        {
            const std::array<int, 4> pixel = PixelOf(*frame, s.x, s.y);
            for (int c = 0; c < 4; ++c)
                EXPECT_LE(std::abs(pixel[c] - s.expected[c]), 3) << (frame == &es2 ? "ES 2.0" : "ES 1.1") << " channel " << c << ": " << pixel[c];
        }
    }

    // Every pixel within 3 of the other device's.
    int differing = 0, worst = 0;
    for (size_t i = 0; i < es2.size(); ++i)
    {
        const int difference = std::abs(static_cast<int>(es2[i]) - static_cast<int>(es1[i]));
        worst = std::max(worst, difference);
        differing += difference > 3;
    }
    EXPECT_EQ(differing, 0) << "largest difference " << worst;
}
} // namespace
