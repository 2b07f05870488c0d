// The font's stored form: the exact bytes of a static font (glyph records, kerning pairs, the
// alignment after the pixel scale, the font data and the names), the font size stored as a float
// and read truncated, a dynamic font's glyph records neither written nor read, byte-identical
// re-writes, the type tree and the references the remap transfer visits.
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <cmath>
#include <limits>
#include <string>

using namespace TransferTest;

namespace
{
// Owns the fonts of one test. MakeFont creates and resets a font and keeps its pointer, Write and
// Read turn it into stored bytes and back, and TearDown deletes the lot, so a test can hold
// several font references without cleaning up.
class FontTransferTest : public ::testing::Test
{
protected:
    // The engine classes must be registered before CreateObjectOfClass can make a font.
    void SetUp() override { InitializeEngineClassesOnce(); }
    void TearDown() override
    {
        for (Font* font : m_Fonts)
            DeleteObjectWithLabel(font);
    }
    Font& MakeFont()
    {
        Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
        font->Reset();
        m_Fonts.push_back(font);
        // The reference stays valid until TearDown. The vector holds pointers, so its growth does
        // not move the fonts.
        return *font;
    }
    static Bytes Write(Font& font)
    {
        dynamic_array<uint8_t> data;
        WriteObjectToVector(font, data, 0);
        return ToBytes(data);
    }
    static void Read(Font& font, const Bytes& bytes) { ReadObjectFromVector(font, ToArray(bytes), 0); }

private:
    // Each font is entered once, by MakeFont, and deleted once, in TearDown. A test must not
    // delete one itself.
    std::vector<Font*> m_Fonts;
};

// The values here are exact in binary, so the byte comparison does not hang on rounding. Some
// heights are negative, which shows that signs survive. Size, style and frame are non-zero so that
// a read-back of 0 proves they were not stored.
CharacterInfo Glyph(int index, float x, bool flipped)
{
    CharacterInfo info;
    info.index = index;
    info.uv = Rectf(x, 0.5f, 0.25f, -0.125f);
    info.vert = Rectf(1, 2, 3, -4);
    info.width = 7.5f;
    info.size = 3;       // not stored
    info.style = 1;      // not stored
    info.lastUsedFrame = 9;
    info.flipped = flipped;
    return info;
}

// A static font named with 6 characters, 3 glyphs, 2 kerning pairs, 5 bytes of font data, one
// name and one fallback font.
Font& FillFont(Font& font)
{
    // Six characters do not fill whole 4-byte words, so the name also tests the padding after a
    // string.
    font.SetName("Serif6");
    font.m_AsciiStartOffset = 32;
    font.m_Kerning = 1.5f;
    font.m_LineSpacing = 14;
    font.m_CharacterSpacing = 2;
    font.m_CharacterPadding = 1;
    font.m_FontSize = 12;
    font.m_Ascent = 9.5f;
    font.m_DefaultStyle = 2;
    font.m_FontRenderingMode = 3;
    font.m_PixelScale = 0.25f;
    // The references get distinct IDs, so two swapped fields would show up in the bytes and in the
    // remap order.
    font.m_DefaultMaterial.SetInstanceID(4401);
    font.m_Texture.SetInstanceID(4402);
    // The list is assigned without caching the rects, so the second record keeps its -1 and is
    // written that way.
    font.GetCharacterRects() = {Glyph(1, 0.0f, false), Glyph(-1, 0.5f, true), Glyph(33, 0.75f, false)};
    // The pair ending in 0x56 goes in before the one ending in 0x2C, but the map is written in key
    // order, so the stream has 0x2C first.
    font.GetKerningValues()[Font::KerningPair(0x41, 0x56)] = -2;
    font.GetKerningValues()[Font::KerningPair(0x41, 0x2C)] = -1.25f;
    font.GetFontData().assign({'a', 'b', 'c', 'd', 'e'});
    Font::FontNames names;
    names.push_back(Font::FontString("Dejavu"));
    // The names are stored directly because SetFontNames refuses a font that is not dynamic.
    font.GetStoredFontNames() = names;
    font.GetFallbackFonts().push_back(PPtr<Font>());
    font.GetFallbackFonts().back().SetInstanceID(4403);
    return font;
}

void PutGlyph(StreamBuilder& s, uint32_t index, float x, bool flipped)
{
    // One record takes 44 bytes: 4 for the index, 16 for each of the two rectangles, 4 for the
    // width, 1 for the flag and 3 of padding.
    s.U32(index).F32(x).F32(0.5f).F32(0.25f).F32(-0.125f).F32(1).F32(2).F32(3).F32(-4).F32(7.5f).U8(flipped ? 1 : 0).Pad();
}
} // namespace

TEST_F(FontTransferTest, StaticFontWritesTheExactBytes)
{
    Font& font = FillFont(MakeFont());
    StreamBuilder s;
    s.Str("Serif6");
    ASSERT_EQ(s.Size(), 4u + 6 + 2) << "a 6-character name takes 4 + 6 + 2 bytes";
    // In order: start offset, kerning, line spacing, character spacing, character padding and
    // convert case, which is 0 for this static font.
    s.I32(32).F32(1.5f).F32(14).I32(2).I32(1).I32(0);
    // A reference takes 8 bytes. With these write flags the instance ID fills the first half and
    // the second half is 0.
    s.I32(4401).I32(0);
    const size_t rectsStart = s.Size();
    s.I32(3);
    PutGlyph(s, 1, 0.0f, false);
    // The index is stored unsigned, so -1 appears as 0xFFFFFFFF.
    PutGlyph(s, 0xFFFFFFFFu, 0.5f, true);
    PutGlyph(s, 33, 0.75f, false);
    EXPECT_EQ(s.Size() - rectsStart, 4u + 3 * 44);
    s.I32(4402).I32(0);
    const size_t kerningStart = s.Size();
    s.I32(2).U16(0x41).U16(0x2C).F32(-1.25f).U16(0x41).U16(0x56).F32(-2);
    EXPECT_EQ(s.Size() - kerningStart, 4u + 2 * 8);
    s.F32(0.25f);
    EXPECT_EQ(s.Size() % 4, 0u) << "the pixel scale ends on a 4-byte boundary";
    const size_t dataStart = s.Size();
    s.I32(5).Raw("abcde", 5).Pad();
    EXPECT_EQ(s.Size() - dataStart, 4u + 5 + 3);
    // The font size is an int in memory but is stored as a float, between the font data and the
    // ascent.
    s.F32(12).F32(9.5f).U32(2);
    s.I32(1).Str("Dejavu");
    s.I32(1).I32(4403).I32(0);
    s.I32(3);
    const Bytes bytes = Write(font);
    EXPECT_TRUE(SameBytes(s.Get(), bytes));

    // Read back into a fresh font and written again: the same bytes; only the stored glyph
    // fields come back (size, style and frame start at 0).
    Font& copy = MakeFont();
    Read(copy, bytes);
    EXPECT_TRUE(SameBytes(bytes, Write(copy)));
    ASSERT_EQ(copy.GetCharacterRects().size(), 3u);
    const CharacterInfo& second = copy.GetCharacterRects()[1];
    // Reading leaves -1 unresolved. If the position were filled in here, writing the font again
    // would not give the same bytes.
    EXPECT_EQ(second.index, -1);
    EXPECT_TRUE(second.flipped);
    EXPECT_EQ(second.size, 0);
    EXPECT_EQ(second.style, 0);
    EXPECT_EQ(second.lastUsedFrame, 0);
    EXPECT_EQ(copy.m_FontSize, 12);
    EXPECT_EQ(copy.m_Texture.GetInstanceID(), 4402);
    EXPECT_EQ(copy.GetKerningValues().at(Font::KerningPair(0x41, 0x56)), -2.0f);
    EXPECT_EQ(copy.GetFontNames().at(0), "Dejavu");
    EXPECT_EQ(copy.GetFontData().size(), 5u);
}

TEST_F(FontTransferTest, FontSizeIsReadAsAFloatTruncated)
{
    Font& font = FillFont(MakeFont());
    const Bytes bytes = Write(font);
    // From the end: rendering mode 4, fallbacks 4 + 8, names 4 + 12, default style 4, ascent 4.
    const size_t fontSizeAt = bytes.size() - (4 + 12 + 16 + 4 + 4) - 4;
    float stored;
    std::memcpy(&stored, bytes.data() + fontSizeAt, 4);
    // Checks the computed position before any byte is changed. If the layout after the font size
    // shifts, the test stops here instead of patching another field.
    ASSERT_EQ(stored, 12.0f);
    struct Case
    {
        float stored;
        int read;
    };
    // Truncation goes towards zero, so -3.7 gives -3. NaN gives 0, and values beyond the range of
    // int stop at its limits; a plain cast would be undefined for these in C++.
    const Case cases[] = {{12.9f, 12}, {-3.7f, -3}, {0.5f, 0}, {std::nanf(""), 0}, {1e20f, std::numeric_limits<int>::max()},
                          {-1e20f, std::numeric_limits<int>::min()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Bytes changed = bytes;
        std::memcpy(changed.data() + fontSizeAt, &c.stored, 4);
        Font& copy = MakeFont();
        Read(copy, changed);
        EXPECT_EQ(copy.m_FontSize, c.read);
    }
}

TEST_F(FontTransferTest, DynamicFontStoresNoGlyphRecords)
{
    Font& font = FillFont(MakeFont());
    const Bytes staticBytes = Write(font);
    font.m_ConvertCase = Font::kDynamicFont;
    const Bytes dynamicBytes = Write(font);
    // The same stream less the three records, with a count of 0.
    const size_t rectsAt = 12 + 24 + 8;
    int32_t count;
    std::memcpy(&count, dynamicBytes.data() + rectsAt, 4);
    EXPECT_EQ(count, 0);
    // Three records of 44 bytes make the dynamic stream 132 bytes shorter. The count itself is
    // still written.
    EXPECT_EQ(dynamicBytes.size(), staticBytes.size() - 3 * 44);

    // A dynamic font's stream that holds records: read and dropped, the font's own list stays.
    Bytes withRecords = staticBytes;
    const int32_t dynamic = Font::kDynamicFont;
    // Convert case is the last of the six fields after the name, at byte 12 + 20 = 32. Patching it
    // turns the static stream into a dynamic one that still holds three records.
    std::memcpy(withRecords.data() + 12 + 20, &dynamic, 4);
    Font& copy = MakeFont();
    // One record that is not in the stream shows whether the list was replaced: it must still be
    // there, alone, after the read.
    copy.GetCharacterRects() = {Glyph(77, 0.1f, false)};
    Read(copy, withRecords);
    EXPECT_TRUE(copy.IsDynamic());
    ASSERT_EQ(copy.GetCharacterRects().size(), 1u);
    EXPECT_EQ(copy.GetCharacterRects()[0].index, 77);
    EXPECT_EQ(copy.m_Texture.GetInstanceID(), 4402) << "the fields after the records are read in place";
    EXPECT_EQ(copy.m_FontRenderingMode, 3);
}

TEST_F(FontTransferTest, TypeTree)
{
    Font& font = MakeFont();
    TypeTree tree;
    GenerateTypeTree(font, tree, 0);
    // The size column gives CharacterInfo 41 bytes, without the 3 padding bytes each record takes
    // in the stream; the 0x4000 flag on its last field stands where that padding falls. A size of
    // -1 marks types of variable length. Changing a field's type, order or flags changes this
    // text.
    const std::string expected = R"(Base Font -1 0x8000 v4
 m_Name string -1 0x8001
  Array Array -1 0x4001 array
   size SInt32 4 0x1
   data char 1 0x1
 m_AsciiStartOffset int 4 0x0
 m_Kerning float 4 0x0
 m_LineSpacing float 4 0x0
 m_CharacterSpacing int 4 0x0
 m_CharacterPadding int 4 0x0
 m_ConvertCase int 4 0x0
 m_DefaultMaterial PPtr<Material> 8 0x0
  m_FileID SInt32 4 0x1
  m_PathID SInt32 4 0x1
 m_CharacterRects vector -1 0x8000
  Array Array -1 0x8000 array
   size SInt32 4 0x0
   data CharacterInfo 41 0x8000 v2
    index unsigned int 4 0x0
    uv Rectf 16 0x0 v2
     x float 4 0x0
     y float 4 0x0
     width float 4 0x0
     height float 4 0x0
    vert Rectf 16 0x0 v2
     x float 4 0x0
     y float 4 0x0
     width float 4 0x0
     height float 4 0x0
    width float 4 0x0
    flipped bool 1 0x4000
 m_Texture PPtr<Texture> 8 0x1
  m_FileID SInt32 4 0x1
  m_PathID SInt32 4 0x1
 m_KerningValues map -1 0x1
  Array Array -1 0x1 array
   size SInt32 4 0x1
   data pair 8 0x1
    first pair 4 0x1
     first UInt16 2 0x1
     second UInt16 2 0x1
    second float 4 0x1
 m_PixelScale float 4 0x4001
 m_FontData vector -1 0x4001
  Array Array -1 0x1 array
   size SInt32 4 0x1
   data char 1 0x1
 m_FontSize float 4 0x1
 m_Ascent float 4 0x1
 m_DefaultStyle unsigned int 4 0x1
 m_FontNames vector -1 0x8001
  Array Array -1 0x8001 array
   size SInt32 4 0x1
   data string -1 0x8001
    Array Array -1 0x4001 array
     size SInt32 4 0x1
     data char 1 0x1
 m_FallbackFonts vector -1 0x4001
  Array Array -1 0x1 array
   size SInt32 4 0x1
   data PPtr<Font> 8 0x1
    m_FileID SInt32 4 0x1
    m_PathID SInt32 4 0x1
 m_FontRenderingMode int 4 0x0
)";
    EXPECT_EQ(Dump(tree), expected);
}

TEST_F(FontTransferTest, RemapVisitsTheMaterialTextureAndFallbacks)
{
    Font& font = FillFont(MakeFont());
    // A second fallback makes the remap walk an array of more than one element.
    font.GetFallbackFonts().push_back(PPtr<Font>());
    font.GetFallbackFonts().back().SetInstanceID(4404);
    // Records each visited reference with its flags and answers with the ID plus one, so the test
    // sees both the visiting order and whether the answer is written back.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<int32_t, uint32_t>> visited;
        int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
        {
            visited.push_back({id, metaFlags});
            return id + 1;
        }
    } recorder;
    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    font.TransferRemapPPtr(remap);
    const auto& visited = recorder.visited;
    // The order is that of the stored fields: material, texture, then the fallbacks by position.
    // The material is the one reference visited without the hidden flag.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {4401, 0}, {4402, kTransferMetaHidden}, {4403, kTransferMetaHidden}, {4404, kTransferMetaHidden}};
    EXPECT_EQ(visited, expected);
    // The IDs are adjacent on purpose to the check: the material now holds 4402, the texture's old
    // ID, and a reference remapped twice would be off by two.
    EXPECT_EQ(font.m_DefaultMaterial.GetInstanceID(), 4402);
    EXPECT_EQ(font.m_Texture.GetInstanceID(), 4403);
    EXPECT_EQ(font.GetFallbackFonts()[1].GetInstanceID(), 4405);
}
