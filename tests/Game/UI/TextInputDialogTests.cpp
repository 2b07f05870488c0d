// The shared input dialog at both display scales (probe TextFieldProbe): Open's layout against
// the arithmetic computed here (label lines, height, y with the keyboard shown and hidden, with
// and without a bar margin, the fields' places and widths, the caption width), the focus, the
// strip menu's hidden soft buttons, the confirm corner's five-frame countdown, commands, keys
// and Relayout.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using InputDialogTest = ScreensFrameTest;

// Drives the managed TextFieldProbe through Mono and compares the flat int arrays and strings it
// returns with values worked out here. Font measures such as line height and label width come back
// in the same array as the layout, so the expected places are built on what the probe measured and
// not on fixed pixels. The confirm test plays a script frame by frame, four values a frame, and
// the other tests make one call per case and scale. Where a test passes a raised string, it is
// checked to be empty, so that a managed exception does not pass for a result.
MonoClass* InputDialogProbeClass() { return ProbeClass("TextFieldProbe"); }

// Copies the values into a new managed int array, since the probe takes int[] and cannot read a
// std::vector. An empty vector gives an array of length 0.
MonoArray* DialogInts(const std::vector<int32_t>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// One call of Open. The sizes are passed on as they stand, so a scale 2 case has to give pixels
// already doubled, while longLabel, keyboard and emptyTitle are 0 or 1.
struct OpenCase
{
    const char* name;
    int scale, screenHeight, fields, longLabel, inset, margin, barMargin, bottomBar, keyboard, emptyTitle;
};

TEST_F(InputDialogTest, OpenLaysTheDialogOut)
{
    // Heights are of the content area; the whole height is 480 x scale.
    const OpenCase cases[] = {
        {"one field with room: two-line labels", 2, 880, 1, 0, 64, 20, 0, 40, 0, 0},
        {"two fields with room", 2, 880, 2, 0, 64, 20, 0, 40, 0, 0},
        {"short screen: one line plus h", 2, 200, 2, 0, 64, 20, 0, 40, 0, 0},
        {"three fields on a short screen", 2, 300, 3, 0, 64, 20, 0, 40, 0, 0},
        {"bar margin instead of the bottom bar", 2, 880, 2, 0, 64, 20, 30, 40, 0, 0},
        {"keyboard shown: the whole height", 2, 500, 2, 0, 64, 20, 0, 40, 1, 0},
        {"keyboard shown with a bar margin", 2, 500, 2, 0, 64, 20, 30, 40, 1, 0},
        {"a long first label narrows every field", 2, 880, 2, 1, 64, 20, 0, 40, 0, 0},
        {"empty title: the caption's least width", 2, 880, 1, 0, 64, 20, 0, 40, 0, 1},
        {"scale 1 with room", 1, 440, 2, 0, 40, 20, 0, 24, 0, 0},
        {"scale 1 short", 1, 90, 2, 0, 40, 20, 0, 24, 0, 0},
        {"scale 1 keyboard and bar margin", 1, 250, 1, 1, 40, 20, 15, 24, 1, 0},
        {"scale 1 empty title", 1, 440, 1, 0, 0, 10, 0, 24, 0, 1},
    };
    for (const OpenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases are const, but the call takes the address of each int argument, hence the
        // local copies.
        int scale = c.scale, height = c.screenHeight, n = c.fields, longLabel = c.longLabel, inset = c.inset, margin = c.margin,
            bar = c.barMargin, bottom = c.bottomBar, keyboard = c.keyboard, emptyTitle = c.emptyTitle;
        std::string raised;
        const std::vector<int32_t> r = IntArray(CallStatic(InputDialogProbeClass(), "Open",
                                                           {&scale, &height, &n, &longLabel, &inset, &margin, &bar, &bottom, &keyboard, &emptyTitle}, &raised));
        ASSERT_EQ(raised, "");
        // Eight layout values come first, then one y per field, then twelve measures and states
        // that start at index at. Two fields give 22 values with at = 10.
        ASSERT_EQ(r.size(), static_cast<size_t>(8 + n + 12));
        const size_t at = 8 + n;
        const int L = r[at + 4], strip = r[at + 5], h = r[at + 6], labelWidth = r[at + 7], titleText = r[at + 8];
        ASSERT_GT(h, 0);
        // The layout depends on the keyboard state before Open, because Open itself leaves the
        // keyboard shown (r[at + 1] is 1 below).
        ASSERT_EQ(r[at + 10], keyboard) << "keyboard before Open";
        const int s = scale, R = scale;
        // The choice goes by the content height even while the keyboard is shown. The test is
        // strict, so an exact fit keeps two lines per field.
        const int lines = c.screenHeight < n * h * 2 + c.inset ? 1 : 2;
        // A single-line layout gets one h on top. Two fields at scale 2 on the short screen: 64 +
        // 40 + L + 2h + 24, then + h, so 128 + L + 3h.
        int expectedHeight = c.inset + 2 * c.margin + L + lines * h * n + 12 * R;
        if (lines == 1)
            expectedHeight += h;
        // With the keyboard shown the box is centred in the whole height, 960 at scale 2, and not
        // in the content height.
        const int H = keyboard != 0 ? 480 * s : c.screenHeight;
        // A bar margin replaces the bottom bar and is not added to it: 30 with a bar of 40 takes
        // off 30.
        const int k = c.barMargin != 0 ? c.barMargin : c.bottomBar;
        // 440 at scale 2, which leaves x = (640 - 440) / 2 = 100, and 320 at scale 1, which fills
        // the width with x = 0.
        const int width = 120 * s + 200;
        const int x = (320 * s - width) / 2;
        const int fieldWidth = width - (R + 1) * 40 - labelWidth;
        const int y = (H - k - expectedHeight) / 2;
        // With one field the line count is not read back directly, but the expected height still
        // depends on it.
        if (n > 1)
        {
            EXPECT_EQ(r[0], lines);
        }
        EXPECT_EQ(r[1], expectedHeight);
        EXPECT_EQ(r[2], y);
        EXPECT_EQ(r[3], x);
        EXPECT_EQ(r[4], width);
        // The caption cell takes the title's table width, which for this title is not its exact
        // width.
        if (c.emptyTitle == 0)
        {
            // Guards the next check: were both widths equal, it could not tell which of them the
            // caption used.
            EXPECT_NE(titleText, r[at + 11]);
        }
        // The least width wins while the title is narrower than 30 x scale, so an empty title
        // gives 160 at scale 2.
        EXPECT_EQ(r[5], std::max(titleText + 50 * s, 80 * s));
        EXPECT_EQ(r[6], fieldWidth);
        EXPECT_EQ(r[7], x + width - fieldWidth - (R + 1) * 10);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(r[8 + i], y + strip + c.margin + L + i * h * lines) << "field " << i;
        EXPECT_EQ(r[at], 0) << "the first field alone is focused";
        EXPECT_EQ(r[at + 1], 1) << "the keyboard shows for it";
        EXPECT_EQ(r[at + 2], -1);
        EXPECT_EQ(r[at + 3], -1);
        EXPECT_EQ(r[at + 9], 1) << "first display flag set, second cleared";
    }
}

// The vectors run in parallel, one entry per frame: how often the action has run so far, whether
// the dialog is open, the countdown, and whether the press is still pending after the frame.
struct ConfirmCase
{
    const char* name;
    std::vector<int32_t> script;                // 0 nothing, 1 press on the corner, 2 press elsewhere
    std::vector<int32_t> runs, open, state, pressLeft;
};

TEST_F(InputDialogTest, ConfirmCornerRunsTheActionOnTheFifthFrame)
{
    // The press sets 5 within its own frame and later frames count 4, 3, 2, 1, 0. The action runs
    // and the dialog closes at 0, which is index 5. A press at index 3 sets 5 again and so moves
    // the run to index 8. A press elsewhere starts nothing and is still pending after its frame.
    const ConfirmCase cases[] = {
        {"one press", {1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 0, 0}, {5, 4, 3, 2, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {"a second press restarts the count",
         {1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
         {1, 1, 1, 1, 1, 1, 1, 1, 0, 0},
         {5, 4, 3, 5, 4, 3, 2, 1, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a press elsewhere", {2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
    };
    for (int scale : {1, 2})
        for (const ConfirmCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            std::string raised;
            const std::vector<int32_t> r = IntArray(CallStatic(InputDialogProbeClass(), "Confirm", {&scale, DialogInts(c.script)}, &raised));
            ASSERT_EQ(raised, "") << MonoText(ProbeStatic("TextFieldProbe", "LastFailure"));
            ASSERT_EQ(r.size(), c.script.size() * 4);
            std::vector<int32_t> runs, open, state, pressLeft;
            for (size_t i = 0; i < c.script.size(); ++i)
            {
                runs.push_back(r[i * 4]);
                open.push_back(r[i * 4 + 1]);
                state.push_back(r[i * 4 + 2]);
                pressLeft.push_back(r[i * 4 + 3]);
            }
            EXPECT_EQ(runs, c.runs);
            EXPECT_EQ(open, c.open);
            EXPECT_EQ(state, c.state);
            EXPECT_EQ(pressLeft, c.pressLeft);
        }
}

// The close action runs when the dialog closes, after the confirm action, once per close: the
// corner's countdown, command 0 and Dismiss (which confirms nothing) close; a Relayout keeps the
// close action, a new Open drops it.
TEST_F(InputDialogTest, TheCloseActionRunsOnceWhenTheDialogCloses)
{
    // The number picks the way of closing inside the probe, and the string is the order of what
    // ran. After a new Open the confirm action still runs but "close" is gone. In the last case
    // the second confirm adds no second "close".
    const struct
    {
        const char* name;
        int how;
        const char* expected;
    } cases[] = {
        {"the corner's countdown", 0, "confirm close closed"},
        {"command 0", 1, "confirm close closed"},
        {"dismissed", 2, "close closed"},
        {"after a relayout", 3, "confirm close closed"},
        {"after a new open", 4, "confirm closed"},
        {"a second close", 5, "confirm close confirm closed"},
    };
    for (int scale : {1, 2})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            std::string raised;
            int how = c.how;
            EXPECT_EQ(MonoText(CallStatic(InputDialogProbeClass(), "CloseAction", {&scale, &how}, &raised)), c.expected);
            EXPECT_EQ(raised, "");
        }
}

TEST_F(InputDialogTest, CommandsKeysAndRelayout)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // Command 0 confirms and closes, so no id follows the two flags. Other ids leave the
        // dialog open and go on to the screen, -1 included.
        struct
        {
            int id;
            std::vector<int32_t> expected;   // action runs, still open, ids the screen got
        } commands[] = {{0, {1, 0}}, {3, {0, 1, 3}}, {-1, {0, 1, -1}}};
        for (const auto& c : commands)
        {
            int id = c.id;
            EXPECT_EQ(IntArray(CallStatic(InputDialogProbeClass(), "Command", {&scale, &id})), c.expected) << "command " << id;
        }

        // Typed keys reach just the focused field. With focus -1 both texts stay empty.
        struct
        {
            int focus;
            std::vector<std::string> texts;
        } keys[] = {{0, {"ab", ""}}, {1, {"", "ab"}}, {-1, {"", ""}}};
        for (const auto& k : keys)
        {
            int focus = k.focus;
            EXPECT_EQ(StringArray(CallStatic(InputDialogProbeClass(), "Keys", {&scale, &focus, DialogInts({'a', 'b'})})), k.texts)
                << "focus " << focus;
        }

        // Three boxes of three values: before the height changed, after Relayout, and after a
        // fresh Open. The first and second must differ, or the equality that follows would also
        // hold for a Relayout that did nothing.
        const std::vector<int32_t> r = IntArray(CallStatic(InputDialogProbeClass(), "Relayout", {&scale}));
        ASSERT_EQ(r.size(), 9u);
        EXPECT_NE(r[0], r[3]) << "the changed height moves the box";
        EXPECT_EQ(std::vector<int32_t>(r.begin() + 3, r.begin() + 6), std::vector<int32_t>(r.begin() + 6, r.begin() + 9))
            << "Relayout lays out as a fresh Open with the stored arguments";
    }
}
}  // namespace
