// Texture2D on the OpenGL ES 2.0 device on Mesa: a texture made from pixels is uploaded through
// the device, bound through a property sheet and drawn; the pixels read back from the frame.
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

namespace
{
class Texture2DDrawTest : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DeleteObjectWithLabel(texture);
        GLES20DrawTest::TearDown();
    }

    // width x height RGBA32, nearest filtering, clamped; pixel (x, y) from colorOf.
    Texture2D& MakeTexture2D(int width, int height, ColorRGBAf (*colorOf)(int x, int y))
    {
        Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(kTexWrapClamp);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texture->SetPixel(0, x, y, colorOf(x, y));
        texture->Apply(false, false);
        return *texture;
    }

    // A full-screen quad that takes the texture's colour (the default combiner of a stage).
    void DrawTextured(Texture2D& texture)
    {
        Quelvar::TextureStage stage;
        stage.texturePropertyID = PropertyID("_MainTex");
        m_Sheet.SetTexture(stage.texturePropertyID, &texture);
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &m_Sheet);
        ASSERT_NE(combiners, nullptr);
        m_Device->SetTextureCombiners(combiners, &m_Sheet);
        m_Device->DeleteTextureCombiners(combiners);
        ClearTo(0, 0, 0, 1);
        const float white[4] = {1, 1, 1, 1};
        DrawFullQuad(white);
    }

    Quelvar::PropertySheet m_Sheet;
    std::vector<Texture2D*> m_Textures;
};

ColorRGBAf Quadrants(int x, int y)
{
    static const ColorRGBAf kColors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    return kColors[y * 2 + x];
}
}

TEST_F(Texture2DDrawTest, AnUploadedTextureIsDrawnWithItsPixels)
{
    Texture2D& texture = MakeTexture2D(2, 2, &Quadrants);
    ASSERT_TRUE(texture.IsUploaded());
    EXPECT_FALSE(texture.IsUnscaledUploaded());
    DrawTextured(texture);
    // Rows are stored bottom first, as the frame is read.
    ExpectColor(ReadPixel(16, 16), {255, 0, 0, 255});
    ExpectColor(ReadPixel(48, 16), {0, 255, 0, 255});
    ExpectColor(ReadPixel(16, 48), {0, 0, 255, 255});
    ExpectColor(ReadPixel(48, 48), {255, 255, 255, 255});

    // Changed pixels reach the GPU with the next Apply.
    texture.SetPixel(0, 1, 1, ColorRGBAf(1, 0, 1, 1));
    texture.Apply(false, false);
    DrawTextured(texture);
    ExpectColor(ReadPixel(48, 48), {255, 0, 255, 255});
}

TEST_F(Texture2DDrawTest, ANonPowerOfTwoTextureIsDrawnStretchedFromItsScaledCopy)
{
    // 3x2: red left column, blue elsewhere; stretched to 4x2, the corners stay where they were.
    Texture2D& texture = MakeTexture2D(3, 2, [](int x, int) { return x == 0 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 0, 1, 1); });
    ASSERT_TRUE(texture.IsUnscaledUploaded());
    DrawTextured(texture);
    ExpectColor(ReadPixel(2, 2), {255, 0, 0, 255});
    ExpectColor(ReadPixel(62, 62), {0, 0, 255, 255});
    ExpectColor(ReadPixel(62, 2), {0, 0, 255, 255});
}

TEST_F(Texture2DDrawTest, AReloadAfterALostDeviceUploadsTheTextureAgain)
{
    Texture2D& texture = MakeTexture2D(2, 2, &Quadrants);
    m_Device->DeleteTexture(texture.GetTextureID());
    Texture::ReuploadAllTextures();
    DrawTextured(texture);
    ExpectColor(ReadPixel(48, 16), {0, 255, 0, 255});
}

// The loss is played by deleting the GL texture behind the Texture2D (the GL forgets it, the
// texture still counts as uploaded): the device's own restore must upload it again.
TEST_F(Texture2DDrawTest, ReleaseAndInvalidateUploadsATextureLostWithTheContextAgain)
{
    Texture2D& texture = MakeTexture2D(2, 2, &Quadrants);
    DrawTextured(texture);
    ExpectColor(ReadPixel(48, 16), {0, 255, 0, 255});
    const GLuint name = texture.GetTextureID();
    gles().DeleteTextures(1, &name);

    m_Device->ReleaseAndInvalidate();
    m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetViewport(0, 0, kSize, kSize);
    m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
    SetAlphaTest(kFuncDisabled, 0.0f);
    DrawTextured(texture);
    ExpectColor(ReadPixel(16, 16), {255, 0, 0, 255});
    ExpectColor(ReadPixel(48, 16), {0, 255, 0, 255});
}
