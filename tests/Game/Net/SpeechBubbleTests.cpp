// The speech bubble (SpeechBubble, C#): its layout with font 16, its lifetime, keeping on the
// screen in the map areas and its frame's colours and rectangles on a recording surface
// (BubbleProbe).
#include "tests/Game/GameTestModule.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <string>

namespace
{
// Calls static methods of a managed probe class and compares their answers with expected text or
// numbers, so each table row pins down one managed result. Text answers pass through BText, and
// integer ones are unboxed. The fixture starts the runtime and then resets the probe before each
// test, so the helpers rely on it having run.
MonoClass* BProbe() { return ProbeClass("BubbleProbe"); }

std::string BText(MonoObject* value)
{
    if (!value)
        return "";
    // Mono allocates this buffer, so it is copied into the std::string and then released with
    // mono_free. A null result and an empty managed string both come back as "".
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string BLayout(const std::string& text, int fontHeight, int corner, int unit)
{
    return BText(CallStatic(BProbe(), "Layout", {NewString(text), &fontHeight, &corner, &unit}));
}

class SpeechBubbleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        CallStatic(BProbe(), "Reset", {});
    }
};
}

TEST_F(SpeechBubbleTest, OneLineIsSizedByTheFontAndTheCorners)
{
    // The width is the widest line plus 25u, at least 30u: "." (narrower than 10 pixels) takes
    // the minimum at unit 2.
    const int dot = UnboxInt(CallStatic(BProbe(), "TextWidth", {NewString(".")}));
    // Keeps the literal 60 at the end of this test valid: at unit 2 the text needs less than 10 +
    // 50, so the minimum of 30 * 2 wins.
    ASSERT_LT(dot, 10);
    const struct
    {
        const char* name;
        int fontHeight, corner, unit;
        // The expected heights start from the line height plus 8, here 18. Corner 8 takes 16 and
        // fits; corner 10 takes 20 and does not, giving 20 + 10 = 30 at unit 1 and 20 + 20 = 40 at
        // unit 2.
        const char* expected;
    } cases[] = {
        {"no corners: line height plus 8", 15, 0, 1, "lines 1 lineHeight 10 height 18"},
        {"corner 8: 18 is enough", 15, 8, 1, "lines 1 lineHeight 10 height 18"},
        {"corner 10: twice the corner plus 10", 15, 10, 1, "lines 1 lineHeight 10 height 30"},
        {"corner 10 at unit 2", 15, 10, 2, "lines 1 lineHeight 10 height 40"},
        {"a taller font", 25, 8, 1, "lines 1 lineHeight 20 height 28"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At unit 1 either side can win, depending on the font: a dot of 7 gives 32, one of 4
        // gives the minimum 30.
        const int width = std::max(30 * c.unit, dot + 25 * c.unit);
        EXPECT_EQ(BLayout(".", c.fontHeight, c.corner, c.unit), std::string(c.expected) + " width " + std::to_string(width));
    }
    EXPECT_EQ(BLayout(".", 15, 0, 2), "lines 1 lineHeight 10 height 18 width 60");
}

TEST_F(SpeechBubbleTest, TheLifetimeCountsDownAndANegativeOneNeverExpires)
{
    const struct
    {
        // A lifetime of 0 takes one tick, just as 1 does. The limit of 100 is far above the
        // longest finite row, 3.
        int lifetime, expected;
    } cases[] = {{1, 1}, {0, 1}, {3, 3}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lifetime);
        int lifetime = c.lifetime, limit = 100;
        EXPECT_EQ(UnboxInt(CallStatic(BProbe(), "TicksToExpire", {&lifetime, &limit})), c.expected);
    }
}

TEST_F(SpeechBubbleTest, InAMapAreaWithAFlagTheBubbleStaysOnTheScreen)
{
    const struct
    {
        const char* name;
        int x, y, height, flag;
        bool inArea;
        // "no flag" and "not an area" repeat the left edge's position, so their unchanged 10,100
        // shows that both conditions are needed for the move to 32.
        const char* expected;
    } cases[] = {
        {"left edge, a view flag", 10, 100, 20, 2, true, "32,100"},
        {"left edge, the other view flag", 10, 100, 20, 3, true, "32,100"},
        {"top edge, the card tables", 100, 10, 30, 1, true, "100,40"},
        {"right edge", 620, 100, 20, 3, true, "600,100"},
        {"no flag", 10, 100, 20, 0, true, "10,100"},
        {"not an area", 10, 100, 20, 2, false, "10,100"},
        {"inside", 100, 100, 20, 2, true, "100,100"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = c.x, y = c.y, height = c.height, flag = c.flag, width = 640;
        mono_bool inArea = c.inArea;
        EXPECT_EQ(BText(CallStatic(BProbe(), "KeepOnScreen", {&x, &y, &height, &flag, &inArea, &width})), c.expected);
    }
}

// A 40 x 30 bubble with its tip at (50, 60): the frame from (30, 30), corners of 8.
TEST_F(SpeechBubbleTest, TheFrameFillsAndBordersInTheStylesColours)
{
    // The bands leave out the corners: 40 - 2 * 8 = 24 wide, and 30 - 2 * 8 = 14 high in the
    // middle. The bottom band is 7 high, not 8, because row 59 belongs to the border.
    const std::string rects = "rect 38 30 24 8; rect 38 52 24 7; rect 30 38 40 14; ";
    const std::string border = "rect 38 30 24 1; rect 38 59 24 1; rect 30 38 1 14; rect 69 38 1 14";
    const struct
    {
        int style;
        std::string expected;
    } cases[] = {
        {1, "color FFF1CC; " + rects + "color E43A00; " + border},
        {0, "color FFFFFF; " + rects + "color 000001; " + border},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        int style = c.style, corner = 8;
        EXPECT_EQ(BText(CallStatic(BProbe(), "DrawFrame", {&style, &corner})), c.expected);
    }
}
