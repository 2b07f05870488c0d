// The step-by-step guide (probe GuideProbe): the box's layout, the next area and the swallowed
// input while pages remain, the last page with and without soft keys, the lessons' steps with
// their pointers and camera centring, the closing page of an ended lesson, the asset lesson's
// end, pointer removal, area 24's end of the third lesson and the grid screen's close in a lesson.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace guide_tests
{
// Puts back the class-wide values the probe changed.
class GuideTest : public ScreensFrameTest
{
protected:
    // GoogleTest calls this after a failed body too, so changed values do not reach the next test.
    // The restore comes before the base fixture's own teardown.
    void TearDown() override
    {
        CallStatic(ProbeClass("ProbeStatics"), "Restore", {});
        ScreensFrameTest::TearDown();
    }
};

// The probe's screen: 480 x 320, lines of 16, inset 18, bar margin 10.
constexpr int kWidth = 480, kHeight = 320, kLine = 16, kInset = 18, kBarMargin = 10;

// A null result becomes readable text, so a comparison fails with a message instead of
// dereferencing null.
std::string StringValue(MonoObject* value)
{
    return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
}

// Value arguments go in as addresses of the caller's variables, which must outlive the call; a
// managed object goes in as its own pointer. A managed exception is reported through EXPECT rather
// than ASSERT, because ASSERT cannot be used in a function that returns a value.
MonoObject* Call(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("GuideProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result;
}

// One line is padded to two: both give 2 * 16 + 2 * 18 = 68, while three lines give 84.
int BoxHeight(int lines) { return std::max(lines, 2) * kLine + 2 * kInset; }

// Each element of pages is the line count of one page, and page is a zero-based index. Box({1, 1},
// 0, 252, 68, true) gives "pages=1,1 page=0 box=252,68 active=1", which must match the probe's
// text character for character.
std::string Box(std::vector<int> pages, int page, int boxY, int boxHeight, bool active)
{
    std::string counts;
    for (size_t i = 0; i < pages.size(); ++i)
        counts += (i ? "," : "") + std::to_string(pages[i]);
    return "pages=" + counts + " page=" + std::to_string(page) + " box=" + std::to_string(boxY) + "," +
           std::to_string(boxHeight) + " active=" + (active ? "1" : "0");
}

// Sorting makes the order in which callers list points irrelevant. It compares text, not numbers,
// so "50,30" comes after "480,30". The vector is taken by value so that the caller's list keeps
// its order; an empty one leaves just "pointers=".
std::string Pointers(std::vector<std::string> points)
{
    std::sort(points.begin(), points.end());
    std::string text = "pointers=";
    for (size_t i = 0; i < points.size(); ++i)
        text += (i ? " " : "") + points[i];
    return text;
}

std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Callers pass the camera position already multiplied by the scale, whereas pointer positions stay
// in logical units.
std::string Centre(int x, int y, bool hold) { return "centre=" + Point(x, y) + " hold=" + (hold ? "1" : "0"); }

// Describes the state after one lesson call: the step counter, the box, the pointers and the
// camera, parted by " | ".
std::string Row(int counter, bool closing, const std::string& box, const std::vector<std::string>& points,
                const std::string& camera)
{
    return std::to_string(counter) + (closing ? " closing" : "") + " | " + box + " | " + Pointers(points) + " | " + camera;
}

// Returns one row per call, so the expected list must have exactly as many rows as calls. The
// parameters are copies, which gives Call writable addresses that live long enough.
std::vector<std::string> Lesson(int scale, int lesson, int calls)
{
    return StringArray(Call("Lesson", {&scale, &lesson, &calls}));
}

// The expected numbers contain no scale factor, so both scales must produce the same logical box.
TEST_F(GuideTest, APageGetsABoxAtLeastTwoLinesHighAtTheBottomOfTheLogicalScreen)
{
    for (int scale : {1, 2})
        for (int lines : {1, 2, 3, 5})
        {
            SCOPED_TRACE(std::to_string(scale) + " scale, lines " + std::to_string(lines));
            const int h = BoxHeight(lines);
            MonoObject* box = Call("Layout", {&scale, &lines});
            EXPECT_EQ(StringValue(box), Box({lines}, 0, kHeight - h, h, true));
        }
}

// Three one-line pages: taps outside the next area are swallowed and keys 2, 4, 6, 8 cleared
// while pages remain (the grid screen keeps its taps); taps on the next area's far corner turn
// the pages; the last page's tap stops the box, which moves above the soft keys of an owner
// that has one.
TEST_F(GuideTest, TapsOnTheNextAreaTurnThePagesAndOtherInputIsSwallowedWhilePagesRemain)
{
    struct Case
    {
        const char* name;
        bool softKey, grid;
    };
    // The grid screen also has a soft key, so its box is raised at the end like the second
    // owner's; only the fate of its taps differs.
    const Case cases[] = {{"plain owner", false, false}, {"owner with a soft key", true, false}, {"grid screen", true, true}};
    for (int scale : {1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(scale) + " " + c.name);
            const int h = BoxHeight(1), y = kHeight - h;
            // With 68 as the box height, an owner with a soft key gets 320 - 68 - 10 - 18 - 2 =
            // 222 at scale 1 and 320 - 68 - 10 - 18 + 12 = 236 at scale 2. A plain owner keeps
            // 252.
            const int raised = c.softKey ? kHeight - h - kBarMargin - kInset + (scale == 2 ? 12 : -2) : y;
            const std::string swallowed = c.grid ? "111" : "000";
            // While pages remain four key flags are cleared and the fifth survives. A tap on the
            // next area clears the first pointer flag for every owner, the grid screen included.
            // From the tap that reaches the last page, the other two flags stay set everywhere,
            // and the final tap leaves all keys alone. That tap keeps page 2 and only makes the
            // box inactive and moves it.
            const std::vector<std::string> expected = {
                "start: " + Box({1, 1, 1}, 0, y, h, true),
                "outside: keys=00001 pointer=" + swallowed + " | " + Box({1, 1, 1}, 0, y, h, true),
                "next: keys=00001 pointer=0" + swallowed.substr(1) + " | " + Box({1, 1, 1}, 1, y, h, true),
                "outside: keys=00001 pointer=" + swallowed + " | " + Box({1, 1, 1}, 1, y, h, true),
                "next: keys=00001 pointer=011 | " + Box({1, 1, 1}, 2, y, h, true),
                "next: keys=11111 pointer=011 | " + Box({1, 1, 1}, 2, raised, h, false),
            };
            // The case is const, so its flags are copied into variables whose addresses can be
            // passed as void*.
            bool softKey = c.softKey, grid = c.grid;
            int s = scale;
            EXPECT_EQ(StringArray(Call("Turn", {&s, &softKey, &grid})), expected);
        }
}

TEST_F(GuideTest, TheFirstLessonShowsItsFourGroupsThenTheClosingPageAndStaysThere)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        const int h = BoxHeight(1), y = kHeight - h;
        const std::vector<std::string> closing = {Point(288, 150)};
        // Closing leaves the counter at 4, and its single pointer replaces the ones the groups
        // added. At scale 2 the camera goes to 576,300 while the pointer still reads 288,150.
        const std::string finish = Row(4, true, Box({1}, 0, y, h, true), closing, Centre(288 * s, 150 * s, true));
        // Pointers accumulate from group to group, and the camera centres on the newest one, 10
        // logical units above it. The first group adds a pointer without moving the camera.
        const std::vector<std::string> expected = {
            Row(1, false, Box({1, 1, 1, 1}, 0, y, h, true), {"50,30"}, Centre(0, 0, false)),
            Row(2, false, Box({1, 1}, 0, y, h, true), {"50,30", "330,30"}, Centre(330 * s, 20 * s, true)),
            Row(3, false, Box({1, 1}, 0, y, h, true), {"50,30", "330,30", "480,30"}, Centre(480 * s, 20 * s, true)),
            Row(4, false, Box({1, 1}, 0, y, h, true), {"50,30", "330,30", "480,30", "600,30"}, Centre(600 * s, 20 * s, true)),
            finish,
            // Called after its end: the closing page again, the counter stays.
            finish,
        };
        EXPECT_EQ(Lesson(s, 1, 6), expected);
    }
}

TEST_F(GuideTest, TheFifthLessonShowsEightGroupsPointingAtItsThreePlacesBeforeClosing)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        const int h = BoxHeight(1), y = kHeight - h;
        const std::string one = Box({1}, 0, y, h, true);
        const std::vector<std::string> three = {"12,110", "480,110", "260,12"};
        // The camera is held only while groups 2 to 4 introduce the places. Groups 5 to 8 keep the
        // last centre with hold off, and the ninth call closes without advancing the counter past
        // 8.
        const std::vector<std::string> expected = {
            Row(1, false, Box({1, 1}, 0, y, h, true), {}, Centre(0, 0, false)),
            Row(2, false, one, {"12,110"}, Centre(12 * s, 110 * s, true)),
            Row(3, false, one, {"12,110", "480,110"}, Centre(480 * s, 110 * s, true)),
            Row(4, false, one, three, Centre(260 * s, 12 * s, true)),
            Row(5, false, one, three, Centre(260 * s, 12 * s, false)),
            Row(6, false, one, three, Centre(260 * s, 12 * s, false)),
            Row(7, false, one, three, Centre(260 * s, 12 * s, false)),
            Row(8, false, one, three, Centre(260 * s, 12 * s, false)),
            Row(8, true, one, {"170,170"}, Centre(170 * s, 170 * s, true)),
        };
        EXPECT_EQ(Lesson(s, 5, 9), expected);
    }
}

TEST_F(GuideTest, TheSixthLessonPointsCentresAndThenCloses)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        const int h = BoxHeight(1), y = kHeight - h;
        const std::string finish = Row(1, true, Box({1}, 0, y, h, true), {"345,250"}, Centre(345 * s, 250 * s, true));
        // The 12 added to the camera's x is not scaled: the centre is 242,100 at scale 1 and
        // 472,200 at scale 2. The third call repeats the closing row.
        const std::vector<std::string> expected = {
            Row(1, false, Box({1, 1}, 0, y, h, true), {"230,120"}, Centre(230 * s + 12, 100 * s, true)),
            finish,
            finish,
        };
        EXPECT_EQ(Lesson(s, 6, 3), expected);
    }
}

TEST_F(GuideTest, LessonEndsPointersAndTheThirdLessonsAreaRule)
{
    EXPECT_EQ(StringValue(Call("AssetEnd", {})), "cleared");
    // Item 3 at column 3, row 4 in cells of 20: the pointer over the middle of its cell, 10 above.
    EXPECT_EQ(StringValue(Call("AssetLesson", {})), "step 4 selected 3 owner loading screen pointer 70,70 view 25,34");
    // The camera centre is twice the pointer's position, 2 * 440 = 880 and 2 * 168 = 336, the same
    // relation the lessons above show at scale 2.
    EXPECT_EQ(StringValue(Call("ThirdEnd", {})), "finished | pointers=440,168 | centre=880,336 hold=1");
    struct Case
    {
        const char* name;
        std::vector<int> kinds;
        const char* left;
    };
    // Adjacent -9 entries matter because a loop that steps on after removing an element would skip
    // the second one. The expected text also fixes the order of what is left.
    const Case cases[] = {
        {"two adjacent", {3, -9, -9, 4}, "3 4"},
        {"all pointers", {-9, -9, -9}, ""},
        {"a hidden one stays", {-9, 9, -9, 0}, "hidden-9 0"},
        {"none", {1, 2}, "1 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The probe takes a managed int array, so the elements are written as int32_t to match its
        // element size.
        MonoArray* kinds = mono_array_new(mono_domain_get(), mono_get_int32_class(), c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i)
            mono_array_set(kinds, int32_t, i, c.kinds[i]);
        EXPECT_EQ(StringValue(Call("RemovePointers", {kinds})), c.left);
    }
}

TEST_F(GuideTest, ClosingTheGridInALessonGoesOnWithTheSecondOrFourthLesson)
{
    struct Case
    {
        const char* name;
        bool lessonMode;
        int area, secondStep;
        const char* expected;
    };
    // Starting the guide advances the lesson's counter by one: step 1 ends at 2, and step 2, first
    // raised to 3, ends at 4. Area 25 with step 0 starts nothing, while area 57 starts the fourth
    // lesson from 0. Where no guide starts, the given step comes back unchanged and facing stays
    // 0.
    const Case cases[] = {
        {"area 25, step 2 becomes 3", true, 25, 2, "guide owner=game second=4 fourth=0 facing=2"},
        {"area 25, step 1", true, 25, 1, "guide owner=game second=2 fourth=0 facing=2"},
        {"area 25, not started", true, 25, 0, "none second=0 fourth=0 facing=0"},
        {"area 57", true, 57, 0, "guide owner=game second=0 fourth=1 facing=0"},
        {"no lesson mode", false, 25, 2, "none second=2 fourth=0 facing=0"},
        {"other area", true, 9, 2, "none second=2 fourth=0 facing=0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool mode = c.lessonMode;
        int area = c.area, step = c.secondStep;
        EXPECT_EQ(StringValue(Call("GridClose", {&mode, &area, &step})), c.expected);
    }
}
}  // namespace guide_tests
