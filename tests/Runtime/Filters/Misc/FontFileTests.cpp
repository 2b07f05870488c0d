// Fonts in level files written by the data builder: a static font comes back with its glyphs,
// kerning and texture; a dynamic font comes back with its font file and names, no stored glyphs,
// and its texture reset for glyphs packed at run time.
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "tests/Runtime/Filters/Misc/DynamicFontTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

namespace
{
// Joins the fake glyph renderer's fixture with the one that supplies the persistent manager and a
// temporary folder, so a font written by the builder can be read back and then used to pack
// glyphs.
class FontFileTest : public DynamicFontFixture, public PersistentManagerFixture
{
protected:
    // Finds the loaded counterpart of source: the ID the file set gave it within "level", together
    // with the path, leads to an instance ID and from there to the object. The file must have been
    // written first.
    template<class T>
    T* Load(const std::string& path, DataBuilder::FileSet& files, Object* source)
    {
        Object* object = InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", source)));
        // Recorded before the cast, so an object of the wrong type is still deleted; a null entry
        // is skipped in TearDown.
        loaded.push_back(object);
        return dynamic_cast<T*>(object);
    }
    void TearDown() override
    {
        // Loaded objects go first, while the dynamic font fixture is still set up.
        for (Object* object : loaded)
            if (object != nullptr)
                DeleteObjectImmediate(object);
        DynamicFontFixture::TearDown();
    }
    // Each object may be entered only once, since TearDown deletes every entry.
    std::vector<Object*> loaded;
};

TEST_F(FontFileTest, StaticFontRoundTrip)
{
    DataBuilder::ObjectStore store;
    Texture2D* glyphs = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Glyphs"));
    ASSERT_TRUE(glyphs->InitTexture(8, 8, kTexFormatAlpha8, 0));
    Font* source = static_cast<Font*>(store.MakeAsset(ClassID(Font), "Pixel Font"));
    // Record i stands for code 32 + i, so the three records below cover codes 32 to 34.
    source->m_AsciiStartOffset = 32;
    source->m_FontSize = 9;
    source->m_Texture = PPtr<Texture>(glyphs);
    for (int i = 0; i < 3; ++i)
    {
        CharacterInfo info;
        info.uv = Rectf(i / 8.0f, 0, 1 / 8.0f, 1);
        info.vert = Rectf(0, 0, 4, -8);
        // Widths 5, 6 and 7 differ, so a lookup that is off by one record shows up.
        info.width = 5.0f + i;
        source->GetCharacterRects().push_back(info);
    }
    source->GetKerningValues()[Font::KerningPair(1, 2)] = -1;

    DataBuilder::FileSet files;
    files.Add("level", glyphs);
    files.Add("level", source);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    Font* font = Load<Font>(path, files, source);
    ASSERT_NE(font, nullptr);
    // The source is still alive in the store; the same pointer would mean nothing was read from
    // the file.
    ASSERT_NE(font, source);
    EXPECT_STREQ(font->GetName(), "Pixel Font");
    EXPECT_EQ(font->m_FontSize, 9);
    ASSERT_EQ(font->GetCharacterRects().size(), 3u);
    EXPECT_EQ(font->GetCharacterWidth('!'), 6.0f) << "record 1 (stored with index -1) is code 33";
    // at() throws for a missing pair, where operator[] would quietly insert one.
    EXPECT_EQ(font->GetKerningValues().at(Font::KerningPair(1, 2)), -1.0f);
    Texture* texture = font->m_Texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    // Load recorded only the font, so its texture is added here for deletion.
    loaded.push_back(texture);
}

TEST_F(FontFileTest, DynamicFontRoundTripPacksGlyphsAfterLoading)
{
    DataBuilder::ObjectStore store;
    Texture2D* glyphs = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Font Texture"));
    // Kept at 4 x 4 so that the width of 256 checked after loading cannot be the stored one.
    ASSERT_TRUE(glyphs->InitTexture(4, 4, kTexFormatAlpha8, 0));
    Font* source = static_cast<Font*>(store.MakeAsset(ClassID(Font), "Test Sans"));
    source->m_ConvertCase = Font::kDynamicFont;
    source->m_FontSize = 16;
    source->m_Ascent = 12;
    source->m_Texture = PPtr<Texture>(glyphs);
    source->GetFontData().assign({1, 2, 3, 4, 5});
    source->GetStoredFontNames().push_back(Font::FontString("Test Sans"));
    // A leftover record in the source, which must not come back with the loaded font.
    CharacterInfo stray;
    stray.index = 'q';
    stray.width = 3;
    source->GetCharacterRects().push_back(stray);

    DataBuilder::FileSet files;
    files.Add("level", glyphs);
    files.Add("level", source);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    Font* font = Load<Font>(path, files, source);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_TRUE(font->GetCharacterRects().empty()) << "a dynamic font stores no glyphs";
    EXPECT_EQ(font->GetFontData().size(), 5u);
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(font->GetFontNames()[0], "Test Sans");
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(font->m_Texture));
    ASSERT_NE(texture, nullptr);
    loaded.push_back(texture);
    EXPECT_EQ(texture->GetDataWidth(), 256) << "the loaded font reset its texture for run-time glyphs";
    EXPECT_EQ(font->GetCellSize(), 128u);

    FakeGlyphRenderer::Get().glyphs['Q'] = FakeGlyph{6, 9, 7, Rectf(0, 9, 6, -9)};
    const uint16_t text[] = {'Q'};
    ASSERT_TRUE(font->CacheFontForText(text, 1, 0, 0, {}));
    EXPECT_EQ(font->GetCharacterWidth('Q'), 7.0f);
    // The 6 x 9 glyph is higher than wide, so it is not rotated, and as the first one packed it
    // starts at the texture's corner: byte 0 is its pixel (0, 0).
    EXPECT_EQ(texture->GetImageData()[0], FakeGlyphRenderer::Pixel('Q', 0, 0));
}
} // namespace
