// UiFont in the player's engine: Replace, RgbToColor, the pixel size, style, code, resource and
// colours of every kind at both display scales, the constructors' failures, and a frame of one
// line per kind 0 to 9 in the table colours.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <array>
#include <cstdlib>

namespace
{
using UiFontTest = ScreensFrameTest;

MonoClass* Fonts() { return ProbeClass("UiFontProbe"); }

// The colour table of the kinds 0 to 14 (text, outline), channels 0 to 1.
struct KindColours
{
    float text[3], outline[3];
};
const float kYellow[3] = {1, 0.9215686f, 0.0156863f};
const KindColours kKindColours[15] = {
    {{0, 0.453125f, 0.546875f}, {0.5f, 0.5f, 0.5f}},
    {{0.9647059f, 1, 0.3803922f}, {0, 0, 0}},
    {{1, 1, 1}, {0.5f, 0.5f, 0.5f}},
    {{0, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {{kYellow[0], kYellow[1], kYellow[2]}, {0, 0, 0}},
    {{1, 0.5254902f, 0.5254902f}, {0, 0, 0}},
    {{1, 0.8705882f, 0.5607843f}, {0, 0, 0}},
    {{1, 1, 1}, {0.105f, 0.415f, 0.368f}},
    {{0, 0, 0}, {0, 0, 0}},
    {{1, 1, 1}, {1, 1, 1}},
    {{0, 0.453125f, 0.5507813f}, {0, 0.453125f, 0.5507813f}},
    {{1, 1, 1}, {1, 1, 1}},
    {{0, 0, 0}, {0, 0, 0}},
    {{1, 1, 1}, {1, 1, 1}},
    {{0, 0.453125f, 0.5507813f}, {0, 0.453125f, 0.5507813f}},
};

int Rgb(const float c[3])
{
    const RGB bytes = ToRGB(c);
    return (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
}

std::string Replace(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    return MonoText(CallStatic(Fonts(), "Replace", {NewString(text), NewString(pattern), NewString(replacement)}));
}
}

TEST_F(UiFontTest, ReplaceSubstitutesEveryMatchLeftToRightWithoutOverlaps)
{
    const struct
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "", "abc"},
        {"abc", "", "x", "abc"},
        {"", "a", "x", ""},
        {"a.b.c", ".", "--", "a--b--c"},
        {"abab", "ab", "", ""},
        {"xyz", "q", "w", "xyz"},
        {"aaaa", "aa", "aa", "aaaa"},
        {"end.", ".", "!", "end!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern + " / " + c.replacement);
        EXPECT_EQ(Replace(c.text, c.pattern, c.replacement), c.expected);
    }
}

TEST_F(UiFontTest, RgbToColorDividesEachChannelBy256)
{
    const struct
    {
        int rgb;
        std::array<float, 4> expected;
    } cases[] = {
        {0xFFFFFF, {0.99609375f, 0.99609375f, 0.99609375f, 1}},
        {0x000000, {0, 0, 0, 1}},
        {0x036377, {3 / 256.0f, 0x63 / 256.0f, 0x77 / 256.0f, 1}},
        {0x800001, {0.5f, 0, 1 / 256.0f, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rgb);
        const std::vector<float> colour = FloatArray(CallStatic(Fonts(), "RgbToColor", {const_cast<int*>(&c.rgb)}));
        ASSERT_EQ(colour.size(), 4u);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(colour[channel], c.expected[channel]) << "channel " << channel;
    }
}

// At scale 2 kinds 5 and 6 are sizes x 3 / 2, every other kind sizes x 2; at scale 1 sizes x 1.
// Each kind-only font (kinds 0 to 14) has that size, the kind's style and code, its table colours
// and a font resource the data builder wrote.
TEST_F(UiFontTest, EveryKindHasItsSizeStyleColoursAndFontAtBothScales)
{
    const std::vector<int32_t> sizes = IntArray(CallStatic(Fonts(), "Sizes", {}));
    ASSERT_EQ(sizes.size(), 17u);
    for (int scale : {1, 2})
    {
        const std::vector<int32_t> figures = IntArray(CallStatic(Fonts(), "Kinds", {&scale}));
        ASSERT_EQ(figures.size(), 17u * 7);
        for (int kind = 0; kind < 17; ++kind)
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", kind " + std::to_string(kind));
            const int* f = &figures[kind * 7];
            EXPECT_GT(sizes[kind], 0);
            const int expected = scale == 2 && (kind == 5 || kind == 6) ? sizes[kind] * 3 / 2 : sizes[kind] * scale;
            EXPECT_EQ(f[0], expected);
            if (kind >= 15)
                continue;
            EXPECT_EQ(f[1], expected) << "the font's pixel size";
            EXPECT_GE(f[2], 0);
            EXPECT_LE(f[2], 3) << "an outline mode";
            EXPECT_EQ(f[3], kind) << "the font code";
            EXPECT_EQ(f[4], 1) << "the font resource loaded";
            EXPECT_EQ(f[5], Rgb(kKindColours[kind].text)) << std::hex << f[5];
            EXPECT_EQ(f[6], Rgb(kKindColours[kind].outline)) << std::hex << f[6];
        }
    }
}

// The kind-only font resources: one per scale, kind 8's small print and kinds 5 and 6's titles
// at scale 2, kind 9's digits named with the scale.
TEST_F(UiFontTest, KindOnlyFontsTakeTheResourceOfTheirKindAndScale)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const std::vector<std::string> names = StringArray(CallStatic(Fonts(), "Resources", {&scale}));
        ASSERT_EQ(names.size(), 15u);
        const std::string plain = scale == 2 ? "Fonts/UiSansBold" : "Fonts/UiSans";
        for (int kind = 0; kind < 15; ++kind)
        {
            SCOPED_TRACE(kind);
            std::string expected = plain;
            if (kind == 8 && scale == 2)
                expected = "Fonts/UiSansSmall";
            if (kind == 9)
                expected = "Fonts/UiDigits" + std::to_string(scale);
            if ((kind == 5 || kind == 6) && scale == 2)
                expected = "Fonts/UiSerifBold";
            EXPECT_EQ(names[kind], expected);
        }
    }
}

// The constructors naming a font file take their path from the catalogue's asset prefix and
// create the font; kinds without table colours, or past 16, are refused.
TEST_F(UiFontTest, ConstructorsRefuseKindsTheyCannotMake)
{
    const std::string prefix = "";
    const struct
    {
        int form, kind;
        std::string raisedStart;
    } cases[] = {
        {0, 0, ""},
        {0, 14, ""},
        {0, 15, "ArgumentOutOfRangeException: Only font kinds 0 to 14 have table colours"},
        {0, -1, "ArgumentOutOfRangeException: Only font kinds 0 to 14 have table colours"},
        {1, 10, prefix},
        {1, 16, "ArgumentOutOfRangeException: Only font kinds 0 to 14 have table colours"},
        {2, 11, prefix},
        {2, 15, prefix},
        {2, 16, prefix},
        {2, 17, "ArgumentOutOfRangeException: A font kind is 0 to 16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("form " + std::to_string(c.form) + ", kind " + std::to_string(c.kind));
        const std::string raised = MonoText(CallStatic(Fonts(), "Construct", {const_cast<int*>(&c.form), const_cast<int*>(&c.kind)}));
        EXPECT_EQ(raised.substr(0, c.raisedStart.size()), c.raisedStart) << raised;
        if (c.raisedStart.empty())
        {
            EXPECT_EQ(raised, "");
        }
    }
}

TEST_F(UiFontTest, TextHeightIsLinesTimesTheLineHeight)
{
    const std::vector<int32_t> heights = IntArray(CallStatic(Fonts(), "Heights", {}));
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_GT(heights[0], 8);
    EXPECT_EQ(heights[1], 3 * heights[0]);
}

// One line of "HHH" per kind 0 to 9 at display scale 2 over a purple background: inside each
// line's box, pixels in the kind's text colour, and where the kind's style draws an outline or a
// shadow in another colour than the background, pixels in the outline colour (tolerance for the
// rasteriser's rounding at glyph edges).
TEST_F(UiFontTest, EachKindDrawsItsLineInTheTableColours)
{
    CallStatic(Fonts(), "PrepareLines", {});
    Frame();
    std::string kept;
    const PNGReadBack shot = KeptScreenshot("game-ui-font-kinds", kept);
    ASSERT_TRUE(shot.ok);
    SCOPED_TRACE("the frame: " + kept);
    int scale = 2;
    const std::vector<int32_t> figures = IntArray(CallStatic(Fonts(), "Kinds", {&scale}));
    auto countNear = [&](int x, int y, int width, int height, const RGB& colour) {
        int count = 0;
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                count += i >= 0 && j >= 0 && i < shot.width && j < shot.height && PixelIs(shot, i, j, colour, 12);
        return count;
    };
    auto surfaceChannel = [](int value) { return (value * 255 + 128) / 256; };   // DrawSurface.SetColor's /256
    const RGB background = {surfaceChannel(0x60), surfaceChannel(0x20), surfaceChannel(0x60)};
    EXPECT_GT(countNear(0, 0, 320, 240, background), 320 * 240 / 2) << "the background fill";
    for (int kind = 0; kind < 10; ++kind)
    {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const int x = kind < 5 ? 8 : 168, y = 4 + (kind % 5) * 46;
        const RGB text = ToRGB(kKindColours[kind].text), outline = ToRGB(kKindColours[kind].outline);
        const int textPixels = countNear(x - 2, y - 2, 150, 46, text);
        EXPECT_GT(textPixels, 40) << "text pixels";
        const int style = figures[kind * 7 + 2];
        if (style != 0 && outline != text)
        {
            EXPECT_GT(countNear(x - 2, y - 2, 150, 46, outline), 8) << "outline pixels";
        }
        else
        {
            EXPECT_EQ(countNear(x - 2, y - 2, 150, 46, outline), outline == text ? textPixels : 0) << "no outline";
        }
    }
}
