// The system font registry on font folders written at build time (MakeFontFixtures.py): files
// known by name registered without being opened, every face of a collection, the case-sensitive
// suffix test, the "Regular" replacement rule; the known-file table and the fallback families.
#include "Runtime/Filters/Misc/SystemFontRegistry.h"

#include "tests/Runtime/Filters/Misc/FreeTypeTestFonts.h"

#include <gtest/gtest.h>

namespace
{
// Builds the registry from small fixture folders and compares what comes out. A folder list goes
// into BuildSystemFontRegistry, which fills a map from family name and style to a file path and
// face index, and ExpectRegistry checks that map against a list of expected rows. The later tests
// go a step lower: GetFaceInfo names one face of one file, and LookupKnownSystemFont reads the
// table by bare file name.
struct Registered
{
    const char* family;
    // Bold is 1 here but 2 in FreeType's style flags: the table gives ArialBold the flag 2, and it
    // is registered under 1.
    int style;
    std::string path;
    int faceIndex;
};

void ExpectRegistry(const SystemFontRegistry& registry, const std::vector<Registered>& expected)
{
    // Together with a hit for each row below, equal sizes rule out stray entries in the registry.
    EXPECT_EQ(registry.size(), expected.size());
    for (const Registered& entry : expected)
    {
        SCOPED_TRACE(testing::Message() << entry.family << " " << entry.style);
        const auto it = registry.find(FontFaceKey(entry.family, entry.style));
        // A miss has to stop here, since reading through end() is undefined. The assertion leaves
        // just this helper; the calling test goes on.
        ASSERT_NE(it, registry.end());
        EXPECT_EQ(it->second.path, entry.path);
        EXPECT_EQ(it->second.faceIndex, entry.faceIndex);
    }
}

TEST(SystemFontRegistryTest, ListsFontFilesBySuffixCaseSensitively)
{
    std::vector<std::string> paths;
    // The missing folder adds nothing and does not end the listing. CondensedBoldttf is expected
    // although it has no dot, so the test is on the closing letters, not on a real extension.
    ListFontFiles({FontFixturePath("registry"), FontFixturePath("no such folder")}, paths);
    // Sorted as listed; Upper.TTF and notes.txt are not font files by their suffix.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         FontFixturePath("registry/ArialBold.ttf"),
                         FontFixturePath("registry/CondensedBoldttf"),
                         FontFixturePath("registry/ThreeFaces.ttc"),
                     }));
}

TEST(SystemFontRegistryTest, TheDeviceFolderIsAbsentOnThisHost)
{
    // Starts non-empty so that the check below also shows the list being cleared and not appended
    // to.
    std::vector<std::string> paths{"left over"};
    ListSystemFontFiles(paths);
    EXPECT_TRUE(paths.empty());
}

TEST(SystemFontRegistryTest, RegistersKnownFilesUnopenedAndEveryFaceOfOtherFiles)
{
    InitializeEngineClassesOnce();
    SystemFontRegistry registry;
    BuildSystemFontRegistry(registry, {FontFixturePath("registry")});
    const std::string collection = FontFixturePath("registry/ThreeFaces.ttc");
    ExpectRegistry(registry, {
        // ArialBold.ttf holds no font at all: the table answers for its name.
        {"Arial", 1, FontFixturePath("registry/ArialBold.ttf"), 0},
        {"DejaVu Sans", 0, collection, 0},
        {"DejaVu Serif", 1, collection, 1},
        {"DejaVu Sans Mono", 2, collection, 2},
        // FreeType names the condensed face by its typographic family, style "Condensed Bold".
        {"DejaVu Sans", 1, FontFixturePath("registry/CondensedBoldttf"), 0},
    });
}

// The leading digit fixes a file's place in the sorted listing. In regular-wins the file numbered
// 2 ends up holding the key; in first-kept the file numbered 1 does.
TEST(SystemFontRegistryTest, ASecondFileReplacesTheFirstOnlyWhenItsStyleNameIsCanonical)
{
    InitializeEngineClassesOnce();
    struct Case { const char* folder; const char* kept; };
    const Case cases[] = {
        {"regular-wins", "regular-wins/2-Regular.ttf"},
        {"first-kept", "first-kept/1-Light.ttf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        SystemFontRegistry registry;
        BuildSystemFontRegistry(registry, {FontFixturePath(c.folder)});
        ExpectRegistry(registry, {{"Helvetica Neue", 0, FontFixturePath(c.kept), 0}});
    }
    // The same file listed twice (two folders naming it) is not a clash: the entry stays.
    SystemFontRegistry registry;
    BuildSystemFontRegistry(registry, {FontFixturePath("first-kept"), FontFixturePath("first-kept")});
    ExpectRegistry(registry, {{"Helvetica Neue", 0, FontFixturePath("first-kept/1-Light.ttf"), 0}});
}

TEST(SystemFontRegistryTest, FaceInfoFromTheTableOrFromTheFile)
{
    InitializeEngineClassesOnce();
    std::string family, styleName;
    long styleFlags = -1, faceFlags = -1;
    int faceIndex = 0;
    // Nothing has to exist at this path: the file name alone, without folder and suffix, finds the
    // table row.
    ASSERT_TRUE(GetFaceInfo("/anywhere/TimesNewRomanBoldItalic.ttf", faceIndex, family, styleName, styleFlags, faceFlags));
    EXPECT_EQ(family, "Times New Roman");
    EXPECT_EQ(styleName, "Bold Italic");
    EXPECT_EQ(styleFlags, 3);
    EXPECT_EQ(faceFlags & FT_FACE_FLAG_SCALABLE, FT_FACE_FLAG_SCALABLE);
    EXPECT_EQ(faceIndex, 0);

    // faceIndex goes in as the face to read and comes back as the number of faces in the file, so
    // it must be set before each call. Here 1 picks the second face and 3 comes back.
    faceIndex = 1;
    ASSERT_TRUE(GetFaceInfo(FontFixturePath("registry/ThreeFaces.ttc"), faceIndex, family, styleName, styleFlags, faceFlags));
    EXPECT_EQ(family, "DejaVu Serif");
    EXPECT_EQ(styleName, "Bold");
    EXPECT_EQ(styleFlags, FT_STYLE_FLAG_BOLD);
    EXPECT_EQ(faceIndex, 3); // the file's face count

    // The call above left 3 here, one past the last face of that collection.
    faceIndex = 0;
    EXPECT_FALSE(GetFaceInfo(FontFixturePath("registry/notes.txt"), faceIndex, family, styleName, styleFlags, faceFlags));
    EXPECT_FALSE(GetFaceInfo(FontFixturePath("registry/missing.ttf"), faceIndex, family, styleName, styleFlags, faceFlags));
}

TEST(KnownSystemFontTableTest, NamesOfTheDeviceFontFiles)
{
    EXPECT_EQ(GetKnownSystemFontCount(), 117u);
    struct Case { const char* file; const char* family; const char* style; long flags; };
    // The flags cannot be worked out from the style name: GeezaProBold is Bold with 0,
    // STHeiti-Medium is Medium with 2, Zapfino is Regular with 1.
    const Case cases[] = {
        {"AppleColorEmoji@2x", "Apple Color Emoji", "Regular", 0},
        {"ArialBold", "Arial", "Bold", 2},
        {"ArialBoldItalic", "Arial", "Bold Italic", 3},
        {"ArialItalic", "Arial", "Italic", 1},
        {"DB_LCD_Temp-Black", "DB LCD Temp", "Black", 0},
        {"Fallback", ".PhoneFallback", "Regular", 0},
        {"GeezaProBold", "Geeza Pro", "Bold", 0},
        {"HiraginoKakuGothicProNW6", "Hiragino Kaku Gothic ProN", "W6", 2},
        {"PhoneKeyCaps", ".PhoneKeyCaps", "Regular", 2},
        {"STHeiti-Medium", "Heiti TC", "Medium", 2},
        {"Zapfino", "Zapfino", "Regular", 1},
        {"_H_HelveticaNeueExtras", "Helvetica Neue", "Light", 0},
        {"_H__PO_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
        {"_PO_HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
        {"HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
        {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2},
        {"AppleSDGothicNeoMedium", "Apple SD Gothic Neo", "Medium", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string family, styleName;
        // Many rows expect a style flag of 0, so an unwritten output must not look like one.
        long styleFlags = -1, faceFlags = 0;
        ASSERT_TRUE(LookupKnownSystemFont(c.file, family, styleName, styleFlags, faceFlags));
        EXPECT_EQ(family, c.family);
        EXPECT_EQ(styleName, c.style);
        EXPECT_EQ(styleFlags, c.flags);
        EXPECT_EQ(faceFlags, FT_FACE_FLAG_SCALABLE);
    }
    std::string family, styleName;
    long styleFlags = 0, faceFlags = 0;
    // Names match exactly, case included and without the suffix, so a caller holding a path has to
    // strip it first.
    for (const char* unknown : {"arialbold", "ArialBold.ttf", "Arial Bold", ""})
        EXPECT_FALSE(LookupKnownSystemFont(unknown, family, styleName, styleFlags, faceFlags)) << unknown;
}

TEST(DefaultFallbackFontNamesTest, ElevenFamiliesInOrder)
{
    EXPECT_EQ(GetDefaultFallbackFontNames(), (std::vector<std::string>{
                                                 "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
                                                 "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort"}));
}
}
