// The list popup and the text prompt dialog at both display scales (probe SharedDialogsProbe): the
// popup's panel height and lower edge against the soft-key bar or the bar inset, its lines, the
// close command making a new popup next time and line touches doing nothing; the prompt's box
// width for short and long prompts and its line breaking, the field's place, flags and focus,
// the right command dropped while the field has the focus, and the keys in each input mode.
// (Named to come after PainterTests.cpp, whose first test must initialise each painter class.)
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace
{
using SharedDialogsTest = ScreensFrameTest;

MonoClass* DialogsProbe() { return ProbeClass("SharedDialogsProbe"); }

MonoArray* DialogsInts(const std::vector<int32_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}
}

// Height: lines x font 0's line height + 2 x margin + 10. The panel at x 8, screen width - 16
// wide, its lower edge 10 pixels above the bar (the inset when there is one, else the soft-key
// bar's height); font 2's lines from margin + 5 - half its line height + 3 below the top, one
// line height apart, at x 40, left-aligned. The close command's label in the bar's middle.
TEST_F(SharedDialogsTest, ThePanelSitsAboveTheBarAndHoldsItsLines)
{
    const struct
    {
        const char* name;
        int scale, count, margin, inset, bar;
    } cases[] = {
        {"empty, scale 1, the bar", 1, 0, 10, 0, 40},
        {"empty, scale 2, the bar", 2, 0, 20, 0, 80},
        {"three lines, scale 1, the bar", 1, 3, 10, 0, 40},
        {"three lines, scale 2, the bar", 2, 3, 20, 0, 80},
        {"two lines, scale 1, an inset", 1, 2, 10, 30, 40},
        {"five lines, scale 2, an inset", 2, 5, 20, 100, 80},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, count = c.count, margin = c.margin, inset = c.inset, bar = c.bar;
        std::string raised;
        const std::vector<int32_t> r = IntArray(CallStatic(DialogsProbe(), "Paint", {&scale, &count, &margin, &inset, &bar}, &raised));
        ASSERT_EQ(raised, "");
        ASSERT_GE(r.size(), 10u);
        const int height = r[0], screenHeight = r[1], line0 = r[2], line2 = r[3];
        ASSERT_GT(line0, 0);
        ASSERT_GT(line2, 0);
        EXPECT_EQ(height, c.count * line0 + 2 * c.margin + 10);
        const int reserve = c.inset != 0 ? c.inset : c.bar;
        const int top = screenHeight - reserve - 10 - height;
        EXPECT_EQ(r[4], 8) << "panel x";
        EXPECT_EQ(r[5], top) << "panel top: lower edge 10 above the bar";
        // The panel's fill spans its rectangle less the edge e on each side (the painter's
        // frame is 8 taller than the height it is given).
        const int e = r[6] - 8;
        ASSERT_GT(e, 0);
        EXPECT_EQ(r[7], top + e);
        EXPECT_EQ(r[8] + 2 * e, 320 * c.scale - 16) << "panel width";
        EXPECT_EQ(r[9] + 2 * e - 8, height) << "panel height";
        std::vector<int32_t> lines, expected;
        size_t at = 10;
        for (; at < r.size() && r[at] != -1; ++at)
            lines.push_back(r[at]);
        for (int i = 0; i < c.count; ++i)
            expected.insert(expected.end(), {40, top + c.margin + 5 - line2 / 2 + 3 + i * line2, 0});
        EXPECT_EQ(lines, expected);
        ASSERT_LT(at, r.size());
        const std::vector<int32_t> keys(r.begin() + static_cast<long>(at) + 1, r.end());
        ASSERT_EQ(keys.size(), 2u) << "one soft-key label: the close command";
        EXPECT_EQ(keys[0], 160 * c.scale) << "in the bar's middle";
        EXPECT_GT(keys[1], 0);
    }
}

// A touch on a line (where a command-button slot lies too) leaves the popup open and the same;
// the middle soft key closes it, and the next GetInstance builds a new popup with only the close
// command and no lines.
TEST_F(SharedDialogsTest, LineTouchesDoNothingAndTheCloseCommandDropsThePopup)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        std::string raised;
        const std::vector<int32_t> r = IntArray(CallStatic(DialogsProbe(), "Touches", {&scale}, &raised));
        ASSERT_EQ(raised, "");
        EXPECT_EQ(r, (std::vector<int32_t>{1, 1, 0, 1, 0, 1, 0, 1}));
    }
}

// Width: the prompt's width + 20, at least half the screen, at most screen width - 40; lines fit
// width - 20; height half the bar + 10 + field + lines x line height + 60; x centred, y 50 above
// the whole height; the field width - 20 x scale wide, centred, its bottom half a bar and 10 above
// the box's. The field is emptied, takes the input mode and the focus, the keyboard opens.
TEST_F(SharedDialogsTest, ThePromptBoxFitsItsPromptBetweenHalfTheScreenAndItsWidthLessForty)
{
    const struct
    {
        const char* name;
        int scale, kind, mode;
        bool several;
    } cases[] = {
        {"short at scale 1", 1, 0, 0, false},
        {"short at scale 2, digits", 2, 0, 1, false},
        {"long at scale 1", 1, 1, 0, true},
        {"long at scale 2, hidden", 2, 1, 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, kind = c.kind, mode = c.mode;
        std::string raised;
        const std::vector<int32_t> r = IntArray(CallStatic(DialogsProbe(), "Layout", {&scale, &kind, &mode}, &raised));
        ASSERT_EQ(raised, "");
        ASSERT_EQ(r.size(), 26u);
        const int screenWidth = r[10], fullHeight = r[11], centerX = r[12], bar = r[13], line = r[14], measured = r[15];
        ASSERT_EQ(screenWidth, 320 * c.scale);
        int width = screenWidth - 40;
        if (measured + 20 < width)
            width = measured + 20;
        if (width < screenWidth / 2)
            width = screenWidth / 2;
        EXPECT_EQ(r[0], width);
        if (c.several)
        {
            EXPECT_EQ(width, screenWidth - 40);
            EXPECT_GT(r[4], 1) << "several lines";
        }
        else
        {
            EXPECT_EQ(width, screenWidth / 2);
            EXPECT_EQ(r[4], 1);
        }
        EXPECT_EQ(r[5], 3) << "the font's lines at the box width - 20, nothing of the prompt lost";
        const int fieldHeight = r[9];
        ASSERT_GT(fieldHeight, 0);
        const int height = bar / 2 + 10 + fieldHeight + r[4] * line + 60;
        EXPECT_EQ(r[1], height);
        EXPECT_EQ(r[2], (screenWidth - width) / 2);
        EXPECT_EQ(r[3], fullHeight - height - 50);
        EXPECT_EQ(r[8], width - 20 * c.scale) << "field width";
        EXPECT_EQ(r[6], centerX - r[8] / 2) << "field x";
        EXPECT_EQ(r[7], r[3] + height - fieldHeight - bar / 2 - 10) << "field y";
        // open, focused, emptied, the mode, no unfocus on outside touches, no own input line,
        // the keyboard's area kept, the keyboard opened, the middle command's action, no right
        // command.
        EXPECT_EQ(std::vector<int32_t>(r.begin() + 16, r.end()), (std::vector<int32_t>{1, 1, 0, c.mode, 0, 0, 1, 1, 1, 0}));
    }
}

// While the field has the focus an input step drops a right command a caller set; without the
// focus it stays.
TEST_F(SharedDialogsTest, TheRightCommandStaysEmptyWhileTheFieldHasTheFocus)
{
    for (int scale : {1, 2})
        for (int focused : {1, 0})
        {
            SCOPED_TRACE(std::to_string(scale) + (focused ? " focused" : " not focused"));
            std::string raised;
            const std::vector<int32_t> r = IntArray(CallStatic(DialogsProbe(), "RightCommand", {&scale, &focused}, &raised));
            ASSERT_EQ(raised, "");
            EXPECT_EQ(r, (std::vector<int32_t>{focused ? 0 : 1, focused}));
        }
}

// Keys reach the field in the dialog's input mode: hidden entry takes letters and digits only;
// backspace (-8) removes the character before the cursor.
TEST_F(SharedDialogsTest, KeysGoToTheFieldInItsInputMode)
{
    const struct
    {
        const char* name;
        int mode;
        std::vector<int32_t> keys;
        const char* text;
    } cases[] = {
        {"text", 0, {'H', 'i', ' ', '5'}, "Hi 5"},
        {"hidden drops the blank", 2, {'p', ' ', 'w', '1'}, "pw1"},
        {"backspace", 0, {'a', 'b', -8, 'c'}, "ac"},
    };
    for (const auto& c : cases)
        for (int scale : {1, 2})
        {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            int mode = c.mode;
            std::string raised;
            const std::vector<std::string> r = StringArray(CallStatic(DialogsProbe(), "Keys", {&scale, &mode, DialogsInts(c.keys)}, &raised));
            ASSERT_EQ(raised, "");
            EXPECT_EQ(r, (std::vector<std::string>{c.text, c.text}));
        }
}
