// The screen chrome of the two painters in the tests' engine: the layout after a size change,
// the command buttons (drawn, hit, pressed), the top bar and its corner buttons, the soft keys
// and the bottom bar, the panel backgrounds, the progress bar and the background colour. Surface
// calls are recorded (ChromeProbe) and compared with tables computed here from the numbers of
// each scale; the menus the corner buttons open are doubles of the probe module.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

// Named, not anonymous: the area's tests are compiled as one unit, and names here hide theirs.
namespace ChromeCases
{
using ChromeTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("ChromeProbe"); }

using Call = std::array<int, 10>;
// The first number of a Call is its kind and the rest are its arguments. A region reads picture,
// source x and y, width, height, an unused-here 0, target x and y, anchor; a text reads font, x,
// y, alignment. Shorter rows in the expected tables are padded with zeros by aggregate
// initialisation, so a recorded row has to hold zeros there too.
enum { kColour = 0, kFill = 1, kRegion = 2, kStretched = 3, kText = 4, kExtra = 9 };
// Numbers that stand for the pictures in the second place of a region or stretched row. They have
// to agree with the numbers the probe records, since the tables compare them as plain integers.
enum { kCommandButtons = 40, kQuickButton = 41, kMenuButton = 42, kFrameButtonA = 43, kFrameButtonB = 44, kChatButton = 45,
       kSoftKeys = 46, kPanelBackground = 47, kEmblem = 48, kProgressBar = 49 };

// Builds a managed int array from the vector. It is handed to a probe method as the object itself,
// while the int arguments beside it go by address, so the two must not be mixed up in an argument
// list.
MonoArray* Ints(const std::vector<int>& values)
{
    // The element class is the 32-bit integer, which is why the store below names int32_t: the
    // width written has to match the width of the array's elements.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// Cuts the probe's flat int array into rows of ten, so 30 numbers become 3 calls. The division
// drops an incomplete row at the end, and an empty array gives no calls because the copy loop does
// not run.
std::vector<Call> Calls(MonoObject* result)
{
    const std::vector<int32_t> flat = IntArray(result);
    std::vector<Call> calls(flat.size() / 10);
    for (size_t i = 0; i < calls.size(); ++i)
        std::memcpy(calls[i].data(), &flat[i * 10], sizeof(Call));
    return calls;
}

std::string Describe(const Call& c)
{
    std::string text = "{";
    for (int v : c)
        text += std::to_string(v) + ",";
    return text + "}";
}

// Compares position by position, so the order of drawing is checked along with the numbers. The
// size check does not stop the comparison: the common part is still compared and surplus calls are
// printed, while calls that are lacking show up as the size difference alone.
void ExpectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected)
{
    EXPECT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "call " << i << ": " << Describe(actual[i]) << " wanted " << Describe(expected[i]);
    // Starts behind the last expected row, so it does nothing when fewer calls were recorded than
    // wanted.
    for (size_t i = expected.size(); i < actual.size(); ++i)
        ADD_FAILURE() << "extra call " << Describe(actual[i]);
}

// The recorded text rows carry font and place but not the string. The strings are read here from
// the probe's static state, so this has to be asked right after the draw it belongs to, before
// another one.
std::vector<std::string> Texts() { return StringArray(ProbeStatic("ChromeProbe", "LastTexts")); }
std::vector<std::string> Log() { return StringArray(CallStatic(Probe(), "LogLines", {})); }

// The numbers of each scale (index 0: scale 1, 1: scale 2).
struct Chrome
{
    // The picture height is both the step between frames in the sheet and the height drawn; the
    // button height serves for placing and centring. They differ at scale 1 (36 against 30), so
    // one cannot replace the other.
    int buttonWidth, buttonPictureHeight, buttonHeight, labelRaise;
    // The top bar places its buttons by their centres: the first lies at hudCentre and the next
    // ones hudStep further, 50, 150, 250 at scale 2.
    int hudCentre, hudStep, hudSize;
    int buttonFrameWidth, buttonFrameHeight, cornerFrameHeight;  // quick, menu and chat / A and B
    int keyWidth, keyHeight;
    // The fill numbers are offsets from the progress bar's left and top. At scale 2 a bar with its
    // left at 200 and y 40 has its fill from (204, 45) and the line on it at y 46.
    int tile, fillLess, fillX, fillTop, fillHeight, lineTop, valueDrop, barFont;
    int width, height;  // the screen of the cases
};
// Both rows are filled by position, so a field added or moved in the struct needs the same change
// in each row, or the later numbers slide into the wrong fields without a compile error.
const Chrome kChrome[2] = {
    {88, 36, 30, 2, 25, 50, 50, 36, 38, 38, 82, 37, 24, 4, 2, 4, 5, 5, 0, 3, 480, 320},
    {175, 72, 72, 5, 50, 100, 100, 72, 77, 76, 164, 74, 48, 8, 4, 5, 10, 6, 2, 8, 960, 640},
};

// Line heights: Font0 (as published), Font9, Font3, Font8.
std::vector<int32_t> Heights(int scale) { return IntArray(CallStatic(Probe(), "FontHeights", {&scale})); }

// A command row {kind, x, y}: 1 labelled, 2 null label, 3 empty label; x -1 for its slot.
constexpr int kSlot = -1;
// Flattens three {kind, x, y} rows into nine numbers. The position of a row is the button's index,
// which the hit tests expect back and the labels C0 to C2 carry.
std::vector<int> ButtonLayout(std::array<int, 3> a, std::array<int, 3> b, std::array<int, 3> c)
{
    return {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]};
}
// Kind 0 is a button that is missing altogether. It differs from kind 2, a button present with a
// null label, which is not drawn as a command button but is still hit.
const std::array<int, 3> kNone = {0, kSlot, kSlot};
const std::array<int, 3> kAtSlot = {1, kSlot, kSlot};
const std::array<int, 3> kNullAtSlot = {2, kSlot, kSlot};
const std::array<int, 3> kEmptyAtSlot = {3, kSlot, kSlot};

// ---- Layout ------------------------------------------------------------------------------

TEST_F(ChromeTest, RelayoutSetsTheBarMarginsSlotsAndCornerOfEachScale)
{
    struct Case
    {
        const char* name;
        int scale, width, content, flag;
        std::vector<int32_t> expected;  // bar, margin, inset, bottom bar, content after, width, 3 slots, corner, reserve, top margin
    };
    // The bar is a twelfth of the content height within the scale's limits: 1200 / 12 = 100
    // becomes 70 at scale 1. With the flag the margin is a sixth of the bar, and bar less margin
    // comes off the content: 96 / 6 = 16 and 1152 - 80 = 1072. Slots end 5 pixels above the
    // content's end, and above the margin too: 1072 - 16 - 72 - 5 = 979.
    const Case cases[] = {
        {"content 600 at scale 2: 50 raised to 80", 2, 960, 600, 0,
         {80, 0, 64, 80, 600, 175, 2, 523, 2, 393, 523, 2, 783, 523, 2, 958, 1, 1, 0, 18}},
        {"content 1200 at scale 1: 100 cut to 70", 1, 480, 1200, 0,
         {70, 0, 40, 70, 1200, 88, 2, 1165, 2, 196, 1165, 2, 390, 1165, 2, 478, 1, 1, 0, 5}},
        {"content 480 at scale 1: 40 raised to 50", 1, 320, 480, 0,
         {50, 0, 40, 50, 480, 88, 2, 445, 2, 116, 445, 2, 230, 445, 2, 318, 1, 1, 0, 5}},
        {"layout flag with bar 96: margin 16, content less 80, no inset", 2, 960, 1152, 1,
         {96, 16, 0, 96, 1072, 175, 2, 979, 2, 393, 979, 2, 783, 979, 2, 958, 1, 1, 0, 18}},
        {"layout flag at scale 1, bar 60: margin 10", 1, 480, 720, 1,
         {60, 10, 0, 60, 670, 88, 2, 625, 2, 196, 625, 2, 390, 625, 2, 478, 1, 1, 0, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The arguments are passed by address as non-const pointers, so the fields of the const
        // case are copied into plain variables first.
        int scale = c.scale, width = c.width, content = c.content, flag = c.flag;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Layout", {&scale, &width, &content, &flag})), c.expected);
    }
}

// ---- Command buttons ---------------------------------------------------------------------

TEST_F(ChromeTest, CommandButtonsDrawTheirStateFrameAndCentredLabelAtTheirPlace)
{
    for (int scale : {1, 2})
    {
        for (int keyboard : {0, 1})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + (keyboard ? " with the keyboard" : ""));
            const Chrome& n = kChrome[scale - 1];
            const int w = n.width, h = n.height, bw = n.buttonWidth, ph = n.buttonPictureHeight;
            const int f0 = Heights(scale)[0];
            // The slots' top: 640 - 5 - 72 = 563 at scale 2 and 320 - 5 - 30 = 285 at scale 1,
            // where the button height counts and not the taller picture.
            const int yc = h - 5 - n.buttonHeight;
            // Button 0 in its slot (frame 6 / 3), button 1 at its own place (frame 3 / 3), button 2
            // in its slot without a label.
            std::vector<int> layout = ButtonLayout(kAtSlot, {1, 300, 100}, kNullAtSlot);
            // The state divided by three gives the frame: 6 draws frame 2 and 3 draws frame 1. The
            // 9 of button 2 must leave no trace, as a button with a null label draws neither
            // picture nor text.
            std::vector<int> states = {6, 3, 9};
            const std::vector<Call> calls = Calls(CallStatic(Probe(), "DrawButtons", {&scale, (void*)&w, (void*)&h, Ints(layout), Ints(states), &keyboard}));
            ASSERT_FALSE(calls.empty());
            // The last recorded row is no draw call but the keyboard's state, so the list must not
            // be empty before it is read.
            const bool shown = calls.back()[1] != 0;
            // This ends the test at once on a mismatch, because the expected rows below are built
            // on the keyboard being as asked and would only add misleading failures.
            ASSERT_EQ(shown, keyboard != 0) << "the keyboard did not open or close as asked";
            std::vector<Call> expected;
            std::vector<std::string> texts;
            // Centres the label in the button height and lifts it by the scale's raise. With a
            // line height of 30 at scale 2 this gives 36 - 15 - 5 = 16 below the button's top.
            // Each half is rounded down by itself, so joining the divisions could move the result
            // by a pixel.
            const int labelY = n.buttonHeight / 2 - f0 / 2 - n.labelRaise;
            // Slot buttons give way to the keyboard at scale 2 only.
            if (!(keyboard && scale == 2))
            {
                expected.push_back({kRegion, kCommandButtons, 0, 2 * ph, bw, ph, 0, 2, yc, 0});
                expected.push_back({kText, 0, 2 + bw / 2, yc + labelY, 2});
                texts.push_back("C0");
            }
            // At its own place a button's x is its middle and its y its top: x 300 puts the left
            // edge at 300 - 87 = 213 at scale 2 and at 300 - 44 = 256 at scale 1. It stays visible
            // with the keyboard open, unlike a slot button at scale 2.
            expected.push_back({kRegion, kCommandButtons, 0, 1 * ph, bw, ph, 0, 300 - bw / 2, 100, 0});
            expected.push_back({kText, 0, 300, 100 + labelY, 2});
            texts.push_back("C1");
            expected.push_back({kExtra, keyboard});
            ExpectCalls(calls, expected);
            EXPECT_EQ(Texts(), texts);
        }
    }
}

TEST_F(ChromeTest, CommandButtonHitRectanglesAddTheTopBarToSlotsAndSkipOnlyMissingButtons)
{
    // Both edges of a rectangle count as inside: slot 0 at scale 2 reaches from (2, 563) to (2 +
    // 175, 563 + 72) = (177, 635), and that last point is still a hit.
    struct Case
    {
        const char* name;
        int scale;
        std::vector<int> layout;
        // The top bar height moves slot rectangles down: with 20, slot 0 spans y 583 to 655, so
        // 570 misses and 590 hits. Buttons at their own place do not move. The expected number is
        // the button's index, or -1 for no hit.
        int x, y, topBar, keyboard, expected;
    };
    // Scale 2 on 960 x 640: slots at y 563, x 2, 393, 783, 175 x 72; scale 1 on 480 x 320: y 285,
    // x 2, 196, 390, 88 x 30 (each button's bottom 5 pixels above the screen's end).
    const Case cases[] = {
        {"slot 0, its top-left corner", 2, ButtonLayout(kAtSlot, kNone, kNone), 2, 563, 0, 0, 0},
        {"slot 0, its bottom-right corner", 2, ButtonLayout(kAtSlot, kNone, kNone), 177, 635, 0, 0, 0},
        {"left of slot 0", 2, ButtonLayout(kAtSlot, kNone, kNone), 1, 600, 0, 0, -1},
        {"slot 0 with a top bar of 20: its old top", 2, ButtonLayout(kAtSlot, kNone, kNone), 10, 570, 20, 0, -1},
        {"slot 0 with a top bar of 20: 20 lower", 2, ButtonLayout(kAtSlot, kNone, kNone), 10, 590, 20, 0, 0},
        {"slot 2 with a null label is still hit", 2, ButtonLayout(kNone, kNone, kNullAtSlot), 800, 600, 0, 0, 2},
        {"slot 1 at scale 1", 1, ButtonLayout(kNone, kAtSlot, kNone), 200, 300, 0, 0, 1},
        {"no buttons", 2, ButtonLayout(kNone, kNone, kNone), 10, 600, 0, 0, -1},
        {"slot 0 while the keyboard shows at scale 2", 2, ButtonLayout(kAtSlot, kNone, kNone), 10, 600, 0, 1, -1},
        {"slot 0 while the keyboard shows at scale 1", 1, ButtonLayout(kAtSlot, kNone, kNone), 10, 300, 0, 1, 0},
        {"own place while the keyboard shows at scale 2", 2, ButtonLayout(kAtSlot, {1, 300, 100}, kNone), 213, 100, 0, 1, 1},
        {"own place: its left edge", 2, ButtonLayout(kNone, {1, 300, 100}, kNone), 213, 172, 0, 0, 1},
        {"own place: left of it", 2, ButtonLayout(kNone, {1, 300, 100}, kNone), 212, 100, 0, 0, -1},
        {"own place ignores the top bar", 2, ButtonLayout(kNone, {1, 300, 100}, kNone), 300, 100, 30, 0, 1},
        {"the first hit wins", 1, ButtonLayout({1, 100, 50}, {1, 100, 50}, kNone), 100, 60, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, w = kChrome[c.scale - 1].width, h = kChrome[c.scale - 1].height;
        int x = c.x, y = c.y, top = c.topBar, keyboard = c.keyboard;
        std::string raised;
        EXPECT_EQ(UnboxInt(CallStatic(Probe(), "HitButtons", {&scale, &w, &h, Ints(c.layout), &x, &y, &top, &keyboard}, &raised)), c.expected);
        EXPECT_EQ(raised, "");
    }
}

TEST_F(ChromeTest, APressOnACommandButtonTakesThePressAndHoldingKeepsOnlyTheButtonUnderTheFinger)
{
    struct Case
    {
        const char* name;
        // Events are triples {kind, x, y}, kind 0 for a press and 1 for a finger held down. The
        // states are those the buttons start with, so the cases can show that holding clears what
        // is not under the finger.
        std::vector<int> layout, states, events;
        // In the first case the press at x 400 falls in slot 1 (393 to 568), which gets state 4,
        // and the press is taken. Held at x 10 the finger is over slot 0, which stays 0, while
        // button 1 falls back to 0: moving onto a button does not press it. A tap where the
        // command is null leaves the press pending.
        std::vector<int32_t> expected;  // per event: three states, press pending
    };
    // Scale 2 on 960 x 640: slots at y 563, x 2, 393, 783.
    const Case cases[] = {
        {"press on button 1, then held over button 0", ButtonLayout(kAtSlot, kAtSlot, kNone), {0, 0, 0},
         {0, 400, 600, 1, 10, 600}, {0, 4, 0, 0, 0, 0, 0, 0}},
        {"held over button 1 keeps its state only", ButtonLayout(kAtSlot, kAtSlot, kNone), {5, 4, 3}, {1, 400, 600}, {0, 4, 0, 0}},
        {"held over nothing clears all", ButtonLayout(kAtSlot, kAtSlot, kNone), {5, 4, 3}, {1, 400, 300}, {0, 0, 0, 0}},
        {"a tap on button 2 whose command is null", ButtonLayout(kAtSlot, kAtSlot, kNone), {0, 0, 0}, {0, 800, 600}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = 2, w = 960, h = 640;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "TrackPress", {&scale, &w, &h, Ints(c.layout), Ints(c.states), Ints(c.events)})), c.expected);
    }
}

// ---- Top bar -----------------------------------------------------------------------------

TEST_F(ChromeTest, TheTopBarDrawsTheButtonsItsScreenAllowsOneStepApart)
{
    // Screens: 0 the game screen (quick menu, main menu, chat), 1 a plain screen (no quick
    // menu), 2 the game screen without chat.
    struct Case
    {
        const char* name;
        int screen, menuLevel, hides;
        // The pieces expected to appear. The chat and the right-hand pair are separate flags
        // because the overlay hides the pair while the chat button stays.
        bool quick, menu, chat, corners;
    };
    const Case cases[] = {
        {"the game screen", 0, 1, 0, true, true, true, true},
        {"no quick menu: the main-menu button takes the first place", 1, 1, 0, false, true, true, true},
        {"menu level 0: no main-menu button", 1, 0, 0, false, false, true, true},
        {"no chat: no chat and no right-hand buttons", 2, 1, 0, true, true, false, false},
        {"the overlay hides the right-hand buttons", 0, 1, 1, true, true, true, false},
    };
    for (int scale : {1, 2})
    {
        const Chrome& n = kChrome[scale - 1];
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            // Buttons are drawn by their centre (anchor 3), so the y is the bar's offset plus half
            // a cell. The offset of 3 is not zero, so a draw that ignores it fails.
            const int w = n.width, hud = 3, ce = n.hudCentre, y = hud + ce;
            // The right-hand buttons have a frame height of their own: 76 against 77 at scale 2.
            // Using one for the other would read a source row shifted by a pixel.
            const int fw = n.buttonFrameWidth, fh = n.buttonFrameHeight, ch = n.cornerFrameHeight;
            int screen = c.screen, level = c.menuLevel, hides = c.hides, width = w, offset = hud;
            // Frames of A, B and the quick button, three different ones so that a swap shows: A
            // reads its second frame, B its first, the quick button its third.
            const std::vector<int> frames = {1, 0, 2};
            std::vector<Call> expected;
            // The left edge of the next free cell. It advances when a button is drawn, so later
            // buttons close the gap: at scale 2 the main menu is centred at 150 behind the quick
            // menu and at 50 without it.
            int p = 0;
            if (c.quick)
            {
                expected.push_back({kRegion, kQuickButton, 0, 2 * fh, fw, fh, 0, ce, y, 3});
                p += n.hudStep;
            }
            if (c.menu)
            {
                // The main-menu button takes two draws at the same place, frame 0 first and frame
                // 1 over it. The order is part of the check.
                expected.push_back({kRegion, kMenuButton, 0, 0, fw, fh, 0, p + ce, y, 3});
                expected.push_back({kRegion, kMenuButton, 0, fh, fw, fh, 0, p + ce, y, 3});
                p += n.hudStep;
            }
            if (c.chat)
                expected.push_back({kRegion, kChatButton, 0, 0, fw, fh, 0, p + ce, y, 3});
            if (c.corners)
            {
                // The pair is placed from the right edge and does not depend on the cells used at
                // the left: on 960 pixels the centres are 960 - 150 = 810 and 960 - 50 = 910.
                expected.push_back({kRegion, kFrameButtonA, 0, ch, fw, ch, 0, w - 3 * ce, y, 3});
                expected.push_back({kRegion, kFrameButtonB, 0, 0, fw, ch, 0, w - ce, y, 3});
            }
            ExpectCalls(Calls(CallStatic(Probe(), "DrawTopBar", {&scale, &width, &screen, &level, &hides, &offset, Ints(frames)})), expected);
        }
    }
}

// ---- Corner buttons ----------------------------------------------------------------------

TEST_F(ChromeTest, CornerButtonsArmOnPressDisarmWhenLeftAndRunOnRelease)
{
    // Per event: frames of A, B and the quick button, frameFlag, press and release pending, the
    // chat panel open, its listener (1 the game screen, 2 the current screen).
    struct Case
    {
        const char* name;
        // The top bar height moves the hit cells down. In the case with 20, the tap at y 30 opens
        // the chat panel, while the one at y 125 lies below the cell and stays pending.
        int scale, screen, menuLevel, alternate, topBar;
        std::vector<int> events;
        // Eight numbers per event, the events split by the empty comments. Sliding off A clears
        // its frame but keeps frameFlag at 1 until the release. That release runs nothing; it
        // stays pending at scale 2 and is taken at scale 1, which is why the same gesture is
        // listed for both.
        std::vector<int32_t> expected;
        // What ran over the whole sequence of events, in order. An empty list is a check as well:
        // a press alone on A or a release away from it must not open a menu.
        std::vector<std::string> log;
    };
    // Scale 2 on 960 wide: A (760, 0, 100, 100), B (860, 0), quick (0, 0), menu (100, 0), chat
    // at x 200 with quick and main menu; scale 1 on 480: A (380, 0, 50, 50), B (430, 0).
    const Case cases[] = {
        {"press on A, slide off, release (scale 2)", 2, 0, 1, 0, 0, {0, 770, 10, 1, 700, 10, 2, 700, 10},
         {1, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 1, 0, 0}, {}},
        {"press on A, slide off, release (scale 1)", 1, 0, 1, 0, 0, {0, 385, 10, 1, 350, 10, 2, 350, 10},
         {1, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"press on A, move within it, release", 2, 0, 1, 0, 0, {0, 770, 10, 1, 850, 90, 2, 850, 90},
         {1, 0, 0, 1, 0, 0, 0, 0, /**/ 1, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 1, 0, 0}, {"shortcut menu"}},
        {"press and release on B (scale 1)", 1, 0, 1, 0, 0, {0, 470, 40, 2, 470, 40},
         {0, 1, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0}, {"action menu"}},
        {"quick button at scale 2 takes the press", 2, 0, 1, 0, 0, {0, 10, 10, 2, 10, 10},
         {0, 0, 1, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 1, 0, 0}, {"screen menu"}},
        {"quick button at scale 1 leaves the press", 1, 0, 1, 0, 0, {0, 10, 10, 2, 10, 10},
         {0, 0, 1, 1, 1, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0}, {"screen menu"}},
        {"menu button at scale 2 opens the option dialog for the current screen", 2, 0, 1, 0, 0, {0, 150, 50},
         {0, 0, 0, 0, 0, 0, 0, 0}, {"option dialog for ChromeGameScreen"}},
        {"menu button at scale 1 runs the game screen's command", 1, 0, 1, 0, 0, {0, 60, 10},
         {0, 0, 0, 0, 0, 0, 0, 0}, {"ran menu command"}},
        {"chat entry at x 0 without quick and main menu, not opened twice", 2, 1, 0, 0, 0, {0, 5, 5, 0, 5, 5},
         {0, 0, 0, 0, 0, 0, 1, 1, /**/ 0, 0, 0, 0, 1, 0, 1, 1}, {}},
        {"chat entry below the top bar for a screen that takes chat", 1, 3, 1, 0, 20, {0, 150, 125, 0, 150, 30},
         {0, 0, 0, 0, 1, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 1, 2}, {}},
        {"the overlay's alternate texts leave A unarmed", 2, 0, 1, 1, 0, {0, 770, 10}, {0, 0, 0, 0, 1, 0, 0, 0}, {}},
        {"a tap on no button consumes nothing", 2, 0, 1, 0, 0, {0, 480, 300}, {0, 0, 0, 0, 1, 0, 0, 0}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, w = kChrome[c.scale - 1].width, screen = c.screen, level = c.menuLevel, alternate = c.alternate, top = c.topBar;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Hud", {&scale, &w, &screen, &level, &alternate, &top, Ints(c.events)})), c.expected);
        EXPECT_EQ(Log(), c.log);
    }
}

// ---- Soft keys and the bottom bar ----------------------------------------------------------

TEST_F(ChromeTest, SoftKeysDrawTheirFrameAndLabelAtTheDefaultPlacesOrTheirOwn)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const Chrome& n = kChrome[scale - 1];
        const int w = n.width, h = n.height, s = scale, k = n.keyWidth, kh = n.keyHeight;
        // The bar is a twelfth of the height but at least 80 or 50: 640 / 12 = 53 becomes 80, and
        // 320 / 12 = 26 becomes 50. Both screens of these tests therefore use the minimum.
        const int b = std::max(h / 12, scale == 2 ? 80 : 50);
        const int l9 = Heights(scale)[1];
        // The key picture is centred in the bar: 560 + (80 - 74) / 2 = 563 at scale 2 and 270 + 13
        // / 2 = 276 at scale 1. The label is centred on the middle of the bar by its own line
        // height, not on the picture.
        const int by = h - b + (b - kh) / 2, ly = (h - b / 2) - l9 / 2;
        int width = w, height = h;
        // All three at their default places, the middle one armed.
        std::vector<Call> expected = {
            {kRegion, kSoftKeys, 0, 0, k, kh, 0, 4 * s, by, 0}, {kText, 9, 4 * s + k / 2, ly, 2},
            {kRegion, kSoftKeys, 0, kh, k, kh, 0, w / 2 - k / 2, by, 0}, {kText, 9, w / 2, ly, 2},
            {kRegion, kSoftKeys, 0, 0, k, kh, 0, w - k - 4 * s, by, 0}, {kText, 9, w - k / 2 - 4 * s, ly, 2},
        };
        // The armed flag picks the second frame, so the middle key reads from source y kh and its
        // neighbours from 0.
        ExpectCalls(Calls(CallStatic(Probe(), "DrawKeys", {&scale, &width, &height, Ints(ButtonLayout(kAtSlot, kAtSlot, kAtSlot)), Ints({0, 1, 0})})), expected);
        EXPECT_EQ(Texts(), (std::vector<std::string>{"C0", "C1", "C2"}));
        // No key, an empty label and one at its own place (armed).
        expected = {{kRegion, kSoftKeys, 0, kh, k, kh, 0, 250 - k / 2, 60, 0}, {kText, 9, 250, 60 + kh / 2 - l9 / 2, 2}};
        // All three are armed, yet the missing key and the one with an empty label leave no call
        // and no text. The third shows that a key's own x is its middle: 250 - 82 = 168 at scale
        // 2.
        ExpectCalls(Calls(CallStatic(Probe(), "DrawKeys", {&scale, &width, &height, Ints(ButtonLayout(kNone, kEmptyAtSlot, {1, 250, 60})), Ints({1, 1, 1})})), expected);
        EXPECT_EQ(Texts(), (std::vector<std::string>{"C2"}));
    }
}

// A hit strip is wider than the drawn key by four pixels times the scale. At scale 2 key 1 is
// drawn from x 8 to 172 but is hit from 0, key 2 is drawn from 398 and hit from 390, and key 3 is
// hit from its left edge 788 up to the screen's end.
TEST_F(ChromeTest, SoftKeysArmOnTheirRectanglesAndRunOnlyOnAReleaseOnTheArmedKey)
{
    // Per event: the three armed flags, press and release pending after the first handler of
    // the frame (a second handler runs after it). Scale 2 on 960 x 640 (bar 80, keys 164, hit
    // width 172): key 1 x 0..172, key 2 x 390..562, key 3 x 788..960, y 560..640; scale 1 on
    // 480 x 320 (bar 50, keys 82, hit width 86): key 1 x 0..86, key 3 x 394..480, y 270..320.
    struct Case
    {
        const char* name;
        int scale;
        std::vector<int> layout, events;
        std::vector<int32_t> expected;
        std::vector<std::string> log;
    };
    const std::vector<int> all = ButtonLayout(kAtSlot, kAtSlot, kAtSlot);
    // A key is armed by a press and not by sliding onto it. From key 1 to key 2 the first flag
    // falls, the second stays 0, and the release remains pending for others. In the case of the
    // empty key 1, key 2 has its middle at 82 and so starts at 82 - 82 = 0, which puts the tap at
    // x 10 on it.
    const Case cases[] = {
        {"key 1 from the left screen edge", 2, all, {0, 0, 560}, {1, 0, 0, 0, 0}, {}},
        {"key 1 up to K + 4s", 2, all, {0, 172, 640}, {1, 0, 0, 0, 0}, {}},
        {"between keys 1 and 2", 2, all, {0, 173, 600}, {0, 0, 0, 1, 0}, {}},
        {"key 2 from 4s left of its button", 2, all, {0, 390, 600}, {0, 1, 0, 0, 0}, {}},
        {"left of key 2", 2, all, {0, 389, 600}, {0, 0, 0, 1, 0}, {}},
        {"key 3 from its button's left edge", 2, all, {0, 788, 600}, {0, 0, 1, 0, 0}, {}},
        {"key 3 up to the right screen edge", 2, all, {0, 960, 640}, {0, 0, 1, 0, 0}, {}},
        {"above the bar", 2, all, {0, 500, 559}, {0, 0, 0, 1, 0}, {}},
        {"key 3 at scale 1", 1, all, {0, 394, 270}, {0, 0, 1, 0, 0}, {}},
        {"key 1 at scale 1 ends at 86", 1, all, {0, 87, 300}, {0, 0, 0, 1, 0}, {}},
        {"an empty key 1 is not hit: key 2 at its place is", 2, ButtonLayout(kEmptyAtSlot, {1, 82, 560}, kNone), {0, 10, 600}, {0, 1, 0, 0, 0}, {}},
        {"a null key 1 is not hit", 2, ButtonLayout(kNone, kAtSlot, kAtSlot), {0, 10, 600}, {0, 0, 0, 1, 0}, {}},
        {"press on key 1, slide to key 2, release there", 2, all, {0, 50, 600, 1, 450, 600, 2, 450, 600},
         {1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 1}, {}},
        {"press beside the keys, slide onto key 3, release", 2, all, {0, 700, 600, 1, 900, 600, 2, 900, 600},
         {0, 0, 0, 1, 0, /**/ 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 1}, {}},
        {"press and release on key 3: one run, the release taken", 2, all, {0, 900, 600, 1, 910, 610, 2, 910, 610},
         {0, 0, 1, 0, 0, /**/ 0, 0, 1, 0, 0, /**/ 0, 0, 0, 0, 0}, {"ran C2"}},
        {"press and release on key 1 at scale 1", 1, all, {0, 20, 300, 2, 20, 300}, {1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0}, {"ran C0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, w = kChrome[c.scale - 1].width, h = kChrome[c.scale - 1].height;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Keys", {&scale, &w, &h, Ints(c.layout), Ints(c.events)})), c.expected);
        // The log also shows that a command runs once: if the second handler of the frame ran it
        // again, its line would stand there twice.
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(ChromeTest, TheBottomBarBandAndItsLineAndTheBarFillByTheDisplayScale)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const Chrome& n = kChrome[scale - 1];
        int w = n.width, h = n.height, op = 61, density = scale;
        const int b = std::max(h / 12, scale == 2 ? 80 : 50);
        // The division comes before the doubling: 80 / 3 = 26 gives a top of 640 - 52 = 588, and
        // 50 / 3 = 16 gives 320 - 32 = 288.
        const int top = h - 2 * (b / 3);
        // The line is two rows high and starts one row above the band, so it covers the band's
        // first row. It has to be drawn after the band for that row to keep the line's colour.
        ExpectCalls(Calls(CallStatic(Probe(), "Bar", {&scale, &w, &h, &op, &density, Ints({0, 0, 0, 0})})),
                    {{kColour, 0x004145}, {kFill, 0, top, w, b}, {kColour, 0x9CCFC4}, {kFill, 0, top - 1, w, 2}});
    }
    struct Case
    {
        // Painter and density are set apart from each other to show which one counts. The rows are
        // y2 - y1 plus the density: 20 to 25 gives 6 at density 1 and 7 at density 2, for either
        // painter.
        int painter, density, y1, y2, rows;
    };
    // The rows follow the display scale in force, not the painter class.
    const Case cases[] = {{1, 1, 20, 20, 1}, {1, 2, 20, 20, 2}, {2, 2, 20, 20, 2}, {2, 1, 20, 20, 1}, {2, 1, 20, 25, 6}, {1, 2, 20, 25, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("painter " + std::to_string(c.painter) + ", density " + std::to_string(c.density) + ", rows " + std::to_string(c.rows));
        int scale = c.painter, w = 480, h = 320, op = 64, density = c.density;
        // The fill begins one row below y1, and its width is the plain difference of the x values,
        // 30 - 10 = 20.
        ExpectCalls(Calls(CallStatic(Probe(), "Bar", {&scale, &w, &h, &op, &density, Ints({10, c.y1, 30, c.y2})})),
                    {{kColour, 0x004145}, {kFill, 10, c.y1 + 1, 20, c.rows}});
    }
}

// ---- Panels, progress bar and background colour --------------------------------------------

TEST_F(ChromeTest, PanelBackgroundsMeetMirroredAndTitledPanelsClipBandAndCaption)
{
    struct Case
    {
        int scale, w, h;
    };
    // The odd width 481 checks the seam: the left half is 240 wide and the mirrored one takes the
    // remaining 241. Halving twice would leave a column unpainted.
    for (const Case& c : {Case{2, 960, 640}, Case{1, 481, 320}})
    {
        SCOPED_TRACE(c.w);
        int scale = c.scale, w = c.w, h = c.h, op = 42;
        // The mirrored half is given by its right edge, x = width, and the last number set to 1,
        // where the left half has its left edge and 0.
        const std::vector<Call> background = {{kStretched, kPanelBackground, 0, 0, c.w / 2, c.h, 0},
                                              {kStretched, kPanelBackground, c.w, 0, c.w - c.w / 2, c.h, 1}};
        ExpectCalls(Calls(CallStatic(Probe(), "Panel", {&scale, &w, &h, &op, Ints({0})})), background);
        op = 43;
        ExpectCalls(Calls(CallStatic(Probe(), "Panel", {&scale, &w, &h, &op, Ints({100, 50})})), {{kRegion, kEmblem, 0, 0, 30, 20, 0, 100, 50, 3}});
        op = 44;
        // A titled panel draws the plain background first, then the title, the band and the
        // caption on the band. The 22 handed to the probe comes back as the band's height.
        std::vector<Call> titled = background;
        titled.push_back({kText, 1, c.w / 2, 2, 2});
        titled.push_back({kColour, 0x5E7E92});
        titled.push_back({kFill, 0, 25, c.w, 22});
        titled.push_back({kText, 2, 10, 28, 0});
        // Alignment 1 ends the text at the given x, so the right caption keeps the same 10 pixels
        // from its edge as the left one, whatever its length.
        titled.push_back({kText, 2, c.w - 10, 28, 1});
        titled.push_back({kExtra, 1, 0, 0, c.w, c.h});
        ExpectCalls(Calls(CallStatic(Probe(), "Panel", {&scale, &w, &h, &op, Ints({22})})), titled);
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Title", "Left", "Right"}));
    }
}

TEST_F(ChromeTest, TheProgressBarFillsItsClampedShareWithLineAndEndMark)
{
    struct Case
    {
        const char* name;
        // The fill is the percentage of the whole width, cut to the range from 0 to the width less
        // 8 at scale 2 or less 4 at scale 1. At 200 wide, 50 percent gives 100 and 130 percent
        // stops at 192; at 9 wide, 100 percent leaves 1.
        int scale, percent, iw, expectedFill;
    };
    const Case cases[] = {
        {"half of 200", 2, 50, 200, 100},     {"nothing at 0", 2, 0, 200, 0},     {"-5 clamps to 0", 2, -5, 200, 0},
        {"130 clamps to 192", 2, 130, 200, 192}, {"width 8 fills nothing", 2, 100, 8, 0}, {"width 9 fills 1", 2, 100, 9, 1},
        {"half of 100 at scale 1", 1, 50, 100, 50}, {"0 at scale 1", 1, 0, 100, 0}, {"130 clamps to 96", 1, 130, 100, 96},
        {"width 4 fills nothing at scale 1", 1, 100, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Chrome& n = kChrome[c.scale - 1];
        const std::vector<int32_t> heights = Heights(c.scale);
        // The heights come in the order of fonts 0, 9, 3, 8, so index 3 is font 8 and index 2 is
        // font 3, matching barFont of the scale.
        const int lh = c.scale == 2 ? heights[3] : heights[2];
        const int cx = 300, y = 40, ih = 20, iw = c.iw;
        int scale = c.scale, w = 960, h = 640, op = 50;
        const int left = cx - iw / 2, fill = c.expectedFill;
        // A fill of 0 is still recorded, with width 0, and its end mark is drawn. The mark sits on
        // the pixel after the fill: for half of 200 at scale 2 the fill covers x 204 to 303 and
        // the mark is at 304.
        const std::vector<Call> expected = {
            {kRegion, kProgressBar, 0, 0, iw, ih, 0, cx, y + 2, 17},
            {kText, n.barFont, cx - iw / 2 - 5, y + 2 + ih / 2 - lh / 2, 1},
            {kColour, 0x00B7EC}, {kFill, left + n.fillX, y + n.fillTop, fill, n.fillHeight},
            {kColour, 0x82DBF6}, {kFill, left + n.fillX, y + n.lineTop, fill, 1},
            {kColour, 0x003443}, {kFill, left + n.fillX + fill, y + n.fillTop, 1, n.fillHeight},
            {kText, n.barFont, cx + iw / 2 + 5, y + n.valueDrop + ih / 2 - lh / 2, 0},
        };
        ExpectCalls(Calls(CallStatic(Probe(), "Panel", {&scale, &w, &h, &op, Ints({cx, y, c.percent, iw, ih})})), expected);
        // The number beside the bar is the percentage as given; the clamp applies to the fill
        // alone, so -5 and 130 appear as text unchanged.
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Bar", std::to_string(c.percent)}));
    }
}

TEST_F(ChromeTest, TheBackgroundColourIsTheFirstPixelOfTheBottomRowsSecondTile)
{
    // The sheet: 2 columns of 3 tiles T x T; its pixel (x, y) from the bottom is (x, y, 7). Tile t
    // is column t / 3, row t % 3 from the top; pixel (0, 0) of the cut picture, its top-left
    // corner as every game picture counts, is the sheet's (column T, 3T - row T - 1) from the
    // bottom.
    struct Case
    {
        const char* name;
        // The layer is the number of its entries, width times rows in every case but the last: 5 *
        // 3 = 15. The last gives 3 entries for 1 by 4, so the bottom row, starting at index 3,
        // already lies past the end.
        int scale, width, rows, layer, tile;
        // The values 0x010203 and 5 are what must be left standing when no colour is picked; a
        // picked colour comes with mode -1.
        int expected, mode;
        const char* raised;
    };
    // Packs the expected sheet position as a colour, x in the red byte and y in the green. Tile 4
    // at scale 2 is column 1, row 1: x 48 and y 2 * 48 - 1 = 95, so 0x305F07. Rows count from the
    // top but y from the bottom, so mixing up the direction gives a different green.
    auto colour = [](int scale, int t) {
        const int size = scale == 2 ? 48 : 24;
        return (t / 3 * size) << 16 | ((3 - t % 3) * size - 1) << 8 | 7;
    };
    const Case cases[] = {
        {"tile 4 at scale 2", 2, 5, 3, 15, 4, colour(2, 4), -1, ""},
        {"tile 4 at scale 1", 1, 5, 3, 15, 4, colour(1, 4), -1, ""},
        {"tile 2 of the first column", 2, 3, 4, 12, 2, colour(2, 2), -1, ""},
        {"tile 3 at the top of the second column", 1, 2, 2, 4, 3, colour(1, 3), -1, ""},
        {"no tile (-1) changes nothing", 2, 5, 3, 15, -1, 0x010203, 5, ""},
        {"a layer shorter than the index changes nothing", 2, 1, 4, 3, 4, 0x010203, 5, "IndexOutOfRangeException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, width = c.width, rows = c.rows, layer = c.layer, tile = c.tile;
        // Colour and mode are compared together, so the failing case also shows that the exception
        // came before either was changed.
        EXPECT_EQ(IntArray(CallStatic(Probe(), "PickColour", {&scale, &width, &rows, &layer, &tile})), (std::vector<int32_t>{c.expected, c.mode}));
        EXPECT_EQ(MonoText(ProbeStatic("ChromeProbe", "LastFailure")), c.raised);
    }
}

}  // namespace ChromeCases
