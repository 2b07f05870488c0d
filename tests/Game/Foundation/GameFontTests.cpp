// GameFont in the player's engine: wrapping by the width table, table widths, the substitution
// switch, outline label counts and right alignment (GUI draw records), and text pixels.
#include "tests/Game/Foundation/GameFrameTest.h"

#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
enum { kTextLeft = 8, kOutlineNewer = 9, kOutlineOlder = 10, kTextRight = 11 };

using GameFontTest = GameFrameTest;

MonoClass* Fonts() { return ProbeClass("FontProbe"); }

std::vector<std::string> Wrap(const std::string& text, int width)
{
    return StringArray(CallStatic(Fonts(), "Wrap", {NewString(text), &width}));
}

int TableWidth(const std::string& text)
{
    return IntArray(CallStatic(Fonts(), "TableWidths", {NewString(text)}))[2];
}

// The text draws of one frame of a case.
struct TextDraws
{
    std::vector<Rectf> rects;
    static void Record(const GUIDrawRecord& record, void* userData)
    {
        if (record.kind == GUIDrawRecord::kText)
            static_cast<TextDraws*>(userData)->rects.push_back(record.rect);
    }
};
}

TEST_F(GameFontTest, WrapTextBreaksByTheWidthTable)
{
    const int x = TableWidth("x");
    ASSERT_GT(x, 0);
    const int wordWidth = TableWidth("abc");
    const struct
    {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> expected;
    } cases[] = {
        {"four characters stay whole", "abcd", 1, {"abcd"}},
        {"five are wrapped (each cut keeps the character after the overflow)", "abcde", 1, {"ab", "cd", "e"}},
        {"an over-long word breaks hard", "xxxxxxxxxx", 4 * x, {"xxxxx", "xxxxx"}},
        {"words break before spaces, leading spaces skipped", "abc  abc abc", wordWidth + 1, {"abc", "abc", "abc"}},
        {"line feeds end lines and are not kept", "ab\ncd\nef", 1000, {"ab", "cd", "ef"}},
        {"a lone last character", "xxxxx x", 5 * x, {"xxxxx", "x"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wrap(c.text, c.width), c.expected);
    }
}

// A character of no group counts defaultWidth, also after characters that were found; the
// accented forms share their letter's width; groups 13 and 14 are d and D with their stroked forms.
TEST_F(GameFontTest, TableWidthsAddTheDefaultWidthForUnknownCharacters)
{
    const std::vector<int32_t> widths = IntArray(CallStatic(Fonts(), "TableWidths", {NewString("a\xE2\x82\xAC" "b")}));
    const int defaultWidth = widths[1];
    ASSERT_GT(defaultWidth, 0);
    EXPECT_EQ(widths[2], TableWidth("a") + defaultWidth + TableWidth("b"));
    EXPECT_EQ(TableWidth("\xE1\xBA\xA5"), TableWidth("a"));   // U+1EA5
    EXPECT_EQ(TableWidth("\xC4\x91"), TableWidth("d"));       // U+0111
    EXPECT_EQ(TableWidth("\xC4\x90"), TableWidth("D"));       // U+0110
    MonoString* text = NewString("m");
    EXPECT_EQ(UnboxInt(CallStatic(Fonts(), "Measure", {text})), defaultWidth);
}

// The wrap adds each character's table width to the line's instead of measuring the line again
// after every character: on 300 texts of words, spaces, line feeds, unknown characters and
// over-long words, at five widths, its lines are those of the steps measuring the whole line.
TEST_F(GameFontTest, WrapTextGivesTheLinesOfTheStepsMeasuringTheWholeLine)
{
    int count = 300;
    EXPECT_EQ(StringArray(CallStatic(ProbeClass("ReferenceWrap"), "Mismatches", {&count})), std::vector<std::string>{});
}

// The table's one lookup per character gives what a scan of every group and position gives,
// for every group character, characters of no group and a text of all of them.
TEST_F(GameFontTest, TableWidthsMatchAScanOfEveryGroup)
{
    EXPECT_EQ(StringArray(CallStatic(Fonts(), "TableWidthMismatches", {})), std::vector<std::string>{});
}

TEST_F(GameFontTest, FontCodesTenAndFourteenToSixteenSkipTheSubstitution)
{
    const std::string quoted = "\xE2\x80\x9Cok\xE2\x80\x9D";   // typographic double quotes
    for (int code : {0, 1, 9, 11, 13, 17, -1})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(CallStatic(Fonts(), "Substituted", {&code, NewString(quoted)}))),
                  "\"ok\"");
    }
    for (int code : {10, 14, 15, 16})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(CallStatic(Fonts(), "Substituted", {&code, NewString(quoted)}))),
                  quoted);
    }
}

TEST_F(GameFontTest, OutlineModeTwoDrawsNineLabelsOnANewerDeviceAndFiveOnAnOlder)
{
    const struct
    {
        const char* name;
        int which;
        size_t labels;
    } cases[] = {{"newer", kOutlineNewer, 9}, {"older", kOutlineOlder, 5}, {"plain", kTextLeft, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextDraws draws;
        SetGUIDrawObserver(&TextDraws::Record, &draws);
        PaintCase(c.which, c.name);
        SetGUIDrawObserver(nullptr, nullptr);
        EXPECT_EQ(draws.rects.size(), c.labels);
    }
}

// Align 1 at x = 300 with a 200-wide box (the screen width raises the estimate): the label box
// spans 100 to 300 and its text is right-aligned in it, ending at 300 less the style's padding.
TEST_F(GameFontTest, RightAlignedTextEndsItsBoxAtX)
{
    TextDraws draws;
    SetGUIDrawObserver(&TextDraws::Record, &draws);
    PaintCase(kTextRight, "text-right");
    SetGUIDrawObserver(nullptr, nullptr);
    ASSERT_EQ(draws.rects.size(), 1u);
    const float right = draws.rects[0].x + draws.rects[0].width;
    EXPECT_LE(right, 300);
    EXPECT_GE(right, 290);
    EXPECT_GT(draws.rects[0].x, 200);
}

// White text at (20, 20) on black: some pixels near white inside the text's line, none outside.
TEST_F(GameFontTest, TextIsDrawnAtItsPosition)
{
    const PNGReadBack shot = PaintCase(kTextLeft, "text-left");
    int lit = 0, stray = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const bool inside = x >= 18 && x < 80 && y >= 18 && y < 45;
            const bool bright = PixelIs(shot, x, y, {255, 255, 255}, 60);
            (inside ? lit : stray) += bright ? 1 : 0;
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(stray, 0);
}
