// The overlay's area menu and the transition screen into the overlay (probe OverlayMenuProbe),
// over the painters and the data builder's pictures: the menu box's size, place and scroll range
// computed here from the row height, the label width and the screen; the drag (a third of the
// finger's movement beyond either end), taps (a quick tap waits and is chosen in its third frame,
// a still long press at once, a touch outside closes) and an empty list; the transition screen's
// show (no top band, no waiting ticker text, the whole view, hall mode), its updates (the
// overlay prepared on the second one only, handed over after the twelfth) and its two pictures
// (the background loaded once, the emblem on every showing).
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace OverlayMenuCases
{
using OverlayMenuTest = ScreensFrameTest;

std::string MenuCall(const char* method, std::vector<void*> arguments = {})
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("OverlayMenuProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return MonoText(result);
}

// "name value name value ..." (the words before " | " and after it alike) as a map of ints;
// words that are not numbers are kept as text in `words`.
std::map<std::string, int> Numbers(const std::string& text, std::map<std::string, std::string>* words = nullptr)
{
    std::map<std::string, int> values;
    std::istringstream in(text);
    std::string name, value;
    while (in >> name)
    {
        if (name == "|")
            continue;
        if (!(in >> value))
            break;
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (end != value.c_str() && *end == '\0')
            values[name] = static_cast<int>(number);
        else if (words != nullptr)
            (*words)[name] = value;
    }
    return values;
}

struct GeometryCase
{
    const char* name;
    int scale, width, count, labelLength, placement;
};
}

using namespace OverlayMenuCases;

// Five rows at most (5 x row + 4 high), scrolled by (count - 5) rows; one third of the screen
// wide at least, the screen width - 4 at most, else the label width + 20; at the left (5), the
// right (width - box - 2), the top (placement 3) or centred; 10 pixels above the bottom.
TEST_F(OverlayMenuTest, TheBoxShowsAtMostFiveRowsAndKeepsItsWidthBetweenAThirdAndTheScreen)
{
    const GeometryCase cases[] = {
        {"one short entry", 1, 320, 1, 1, 2},
        {"five entries", 1, 320, 5, 2, 2},
        {"six entries scroll one row", 1, 320, 6, 2, 2},
        {"twelve entries scroll seven rows", 1, 320, 12, 2, 0},
        {"a medium label", 1, 320, 3, 14, 1},
        {"a very long label", 1, 320, 3, 200, 2},
        {"a long label at scale 2", 2, 640, 7, 300, 1},
        {"at the top, scale 1", 1, 320, 4, 3, 3},
        {"at the top, scale 2", 2, 640, 8, 3, 3},
        {"another placement is centred", 2, 480, 2, 5, 7},
    };
    for (const GeometryCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, width = c.width, count = c.count, length = c.labelLength, placement = c.placement;
        const std::string text = MenuCall("Geometry", {&scale, &width, &count, &length, &placement});
        std::map<std::string, std::string> words;
        std::map<std::string, int> v = Numbers(text, &words);
        ASSERT_EQ(words["open"], "True") << text;
        const int row = v["row"], label = v["label"], height = v["height"];
        ASSERT_GT(row, 0) << text;
        ASSERT_GT(label, 0) << text;
        const int rows = std::min(c.count, 5);
        EXPECT_EQ(v["count"], c.count) << text;
        EXPECT_EQ(v["h"], rows * row + 4) << text;
        EXPECT_EQ(v["max"], std::max(0, (c.count - 5) * row)) << text;
        const int box = std::min(std::max(label + 20, c.width / 3), c.width - 4);
        EXPECT_EQ(v["w"], box) << text;
        EXPECT_GE(v["w"], c.width / 3) << text;
        EXPECT_LE(v["w"], c.width - 4) << text;
        int x = (c.width >> 1) - (box >> 1), y = height - v["h"] - 10;
        if (c.placement == 0)
            x = 5;
        if (c.placement == 1)
            x = c.width - box - 2;
        if (c.placement == 3)
        {
            x = c.scale == 2 ? 6 : 5;
            y = v["margin"] + (c.scale == 2 ? 5 : 10);
        }
        EXPECT_EQ(v["x"], x) << text;
        EXPECT_EQ(v["y"], y) << text;
        EXPECT_EQ(v["listTop"], height - row) << text;
        EXPECT_EQ(v["sel"], 0) << text;
        EXPECT_EQ(v["scroll"], 0) << text;
    }
}

// Inside the scroll range the list follows the finger; a drag that would take it beyond either
// end moves it a third of the finger's movement from where the press found it.
TEST_F(OverlayMenuTest, DraggingBeyondEitherEndMovesTheListAtAThirdOfTheFingerSpeed)
{
    struct DragCase
    {
        const char* name;
        int count, from, dy;
    } const cases[] = {
        {"up within the range", 9, 0, -30},
        {"down within the range", 9, 60, 40},
        {"down beyond the top", 9, 0, 60},
        {"down beyond the top from inside", 9, 20, 80},
        {"up beyond the end", 9, 60, -90},
        {"a list that does not scroll", 3, 0, -45},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int count = c.count, from = c.from, dy = c.dy;
        const std::string text = MenuCall("Drag", {&count, &from, &dy});
        std::map<std::string, int> v = Numbers(text);
        const int max = v["max"];
        EXPECT_EQ(max, std::max(0, (c.count - 5) * v["row"])) << text;
        const int delta = -c.dy, target = c.from + delta;
        const int expected = target < 0 || target > max ? c.from + delta / 3 : target;
        EXPECT_EQ(v["scroll"], expected) << text;
        EXPECT_EQ(v["pos"], expected) << text;
    }
}

// A quick tap waits five counts, counted down in the input step and in the motion step of each
// frame, and is chosen in its third frame; a still press held past the tap time chooses at its
// release (also when the input step sees the release twice); a touch above the box and the
// close key close without choosing.
TEST_F(OverlayMenuTest, AQuickTapIsChosenInItsThirdFrameAndATouchOutsideClosesWithoutChoosing)
{
    struct TouchCase
    {
        const char* name;
        const char* kind;
        int row, hold;
        const char* expected;
    } const cases[] = {
        {"a quick tap on the first row", "tap", 0, 0, "ran [0] at 3 open False"},
        {"a quick tap on the third row", "tap", 2, 1, "ran [2] at 3 open False"},
        {"a still long press", "tap", 1, 6, "ran [1] at 1 open False"},
        {"a quick tap whose release is seen twice", "tap, release twice", 3, 0, "ran [3] at 3 open False"},
        {"a touch above the box", "outside", 0, 0, "ran [] at -1 open False"},
        {"the close key", "close", 0, 0, "ran [] at -1 open False"},
    };
    for (const TouchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int row = c.row, hold = c.hold;
        EXPECT_EQ(MenuCall("Touch", {NewString(c.kind), &row, &hold}), c.expected);
    }
}

// An entry without an action gives its id to the current screen.
TEST_F(OverlayMenuTest, AnEntryWithoutActionGivesItsIdToTheCurrentScreen)
{
    EXPECT_EQ(MenuCall("ChooseWithoutAction"), "items [9] open False");
}

// An empty or missing list changes nothing, neither on a shown menu nor on a new one.
TEST_F(OverlayMenuTest, ShowingAnEmptyListChangesNothing)
{
    const std::string text = MenuCall("ShowEmpty");
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(" | "); at != std::string::npos; at = text.find(" | ", start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + 3;
    }
    parts.push_back(text.substr(start));
    ASSERT_EQ(parts.size(), 4u) << text;
    EXPECT_EQ(parts[0].rfind("open True count 3 ", 0), 0u) << text;
    EXPECT_EQ(parts[1], parts[0]);
    EXPECT_EQ(parts[2], parts[0]);
    EXPECT_EQ(parts[3], "open False count 0 x 0 y 0 w 0 h 0 max 0 sel 0 scroll 0");
}

// After the show the top band is gone and no ticker text waits; the controller has the whole
// view, hall mode is on, the transition screen is current with its two pictures, and the
// painter's screen pictures are dropped; at both scales.
TEST_F(OverlayMenuTest, AfterTheTransitionsShowTheTopOffsetIsZeroAndNoTickerTextWaits)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const std::string text = MenuCall("PanelShow", {&scale});
        std::map<std::string, std::string> words;
        std::map<std::string, int> v = Numbers(text, &words);
        EXPECT_EQ(v["top"], 0) << text;
        EXPECT_EQ(v["ticker"], 0) << text;
        EXPECT_EQ(words["hall"], "True") << text;
        EXPECT_EQ(words["current"], "PanelScreen") << text;
        EXPECT_EQ(words["size"], words["view"]) << text;
        EXPECT_NE(words["size"], "300x200") << text;
        EXPECT_EQ(words["emblem"], "True") << text;
        EXPECT_EQ(words["background"], "True") << text;
        EXPECT_EQ(text.substr(text.rfind("screen pictures ")), "screen pictures False") << text;
    }
}

// Each showing prepares the overlay once, on the update with count 1, and hands over after the
// update with count 11; the background is loaded by the first showing only, the emblem anew by
// every showing.
TEST_F(OverlayMenuTest, TheOverlayIsPreparedOncePerShowingAndOnlyTheEmblemIsLoadedAgain)
{
    int showings = 3;
    EXPECT_EQ(MenuCall("PanelUpdates", {&showings}),
              "prepared [1] handed 11 emblem new background new | prepared [1] handed 11 emblem new background same | "
              "prepared [1] handed 11 emblem new background same");
}

// The transition drops the painter's screen pictures; a screen drawn before they are loaded
// again draws its top bar without the dropped buttons instead of failing.
TEST_F(OverlayMenuTest, TheTopBarDrawsWithoutTheButtonsTheTransitionDropped)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const std::string text = MenuCall("FrameAfterTransition", {&scale});
        EXPECT_EQ(text.rfind("raised '' calls ", 0), 0u) << text;
        EXPECT_NE(text.find(" quick False"), std::string::npos) << text;
    }
}
