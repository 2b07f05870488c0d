// A line of text with a dynamic font drawn on the OpenGL ES 2.0 device (Mesa pbuffer) and read
// back: the glyphs, rendered by the font's own FreeType face (DejaVu Sans in m_FontData), are
// uploaded into the font's texture with sub-rectangle uploads, laid out by the layout cache and
// drawn from the layout's mesh; the glyphs show where the text is and nowhere else.
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include "Runtime/Utilities/File.h"

#include <string>

namespace
{
class TextGLES20Test : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string file;
        ASSERT_TRUE(ReadFileToString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", file)) << "fonts-dejavu-core";
        texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
        texture->SetFilterMode(kTexFilterNearest);
        font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontSize = 16;
        font->m_Ascent = 12;
        font->m_LineSpacing = 16;
        font->m_Texture = PPtr<Texture>(texture);
        font->GetStoredFontNames().push_back(Font::FontString("DejaVu Sans"));
        font->GetFontData().assign(file.begin(), file.end());
        font->AfterLoad(kAfterLoadFromDisk);
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        if (font != nullptr)
            DeleteObjectWithLabel(font);
        if (texture != nullptr)
            DeleteObjectWithLabel(texture);
        GLES20DrawTest::TearDown();
    }

    // Draws the text's layout at (x, y), alpha-tested on the glyph coverage, in black on white.
    void DrawText(const char* text, float x, float y)
    {
        Quelvar::TextureStage stage;
        stage.texturePropertyID = PropertyID("_MainTex");
        m_Sheet.SetTexture(stage.texturePropertyID, texture);
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &m_Sheet);
        ASSERT_NE(combiners, nullptr);
        m_Device->SetTextureCombiners(combiners, &m_Sheet);
        m_Device->DeleteTextureCombiners(combiners);
        SetAlphaTest(kFuncGreater, 0.5f);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(x, y, 0));
        m_Device->SetViewMatrix(view);
        TextMeshGenerator2& layout = TextMeshGenerator2::Get(UTF16String(text), font, 0, 0, 0, 16, 1, false, true);
        Quelvar::ChannelAssigns channels;
        channels.Bind(Quelvar::kSourceVertex, 1);
        channels.Bind(Quelvar::kSourceColor, 2);
        channels.Bind(Quelvar::kSourceTexCoord0, Quelvar::kShaderInputTexCoord0);
        layout.RenderMesh(channels);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
    }

    // Dark pixels in columns [x0, x1) and rows [y0, y1).
    int DarkPixels(int x0, int x1, int y0, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += ReadPixel(x, y)[0] < 128;
        return count;
    }

    Font* font = nullptr;
    Texture2D* texture = nullptr;
    Quelvar::PropertySheet m_Sheet;
};
} // namespace

TEST_F(TextGLES20Test, ALineOfTextShowsItsGlyphs)
{
    ClearTo(1, 1, 1, 1);
    // The line sits in rows 24..40 (the middle of the 64-row frame, whichever way y runs).
    DrawText("HIH", 4, 24);
    ASSERT_EQ(font->GetCharacterRects().size(), 2u) << "two distinct glyphs packed";
    EXPECT_TRUE(font->HasCharacterInTexture('H'));
    const float h = font->GetCharacterWidth('H'), i = font->GetCharacterWidth('I');
    ASSERT_GT(h, 5.0f);
    ASSERT_GT(i, 2.0f);
    const int hEnd = 4 + static_cast<int>(h), iEnd = hEnd + static_cast<int>(i), end = iEnd + static_cast<int>(h);
    // An H has two stems: many dark pixels. The I one stem.
    const int first = DarkPixels(4, hEnd, 20, 44), middle = DarkPixels(hEnd, iEnd, 20, 44), last = DarkPixels(iEnd, end, 20, 44);
    EXPECT_GT(first, 20);
    EXPECT_GT(middle, 8);
    EXPECT_NEAR(last, first, 2) << "the same glyph twice";
    EXPECT_LT(middle, first);
    EXPECT_EQ(DarkPixels(0, 64, 0, 18), 0) << "nothing above the line";
    EXPECT_EQ(DarkPixels(0, 64, 46, 64), 0) << "nothing below it";
    EXPECT_EQ(DarkPixels(end + 2, 64, 0, 64), 0) << "nothing after it";
}
