// The font asset: the direct table and the sorted lookup rebuilt from the stored records,
// case conversion and the ASCII start offset, size and style normalisation with its message,
// the dynamic font's character test, line spacing, font names and the class registration.
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Filters/Misc/Text/RichText.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// CountContaining looks for this text inside the logged entries, so the override tests count this
// message apart from anything else that is logged.
const char kOverride[] = "Font size and style overrides are only supported for dynamic fonts.";

// Size and style default to 0, which the lookups treat as the font's own size and plain style. A
// record built without them goes to the direct table when its index is within 0 to 255; giving
// either one sends it to the sorted lookup.
CharacterInfo Glyph(int index, float width, int size = 0, int style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.width = width;
    info.size = size;
    info.style = style;
    info.vert = Rectf(0, 0, width, 10);
    info.uv = Rectf(index / 256.0f, 0, 0.01f, 0.01f);
    return info;
}

TEST(FontTest, IsRegisteredAsItsOwnClass)
{
    TestFont font;
    // The number is written out instead of using ClassID(Font), so renumbering the class fails
    // here.
    EXPECT_EQ(font->GetClassID(), 128);
    EXPECT_EQ(font->GetClassName(), "Font");
    EXPECT_TRUE(font->IsDerivedFrom(ClassID(NamedObject)));
}

TEST(FontTest, ResetAndConstructorDefaults)
{
    InitializeEngineClassesOnce();
    Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    ASSERT_NE(font, nullptr);
    // The four fields get values that differ from their defaults, so the checks below pass only if
    // Reset really writes them. The remaining fields are left as construction made them.
    font->m_Kerning = 3;
    font->m_LineSpacing = 4;
    font->m_AsciiStartOffset = 5;
    font->m_ConvertCase = Font::kDynamicFont;
    font->Reset();
    EXPECT_EQ(font->m_Kerning, 1.0f);
    EXPECT_EQ(font->m_LineSpacing, 0.1f);
    EXPECT_EQ(font->m_AsciiStartOffset, 0);
    EXPECT_EQ(font->m_ConvertCase, 0);
    EXPECT_EQ(font->m_CharacterSpacing, 1);
    EXPECT_EQ(font->m_CharacterPadding, 0);
    EXPECT_EQ(font->m_PixelScale, 0.1f);
    EXPECT_EQ(font->m_FontSize, 0);
    // The direct table starts as 256 empty records.
    for (int i = 0; i < Font::kDirectTableSize; ++i)
    {
        // Index -1 marks an empty record. Its width of 0 is what a lookup of an absent character
        // returns.
        EXPECT_EQ(font->GetDirectEntry(i).index, -1);
        EXPECT_EQ(font->GetDirectEntry(i).width, 0.0f);
    }
    // The font is made by hand here, without TestFont, so the test must delete it. The checks
    // after the null test are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    DeleteObjectWithLabel(font);
}

// The fixture's records are stored with index -1: each takes its list position.
TEST(FontTest, StoredIndexMinusOneTakesItsListPosition)
{
    TestFont font;
    ASSERT_EQ(font->GetCharacterRects().size(), 95u);
    EXPECT_EQ(font->GetCharacterRects()[7].index, 7);
    // With the fixture's start offset of 32, list position 7 stands for character code 39, and 'A'
    // (65) is found at index 33.
    EXPECT_EQ(font->GetDirectEntry(7).width, TestGlyphAdvance(32 + 7));
    EXPECT_EQ(font->GetDirectEntry('A' - 32).uv, TestGlyphUV('A'));
    // Records with an explicit index keep it.
    font->GetCharacterRects().clear();
    font->GetCharacterRects().push_back(Glyph(-1, 3));
    font->GetCharacterRects().push_back(Glyph(40, 4));
    // The third record takes its position in the list, 2. It neither counts on from the explicit
    // 40 before it nor skips that record, which would give 41 or 1.
    font->GetCharacterRects().push_back(Glyph(-1, 5));
    // CacheRects writes the resolved positions back into the records and rebuilds both lookups
    // from the list.
    font->CacheRects();
    EXPECT_EQ(font->GetCharacterRects()[0].index, 0);
    EXPECT_EQ(font->GetCharacterRects()[1].index, 40);
    EXPECT_EQ(font->GetCharacterRects()[2].index, 2);
    // The old glyphs are gone from both lookups.
    EXPECT_EQ(font->GetDirectEntry('A' - 32).width, 0.0f);
    // Character 72 less the offset of 32 is index 40, the record that kept its explicit index. In
    // the same way character 34 below reaches index 2.
    EXPECT_EQ(font->GetCharacterWidth(32 + 40), 4.0f);
    EXPECT_EQ(font->GetCharacterWidth(32 + 2), 5.0f);
    EXPECT_EQ(font->GetCharacterWidth('A'), 0.0f);
}

TEST(FontTest, CharacterToIndexWithCaseConversionAndOffset)
{
    TestFont font;
    struct Case
    {
        const char* name;
        // 0 keeps the character, 1 maps to upper case, 2 maps to lower case, and -2 marks a
        // dynamic font, which converts nothing. Both conversions leave codes above 127 alone.
        int convertCase;
        int offset;
        uint16_t character;
        // The index is signed, because a code below the offset gives a negative result: 31 - 32 is
        // -1. The conversion comes first, so 'b' (98) becomes 'B' (66) and then 66 - 32 = 34.
        int index;
    } cases[] = {
        {"offset 32: 'A' is 33", 0, 32, 'A', 33},
        {"offset 32: 31 is -1", 0, 32, 31, -1},
        {"no conversion keeps 'a'", 0, 0, 'a', 'a'},
        {"upper case maps 'a' to 'A'", 1, 0, 'a', 'A'},
        {"upper case leaves 'A'", 1, 0, 'A', 'A'},
        {"upper case leaves codes above 127", 1, 0, 0xE9, 0xE9},
        {"upper case leaves '['", 1, 0, '{', '{'},
        {"lower case maps 'Z' to 'z'", 2, 0, 'Z', 'z'},
        {"lower case leaves 0xC9", 2, 0, 0xC9, 0xC9},
        {"conversion before the offset", 1, 32, 'b', 'B' - 32},
        {"dynamic fonts do not convert", -2, 0, 'a', 'a'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        font->m_ConvertCase = c.convertCase;
        font->m_AsciiStartOffset = c.offset;
        EXPECT_EQ(font->CharacterToIndex(c.character), c.index);
    }
}

TEST(FontTest, CodeBelowTheOffsetIsLookedUpAndNotFound)
{
    TestFont font;
    LogCapture log;
    // Index -1 is above 255 as unsigned: the sorted lookup, which does not have it.
    EXPECT_EQ(font->GetCharacterWidth(31), 0.0f);
    EXPECT_FALSE(font->HasCharacter(31));
    // The outputs start out non-zero and true, so the zeros and false below prove that the call
    // clears them even when the glyph is missing.
    Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
    bool flipped = true;
    font->GetCharacterRenderInfo(31, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0, 0, 0, 0));
    EXPECT_EQ(uv, Rectf(0, 0, 0, 0));
    EXPECT_FALSE(flipped);
    // A missing glyph is an ordinary result for all three queries, so nothing is logged.
    EXPECT_EQ(log.Count(), 0u);
}

TEST(FontTest, WidthIsScaledByKerning)
{
    TestFont font;
    font->m_Kerning = 1.5f;
    // The fixture gives 'a' an advance of 10 and 'W' an advance of 16, so a kerning of 1.5 makes
    // 15 and 24. Kerning works here as a factor on the advance, not as an added distance.
    EXPECT_EQ(font->GetCharacterWidth('a'), 15.0f);
    EXPECT_EQ(font->GetCharacterWidth('W'), 24.0f);
}

TEST(FontTest, StaticFontOverridesAreDroppedWithAnError)
{
    TestFont font;
    struct Case
    {
        const char* name;
        // The fixture's own size is 16. An override of 16 is normalised to 0 and passes silently,
        // while 20 or a non-zero style is dropped with the message. The glyph is then looked up as
        // if no override had been given.
        int size, style;
        bool message;
    } cases[] = {
        {"own size counts as default", 16, 0, false},
        {"default size", 0, 0, false},
        {"other size", 20, 0, true},
        {"bold", 0, Font::kStyleBold, true},
        {"own size, italic", 16, Font::kStyleItalic, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the messages of earlier cases out of the count.
        LogCapture log;
        EXPECT_EQ(font->GetCharacterWidth('a', c.size, c.style), 10.0f);
        EXPECT_TRUE(font->HasCharacterInTexture('a', c.size, c.style));
        Rectf vert, uv;
        bool flipped;
        font->GetCharacterRenderInfo('a', c.size, c.style, vert, uv, flipped);
        EXPECT_EQ(uv, TestGlyphUV('a'));
        // The width, texture and render-info queries above each normalise their own arguments, so
        // a rejected override is reported three times, once per call.
        EXPECT_EQ(log.CountContaining(kOverride), c.message ? 3u : 0u);
        if (c.message)
        {
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        }
    }
}

TEST(FontTest, SortedLookupKeepsStylesApartAndTheFirstOfEqualRecords)
{
    TestFont font;
    // The dynamic setting makes size and style part of the lookup. A static font would drop them
    // with an error, and the cases below could not tell the records apart.
    font->m_ConvertCase = Font::kDynamicFont;
    // Needed for the case that asks for size 16: it equals the font size, becomes 0 and so finds
    // the plain record.
    font->m_FontSize = 16;
    font->GetCharacterRects().clear();
    // Caching the cleared list empties both lookups, so the count of sorted records below covers
    // only the inserts that follow.
    font->CacheRects();
    // Index 65 would fit the direct table, but a non-zero style or size sends the record to the
    // sorted lookup.
    font->InsertCharacterInfo(Glyph('a' - 32, 7, 0, Font::kStyleBold));
    font->InsertCharacterInfo(Glyph('a' - 32, 8, 0, Font::kStyleItalic));
    font->InsertCharacterInfo(Glyph('a' - 32, 9, 24, 0));
    font->InsertCharacterInfo(Glyph('a' - 32, 99, 0, Font::kStyleBold)); // equal: the first stays
    font->InsertCharacterInfo(Glyph(300, 11));                            // above 255: sorted
    font->InsertCharacterInfo(Glyph('a' - 32, 6));                        // direct table
    // Of the six inserts, one equals an earlier record and is dropped and one goes to the direct
    // table, which leaves four.
    ASSERT_EQ(font->GetSortedLookup().size(), 4u);
    // A strict less-than between neighbours proves both the order and that no two records are
    // equal. The sorted lookup depends on this order.
    for (size_t i = 1; i < font->GetSortedLookup().size(); ++i)
        EXPECT_TRUE(FontCharacterLess()(font->GetSortedLookup()[i - 1], font->GetSortedLookup()[i]));

    struct Case
    {
        const char* name;
        uint16_t character;
        // Size and style must both match. Size 24 in bold finds nothing, although size 24 plain
        // and default-size bold both exist.
        int size, style;
        float width;
    } cases[] = {
        {"plain from the direct table", 'a', 0, 0, 6},
        {"font size counts as default", 'a', 16, 0, 6},
        {"bold", 'a', 0, Font::kStyleBold, 7},
        {"italic", 'a', 0, Font::kStyleItalic, 8},
        {"size 24", 'a', 24, 0, 9},
        {"size 24 bold is absent", 'a', 24, Font::kStyleBold, 0},
        {"index above 255", 332, 0, 0, 11},
        {"absent direct entry", 'b', 0, 0, 0},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font->GetCharacterWidth(c.character, c.size, c.style), c.width);
        // An expected width of 0 doubles as the mark for an absent glyph. This works because each
        // inserted record has a non-zero width.
        EXPECT_EQ(font->HasCharacterInTexture(c.character, c.size, c.style), c.width != 0);
    }
    EXPECT_EQ(log.Count(), 0u) << "a dynamic font takes overrides silently";
}

TEST(FontTest, HitsStampTheFrameCounter)
{
    TestFont font;
    // The counter is static and shared by all fonts, so it is put back at the end. The checks
    // between are EXPECTs, so a failure does not skip the restore.
    const int saved = Font::s_FrameCounter;
    Font::s_FrameCounter = 41;
    EXPECT_TRUE(font->HasCharacterInTexture('q'));
    EXPECT_EQ(font->GetDirectEntry('q' - 32).lastUsedFrame, 41);
    // The stamp goes to the glyph that was hit, not to its neighbours in the table.
    EXPECT_EQ(font->GetDirectEntry('r' - 32).lastUsedFrame, 0);
    Font::s_FrameCounter = saved;
}

TEST(FontTest, DynamicFontHasEveryCodeFrom32)
{
    TestFont font;
    font->m_ConvertCase = Font::kDynamicFont;
    font->GetCharacterRects().clear();
    font->CacheRects();
    // With both lookups empty, a dynamic font answers HasCharacter from the code alone: 32 and
    // above is true, below is false.
    EXPECT_TRUE(font->HasCharacter(32));
    EXPECT_TRUE(font->HasCharacter(0x4E00));
    EXPECT_FALSE(font->HasCharacter(31));
    EXPECT_FALSE(font->HasCharacter(9));
    // The texture query looks for a real record, so it is false for the same code that
    // HasCharacter accepted above.
    EXPECT_FALSE(font->HasCharacterInTexture(0x4E00));
}

TEST(FontTest, LineSpacingScalesOnlyWithBothSizes)
{
    TestFont font;
    font->m_LineSpacing = 20;
    font->m_FontSize = 16;
    EXPECT_EQ(font->GetLineSpacing(0), 20.0f);
    // The result is the line spacing times the requested size over the font size: 20 * 32 / 16 =
    // 40, and 20 * 8 / 16 = 10. A requested size of 0 returns the stored spacing unchanged.
    EXPECT_EQ(font->GetLineSpacing(32), 40.0f);
    EXPECT_EQ(font->GetLineSpacing(8), 10.0f);
    font->m_FontSize = 0;
    // A font size of 0 has no ratio to scale by, so the stored spacing is returned and nothing is
    // divided by zero.
    EXPECT_EQ(font->GetLineSpacing(32), 20.0f);
}

TEST(FontTest, FontNamesOnlyForDynamicFonts)
{
    TestFont font;
    Font::FontNames names;
    names.push_back(Font::FontString("Helvetica"));
    {
        LogCapture log;
        font->SetFontNames(names);
        EXPECT_EQ(log.CountContaining("Font.names can only be set for dynamic fonts."), 1u);
        // The refused call leaves the list as it was, here empty.
        EXPECT_TRUE(font->GetFontNames().empty());
    }
    font->m_ConvertCase = Font::kDynamicFont;
    LogCapture log;
    font->SetFontNames(names);
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(font->GetFontNames()[0], "Helvetica");
    EXPECT_EQ(log.Count(), 0u);
}

TEST(FontTest, DynamicFontLoadedWithoutNamesUsesArial)
{
    TestFont font;
    font->m_ConvertCase = Font::kDynamicFont;
    LogCapture log;
    // The name list is still empty here, so the load reports it once and puts in the fallback
    // name.
    font->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(log.CountContaining("Font does not contain font names!"), 1u);
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(font->GetFontNames()[0], "Arial");
    // A second load keeps the name and says nothing.
    log.Clear();
    font->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(font->GetFontNames().size(), 1u);

    // A static font needs no names.
    TestFont plain;
    LogCapture quiet;
    plain->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(quiet.Count(), 0u);
}

TEST(FontTest, CacheFontForTextOnAStaticFont)
{
    TestFont font;
    const std::vector<uint16_t> text = {'a', 'b', 0x4E00};
    std::vector<TextFormatChange> none;
    // The code 0x4E00 is outside the fixture's 95 records, yet the call succeeds, and the count
    // below shows that it adds no record.
    EXPECT_TRUE(font->CacheFontForText(text.data(), 3, 0, 0, none)) << "a static font has every glyph it has";
    EXPECT_EQ(font->GetCharacterRects().size(), 95u);
}
} // namespace

namespace
{
// A stored ASCII start offset far from the character codes gives indices that are not found
// (the subtraction wraps instead of overflowing).
TEST(FontTest, ExtremeStoredOffsetFindsNoGlyph)
{
    TestFont font;
    // '#' is 35. The first offset gives 35 + 2147483616, which wraps to -2147483645; the second
    // gives -2147483612. Both are negative, so they miss the direct table and the sorted lookup
    // alike.
    for (int offset : {std::numeric_limits<int>::min() + 32, std::numeric_limits<int>::max()})
    {
        SCOPED_TRACE(offset);
        font->m_AsciiStartOffset = offset;
        // The expected value is computed in uint32_t, where wrapping is defined. With the first
        // offset the same subtraction in int would overflow, which is undefined in C++.
        EXPECT_EQ(font->CharacterToIndex('#'), static_cast<int>(static_cast<uint32_t>('#') - static_cast<uint32_t>(offset)));
        EXPECT_EQ(font->GetCharacterWidth('#'), 0.0f);
    }
}
} // namespace
