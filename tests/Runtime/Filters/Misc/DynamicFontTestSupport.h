#pragma once
// A dynamic font on a Texture2D of its own, with a fake glyph renderer: each character's glyph
// size and advance come from a table the test fills (default 8 x 10, advance 9), its pixels are a
// pattern of the character, column and row (never 0), and rows are handed out with 3 bytes of
// slack beyond the width. Every render call is recorded. The device's texture update path is set
// to write glyphs into the texture's pixels, so tests read them back from the image.
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/TextMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// The text mesh class, which the engine does not register: registered once for the tests,
// with the class tables rebuilt so that it counts as derived from Component.
inline void RegisterTextMeshClassOnce()
{
    static const bool registered = [] {
        TextMesh::RegisterClass();
        return Object::InitializeAllClasses();
    }();
    (void)registered;
}

struct FakeGlyph
{
    int width = 8;
    int height = 10;
    float advance = 9;
    Rectf vert{1, 9, 8, -10};
    bool fails = false; // the renderer reports no glyph
};

struct GlyphCall
{
    unsigned character;
    int size;
    unsigned style;
};

class FakeGlyphRenderer
{
public:
    static FakeGlyphRenderer& Get()
    {
        static FakeGlyphRenderer renderer;
        return renderer;
    }
    static uint8_t Pixel(unsigned character, int column, int row) { return static_cast<uint8_t>(((character * 31 + column * 7 + row * 13) % 255) + 1); }
    static constexpr int kSlack = 3;

    std::map<unsigned, FakeGlyph> glyphs;
    std::vector<GlyphCall> calls;

    static const uint8_t* Render(Font& font, unsigned character, int size, unsigned style, int& width, int& height, int& pitch, Rectf& vert,
                                 float& advance)
    {
        FakeGlyphRenderer& self = Get();
        self.calls.push_back(GlyphCall{character, size, style});
        FakeGlyph glyph;
        auto it = self.glyphs.find(character);
        if (it != self.glyphs.end())
            glyph = it->second;
        if (glyph.fails)
            return nullptr;
        width = glyph.width;
        height = glyph.height;
        pitch = glyph.width + kSlack;
        vert = glyph.vert;
        advance = glyph.advance;
        self.bitmap.assign(static_cast<size_t>(pitch) * height, 0);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                self.bitmap[static_cast<size_t>(row) * pitch + column] = Pixel(character, column, row);
        return width * height != 0 ? self.bitmap.data() : nullptr;
    }

private:
    std::vector<uint8_t> bitmap;
};

// The glyph renderer the engine starts with (Font::RenderGlyph), kept before any test changes it.
inline Font::GlyphRenderer FontGlyphRendererDefault()
{
    static const Font::GlyphRenderer renderer = Font::GetGlyphRenderer();
    return renderer;
}

class DynamicFontFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        m_SavedCaps = gGraphicsCaps;
        FontGlyphRendererDefault();
        m_SavedRenderer = Font::GetGlyphRenderer();
        m_SavedHooks = Font::GetTextureRebuildHooks();
        gGraphicsCaps.reservedFlag17 = true;
        gGraphicsCaps.maxTextureSize = 4096;
        FakeGlyphRenderer::Get().glyphs.clear();
        FakeGlyphRenderer::Get().calls.clear();
        Font::SetGlyphRenderer(&FakeGlyphRenderer::Render);
        texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
        font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontSize = 16;
        font->m_Texture = PPtr<Texture>(texture);
        Font::FontNames names;
        names.push_back(Font::FontString("Test Sans"));
        font->SetFontNames(names);
        font->AfterLoad(kAfterLoadFromDisk);
    }
    void TearDown() override
    {
        DeleteObjectWithLabel(font);
        DeleteObjectWithLabel(texture);
        Font::SetGlyphRenderer(m_SavedRenderer);
        Font::SetTextureRebuildHooks(m_SavedHooks);
        gGraphicsCaps = m_SavedCaps;
    }

    bool Cache(const std::u16string& text, int size = 0, int style = 0, const std::vector<TextFormatChange>& changes = {})
    {
        return font->CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), size, style, changes);
    }
    uint8_t TexturePixel(int x, int y) const { return texture->GetImageData()[static_cast<size_t>(y) * texture->GetDataWidth() + x]; }
    // The record of a glyph at the font's own size and plain style, or null.
    const CharacterInfo* Record(unsigned character, int size = 0, int style = 0) const
    {
        for (const CharacterInfo& info : font->GetCharacterRects())
            if (info.index == static_cast<int>(character) && info.size == size && info.style == style)
                return &info;
        return nullptr;
    }
    // Texture pixel of a record's cell corner (uv y is the cell's bottom edge).
    static int CellX(const CharacterInfo& info, const Font& f) { return static_cast<int>(info.uv.x * f.GetTexWidth() + 0.5f); }
    static int CellY(const CharacterInfo& info, const Font& f)
    {
        return static_cast<int>((info.uv.y + info.uv.height) * f.GetTexHeight() + 0.5f);
    }

    Font* font = nullptr;
    Texture2D* texture = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    Font::GlyphRenderer m_SavedRenderer = nullptr;
    Font::TextureRebuildHooks m_SavedHooks;
};
