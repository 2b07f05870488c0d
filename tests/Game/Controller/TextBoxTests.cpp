// The text box (TextBox) on the host level's controller (probe TextBoxProbe): the 100-line log
// following its end, the extent of an empty box, taps on a row of the action form inside and
// outside its two button columns, and a touch that starts outside the list.
#include "tests/Game/Controller/HostTestLevel.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using TextBoxTest = HostLevelTest;

MonoArray* BoxInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::vector<std::string> BoxCall(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("TextBoxProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result ? StringArray(result) : std::vector<std::string>();
}

struct BoxState
{
    int lines = -1, lineHeight = 0, height = 0, extent = 0, max = 0, target = 0;
    std::string first, last;
};

BoxState ParseBox(const std::string& text)
{
    BoxState s;
    char first[64] = {}, last[64] = {};
    std::sscanf(text.c_str(), "lines %d first '%63[^']' last '%63[^']' lineHeight %d height %d extent %d max %d target %d", &s.lines, first, last,
                &s.lineHeight, &s.height, &s.extent, &s.max, &s.target);
    s.first = first;
    s.last = last;
    return s;
}
}

TEST_F(TextBoxTest, TheHundredAndFirstLineDropsTheOldestAndTheViewFollowsTheEnd)
{
    const std::vector<std::string> states = BoxCall("Lines", {BoxInts({100, 101}), new int(-1)});
    ASSERT_EQ(states.size(), 3u);
    const BoxState empty = ParseBox(states[0]), full = ParseBox(states[1]), over = ParseBox(states[2]);
    ASSERT_GT(empty.lineHeight, 3) << states[0];
    // An empty box counts one line.
    EXPECT_EQ(empty.lines, 0);
    EXPECT_EQ(empty.extent, empty.lineHeight - empty.height) << states[0];
    EXPECT_EQ(empty.max, std::max(0, 3 * empty.lineHeight - empty.height)) << states[0];
    EXPECT_EQ(full.lines, 100);
    EXPECT_EQ(full.first, "line 1");
    EXPECT_EQ(over.lines, 100) << states[2];
    EXPECT_EQ(over.first, "line 2");
    EXPECT_EQ(over.last, "line 101");
    EXPECT_EQ(over.max, 102 * over.lineHeight - over.height) << states[2];
    EXPECT_EQ(over.target, over.max) << states[2];
}

TEST_F(TextBoxTest, TheViewFollowsNewLinesOnlyWhenItWasAtTheEnd)
{
    const struct
    {
        const char* name;
        int awayAt;
        bool follows;
    } cases[] = {
        {"at the end", -1, true},
        {"scrolled to the top before the 61st line", 60, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> states = BoxCall("Lines", {BoxInts({60, 61}), new int(c.awayAt)});
        ASSERT_EQ(states.size(), 3u);
        const BoxState after = ParseBox(states[2]);
        ASSERT_GT(after.max, after.lineHeight) << states[2];
        EXPECT_EQ(after.target, c.follows ? after.max : 0) << states[2];
    }
}

TEST_F(TextBoxTest, ATapSelectsItsRowAndRunsTheActionOfTheButtonColumnItHits)
{
    // Unit 1, no notice bar: the list starts at y 40, rows of 30; the columns of the 960-wide
    // screen start at 960 - 15 - 110 = 835 and 960 - 15 - 50 = 895, 30 wide.
    const std::vector<std::string> states = BoxCall("Taps", {BoxInts({
        400, 115, 0,   // row 2, outside both columns
        850, 115, 0,   // row 2, first column
        900, 85, 0,    // row 1, second column
        400, 20, 60,   // starts above the list: neither scrolls nor selects
        400, 200, 30,  // starts inside: drags by 7 and 7 (half speed past the top) while the
                       // easing pulls back toward 0 every frame: -7 + 1, -14 + 4, then + 2
    })});
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(states[0], "selected 2 moved 0 ran []");
    EXPECT_EQ(states[1], "selected 2 moved 0 ran [A2.Run]");
    EXPECT_EQ(states[2], "selected 1 moved 0 ran [B1.Run]");
    EXPECT_EQ(states[3], "selected 1 moved 0 ran []");
    EXPECT_EQ(states[4], "selected 1 moved -8 ran []");
}

TEST_F(TextBoxTest, ThePlainFormDrawsItsLinesInTheLabelFontAndTheActionFormInTheTitleFont)
{
    // Unit 1: the plain lines stand 5 below the middle of their row, measured with the title
    // font (kind 11); the action rows are centred on their row.
    for (const bool actionForm : {false, true})
    {
        SCOPED_TRACE(actionForm ? "action form" : "plain form");
        bool form = actionForm;
        const std::vector<std::string> lines = BoxCall("PaintLines", {&form});
        ASSERT_EQ(lines.size(), 3u);
        int lineHeight = 0, font11 = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "lineHeight %d font11 %d", &lineHeight, &font11), 2) << lines[0];
        const std::string kind = actionForm ? "11" : "16";
        const int shift = actionForm ? 0 : 5;
        for (int i = 0; i < 2; ++i)
        {
            const int y = shift + i * lineHeight + lineHeight / 2 - font11 / 2;
            EXPECT_EQ(lines[1 + i], kind + " " + (i == 0 ? "alpha" : "beta") + " 22 " + std::to_string(y));
        }
    }
}
