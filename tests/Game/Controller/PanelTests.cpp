// The chat input panel (ChatInputPanel) and the dialog panel (DialogPanel) on the host level's
// controller: the chat panel's layout, opening by the first key that yields text, the controller
// routing keys into it, sending and closing; the dialog panel's layout of its markup, its reply
// command, the close box and the key scrolling (its painting is the player test's).
#include "tests/Game/Controller/HostTestLevel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
using PanelTest = HostLevelTest;

MonoClass* PanelProbe() { return ProbeClass("PanelProbe"); }

// Builds the managed int array a probe method takes. The int32 class and the int32_t of each store
// must agree, since the store writes by the native type. An empty list gives an array of length 0,
// not null, which is how a case without pictures passes its table.
MonoArray* PanelInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// Arguments follow the Mono invoke convention: a value type goes by the address of a local, a
// managed string or array as the object pointer itself. A managed exception fails the test without
// ending it, and a null result comes back as an empty vector, so callers that index into the
// result assert its size first.
std::vector<std::string> PanelStrings(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(PanelProbe(), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result ? StringArray(result) : std::vector<std::string>();
}

std::string PanelText(MonoObject* value)
{
    // A null result becomes empty text, so the caller's comparison fails instead of the conversion
    // reading a null string.
    if (!value)
        return "";
    // The converted buffer belongs to the caller and must be released with mono_free, so the text
    // is copied out first.
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

// Measures with the font in use, so the expected dialog widths follow it instead of being fixed
// numbers.
int PanelFontWidth(int font, const std::string& text)
{
    return UnboxInt(CallStatic(PanelProbe(), "FontWidth", {&font, NewString(text)}));
}

// The test macros split their arguments at commas that only braces enclose. Passing the list
// through this call puts it inside parentheses, so several lines stay one macro argument.
std::vector<std::string> PanelLines(std::initializer_list<std::string> lines)
{
    return std::vector<std::string>(lines);
}

const char* const kClosed = "closed \"\" listener none";
}

TEST_F(PanelTest, TheChatFieldRunsAlongTheBottomWithTheSendCommandBesideIt)
{
    // In the 480 x 320 row the sums give y = 320 - 29 - 7 = 284, sendX = 480 - 30 - 2 = 448 and
    // fieldWidth = 448 - 30 - 10 = 408. Half of the odd field height truncates, so sendY = 284 +
    // 14 - (30 - 8) / 2 = 287.
    const struct
    {
        int width, height, unit, commandWidth, barHeight, fieldHeight;
        const char* expected;
    } cases[] = {
        // y = 640 - 58 - 7u; x = 960 - 120 / 2 - 2u; w = x - 60 - 10u; y + 29 - (72 - 8) / 2
        {960, 640, 2, 120, 72, 58, "fieldY 568 fieldWidth 816 sendX 896 sendY 565"},
        {480, 320, 1, 60, 30, 29, "fieldY 284 fieldWidth 408 sendX 448 sendY 287"},
        {1136, 640, 2, 120, 72, 58, "fieldY 568 fieldWidth 992 sendX 1072 sendY 565"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // The table row is const and the probe arguments are void pointers, so each value needs a
        // non-const copy whose address can be passed.
        int width = c.width, height = c.height, unit = c.unit, command = c.commandWidth, bar = c.barHeight, field = c.fieldHeight;
        EXPECT_EQ(PanelText(CallStatic(PanelProbe(), "ChatLayout", {&width, &height, &unit, &command, &bar, &field})), c.expected);
    }
}

// The probe returns one state line per key, so a listener kept after a key that typed nothing
// would show up in that key's own line.
TEST_F(PanelTest, TheChatOpensOnlyOnceAKeyHasTypedTextAndNeverUnderADialog)
{
    bool noDialog = false, dialog = true;
    // A control key types nothing: closed, no listener kept; the next letter opens it.
    EXPECT_EQ(PanelStrings("ChatOpen", {PanelInts({5, -4, 'h'}), &noDialog}), PanelLines({kClosed, kClosed, "open \"h\" listener set"}));
    // Under a modal dialog not even the typing happens.
    EXPECT_EQ(PanelStrings("ChatOpen", {PanelInts({'h', 'i'}), &dialog}), PanelLines({kClosed, kClosed}));
}

TEST_F(PanelTest, RoutedKeysTypeIntoTheOpenChatAndAnEmptiedFieldClosesIt)
{
    const struct
    {
        const char* name;
        // A step of 0 sends the field's text; any other value is a key code, -8 being backspace.
        std::vector<int> steps;
        bool withListener;
        // The first line is the state before any step, with "h" already typed; then comes one line
        // per step, then what the listener or the screen received. Sending leaves the field open
        // but empty, so the next key decides: 5 types nothing and the chat closes, 'a' types and
        // it stays open.
        std::vector<std::string> expected;
    } cases[] = {
        {"typing, sending and the next key", {'i', 0, 5}, true,
         PanelLines({"open \"h\" listener set", "open \"hi\" listener set", "send: open \"\" listener set", "closed \"\" listener set",
                "listener got \"hi\""})},
        {"a key after sending types again", {0, 'a'}, true,
         PanelLines({"open \"h\" listener set", "send: open \"\" listener set", "open \"a\" listener set", "listener got \"h\""})},
        {"backspace empties the field and closes at once", {-8}, true, PanelLines({"open \"h\" listener set", "closed \"\" listener set"})},
        {"sending with no listener only empties the field", {0}, false,
         PanelLines({"open \"h\" listener none", "send: open \"\" listener none"})},
        // Closed, the keys reach the current screen again.
        {"after closing", {-8, 'z'}, true,
         PanelLines({"open \"h\" listener set", "closed \"\" listener set", "closed \"\" listener set", "screen screen.KeyPressed 122"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool withListener = c.withListener;
        EXPECT_EQ(PanelStrings("ChatRoute", {PanelInts(c.steps), &withListener}), c.expected);
    }
}

TEST_F(PanelTest, AnOpenChatForbidsTheMainMenuAnotherChatAndTheQuickMenu)
{
    // Main menu, chat, quick menu over the game screen: all allowed until the chat opens.
    EXPECT_EQ(PanelText(CallStatic(PanelProbe(), "ChatPermissions", {})), "True True True / False False False");
}

TEST_F(PanelTest, TheDialogLaysItsMarkupOutLineByLine)
{
    int unit = 2;
    const int lh = UnboxInt(CallStatic(PanelProbe(), "LineHeight", {&unit}));
    ASSERT_GT(lh, 20);
    auto at = [](int y) { return std::to_string(y); };
    // Text starts 10 above one line height. A break adds the line height less its truncated half,
    // then the next line adds a whole one: with a line height of 25, first is 15 and afterBreak is
    // 15 + 13 + 25 = 53.
    const int first = lh - 10, afterBreak = first + (lh - lh / 2) + lh;
    const struct
    {
        const char* name;
        const char* text;
        // Width and height pairs, the first pair for picture 1. In the two-picture row, picture 2
        // starts at x 30, which is the first one's width of 20 plus 10, and both report the taller
        // height of 40.
        std::vector<int> pictures;
        std::vector<std::string> expected;
    } cases[] = {
        {"a break leaves half a line", "one~ntwo", {},
         PanelLines({"text 0 " + at(first) + " 'one' colour 0", "text 0 " + at(afterBreak) + " 'two' colour 0"})},
        {"unknown markup stays text", "a~xb", {}, PanelLines({"text 0 " + at(first) + " 'a~xb' colour 0"})},
        {"a colour span", "x~c3red~ey", {},
         PanelLines({"text 0 " + at(first) + " 'x' colour 0", "text 0 " + at(first + lh) + " 'red' colour 3",
                "text 0 " + at(first + 2 * lh) + " 'y' colour 0"})},
        {"a style span keeps its marker", "^bold~e", {}, PanelLines({"text 0 " + at(first) + " '^bold' colour 0"})},
        {"the emphasis marker is not shown", "~bbig", {}, PanelLines({"text 0 " + at(first) + " 'big' colour 0"})},
        {"a separator after a break", "a~n#FF0000b", {},
         PanelLines({"text 0 " + at(first) + " 'a' colour 0", "text 0 " + at(afterBreak) + " '~nFF0000' colour 0",
                "text 0 " + at(afterBreak + lh) + " 'b' colour 0"})},
        {"a picture below the text, the text below the picture", "top~p1,24,0~pbottom", {20, 10},
         PanelLines({"text 0 " + at(first) + " 'top' colour 0", "text 0 " + at(2 * lh - 5 + lh) + " 'bottom' colour 0",
                "picture 1 0 " + at(2 * lh - 5) + " 20 10"})},
        {"a picture beside the previous one makes the row as tall as the taller", "~p1,0,0~p~p2,0,1~p", {20, 10, 30, 40},
         PanelLines({"picture 1 0 " + at(lh - 5) + " 20 40", "picture 2 30 " + at(lh - 5) + " 30 40"})},
        {"a picture missing from the table is left out", "~p9,0,0~p", {}, std::vector<std::string>()},
        {"a picture description that is none stays text", "~pabc~p", {}, PanelLines({"text 0 " + at(first) + " '~pabc' colour 0"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 960, height = 640, reply = -1;
        std::vector<std::string> lines = PanelStrings("DialogOpen", {&width, &height, NewString("T"), NewString(c.text), &reply, PanelInts(c.pictures)});
        // The first two strings are the panel's measures and its command; the laid-out items
        // follow, texts before pictures. The assert keeps begin() + 2 within the vector, and an
        // empty expectation means that nothing was laid out.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.expected);
    }
}

TEST_F(PanelTest, TheDialogShrinksToShortTextGoesFullScreenForWideTextAndRepliesOnlyWhenAsked)
{
    int unit = 2;
    const int lh = UnboxInt(CallStatic(PanelProbe(), "LineHeight", {&unit}));
    const std::vector<int32_t> metrics = IntArray(CallStatic(PanelProbe(), "Metrics", {}));
    ASSERT_EQ(metrics.size(), 2u);
    const int strip = metrics[0], valueA = metrics[1];

    int width = 960, height = 640, none = -1, seven = 7;
    const std::vector<std::string> shortText = PanelStrings("DialogOpen", {&width, &height, NewString("T"), NewString("Hello"), &none, PanelInts({})});
    ASSERT_EQ(shortText.size(), 3u);
    const int titleWidth = std::max(PanelFontWidth(11, "T") + 160, 160);
    // The panel is as wide as its text plus 200, but at least twice the title width and at most
    // the screen. If "T" were 10 wide and "Hello" 50, the title would take 170 and the panel
    // max(250, 340) = 340, leaving 310 on its left.
    const int shrunk = std::min(std::max(PanelFontWidth(11, "Hello") + 200, 2 * titleWidth), 960);
    const int cursor = lh - 10, tall = cursor + 2 * lh + 30;
    // The cursor and the two line heights cancel out against the panel height, so the range is
    // strip + 2 * valueA - 30, or 0 when that is negative.
    const int maxScroll = std::max(0, cursor + strip + 2 * valueA + 2 * lh - tall);
    EXPECT_EQ(shortText[0], "left " + std::to_string((960 - shrunk) / 2) + " top " + std::to_string((640 - tall) / 2) + " width " +
                                std::to_string(shrunk) + " height " + std::to_string(tall) + " margin 10 cursorY " + std::to_string(cursor) +
                                " titleWidth " + std::to_string(titleWidth) + " maxScroll " + std::to_string(maxScroll));
    EXPECT_EQ(shortText[1], "command none");

    // One long text without breaks, wide enough to reach the screen width limit.
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "many words ";
    const std::vector<std::string> wideText = PanelStrings("DialogOpen", {&width, &height, NewString("T"), NewString(wide), &seven, PanelInts({})});
    ASSERT_GE(wideText.size(), 2u);
    // Only the part before the margin is compared, because the cursor and the scroll range depend
    // on how the long text wraps.
    EXPECT_EQ(wideText[0].substr(0, wideText[0].find(" margin")), "left 0 top 0 width 960 height 640");
    EXPECT_EQ(wideText[1], "command Reply reply 7");
}

// The counter stands at 5 in the first state and loses one per frame; the dialog is gone when it
// reaches 0. A touch at x -5 misses the box, so the counter stays 0 and the dialog remains for all
// six frames.
TEST_F(PanelTest, TheCloseBoxClosesTheDialogFiveFramesAfterTheTouch)
{
    int inside = 5, outside = -5, top = 5, frames = 6;
    EXPECT_EQ(PanelStrings("DialogClose", {&inside, &top, &frames}),
              PanelLines({"overlay instance closing 5", "overlay instance closing 4", "overlay instance closing 3", "overlay instance closing 2",
                     "overlay instance closing 1", "gone none closing 0"}));
    const std::vector<std::string> beside = PanelStrings("DialogClose", {&outside, &top, &frames});
    EXPECT_EQ(beside, std::vector<std::string>(6, "overlay instance closing 0"));
}

TEST_F(PanelTest, TheUpAndDownKeysScrollByFourteenWithinTheRange)
{
    const struct
    {
        const char* name;
        int slot, frames;
    } cases[] = {{"down to the end and held there", 8, 200}, {"up from the top stays at 0", 2, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int lines = 40, slot = c.slot, frames = c.frames;
        const std::vector<std::string> states = PanelStrings("DialogKeys", {&lines, &slot, &frames});
        ASSERT_EQ(states.size(), size_t(c.frames) + 1);
        // One string per frame is followed by a last one holding the end of the range after a
        // four-character prefix.
        const int max = std::stoi(states.back().substr(4));
        // A range above 14 lets the first step be a full one. With an end of 100 the targets would
        // run 14, 28, up to 98, then 100.
        ASSERT_GT(max, 14);
        int previous = 0;
        for (int i = 0; i < c.frames; ++i)
        {
            // Each state is the target, a space and the shown value; stoi stops at the space and
            // so reads the target alone.
            const int target = std::stoi(states[i]);
            EXPECT_GE(target, 0) << i;
            EXPECT_LE(target, max) << i;
            if (c.slot == 8)
            {
                EXPECT_EQ(target, std::min(max, previous + 14)) << i;
            }
            previous = target;
        }
        // 200 frames of 14 cover 2800, so the end is reached only while the range is no longer
        // than that.
        EXPECT_EQ(previous, c.slot == 8 ? max : 0);
        // The shown value eases after the target and reaches it.
        EXPECT_EQ(states[c.frames - 1], std::to_string(previous) + " " + std::to_string(previous));
    }
}

TEST_F(PanelTest, TheDialogsLastEasingStepFadesByHalfEachFrameOnceTheViewRests)
{
    int lines = 40, target = 100, frames = 60;
    const std::vector<std::string> states = PanelStrings("DialogSettle", {&lines, &target, &frames});
    ASSERT_EQ(states.size(), size_t(frames));
    int previousShown = 0, previousStep = 0;
    bool rested = false;
    int restFrames = 0;
    for (int i = 0; i < frames; ++i)
    {
        SCOPED_TRACE(states[i]);
        int shown = 0, step = 0;
        ASSERT_EQ(std::sscanf(states[i].c_str(), "%d %d", &shown, &step), 2);
        // The branch goes by the position before the frame, so the frame that arrives at the
        // target still counts as moving. The first step is (100 - 0) * 4 = 400. If the last
        // distance were 1, the step would be 4, then 2, 1 and 0 at rest.
        if (previousShown != target)
        {
            // Moving: the step is four times the distance left before the frame.
            EXPECT_EQ(step, (target - previousShown) * 4) << i;
        }
        else
        {
            // At rest: what is left of the last step halves.
            EXPECT_EQ(step, previousStep / 2) << i;
            rested = true;
            restFrames += step != 0;
        }
        previousShown = shown;
        previousStep = step;
    }
    // Without this the test could pass its loop with the view still moving and the halving never
    // checked.
    EXPECT_TRUE(rested);
    EXPECT_GT(restFrames, 0) << "the last step fades over frames rather than stopping at once";
    EXPECT_EQ(previousStep, 0);
}

TEST_F(PanelTest, TheDialogsGlideStopsPastAnEndWhenItGoesFurtherOutAndFadesInside)
{
    const struct
    {
        const char* name;
        // The range begins at 0, so a shown value of -20 is past the top, and a negative velocity
        // leads further out.
        int shown, velocity;
        bool stopsAtOnce;
    } cases[] = {
        {"above the top, gliding further up", -20, -300, true},
        {"above the top, gliding back down", -20, 300, false},
        {"inside the range", 100, 300, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int lines = 40, shown = c.shown, velocity = c.velocity, frames = 1;
        const std::vector<std::string> states = PanelStrings("DialogGlide", {&lines, &shown, &velocity, &frames});
        // Two strings come back for the single frame; only the first is examined, as shown value,
        // target and velocity.
        ASSERT_EQ(states.size(), 2u);
        int s = 0, t = 0, v = 0;
        ASSERT_EQ(std::sscanf(states[0].c_str(), "%d %d %d", &s, &t, &v), 3) << states[0];
        if (c.stopsAtOnce)
        {
            EXPECT_EQ(v, 0) << states[0];
        }
        else
        {
            EXPECT_NE(v, 0) << states[0];
            // Magnitudes are compared, so the check asks for a slower glide whichever way it runs.
            // Together with the check above, the velocity must fade without dropping to 0 in one
            // frame.
            EXPECT_LT(std::abs(v), std::abs(c.velocity)) << states[0];
        }
    }
}
