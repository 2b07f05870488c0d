// RenderTexture on the OpenGL ES 2.0 device on Mesa: drawn into as the active target, then bound
// as a texture through a property sheet and drawn over the screen; the screen is read back.
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

namespace
{
// Takes RenderTexture objects through their whole use: made active, drawn into, left for the
// screen, then sampled by a quad whose pixels are read back. MakeRenderTexture only configures an
// object; its surfaces come with Create or with SetActive. The fixture owns the objects and
// deletes them in TearDown, after the screen is active again.
class RenderTextureDrawTest : public GLES20BufferTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20BufferTest::SetUp();
        // Going back to the screen takes its viewport from this rectangle, so it must be set
        // before a test calls SetActive(nullptr).
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, kSize, kSize));
    }
    void TearDown() override
    {
        // No texture may be active when it is deleted. The device is checked because a failed
        // SetUp can leave none.
        if (m_Device)
            RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_RenderTextures)
            DeleteObjectWithLabel(texture);
        GLES20BufferTest::TearDown();
    }

    RenderTexture& MakeRenderTexture(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault));
        m_RenderTextures.push_back(texture);
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepthFormat(RenderTexture::kDepthFormat16);
        texture->AfterLoad(kAfterLoadFromCode);
        texture->SetFilterMode(kTexFilterNearest);
        return *texture;
    }

    // A full-screen quad that takes the texture's colour.
    void DrawTextured(Texture& texture)
    {
        Quelvar::TextureStage stage;
        // The stage and the sheet meet through this property: the stage names it and the sheet
        // supplies the texture for it.
        stage.texturePropertyID = PropertyID("_MainTex");
        m_Sheet.SetTexture(stage.texturePropertyID, &texture);
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &m_Sheet);
        // Ends only this helper, not the calling test; the test then goes on to its pixel checks
        // without the quad.
        ASSERT_NE(combiners, nullptr);
        m_Device->SetTextureCombiners(combiners, &m_Sheet);
        // Deleted before the draw, which relies on the state SetTextureCombiners has already put
        // in the device.
        m_Device->DeleteTextureCombiners(combiners);
        const float white[4] = {1, 1, 1, 1};
        DrawFullQuad(white);
    }

    Quelvar::PropertySheet m_Sheet;
    std::vector<RenderTexture*> m_RenderTextures;
};
}

TEST_F(RenderTextureDrawTest, WhatIsDrawnIntoARenderTextureIsDrawnFromItOnTheScreen)
{
    RenderTexture& target = MakeRenderTexture(16, 16);
    ClearTo(0, 0, 1, 1); // the screen: blue

    ASSERT_TRUE(RenderTexture::SetActive(&target));
    ASSERT_TRUE(target.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), &target);
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ((std::array<int, 4> { viewport[0], viewport[1], viewport[2], viewport[3] }), (std::array<int, 4> { 0, 0, 16, 16 }));
    m_Device->SetProjectionMatrix(MakeOrtho(16, 16));
    UseNoTextures();
    ClearTo(1, 0, 0, 1);
    const float green[4] = {0, 1, 0, 1};
    DrawQuad(8, 0, 16, 16, green);

    // Back to the screen: the viewport is the render manager's window again.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    m_Device->GetViewport(viewport);
    EXPECT_EQ((std::array<int, 4> { viewport[0], viewport[1], viewport[2], viewport[3] }), (std::array<int, 4> { 0, 0, kSize, kSize }));
    ExpectColor(ReadPixel(4, 4), {0, 0, 255, 255});

    m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
    // Clears the blue away, so the red and green read below can come only from the texture.
    ClearTo(0, 0, 0, 1);
    DrawTextured(target);
    // The texture is stretched over the whole screen, so its red left half and green right half
    // become the screen's halves. Nearest filtering keeps the colours unmixed.
    ExpectColor(ReadPixel(8, 32), {255, 0, 0, 255});
    ExpectColor(ReadPixel(56, 32), {0, 255, 0, 255});
}

TEST_F(RenderTextureDrawTest, ReleasingAndCreatingAgainKeepsTheTextureUsable)
{
    RenderTexture& target = MakeRenderTexture(16, 16);
    ASSERT_TRUE(target.Create());
    const int32_t bytes = m_Device->GetFrameStats().screen[7];
    // 16 * 16 texels at 4 bytes of colour and 2 of depth make 1536 bytes. It is a lower bound, as
    // the counter may hold more; the drop after Release must be exactly that amount.
    EXPECT_GE(bytes, 16 * 16 * (4 + 2));
    target.Release();
    EXPECT_FALSE(target.IsCreated());
    EXPECT_EQ(m_Device->GetFrameStats().screen[7], bytes - 16 * 16 * (4 + 2)) << "the estimate leaves the device's count";

    // No Create call this time: activating the released texture has to bring its surfaces back.
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    UseNoTextures();
    ClearTo(0, 1, 0, 1);
    RenderTexture::SetActive(nullptr);
    m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
    DrawTextured(target);
    ExpectColor(ReadPixel(32, 32), {0, 255, 0, 255});
}
