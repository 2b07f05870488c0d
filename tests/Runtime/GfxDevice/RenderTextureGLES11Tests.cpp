// RenderTexture on the OpenGL ES 1.1 device on Mesa (the OES framebuffer objects): the same frame
// as on OpenGL ES 2.0, drawn into a render texture, then from it onto the screen and read back.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

TEST_F(GLES11DeviceTest, WhatIsDrawnIntoARenderTextureIsDrawnFromItOnTheScreen)
{
    InitializeEngineClassesOnce();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, kSize, kSize));
    RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault));
    target->Reset();
    target->SetWidth(16);
    target->SetHeight(16);
    target->SetDepthFormat(RenderTexture::kDepthFormat16);
    target->AfterLoad(kAfterLoadFromCode);
    target->SetFilterMode(kTexFilterNearest);
    ClearTo(0, 0, 1, 1);

    ASSERT_TRUE(RenderTexture::SetActive(target));
    ASSERT_TRUE(target->IsCreated());
    m_Device->SetProjectionMatrix(MakeOrtho(16, 16));
    // Creating the texture bound it for its sampler settings: draw untextured into it.
    Quelvar::PropertySheet sheet;
    TextureCombinersHandle* untextured = m_Device->CreateTextureCombiners(0, nullptr, &sheet);
    m_Device->SetTextureCombiners(untextured, &sheet);
    m_Device->DeleteTextureCombiners(untextured);
    ClearTo(1, 0, 0, 1);
    const float green[4] = {0, 1, 0, 1};
    DrawQuad(8, 0, 16, 16, green);

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], kSize);
    ExpectColor(ReadPixel(4, 4), {0, 0, 255, 255});
    m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
    m_Device->SetTexture(kShaderFragment, 0, 0, target->GetTextureID(), kTexDim2D, 0.0f);
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(0, 0, kSize, kSize, white);
    ExpectColor(ReadPixel(8, 32), {255, 0, 0, 255});
    ExpectColor(ReadPixel(56, 32), {0, 255, 0, 255});
    DeleteObjectWithLabel(target);
}
