// FreeType faces of dynamic fonts on the DejaVu fonts: the font's own faces, the face lookup
// order (names with " Bold" and " Italic", the plain-style retry, fallback fonts, system fonts,
// the default fallback families), synthesised styles, rendering modes, the glyph outputs against
// bare FreeType, and the start-up of FreeType.
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"

#include "tests/Runtime/Filters/Misc/FreeTypeTestFonts.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
const char kSans[] = "DejaVuSans.ttf";
const char kSansBold[] = "DejaVuSans-Bold.ttf";
const char kSansBoldOblique[] = "DejaVuSans-BoldOblique.ttf";
const uint16_t kNoDejaVuGlyph = 0x4E00; // a CJK ideograph: no DejaVu face maps it

Font::FontNames Names(std::initializer_list<const char*> names)
{
    Font::FontNames list;
    for (const char* name : names)
        list.push_back(Font::FontString(name));
    return list;
}

std::set<std::pair<std::string, int>> CacheKeys(Font& font)
{
    std::set<std::pair<std::string, int>> keys;
    for (const auto& entry : font.GetFaceCache().GetFaces())
        keys.emplace(std::string(entry.first.family.c_str()), entry.first.style);
    return keys;
}

FT_Face CachedFace(Font& font, const char* family, int style)
{
    FT_Face face = reinterpret_cast<FT_Face>(1);
    EXPECT_TRUE(font.GetFaceCache().Find(FontFaceKey(family, style), face)) << family << " " << style;
    return face;
}

TEST(FontRenderingModeTest, LoadFlagsOfEachMode)
{
    struct Case { const char* name; int mode; int32_t flags; bool logs; };
    const Case cases[] = {
        {"0 no hinting", 0, FT_LOAD_NO_HINTING, false},
        {"1 FreeType's default", 1, FT_LOAD_DEFAULT, false},
        {"2 monochrome", 2, FT_LOAD_TARGET_MONO, false},
        {"3 no hinting", 3, FT_LOAD_NO_HINTING, false},
        {"4 unknown", 4, FT_LOAD_NO_HINTING, true},
        {"-1 unknown", -1, FT_LOAD_NO_HINTING, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(FontRenderingModeToLoadFlags(c.mode), c.flags);
        EXPECT_EQ(log.CountContaining("Unknown font rendering mode."), c.logs ? 1u : 0u);
    }
}

TEST(FontStyleTest, FreeTypeStyleFlagsSwapIntoEngineBits)
{
    EXPECT_EQ(EngineStyleFromFreeTypeStyle(0), 0);
    EXPECT_EQ(EngineStyleFromFreeTypeStyle(FT_STYLE_FLAG_ITALIC), Font::kStyleItalic);
    EXPECT_EQ(EngineStyleFromFreeTypeStyle(FT_STYLE_FLAG_BOLD), Font::kStyleBold);
    EXPECT_EQ(EngineStyleFromFreeTypeStyle(FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC), 3);
}

TEST(FontFaceKeyTest, OrdersByNameBytesThenStyle)
{
    EXPECT_TRUE(FontFaceKey("Arial", 3) < FontFaceKey("Arial Bold", 0));
    EXPECT_TRUE(FontFaceKey("Arial", 0) < FontFaceKey("Arial", 1));
    EXPECT_TRUE(FontFaceKey("Zapf", 0) < FontFaceKey("a", 0)); // byte-wise: upper case first
    EXPECT_FALSE(FontFaceKey("Arial", 1) < FontFaceKey("Arial", 1));
}

// ---- The font's own faces ---------------------------------------------------------------------

TEST(FontLoadFacesTest, PlainFilePutsFamilyFirstAndCachesOneFace)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    EXPECT_EQ(font->GetFontNames(), Names({"DejaVu Sans", "Arial"}));
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{"DejaVu Sans", 0}}));
    EXPECT_NE(CachedFace(*font, "DejaVu Sans", 0), nullptr);
}

TEST(FontLoadFacesTest, FamilyAlreadyFirstIsNotAddedAgain)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"DejaVu Sans", "Arial"}));
    EXPECT_EQ(font->GetFontNames(), Names({"DejaVu Sans", "Arial"}));
}

TEST(FontLoadFacesTest, StyledFileIsCachedUnderItsStyleAndPlainToo)
{
    struct Case { const char* file; int style; };
    for (const Case& c : {Case{kSansBold, Font::kStyleBold}, Case{kSansBoldOblique, Font::kStyleBold | Font::kStyleItalic}})
    {
        SCOPED_TRACE(c.file);
        TestDynamicFont font(ReadFontFile(DejaVuPath(c.file)), Names({"Arial"}));
        EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{"DejaVu Sans", 0}, {"DejaVu Sans", c.style}}));
        FT_Face styled = CachedFace(*font, "DejaVu Sans", c.style);
        FT_Face plain = CachedFace(*font, "DejaVu Sans", 0);
        ASSERT_NE(styled, nullptr);
        ASSERT_NE(plain, nullptr);
        // Two faces on the same bytes: each is closed once when the font goes.
        EXPECT_NE(styled, plain);
        EXPECT_EQ(EngineStyleFromFreeTypeStyle(plain->style_flags), c.style);
    }
}

TEST(FontLoadFacesTest, BytesThatAreNoFontLogAndLeaveNoFace)
{
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    LogCapture log;
    TestDynamicFont font(garbage, Names({"Arial"}));
    EXPECT_EQ(log.CountContaining("Failed to load font from memory"), 1u);
    EXPECT_TRUE(font->GetFaceCache().IsEmpty());
    EXPECT_EQ(font->GetFontNames(), Names({"Arial"}));
}

TEST(FontLoadFacesTest, NoFontDataOpensNothing)
{
    LogCapture log;
    TestDynamicFont font({}, Names({"Arial"}));
    EXPECT_TRUE(font->GetFaceCache().IsEmpty());
    EXPECT_FALSE(log.Contains("Failed to load font from memory"));
}

// A second load (the font read again) first closes the faces on the old bytes, which the new
// read has replaced; the font's glyphs then come from the new file.
TEST(FontLoadFacesTest, LoadingAgainClosesTheFacesOnTheOldBytes)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    const std::vector<uint8_t> bold = ReadFontFile(DejaVuPath(kSansBold));
    font->GetFontData().assign(bold.begin(), bold.end());
    font->GetFontData().shrink_to_fit();
    font->LoadFaces();
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{"DejaVu Sans", 0}, {"DejaVu Sans", 1}}));
    const RenderedGlyph glyph = RenderWith(*font, 'A', 16, 0);
    const RenderedGlyph oracle = RenderWithFreeType(DejaVuPath(kSansBold), 'A', 16, FT_LOAD_NO_HINTING);
    ASSERT_TRUE(glyph.rendered);
    EXPECT_EQ(glyph.pixels, oracle.pixels);
}

// ---- Glyphs -----------------------------------------------------------------------------------

TEST(FontRenderGlyphTest, CapitalAAt16PixelsMatchesFreeTypeAndHasInk)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    font->m_Ascent = 12;
    const RenderedGlyph glyph = RenderWith(*font, 'A', 16, 0);
    const RenderedGlyph oracle = RenderWithFreeType(DejaVuPath(kSans), 'A', 16, FT_LOAD_NO_HINTING, 12);
    ASSERT_TRUE(glyph.rendered);
    ASSERT_TRUE(oracle.rendered);
    EXPECT_EQ(glyph.width, oracle.width);
    EXPECT_EQ(glyph.height, oracle.height);
    EXPECT_GE(glyph.pitch, glyph.width);
    EXPECT_EQ(glyph.vert, oracle.vert);
    EXPECT_EQ(glyph.vert.height, -static_cast<float>(glyph.height));
    EXPECT_EQ(glyph.pixels, oracle.pixels);
    EXPECT_EQ(glyph.advance, std::floor(oracle.advance + 0.5f));
    // An 'A' about 11 pixels high: ink where the strokes meet the bar, none in the top corners.
    EXPECT_GE(glyph.height, 10);
    EXPECT_GT(glyph.Coverage(glyph.width / 2, glyph.height * 2 / 3), 0);
    EXPECT_EQ(glyph.Coverage(0, 0), 0);
    EXPECT_EQ(glyph.Coverage(glyph.width - 1, 0), 0);
}

TEST(FontRenderGlyphTest, AdvanceIsRoundedToWholePixels)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    int fractional = 0;
    for (int size : {9, 11, 13, 17, 23})
        for (uint16_t c : {'a', 'm', 'W', '1', '.'})
        {
            SCOPED_TRACE(testing::Message() << size << " " << char(c));
            const RenderedGlyph glyph = RenderWith(*font, c, size, 0);
            const RenderedGlyph oracle = RenderWithFreeType(DejaVuPath(kSans), c, size, FT_LOAD_NO_HINTING);
            ASSERT_TRUE(glyph.rendered);
            EXPECT_EQ(glyph.advance, std::floor(oracle.advance + 0.5f));
            if (oracle.advance != std::floor(oracle.advance))
                ++fractional;
        }
    // The sizes were chosen so that unhinted advances have fractions to round.
    EXPECT_GT(fractional, 0);
}

TEST(FontRenderGlyphTest, SizeZeroIsTheFontsOwnSize)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}), 21);
    const RenderedGlyph own = RenderWith(*font, 'g', 0, 0);
    const RenderedGlyph explicitSize = RenderWith(*font, 'g', 21, 0);
    ASSERT_TRUE(own.rendered);
    EXPECT_EQ(own.pixels, explicitSize.pixels);
    EXPECT_EQ(own.vert, explicitSize.vert);
    EXPECT_NE(own.pixels, RenderWith(*font, 'g', 16, 0).pixels);
}

TEST(FontRenderGlyphTest, MonochromeModeGivesOnlyNoneOrFullCoverage)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    for (int mode : {0, 2})
    {
        font->m_FontRenderingMode = mode;
        std::set<int> levels;
        for (uint16_t c : {'A', 'g', '@', 'S'})
        {
            const RenderedGlyph glyph = RenderWith(*font, c, 16, 0);
            ASSERT_TRUE(glyph.rendered);
            levels.insert(glyph.pixels.begin(), glyph.pixels.end());
        }
        SCOPED_TRACE(mode);
        if (mode == 2)
            EXPECT_EQ(levels, (std::set<int>{0, 255}));
        else
            EXPECT_GT(levels.size(), 2u);
    }
}

TEST(FontRenderGlyphTest, BoldIsSynthesisedOnlyForNonBoldFaces)
{
    TestDynamicFont regular(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    TestDynamicFont bold(ReadFontFile(DejaVuPath(kSansBold)), Names({"Arial"}));
    const RenderedGlyph plain = RenderWith(*regular, 'H', 32, 0);
    const RenderedGlyph widened = RenderWith(*regular, 'H', 32, Font::kStyleBold);
    ASSERT_TRUE(plain.rendered);
    ASSERT_TRUE(widened.rendered);
    // 1.25 times as wide (the outline, give or take a pixel of anti-aliasing).
    EXPECT_NEAR(widened.width, plain.width * 1.25, 1.5);
    EXPECT_EQ(widened.height, plain.height);
    EXPECT_GT(widened.TotalCoverage(), plain.TotalCoverage());

    // A bold face asked for bold renders unscaled: exactly FreeType's own glyph.
    const RenderedGlyph boldFace = RenderWith(*bold, 'H', 32, Font::kStyleBold);
    const RenderedGlyph oracle = RenderWithFreeType(DejaVuPath(kSansBold), 'H', 32, FT_LOAD_NO_HINTING);
    EXPECT_EQ(boldFace.pixels, oracle.pixels);
    EXPECT_EQ(boldFace.width, oracle.width);
    // And a real bold glyph has more ink than the regular one.
    EXPECT_GT(boldFace.TotalCoverage(), plain.TotalCoverage());
}

TEST(FontRenderGlyphTest, ItalicIsSynthesisedOnlyForUprightFaces)
{
    TestDynamicFont regular(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    TestDynamicFont oblique(ReadFontFile(DejaVuPath(kSansBoldOblique)), Names({"Arial"}));
    const RenderedGlyph upright = RenderWith(*regular, 'l', 32, 0);
    const RenderedGlyph sheared = RenderWith(*regular, 'l', 32, Font::kStyleItalic);
    ASSERT_TRUE(sheared.rendered);
    // The shear moves the top a quarter of the height to the right.
    EXPECT_GT(sheared.width, upright.width + upright.height / 5);
    EXPECT_EQ(sheared.height, upright.height);
    const RenderedGlyph obliqueFace = RenderWith(*oblique, 'l', 32, Font::kStyleBold | Font::kStyleItalic);
    EXPECT_EQ(obliqueFace.pixels, RenderWithFreeType(DejaVuPath(kSansBoldOblique), 'l', 32, FT_LOAD_NO_HINTING).pixels);
}

TEST(FontRenderGlyphTest, SpaceHasAnAdvanceButNoPixels)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    RenderedGlyph glyph = RenderWith(*font, ' ', 16, 0);
    EXPECT_FALSE(glyph.rendered);
    EXPECT_EQ(glyph.width * glyph.height, 0);
    EXPECT_EQ(glyph.advance, std::floor(RenderWithFreeType(DejaVuPath(kSans), ' ', 16, FT_LOAD_NO_HINTING).advance + 0.5f));
    EXPECT_GT(glyph.advance, 0);
}

TEST(FontRenderGlyphTest, ControlCharactersAndUnmappedCharactersAreNotRendered)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    for (uint16_t c : {uint16_t(0), uint16_t('\t'), uint16_t('\n'), uint16_t('\r'), uint16_t(31), kNoDejaVuGlyph})
    {
        SCOPED_TRACE(c);
        const RenderedGlyph glyph = RenderWith(*font, c, 16, 0);
        EXPECT_FALSE(glyph.rendered);
        // Outputs are written only for a glyph that was found.
        EXPECT_EQ(glyph.width, -1);
        EXPECT_EQ(glyph.advance, -1);
    }
}

// Sizes come from scripts and styles: one that no glyph texture can hold is refused before
// FreeType would make its bitmap (a 100,000-pixel glyph would need about 10 GB).
TEST(FontRenderGlyphTest, SizesOutsideTheGlyphTextureAreNotRendered)
{
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    for (int size : {-16, 4097, 100000})
    {
        SCOPED_TRACE(size);
        const RenderedGlyph glyph = RenderWith(*font, 'A', size, 0);
        EXPECT_FALSE(glyph.rendered);
        EXPECT_EQ(glyph.width, -1);
    }
    EXPECT_TRUE(RenderWith(*font, 'A', 300, 0).rendered);
    // A font without a size of its own, asked for its own size.
    font->m_FontSize = 0;
    EXPECT_FALSE(RenderWith(*font, 'A', 0, 0).rendered);
}

// ---- Face lookup ------------------------------------------------------------------------------

TEST(FontFaceLookupTest, BoldInTheNameIsCutOutAndThePlainFaceTriedNext)
{
    // The name's " Bold" chooses the face; the style asked for (plain here) decides what is
    // synthesised, so each face renders as it is.
    struct Case { const char* name; SystemFontRegistry registry; std::set<std::pair<std::string, int>> cached; const char* rendered; };
    const Case cases[] = {
        // (Helvetica, 1) is a system font: found first.
        {"bold face registered", {{FontFaceKey("Helvetica", 1), FontAt(DejaVuPath(kSansBold))}, {FontFaceKey("Helvetica", 0), FontAt(DejaVuPath(kSans))}},
         {{"Helvetica", 1}}, kSansBold},
        // Only (Helvetica, 0): the plain-style retry finds it.
        {"plain face only", {{FontFaceKey("Helvetica", 0), FontAt(DejaVuPath(kSans))}}, {{"Helvetica", 0}}, kSans},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedSystemFontRegistry registry(c.registry);
        TestDynamicFont font({}, Names({"Helvetica Bold"}));
        const RenderedGlyph glyph = RenderWith(*font, 'E', 24, 0);
        ASSERT_TRUE(glyph.rendered);
        EXPECT_EQ(CacheKeys(*font), c.cached);
        EXPECT_EQ(glyph.pixels, RenderWithFreeType(DejaVuPath(c.rendered), 'E', 24, FT_LOAD_NO_HINTING).pixels);
    }
}

TEST(FontFaceLookupTest, PlainFaceFoundForABoldRequestIsWidened)
{
    ScopedSystemFontRegistry registry({{FontFaceKey("Helvetica", 0), FontAt(DejaVuPath(kSans))}});
    TestDynamicFont font({}, Names({"Helvetica"}));
    const RenderedGlyph glyph = RenderWith(*font, 'E', 24, Font::kStyleBold);
    ASSERT_TRUE(glyph.rendered);
    EXPECT_NEAR(glyph.width, RenderWithFreeType(DejaVuPath(kSans), 'E', 24, FT_LOAD_NO_HINTING).width * 1.25, 1.5);
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{"Helvetica", 0}}));
}

TEST(FontFaceLookupTest, ItalicInTheNameAfterBold)
{
    ScopedSystemFontRegistry registry({{FontFaceKey("Sans", 3), FontAt(DejaVuPath(kSansBoldOblique))}});
    TestDynamicFont font({}, Names({"Sans Bold Italic"}));
    ASSERT_TRUE(RenderWith(*font, 'x', 16, 0).rendered);
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{"Sans", 3}}));
}

TEST(FontFaceLookupTest, NamesAreTriedInOrderThenTheDefaultFallbackFamilies)
{
    // No face maps the character: every name in both styles, then every fallback family, is
    // asked; the registered ones are opened into the font's cache.
    ScopedSystemFontRegistry registry({
        {FontFaceKey("First", 1), FontAt(DejaVuPath(kSansBold))},
        {FontFaceKey("First", 0), FontAt(DejaVuPath(kSans))},
        {FontFaceKey("Second", 0), FontAt(DejaVuPath(kSans))},
        {FontFaceKey("Arial", 1), FontAt(DejaVuPath(kSansBold))},
        {FontFaceKey(".LastResort", 0), FontAt(DejaVuPath(kSans))},
        {FontFaceKey("LastResort", 1), FontAt(DejaVuPath(kSansBold))},
        {FontFaceKey("Unasked", 0), FontAt(DejaVuPath(kSans))},
    });
    TestDynamicFont font({}, Names({"First", "Second"}));
    EXPECT_FALSE(RenderWith(*font, kNoDejaVuGlyph, 16, Font::kStyleBold).rendered);
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{
                                    {"First", 1}, {"First", 0}, {"Second", 0}, {"Arial", 1}, {".LastResort", 0}, {"LastResort", 1}}));

    // A character the first fallback family has is taken from it.
    TestDynamicFont other({}, Names({"Missing"}));
    ASSERT_TRUE(RenderWith(*other, 'a', 16, Font::kStyleBold).rendered);
    EXPECT_EQ(CacheKeys(*other), (std::set<std::pair<std::string, int>>{{"Arial", 1}}));
}

TEST(FontFaceLookupTest, DotLastResortIsTriedBeforeLastResort)
{
    ScopedSystemFontRegistry registry({
        {FontFaceKey(".LastResort", 0), FontAt(DejaVuPath(kSans))},
        {FontFaceKey("LastResort", 0), FontAt(DejaVuPath(kSansBold))},
    });
    TestDynamicFont font({}, Names({"Missing"}));
    const RenderedGlyph glyph = RenderWith(*font, 'k', 16, 0);
    EXPECT_EQ(glyph.pixels, RenderWithFreeType(DejaVuPath(kSans), 'k', 16, FT_LOAD_NO_HINTING).pixels);
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{".LastResort", 0}}));
}

TEST(FontFaceLookupTest, FallbackFontsLendTheirOpenFaces)
{
    ScopedSystemFontRegistry registry({});
    TestDynamicFont lender(ReadFontFile(DejaVuPath(kSansBold)), Names({"Arial"}));
    TestDynamicFont font({}, Names({"DejaVu Sans"}));
    font->GetFallbackFonts().push_back(PPtr<Font>());          // empty: skipped
    font->GetFallbackFonts().push_back(PPtr<Font>(lender.Get()));
    const RenderedGlyph glyph = RenderWith(*font, 'Q', 20, Font::kStyleBold);
    ASSERT_TRUE(glyph.rendered);
    EXPECT_EQ(glyph.pixels, RenderWithFreeType(DejaVuPath(kSansBold), 'Q', 20, FT_LOAD_NO_HINTING).pixels);
    // The face stays the lender's; the borrower opens nothing.
    EXPECT_TRUE(font->GetFaceCache().IsEmpty());
}

TEST(FontFaceLookupTest, OwnFaceComesBeforeSystemFonts)
{
    ScopedSystemFontRegistry registry({{FontFaceKey("DejaVu Sans", 0), FontAt(DejaVuPath(kSansBold))}});
    TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
    EXPECT_EQ(RenderWith(*font, 'R', 16, 0).pixels, RenderWithFreeType(DejaVuPath(kSans), 'R', 16, FT_LOAD_NO_HINTING).pixels);
}

TEST(FontFaceLookupTest, SystemFileThatDoesNotOpenIsNotTriedAgain)
{
    const std::string broken = FontFixturePath("registry/ArialBold.ttf");
    ScopedSystemFontRegistry registry({{FontFaceKey("Broken", 0), FontAt(broken)}});
    TestDynamicFont font({}, Names({"Broken"}));
    EXPECT_FALSE(RenderWith(*font, 'a', 16, 0).rendered);
    EXPECT_EQ(CacheKeys(*font), (std::set<std::pair<std::string, int>>{{"Broken", 0}}));
    EXPECT_EQ(CachedFace(*font, "Broken", 0), nullptr);

    // The registry now points at a good file, but the empty entry answers: nothing is opened.
    SetSystemFontRegistry({{FontFaceKey("Broken", 0), FontAt(DejaVuPath(kSans))}});
    EXPECT_FALSE(RenderWith(*font, 'a', 16, 0).rendered);
    EXPECT_EQ(CachedFace(*font, "Broken", 0), nullptr);
    // A font of its own opens it.
    TestDynamicFont fresh({}, Names({"Broken"}));
    EXPECT_TRUE(RenderWith(*fresh, 'a', 16, 0).rendered);
}

TEST(FontFaceLookupTest, SystemFaceOfACollectionIsOpenedAtItsIndex)
{
    const std::string collection = FontFixturePath("registry/ThreeFaces.ttc");
    ScopedSystemFontRegistry registry({{FontFaceKey("Serif", 1), FontAt(collection, 1)}});
    TestDynamicFont font({}, Names({"Serif Bold"}));
    ASSERT_TRUE(RenderWith(*font, 'a', 16, 0).rendered);
    FT_Face face = CachedFace(*font, "Serif", 1);
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "DejaVu Serif");
    EXPECT_EQ(face->face_index, 1);
}

// ---- FreeType start-up ------------------------------------------------------------------------

int FailingFreeTypeInit(FT_LibraryRec_** library)
{
    *library = nullptr;
    return FT_Err_Out_Of_Memory;
}

TEST(FontSystemTest, StartsFreeTypeAndBuildsTheRegistryEvenWhenFreeTypeFails)
{
    InitializeEngineClassesOnce();
    ASSERT_TRUE(IsFreeTypeInitialized());
    const SystemFontRegistry saved = GetSystemFontRegistry();
    SetSystemFontFolder(FontFixturePath("registry"));
    CleanupFontSystem();
    EXPECT_FALSE(IsFreeTypeInitialized());

    SetFreeTypeInitFunction(&FailingFreeTypeInit);
    {
        LogCapture log;
        InitializeFontSystem();
        EXPECT_EQ(log.CountContaining("Could not initialize FreeType"), 1u);
    }
    EXPECT_FALSE(IsFreeTypeInitialized());
    // The known-file table still registers its file; the files FreeType would open do not.
    EXPECT_EQ(GetSystemFontRegistry().size(), 1u);
    EXPECT_EQ(GetSystemFontRegistry().count(FontFaceKey("Arial", 1)), 1u);
    {
        // Without FreeType a font has no face of its own: its glyphs are empty.
        LogCapture log;
        TestDynamicFont font(ReadFontFile(DejaVuPath(kSans)), Names({"Arial"}));
        EXPECT_TRUE(log.Contains("Failed to load font from memory"));
        EXPECT_FALSE(RenderWith(*font, 'a', 16, 0).rendered);
    }
    CleanupFontSystem();

    SetFreeTypeInitFunction(nullptr);
    {
        LogCapture log;
        InitializeFontSystem();
        EXPECT_FALSE(log.Contains("Could not initialize FreeType"));
    }
    EXPECT_TRUE(IsFreeTypeInitialized());
    // With FreeType the collection's three faces and the suffix-less file register as well.
    EXPECT_EQ(GetSystemFontRegistry().size(), 5u);
    SetSystemFontFolder("");
    SetSystemFontRegistry(saved);
}
}
