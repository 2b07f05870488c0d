// A lost context on the OpenGL ES 1.1 device on Mesa: the loss is played by deleting the GL
// texture behind a drawn Texture2D (the GL forgets it, the device's cache still holds it bound).
// ReleaseAndInvalidate must upload the texture again, so the next draw shows its pixels, and run
// the textures', the shaders' and the render textures' restores in that order, on a cache that no
// longer describes the lost context.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <GLES/gl.h>

#include <string>

namespace
{
class ContextLossGLES11Test : public GLES11DeviceTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES11DeviceTest::SetUp();
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
            DeleteObjectWithLabel(m_Texture);
        // The class registration's restores, whatever a test installed.
        SetReuploadAllTexturesCallback(&Texture::ReuploadAllTextures);
        SetRebuildAllGpuProgramsCallback(&Shader::ReloadAllShaders);
        SetReleaseAllRenderTexturesCallback(&RenderTexture::ReleaseAll);
        GLES11DeviceTest::TearDown();
    }

    // A 2x2 texture of one colour, nearest filtering, kept readable.
    Texture2D& MakeTexture2D(const ColorRGBAf& color)
    {
        m_Texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(m_Texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        m_Texture->SetFilterMode(kTexFilterNearest);
        m_Texture->SetWrapMode(kTexWrapClamp);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                m_Texture->SetPixel(0, x, y, color);
        m_Texture->Apply(false, false);
        return *m_Texture;
    }

    void DrawTextured(const Texture2D& texture)
    {
        ClearTo(0, 0, 0, 1);
        m_Device->SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0.0f);
        const float white[4] = {1, 1, 1, 1};
        DrawQuad(0, 0, kSize, kSize, white);
    }

    Texture2D* m_Texture = nullptr;
};

std::string s_Order;
const GfxDeviceGLES* s_Device = nullptr;

void RecordTextures()
{
    // The cache was made unknown first: a bind of the lost context's texture reaches GL.
    s_Order += s_Device->GetState().textures[0].texID == -1 ? "T" : "t";
}
void RecordPrograms()
{
    s_Order += "P";
}
void RecordRenderTextures()
{
    s_Order += "R";
}
} // namespace

TEST_F(ContextLossGLES11Test, ATextureLostWithTheContextIsUploadedAgainAndDrawnWithItsPixels)
{
    Texture2D& texture = MakeTexture2D(ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(texture.IsUploaded());
    DrawTextured(texture);
    ExpectColor(ReadPixel(32, 32), {255, 0, 0, 255});

    const GLuint name = texture.GetTextureID();
    gles().DeleteTextures(1, &name);
    DrawTextured(texture);
    ASSERT_NE(ReadPixel(32, 32)[1], 0) << "the deleted texture no longer tints the quad (texturing falls away)";

    m_Device->ReleaseAndInvalidate();
    m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    DrawTextured(texture);
    ExpectColor(ReadPixel(32, 32), {255, 0, 0, 255});
}

TEST_F(ContextLossGLES11Test, TheRestoresRunTexturesThenProgramsThenRenderTexturesOnAnUnknownCache)
{
    const TextureID bound = MakeTexture(0, 255, 0, 255);
    m_Device->SetTexture(kShaderFragment, 0, 0, bound, kTexDim2D, 0.0f);
    ASSERT_EQ(m_Device->GetState().textures[0].texID, static_cast<int>(bound));
    s_Order.clear();
    s_Device = m_Device.get();
    SetReuploadAllTexturesCallback(&RecordTextures);
    SetRebuildAllGpuProgramsCallback(&RecordPrograms);
    SetReleaseAllRenderTexturesCallback(&RecordRenderTextures);
    m_Device->ReleaseAndInvalidate();
    EXPECT_EQ(s_Order, "TPR");
    s_Device = nullptr;
}
