#pragma once
// A GL test of the OpenGL ES 1.1 device: an OpenGL ES 1.1 context on a 64x64 pbuffer (headless,
// Mesa's software rasteriser) and the device on it, with pixel coordinates (ortho projection,
// identity view), no depth test, no culling and no blending. When EGL cannot give the context the
// test fails loudly with the reason; it never skips. Every test ends with no GL error pending.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"

#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <cstdio>
#include <cstdlib>
#include <string>

class GLES11ContextTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        gGraphicsCaps = GraphicsCaps();
        ResetDeviceInformationForTests();
        ResetGLExtensionString();
        m_Context.reset(EAGLContext::Create(kEAGLRenderingAPIOpenGLES1, kSize, kSize));
        ASSERT_NE(m_Context, nullptr) << "No OpenGL ES 1.1 pbuffer context: " << EAGLContext::GetLastError();
    }

    void TearDown() override
    {
        m_Context.reset();
        ResetGLExtensionString();
        ResetDeviceInformationForTests();
    }

    std::unique_ptr<EAGLContext> m_Context;
};

class GLES11DeviceTest : public GLES11ContextTest
{
protected:
    void SetUp() override
    {
        GLES11ContextTest::SetUp();
        if (HasFatalFailure())
            return;
        GfxDevice* device = CreateGLESGfxDevice();
        ASSERT_NE(device, nullptr);
        m_Device.reset(static_cast<GfxDeviceGLES*>(device));
        SetGfxDevice(m_Device.get());
        m_Device->SetViewport(0, 0, kSize, kSize);
        m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
        m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
        m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    }

    void TearDown() override
    {
        if (m_Device)
        {
            EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error was left pending";
            for (GLuint texture : m_Textures)
                m_Device->DeleteTexture(texture);
        }
        m_Textures.clear();
        SetGfxDevice(nullptr);
        m_Device.reset();
        GLES11ContextTest::TearDown();
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // An immediate-mode quad with one colour, normal +z and texture coordinates 0..1.
    void DrawQuad(float x0, float y0, float x1, float y1, const float color[4])
    {
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(color[0], color[1], color[2], color[3]);
        m_Device->ImmediateNormal(0, 0, 1);
        m_Device->ImmediateTexCoordAll(0, 0, 0);
        m_Device->ImmediateVertex(x0, y0, 0);
        m_Device->ImmediateTexCoordAll(0, 1, 0);
        m_Device->ImmediateVertex(x0, y1, 0);
        m_Device->ImmediateTexCoordAll(1, 1, 0);
        m_Device->ImmediateVertex(x1, y1, 0);
        m_Device->ImmediateTexCoordAll(1, 0, 0);
        m_Device->ImmediateVertex(x1, y0, 0);
        m_Device->ImmediateEnd();
    }

    // A 2x2 texture of one RGBA colour uploaded through the device, nearest filtering, no mipmaps.
    TextureID MakeTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const TextureID texture = m_Device->CreateTextureID();
        m_Textures.push_back(texture);
        const uint8_t texels[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
        m_Device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, 0, 0);
        m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
        return texture;
    }

    // RGBA bytes of one pixel of the bound framebuffer (origin bottom left).
    std::array<uint8_t, 4> ReadPixel(int x, int y)
    {
        std::array<uint8_t, 4> pixel = {};
        EXPECT_TRUE(m_Device->CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }

    static int PropertyID(const char* name)
    {
        Quelvar::PropertyName property;
        Quelvar::PropertyName::Init(property, name);
        return property.index;
    }

    static std::string PixelString(const std::array<uint8_t, 4>& p)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
        return text;
    }

    // Each channel within `tolerance` of the expected byte.
    static void ExpectColor(const std::array<uint8_t, 4>& actual, std::array<int, 4> expected, int tolerance = 2)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
                << "pixel " << PixelString(actual) << " expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }

    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::vector<TextureID> m_Textures;
};
