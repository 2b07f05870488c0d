// The blit and a camera's image filters on the OpenGL ES 2.0 device (Mesa pbuffer), pixels read
// back: the pass selection of a three-pass material, the copy blit of a render texture with the
// project's copy shader, and a camera whose one filter copies its temporary onto the screen.
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Support/LogCapture.h"

#include <cstdlib>
#include <vector>

namespace
{
// Each pass adds its own colour channel, so the final pixel tells which passes ran: 0.25 red gives
// about 64, 0.5 green about 128, and blue 255. Additive blending lets the passes stack up instead
// of covering one another, and ZTest Always with Cull Off keeps depth and winding from hiding a
// quad.
const char kThreePasses[] = "Shader \"Test/BlitPasses\" { SubShader {"
                            " Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { constantColor (0.25,0,0,1) combine constant } }"
                            " Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { constantColor (0,0.5,0,1) combine constant } }"
                            " Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { constantColor (0,0,1,1) combine constant } } } }";

// Puts a script mapper holding the copy shader into the manager table for the length of a test,
// and deletes what the test made afterwards. TearDown also runs when SetUp stopped early, so the
// pointers start as null and are checked before use.
class ImageFiltersGLES20Test : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        GLES20DrawTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        // Read before the slot is overwritten, so that TearDown can put the former mapper back.
        m_SavedMapper = FindGameManager(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kScriptMapperSlot, m_Mapper);
        // The copy shader, as the name registry serves it; under one instance ID for the process,
        // as the copy material made on first use keeps it.
        Shader* copy = CreateBuiltinShaderForTest(66, "Internal-BlitCopy.shader");
        ASSERT_NE(copy, nullptr);
        m_Objects.push_back(copy);
        m_Mapper->AddShader(*copy, copy->GetShaderName());
        ClearTo(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // Unbinds a texture the test may have left active before the loop below deletes it.
        if (m_Device)
            RenderTexture::SetActive(nullptr);
        if (m_CameraObject != nullptr)
            DestroyObjectWithChecks(m_CameraObject);
        // Newest first: a material goes before the shader it was created from.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectWithLabel(*it);
        if (m_Mapper != nullptr)
        {
            // The slot gets its former mapper back first, so the table never points at a deleted
            // one.
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            DeleteObjectWithLabel(m_Mapper);
        }
        GLES20DrawTest::TearDown();
    }
    // Sets up a kSize square texture without a depth buffer. The fixture owns it and deletes it in
    // TearDown, so a test must not delete it itself.
    RenderTexture* NewTarget()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(texture);
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetDepthFormat(RenderTexture::kDepthFormatNone);
        return texture;
    }
    // Compares a screen pixel with the expected colour, within 1 per channel: 0.5 * 255 is 127.5
    // and may be stored as 127 or 128. Alpha is not compared. The screen stays the active target
    // afterwards, which callers must allow for.
    void ExpectScreenPixel(int x, int y, int r, int g, int b)
    {
        RenderTexture::SetActive(nullptr);
        const std::array<uint8_t, 4> p = ReadPixel(x, y);
        EXPECT_LE(std::abs(p[0] - r), 1) << x << "," << y << " " << PixelString(p);
        EXPECT_LE(std::abs(p[1] - g), 1) << x << "," << y << " " << PixelString(p);
        EXPECT_LE(std::abs(p[2] - b), 1) << x << "," << y << " " << PixelString(p);
    }

    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_SavedMapper = nullptr;
    GameObject* m_CameraObject = nullptr;
    // Owned by the fixture, in order of creation.
    std::vector<Object*> m_Objects;
};

TEST_F(ImageFiltersGLES20Test, BlitDrawsTheChosenPassesOverTheTarget)
{
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(shader);
    shader->SetText(kThreePasses);
    Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
    m_Objects.push_back(material);

    // Pass -1 draws the three passes, which add up to (64, 128, 255). Pass 3 is one past the last
    // index: it logs an error and leaves the cleared black.
    const struct
    {
        int pass;
        int r, g, b;
        bool invalid;
    } cases[] = { { -1, 64, 128, 255, false }, { 0, 64, 0, 0, false }, { 1, 0, 128, 0, false }, { 3, 0, 0, 0, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pass);
        RenderTexture::SetActive(nullptr);
        // Needed for each case, because the passes add to what is there: without it, pass 0 would
        // be drawn onto the blue left by the -1 case.
        ClearTo(0, 0, 0, 1);
        LogCapture log;
        ImageFilters::Blit(nullptr, nullptr, material, c.pass, true);
        EXPECT_EQ(log.CountContaining("Invalid pass number for Graphics.Blit"), c.invalid ? 1u : 0u);
        ExpectScreenPixel(5, 5, c.r, c.g, c.b);
        // Together with the opposite corner above, this shows that the quad covers the whole
        // target and not just a part of it.
        ExpectScreenPixel(kSize - 5, kSize - 5, c.r, c.g, c.b);
    }
}

TEST_F(ImageFiltersGLES20Test, TheCopyBlitShowsARenderTextureAsItIs)
{
    // Bottom half green, top half red.
    RenderTexture* source = NewTarget();
    ASSERT_TRUE(source->Create());
    RenderTexture::SetActive(source);
    const float green[4] = { 0, 1, 0, 1 }, red[4] = { 1, 0, 0, 1 };
    // The scissor rectangle confines each clear to one half, which paints two colours into the
    // texture without drawing anything. Row 0 is the bottom, so green goes below and red above.
    m_Device->SetScissorRect(0, 0, kSize, kSize / 2);
    m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
    m_Device->SetScissorRect(0, kSize / 2, kSize, kSize / 2);
    m_Device->Clear(kGfxClearColor, red, 1.0f, 0);
    // Left on, the rectangle would also confine the clears and draws that follow to the upper
    // half.
    m_Device->DisableScissor();

    RenderTexture::SetActive(nullptr);
    // Blue occurs in neither half, so a pixel the blit missed cannot pass for a copied one.
    ClearTo(0, 0, 1, 1);
    ImageFilters::Blit(source, nullptr);
    ASSERT_NE(ImageFilters::GetBlitCopyMaterial(), nullptr);
    // A copy turned upside down would show red here and green in the next check.
    ExpectScreenPixel(kSize / 2, 4, 0, 255, 0);
    ExpectScreenPixel(kSize / 2, kSize - 4, 255, 0, 0);
    // Close to the left edge, and the next one close to the right, to show that the picture spans
    // the full width.
    ExpectScreenPixel(2, kSize / 4, 0, 255, 0);
    ExpectScreenPixel(kSize - 2, kSize * 3 / 4, 255, 0, 0);

    // Into another render texture, which then holds the same picture.
    RenderTexture* copy = NewTarget();
    ImageFilters::Blit(source, copy);
    EXPECT_EQ(RenderTexture::GetActive(), copy);
    RenderTexture::SetActive(nullptr);
    // Wipes the picture left by the first blit, which would otherwise satisfy the checks below on
    // its own.
    ClearTo(0, 0, 0, 1);
    ImageFilters::Blit(copy, nullptr);
    ExpectScreenPixel(kSize / 2, 4, 0, 255, 0);
    ExpectScreenPixel(kSize / 2, kSize - 4, 255, 0, 0);
}

struct CameraFilterCall
{
    RenderTexture* source;
    RenderTexture* destination;
};
// Global because a filter callback is a plain function pointer and cannot carry state of its own.
std::vector<CameraFilterCall> g_CameraFilterCalls;

// Notes its arguments, then does the copy. A null destination is passed on as it is and makes the
// blit draw to the screen.
void CopyingFilter(Behaviour*, RenderTexture* source, RenderTexture* destination)
{
    g_CameraFilterCalls.push_back({ source, destination });
    ImageFilters::Blit(source, destination);
}

TEST_F(ImageFiltersGLES20Test, ACamerasFilterCopiesItsTemporaryOntoTheScreen)
{
    // Image filters are skipped without these two capabilities, so the test would have nothing to
    // look at.
    ASSERT_TRUE(gGraphicsCaps.hasRenderToTexture);
    ASSERT_TRUE(gGraphicsCaps.hasNPOTRenderTextures);
    // The pool is shared by the process, so it is cleaned up at the end only if it did not exist
    // before.
    const bool hadPool = GetRenderBufferManager() != nullptr;
    InitializeRenderBufferManager();
    m_CameraObject = &CreateGameObject("Eye", "Transform", "Camera", nullptr);
    Camera* camera = m_CameraObject->QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    // Blue is the colour to look for on the screen: only the camera's clear produces it.
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));

    // Without a filter the camera clears the screen itself; with one it draws into a temporary
    // and the filter's copy puts it on the screen.
    g_CameraFilterCalls.clear();
    camera->AddImageFilter({ camera, &CopyingFilter, false, false });
    ASSERT_TRUE(camera->HasImageEffects());
    // Black beforehand, so that blue in the middle of the screen must have come through the
    // filter's copy.
    ClearTo(0, 0, 0, 1);
    camera->Render(Camera::kRenderFlagSetRenderTarget);
    ASSERT_EQ(g_CameraFilterCalls.size(), 1u);
    EXPECT_NE(g_CameraFilterCalls[0].source, nullptr);
    EXPECT_EQ(g_CameraFilterCalls[0].destination, nullptr);
    ExpectScreenPixel(kSize / 2, kSize / 2, 0, 0, 255);
    // The temporary the camera drew into has gone back to the pool.
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);

    // A filter that writes nothing leaves the screen as it was: the camera did not draw there.
    camera->RemoveImageFilter({ camera, &CopyingFilter, false, false });
    // Kept in a variable because removal finds a filter by its behaviour and callback, so the same
    // pointer is needed again below.
    const ImageFilterCallback nothing = [](Behaviour*, RenderTexture*, RenderTexture*) {};
    camera->AddImageFilter({ camera, nothing, false, false });
    ClearTo(0, 0, 0, 1);
    camera->Render(Camera::kRenderFlagSetRenderTarget);
    ExpectScreenPixel(kSize / 2, kSize / 2, 0, 0, 0);
    camera->RemoveImageFilter({ camera, nothing, false, false });
    if (!hadPool)
        CleanupRenderBufferManager();
}
} // namespace
