// The shared strip menu in the tests' engine at both display scales (probe MenuProbe): opening,
// labels and captions, item values, the scroll range, and the pointer frame by frame as the
// controller drives it (press, held moves, release; the press and release flags cleared after
// each frame), with inertia, the bounce, the spring back and its easing checked against the
// rules computed here.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using ListMenuTest = ScreensFrameTest;

MonoClass* MenuProbeClass() { return ProbeClass("MenuProbe"); }

struct MenuGeometry
{
    int x, y, width, captionWidth, itemWidth, stripHeight, maxOffset, selected;
    int scale;
    int Start() const { return x + selected * itemWidth; }              // the selected cell at offset 0
    int Room() const { return width - 30 * scale - captionWidth; }     // where it must stay
    int Mid() const { return Start() - Room() / 2; }
};

MenuGeometry OpenMenu(int scale, int count, int selected, int softA = 0, int softB = -1, int offset = 0)
{
    int w = 300 * scale, h = 200 * scale;
    const std::vector<int32_t> g = IntArray(CallStatic(MenuProbeClass(), "Setup", {&scale, &count, &w, &h, &selected, &softA, &softB, &offset}));
    EXPECT_EQ(g.size(), 8u);
    return {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], scale};
}

void SetMotion(int velocity, int current, int target, int accumulator)
{
    CallStatic(MenuProbeClass(), "SetMotion", {&velocity, &current, &target, &accumulator});
}

// One frame's row of MenuProbe.Frames.
struct MenuFrame
{
    int answer;
    double touched, touchedVelocity, current, target, velocity;
    int accumulator, softA, softB, dragging, pending, closes, softs;
};

enum { kNone = 0, kPress = 1, kMove = 2, kRelease = 3 };

std::vector<MenuFrame> Drive(const std::vector<std::array<int, 3>>& script)
{
    std::vector<int32_t> flat;
    for (const auto& e : script)
        flat.insert(flat.end(), e.begin(), e.end());
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i)
        mono_array_set(array, int32_t, i, flat[i]);
    const std::vector<int32_t> r = IntArray(CallStatic(MenuProbeClass(), "Frames", {array}));
    std::vector<MenuFrame> frames;
    for (size_t i = 0; i + 13 <= r.size(); i += 13)
        frames.push_back({r[i], r[i + 1] / 1000.0, r[i + 2] / 1000.0, r[i + 3] / 1000.0, r[i + 4] / 1000.0, r[i + 5] / 1000.0,
                          r[i + 6] / 1000, r[i + 7], r[i + 8], r[i + 9], r[i + 10], r[i + 11], r[i + 12]});
    EXPECT_EQ(frames.size(), script.size());
    return frames;
}

// The strip's motion without the pointer, one frame: inertia with the bounce at the ends where
// the selected cell would leave the view, the spring back, the easing in 4-bit fixed point.
struct MenuMotion
{
    float current, target, velocity, accumulator;
    void Step(const MenuGeometry& g, float maxOffset)
    {
        if (velocity != 0)
        {
            const auto bounce = [this] { velocity = velocity < 0 ? static_cast<float>(static_cast<int>(-velocity / 20)) : -velocity / 20; };
            if (g.Start() - current <= 0)
            {
                target = current = static_cast<float>(g.Start());
                bounce();
            }
            else if (g.Start() - target >= g.Room())
            {
                target = current = static_cast<float>(g.Start() - g.Room());
                bounce();
            }
            current += velocity / 15;
            target = current;
            velocity -= velocity / 20;
        }
        if (velocity == 0)
        {
            if (current < 0)
                target = 0;
            else if (current > maxOffset)
                target = maxOffset;
        }
        if (current != target)
        {
            accumulator += static_cast<int>(target - current) * 4;
            current += static_cast<int>(accumulator) >> 4;
            accumulator = static_cast<float>(static_cast<int>(accumulator) & 15);
        }
    }
};

const double kTolerance = 0.0021;   // the rows are rounded to thousandths
}

TEST_F(ListMenuTest, Font0StaysBelow64SoTheStripHeightFitsASignedByte)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const int line = CallInt(MenuProbeClass(), "ControllerFont0", {&scale});
        EXPECT_GT(line, 0);
        EXPECT_LT(line, 64);
        const std::vector<int32_t> fonts = IntArray(CallStatic(MenuProbeClass(), "Fonts", {&scale}));
        EXPECT_EQ(fonts[3], 2 * fonts[0]) << "the strip is two lines of Font0";
    }
}

// A label of 8 characters is kept, one of 9 is its first 8 trimmed plus the menu's own suffix
// (not catalogue entry 73, a tile label); null items give no labels.
TEST_F(ListMenuTest, OpenKeepsShortLabelsAndCutsLongOnes)
{
    const struct
    {
        const char* item;
        const char* kept;   // "" + suffix when cut
        bool cut;
    } cases[] = {
        {"Abcdefgh", "Abcdefgh", false}, {"Abcdefghi", "Abcdefgh", true}, {"Abc defg h", "Abc defg", true},
        {"Abcdefg  xy", "Abcdefg", true}, {" Abcdefgh", "Abcdefg", true},  {"", "", false},
    };
    for (int scale : {1, 2})
    {
        std::vector<std::string> items;
        for (const auto& c : cases)
            items.push_back(c.item);
        const std::vector<std::string> labels = StringArray(CallStatic(MenuProbeClass(), "Labels", {&scale, NewStringArray(items)}));
        ASSERT_EQ(labels.size(), items.size() + 2);
        const std::string suffix = labels[items.size()];
        EXPECT_FALSE(suffix.empty());
        EXPECT_NE(suffix, labels.back()) << "catalogue entry 73";
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(std::string("scale ") + std::to_string(scale) + " \"" + cases[i].item + "\"");
            EXPECT_EQ(labels[i], std::string(cases[i].kept) + (cases[i].cut ? suffix : ""));
        }
        int s = scale;
        const std::vector<std::string> none = StringArray(CallStatic(MenuProbeClass(), "Labels", {&s, nullptr}));
        EXPECT_EQ(none.size(), 2u) << "null items keep no labels";
    }
}

// SetCaption cuts 21 characters to 20 and sets the width (it may shrink): margin 120 + 40 for a
// shown soft button B at scale 2, 60 + 30 at scale 1. SetTitleAndSelection keeps 21, never
// shrinks the width, keeps it at least 60: margin 120 + 40, 50 + 20. A null caption changes
// nothing.
TEST_F(ListMenuTest, CaptionsCutAndWidenTheSelectedCell)
{
    const struct
    {
        int scale, caption, captionB, title, titleB;
    } cases[] = {{2, 120, 160, 120, 160}, {1, 60, 90, 50, 70}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        int scale = c.scale;
        const std::vector<int32_t> r = IntArray(CallStatic(MenuProbeClass(), "Captions", {&scale, NewString("Caption of 21 letters")}));
        ASSERT_EQ(r.size(), 15u);
        const int w20 = r[2], wab = r[5], w21 = r[8];
        EXPECT_EQ(r[0], 20);
        EXPECT_EQ(r[1], w20 + c.caption);
        EXPECT_EQ(r[3], w20 + c.captionB);
        EXPECT_EQ(r[4], wab + c.captionB) << "SetCaption may shrink the cell";
        EXPECT_LT(r[4], r[3]);
        EXPECT_EQ(r[6], 21) << "SetTitleAndSelection keeps the caption whole";
        EXPECT_EQ(r[7], std::max(r[4], std::max(w21 + c.titleB, 60)));
        EXPECT_EQ(r[9], 2);
        EXPECT_EQ(r[10], r[7]) << "never shrinks";
        EXPECT_EQ(r[11], std::max(std::max(10, c.title), 60)) << "at least 60";
        EXPECT_EQ(r[12], 0) << "a null caption leaves the caption";
        EXPECT_EQ(r[13], r[11]);
        EXPECT_EQ(r[14], 9) << "an index beyond the values only skips the reset";
    }
}

// SetItemValue on the selected index changes neither value nor tag; elsewhere the value and a
// random tag 0..19. An index beyond the items (SetItemValue, ScrollTo) is the runtime's index
// error with the arrays and the selection unchanged.
TEST_F(ListMenuTest, ItemValuesSpareTheSelectedItemAndRefuseIndexesBeyondTheItems)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        int seed = 4242;
        const std::vector<std::string> r = StringArray(CallStatic(MenuProbeClass(), "ItemValues", {&scale, &seed}));
        ASSERT_EQ(r.size(), 10u);
        EXPECT_EQ(r[0], "0,0,0,0,9,0");
        EXPECT_EQ(r[1], "0,0,0,0," + r[2] + ",0");
        EXPECT_LT(std::stoi(r[2]), 20);
        for (int i = 3; i < 7; ++i)
            EXPECT_EQ(r[i], "IndexOutOfRangeException") << i;
        EXPECT_EQ(r[7], r[0]);
        EXPECT_EQ(r[8], r[1]);
        EXPECT_EQ(r[9], "2");
    }
}

// maxOffset = (n + 1) x itemWidth - (width - 30 s), at least 0; reopening with fewer items clamps
// both offsets, with more keeps them; null items: no range, both offsets 0.
TEST_F(ListMenuTest, TheScrollRangeFollowsTheItemsAndReopeningClampsTheOffsets)
{
    const struct
    {
        int scale, items, width, offset, again;
    } cases[] = {
        {2, 12, 600, 900, 8}, {2, 12, 600, 300, 20}, {2, 3, 600, 0, 4},   {1, 12, 300, 450, 6},
        {1, 30, 300, 1200, 12}, {1, 12, 300, 100, -1}, {2, -1, 600, 50, 12}, {1, 4, 300, 0, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " items " + std::to_string(c.items) + " then " + std::to_string(c.again));
        int scale = c.scale, items = c.items, width = c.width, offset = c.offset, again = c.again;
        const std::vector<int32_t> r = IntArray(CallStatic(MenuProbeClass(), "Reopen", {&scale, &items, &width, &offset, &again}));
        ASSERT_EQ(r.size(), 7u);
        const int iw = 60 * c.scale;
        const auto range = [&](int n) { return n < 0 ? 0 : std::max(0, (n + 1) * iw - (c.width - 30 * c.scale)); };
        EXPECT_EQ(r[0], range(c.items));
        EXPECT_EQ(r[1], range(c.again));
        const int kept = c.again < 0 ? 0 : std::min(c.offset, range(c.again));
        EXPECT_EQ(r[2], kept);
        EXPECT_EQ(r[3], kept);
        EXPECT_EQ(r[4], iw);
        EXPECT_EQ(r[5], (c.width - r[6]) / iw);
    }
}

// A drag follows the finger one to one inside the ends; beyond an end the strip stands at half
// the distance from the press (the spring back pulls the target to the end each frame); a slow
// release starts no inertia and the strip springs back by a quarter a frame.
TEST_F(ListMenuTest, ADragFollowsOneToOneInsideAndAtHalfDistanceBeyondTheEnds)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const int s = scale;
        MenuGeometry g = OpenMenu(scale, 12, 6);
        ASSERT_GT(g.maxOffset, 0);
        const int mid = g.Mid();
        SetMotion(0, mid, mid, 0);
        const int px = g.x + 100 * s, py = g.y + 5;
        std::vector<MenuFrame> f = Drive({{kPress, px, py}, {kMove, px - 7 * s, py}, {kMove, px - 17 * s, py}, {kRelease, px - 17 * s, py}});
        EXPECT_EQ(f[0].dragging, 1);
        EXPECT_NEAR(f[0].touched, mid, kTolerance);
        EXPECT_NEAR(f[1].touched, mid + 7 * s, kTolerance);
        EXPECT_NEAR(f[2].touched, mid + 17 * s, kTolerance);
        EXPECT_NEAR(f[2].current, f[2].target, kTolerance);
        EXPECT_EQ(f[3].dragging, 0);
        EXPECT_EQ(f[3].touchedVelocity, 0) << "10 s pixels since the last sample: no flick";
        EXPECT_NEAR(f[3].current, mid + 17 * s, kTolerance);

        // Beyond the start: selected 0, offset 0, the finger moves right.
        g = OpenMenu(scale, 12, 0);
        f = Drive({{kPress, px, py}, {kMove, px + 20 * s, py}, {kMove, px + 41 * s, py}, {kRelease, px + 41 * s, py}, {kNone, 0, 0},
                 {kNone, 0, 0}, {kNone, 0, 0}, {kNone, 0, 0}, {kNone, 0, 0}, {kNone, 0, 0}});
        EXPECT_NEAR(f[1].touched, -10 * s, kTolerance);
        EXPECT_NEAR(f[2].touched, (-41 * s) / 2, kTolerance) << "integer halving of the distance from the press";
        // From the release on: the spring back to 0, a quarter of the remaining distance a frame.
        MenuMotion m{static_cast<float>(f[2].current), static_cast<float>(f[2].target), 0, static_cast<float>(f[2].accumulator)};
        for (size_t i = 3; i < f.size(); ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(i));
            m.Step(g, static_cast<float>(g.maxOffset));
            EXPECT_NEAR(f[i].current, m.current, kTolerance);
            EXPECT_NEAR(f[i].target, 0, kTolerance);
            EXPECT_EQ(f[i].accumulator, static_cast<int>(m.accumulator));
            EXPECT_LE(f[i].current, 0);
        }
        EXPECT_GT(f.back().current, f[3].current);
    }
}

// The easing: a quarter of the remaining distance a frame in 4-bit fixed point, the fraction
// carried (from below 0 and from beyond maxOffset).
TEST_F(ListMenuTest, TheSpringBackClosesAQuarterAFrameCarryingTheFraction)
{
    for (int scale : {1, 2})
    {
        MenuGeometry g = OpenMenu(scale, 12, 0);
        for (int start : {-40, -37, g.maxOffset + 53, g.maxOffset + 1})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " from " + std::to_string(start));
            SetMotion(0, start, start, 0);
            const std::vector<MenuFrame> f = Drive(std::vector<std::array<int, 3>>(14, {kNone, 0, 0}));
            MenuMotion m{static_cast<float>(start), static_cast<float>(start), 0, 0};
            for (const MenuFrame& frame : f)
            {
                m.Step(g, static_cast<float>(g.maxOffset));
                EXPECT_NEAR(frame.current, m.current, kTolerance);
                EXPECT_EQ(frame.accumulator, static_cast<int>(m.accumulator));
            }
            if (start == -40)
            {
                EXPECT_NEAR(f[0].current, -30, kTolerance) << "a quarter of 40";
            }
        }
    }
}

// A flick: |dx| > 40 (41) within dt < 20 (19) frames of the last sample starts inertia,
// velocity = dx / dt x 10; 40 px or 20 frames does not, nor a flick at an end.
TEST_F(ListMenuTest, AFlickOf41PixelsWithin19FramesStartsInertia)
{
    const struct
    {
        int dx, framesAgo;
        const char* at;   // "mid", "zero", "max"
        bool starts;
    } cases[] = {
        {41, 19, "mid", true},  {-41, 19, "mid", true}, {40, 19, "mid", false}, {41, 20, "mid", false},
        {-40, 5, "mid", false}, {90, 2, "mid", true},   {41, 19, "zero", false}, {41, 19, "max", false},
    };
    for (int scale : {1, 2})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " dx " + std::to_string(c.dx) + " dt " + std::to_string(c.framesAgo) + " at " + c.at);
            MenuGeometry g = OpenMenu(scale, 12, 6);
            const int target = std::string(c.at) == "mid" ? g.Mid() : std::string(c.at) == "zero" ? 0 : g.maxOffset;
            SetMotion(0, target, target, 0);
            const int px = g.x + 150 * scale, py = g.y + 5, release = px - 60 * scale;
            int sample = release + c.dx, ago = c.framesAgo;
            CallStatic(MenuProbeClass(), "SetDrag", {const_cast<int*>(&px), const_cast<int*>(&py), &sample, &ago});
            const std::vector<MenuFrame> f = Drive({{kRelease, release, py}});
            const float expected = c.starts ? static_cast<float>(c.dx) / static_cast<float>(c.framesAgo) * 10 : 0.f;
            EXPECT_NEAR(f[0].touchedVelocity, expected, kTolerance);
            EXPECT_EQ(f[0].dragging, 0);
            EXPECT_EQ(f[0].answer, 0);
        }
    }
}

// Inertia: the offset moves by v / 15 and v loses v / 20 a frame; where the selected cell would
// leave the view the strip bounces: a negative v becomes the integer |v| / 20, a positive -v / 20.
TEST_F(ListMenuTest, InertiaDecaysAndBouncesOffTheEnds)
{
    for (int scale : {1, 2})
    {
        for (int velocity : {900, -900, 3000, -3000, 150})
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " v " + std::to_string(velocity));
            MenuGeometry g = OpenMenu(scale, 12, 6);
            SetMotion(velocity, g.Mid(), g.Mid(), 0);
            const std::vector<MenuFrame> f = Drive(std::vector<std::array<int, 3>>(60, {kNone, 0, 0}));
            MenuMotion m{static_cast<float>(g.Mid()), static_cast<float>(g.Mid()), static_cast<float>(velocity), 0};
            int bounces = 0;
            for (size_t i = 0; i < f.size(); ++i)
            {
                SCOPED_TRACE("frame " + std::to_string(i));
                const float before = m.velocity;
                m.Step(g, static_cast<float>(g.maxOffset));
                bounces += (before > 0) != (m.velocity > 0) && m.velocity != 0;
                ASSERT_NEAR(f[i].current, m.current, 0.01 + std::fabs(m.current) * 1e-5);
                ASSERT_NEAR(f[i].velocity, m.velocity, 0.01 + std::fabs(m.velocity) * 1e-5);
            }
            EXPECT_NEAR(f[0].velocity, velocity - velocity / 20.0, 0.01);
            if (std::abs(velocity) >= 3000)
            {
                EXPECT_GE(bounces, 1) << "a fast flick reaches an end";
            }
        }
    }
}

// A tap (release within 10 s of the press on both axes) on cell k answers k - selected and
// consumes the release; farther is no tap. The close corner asks the screen to close (and starts
// a drag); soft button A fires on release, not after sliding off it; B runs the option dialog's
// action; with everything in view nothing scrolls.
TEST_F(ListMenuTest, TapsCornersAndSoftButtons)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const int s = scale;
        MenuGeometry g = OpenMenu(scale, 12, 6);
        const int mid = g.Mid();
        SetMotion(0, mid, mid, 0);
        const int cy = g.y + 3 + g.stripHeight / 2;
        // Cell 5 (left of the selection) and cell 8 (right of it), at their centres.
        const int left5 = g.x - mid + 3 + 5 * g.itemWidth + g.itemWidth / 2;
        const int right8 = g.x - mid + 3 + 8 * g.itemWidth + (g.captionWidth - g.itemWidth) - 15 * s + g.itemWidth / 2;
        struct
        {
            int pressX, releaseX, releaseY, answer, pending;
        } taps[] = {
            {left5, left5, cy, -1, 0},          {left5, left5 + 10 * s, cy + 10 * s, -1, 0}, {right8, right8, cy, 2, 0},
            {right8, right8 - 11 * s, cy, 0, 1}, {left5, left5, cy + 11 * s, 0, 1},
        };
        for (const auto& t : taps)
        {
            SCOPED_TRACE("tap at " + std::to_string(t.pressX) + " released at " + std::to_string(t.releaseX));
            OpenMenu(scale, 12, 6);
            SetMotion(0, mid, mid, 0);
            // The third frame: the same release reported again (the host reports it for each GUI
            // event of its frame) taps nothing more.
            const std::vector<MenuFrame> f =
                Drive({{kPress, t.pressX, cy}, {kRelease, t.releaseX, t.releaseY}, {kRelease, t.releaseX, t.releaseY}});
            EXPECT_EQ(f[1].answer, t.answer);
            EXPECT_EQ(f[1].pending, t.pending) << "a tap consumes the release";
            EXPECT_EQ(f[2].answer, 0) << "one tap per press";
            EXPECT_EQ(f[1].dragging, 0);
        }

        // The close corner: the screen's close request, a drag begun (the corner is in the strip).
        OpenMenu(scale, 12, 6);
        std::vector<MenuFrame> f = Drive({{kPress, g.x + 5, g.y + 5}, {kRelease, g.x + 5, g.y + 5}});
        EXPECT_EQ(f[0].closes, 1);
        EXPECT_EQ(f[0].dragging, 1);
        EXPECT_EQ(f[1].softs, 0);

        // Soft button A: press and release on it fires once; sliding off disarms it.
        const int ax = g.x + g.width - 10 * s, ay = g.y + 10 * s;
        OpenMenu(scale, 12, 6, 0);
        f = Drive({{kPress, ax, ay}, {kRelease, ax, ay}});
        EXPECT_EQ(f[0].softA, 5);
        EXPECT_EQ(f[1].softs, 1);
        EXPECT_EQ(f[1].softA, 0);
        EXPECT_EQ(f[1].pending, 0);
        OpenMenu(scale, 12, 6, 0);
        f = Drive({{kPress, ax, ay}, {kMove, ax - 80 * s, ay}, {kRelease, ax - 80 * s, ay}});
        EXPECT_EQ(f[0].softA, 5);
        EXPECT_EQ(f[1].softA, 0) << "slid off";
        EXPECT_EQ(f[2].softs, 0) << "the release does not fire";
        EXPECT_EQ(f[2].pending, 1);
        // Hidden (-1): not armed.
        OpenMenu(scale, 12, 6, -1);
        f = Drive({{kPress, ax, ay}, {kRelease, ax, ay}});
        EXPECT_EQ(f[0].softA, -1);
        EXPECT_EQ(f[1].softs, 0);

        // Soft button B inside the selected cell runs the shared option dialog's action, once
        // for a press and release on it, and nothing else.
        g = OpenMenu(scale, 12, 6, -1, 0);
        SetMotion(0, mid, mid, 0);
        const int bx = g.Start() - mid + g.captionWidth - 43 * s + 5, by = g.y + 3 + 5;
        CallStatic(MenuProbeClass(), "ArmOptionDialogDouble", {});
        f = Drive({{kPress, bx, by}, {kRelease, bx, by}});
        EXPECT_EQ(f[0].softB, 5);
        EXPECT_EQ(f[1].softB, 0);
        EXPECT_EQ(f[1].pending, 0) << "the release is taken";
        EXPECT_EQ(f[1].softs, 0);
        EXPECT_EQ(MonoText(CallStatic(MenuProbeClass(), "OptionDialogActions", {})), "actions 1, conversations stayed: MenuTestScreen");
        // The option dialog's own action closes the shown conversation: on the conversation
        // screen's system tab it leaves that screen.
        g = OpenMenu(scale, 12, 6, -1, 0);
        SetMotion(0, mid, mid, 0);
        CallStatic(MenuProbeClass(), "ArmConversationClose", {});
        f = Drive({{kPress, bx, by}, {kRelease, bx, by}});
        EXPECT_EQ(f[1].softB, 0);
        EXPECT_EQ(MonoText(CallStatic(MenuProbeClass(), "ConversationClosed", {})), "left for its return screen");

        // Everything in view (maxOffset 0): a drag and a flick move nothing.
        g = OpenMenu(scale, 3, 1);
        ASSERT_EQ(g.maxOffset, 0);
        const int px = g.x + 100 * s;
        f = Drive({{kPress, px, g.y + 5}, {kMove, px - 30 * s, g.y + 5}, {kMove, px - 90 * s, g.y + 5}, {kRelease, px - 90 * s, g.y + 5}});
        for (const MenuFrame& frame : f)
        {
            EXPECT_EQ(frame.current, 0);
            EXPECT_EQ(frame.velocity, 0);
        }
    }
}

// ---- Drawing -----------------------------------------------------------------------------------
namespace
{
// A recorded row (SurfaceRecording): {0, colour}, {1, x, y, w, h}, {2, picture, srcX, srcY, w, h,
// transform, x, y, anchor}, {4, font kind, x, y, alignment}.
using Row = std::array<int, 10>;
enum { kRowColour = 0, kRowFill = 1, kRowRegion = 2, kRowText = 4 };
enum { kSheetCorners = 1, kSheetEdges = 2, kSheetIcons = 3, kSheetChecks = 4, kSheetClose = 5 };
const int kFrameColours[3] = {0x0DAAB2, 0x7ADED4, 0x005A5F};

std::vector<Row> Rows(const std::vector<int32_t>& flat)
{
    std::vector<Row> rows(flat.size() / 10);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int j = 0; j < 10; ++j)
            rows[i][j] = flat[i * 10 + j];
    return rows;
}

std::string Show(const Row& r)
{
    std::string text = "{";
    for (int v : r)
        text += std::to_string(v) + ",";
    return text + "}";
}

void ExpectRows(const std::vector<Row>& actual, const std::vector<Row>& expected)
{
    EXPECT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "row " << i << ": " << Show(actual[i]) << " wanted " << Show(expected[i]);
}

// What the painter's own panel operations draw (their tables are PainterTests'): the strip's
// oracle places them.
std::vector<Row> PainterRows(int scale, int op, std::vector<int> arguments)
{
    MonoArray* args = mono_array_new(mono_domain_get(), mono_get_int32_class(), arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
        mono_array_set(args, int32_t, i, arguments[i]);
    return Rows(IntArray(CallStatic(ProbeClass("PainterProbe"), "Record", {&scale, &op, args})));
}

struct StripCase
{
    const char* name;
    int scale, count, selected, softA, softB;
    bool inset, extra, labels;
    int offset, margin;
    bool valued;
};

struct Fonts
{
    int line0, line2, line10;
};

Fonts ReadFonts(int scale)
{
    const std::vector<int32_t> f = IntArray(CallStatic(MenuProbeClass(), "Fonts", {&scale}));
    return {f[0], f[1], f[2]};
}

MenuGeometry OpenStrip(const StripCase& c)
{
    MenuGeometry g = OpenMenu(c.scale, c.count, c.selected, c.softA, c.softB, c.offset);
    int softA = c.softA, softB = c.softB, offset = c.offset, margin = c.margin;
    mono_bool inset = c.inset, extra = c.extra, labels = c.labels, valued = c.valued;
    CallStatic(MenuProbeClass(), "Configure", {&softA, &softB, &inset, &extra, &labels, &offset, &margin, &valued});
    return g;
}

std::vector<Row> PaintStrip(int scale, std::string* raised = nullptr)
{
    int s = scale;
    std::vector<Row> rows = Rows(IntArray(CallStatic(MenuProbeClass(), "Paint", {&s})));
    if (raised != nullptr)
        *raised = MonoText(ProbeStatic("MenuProbe", "LastFailure"));
    return rows;
}

std::vector<int32_t> Tags() { return IntArray(CallStatic(MenuProbeClass(), "Tags", {})); }

// The strip as the drawing steps place it, from the widget's fields; advances `tags` as the
// painter must.
std::vector<Row> ExpectedStrip(const StripCase& c, const MenuGeometry& g, const Fonts& fonts, std::vector<int32_t>& tags)
{
    const int s = c.scale, e = 40 * s, iw = g.itemWidth, cw = g.captionWidth, sh = g.stripHeight;
    const bool high = s == 2;
    const int inset = c.inset ? 29 * s : 0;
    const int iconW = high ? 45 : 23, iconH = high ? 45 : 22;
    const auto frame = [](int sheet, int n, int size, int x, int y) { return Row{kRowRegion, sheet, 0, n * size, size, size, 0, x, y, 0}; };
    const auto value = [&](int k) { return c.valued ? k % 4 : 0; };
    const auto advance = [&](int k) {
        tags[k] = tags[k] + 1 > 20 ? 0 : tags[k] + 1;
        return tags[k] <= 5 ? value(k) : 0;
    };
    std::vector<Row> rows;
    const auto add = [&rows](const std::vector<Row>& more) { rows.insert(rows.end(), more.begin(), more.end()); };
    if (!c.extra)
        add(PainterRows(s, 1, {g.x, g.y, g.width, 200 * s - (high ? 8 : 10), kFrameColours[0], kFrameColours[1], 0, -1}));
    else
    {
        rows.push_back({kRowColour, 0x0DAAB2});
        rows.push_back({kRowFill, g.x, g.y, g.width, 200 * s});
    }
    int first = 0, last = c.count;
    if (high)
    {
        first = std::max(0, static_cast<int>(static_cast<float>(c.offset) / iw));
        last = std::min(c.count, first + g.width / iw);
    }
    const int labelY = g.y + (high ? 35 : 17) - fonts.line10 / 2;
    for (int k = first; k < c.selected; ++k)
    {
        const int v = advance(k), cx = g.x + iw * k + inset;
        rows.push_back(frame(kSheetCorners, v + 4, e, cx, g.y));
        if (e < sh + c.margin)
            for (int j = 0; j <= (sh + c.margin) / e; ++j)
                rows.push_back(frame(kSheetEdges, v + 6, e, cx, g.y + e * (j + 1)));
        if (iw > e - 10)
            rows.push_back(frame(kSheetEdges, v + 4, e, cx + e, g.y));
        if (c.labels)
            rows.push_back(high ? Row{kRowText, 10, cx + 8 + iw / 2, labelY, 2} : Row{kRowText, 10, cx + 15, labelY, 0});
    }
    for (int k = last - 1; k >= c.selected; --k)
    {
        const int v = advance(k), cx = g.x + iw * k + inset, end = cx + cw - e;
        if (k == c.selected)
        {
            rows.push_back(frame(kSheetCorners, v + 4, e, cx, g.y));
            if (!high && (cw - 80) / 40 > 0)
            {
                for (int i = 0; i < (cw - 80) / 40; ++i)
                    rows.push_back(frame(kSheetEdges, v + 4, e, cx + 40 + 40 * i, g.y));
                rows.push_back(frame(kSheetEdges, v + 4, e, cx + cw - 80, g.y));
            }
        }
        else
        {
            if (v / 4 + 12 < 14)
                rows.push_back(frame(kSheetCorners, v / 4 + 12, e, end, g.y));
            if (!high)
                rows.push_back(frame(kSheetEdges, v + 4, e, cx + cw - 80, g.y));
        }
        if (e < sh)
            for (int j = 0; j <= sh / e; ++j)
                rows.push_back(frame(kSheetEdges, v + 5, e, end, g.y + e * (j + 1)));
        if (k != c.selected && iw > (high ? 60 : 40))
        {
            rows.push_back(frame(kSheetEdges, v + 4, e, cx + cw - 2 * e, g.y));
            rows.push_back(frame(kSheetEdges, v + 4, e, cx + cw - 3 * e, g.y));
            rows.push_back(frame(kSheetEdges, v + 5, e, cx + cw - 2 * e, g.y + e));
        }
        if (k != c.selected && c.labels)
            rows.push_back({kRowText, 10, cx + cw - iw / 2 + (high ? 10 : 5), labelY, 1});
    }
    const int sx = g.x + iw * c.selected + inset;
    int n = (cw - 2 * e) / e, o = 0;
    if ((cw - 2 * e) % e != 0)
    {
        n += 1;
        o = -(e - (cw - 2 * e) % e) / 2;
    }
    for (int i = 0; i < n; ++i)
        rows.push_back(frame(kSheetEdges, 4, e, sx + e * (i + 1) + o, g.y));
    if (e < sh + c.margin)
        for (int j = 0; j <= (sh + c.margin) / e; ++j)
            rows.push_back(frame(kSheetEdges, 7, e, sx, g.y + e * (j + 1)));
    add(PainterRows(s, 57, {g.x, g.y + 30 * s, g.width, 200 * s - (high ? 62 : 32), 1, -1, c.extra ? 0 : 1}));
    rows.push_back(frame(kSheetCorners, 12, e, sx + cw - e, g.y));
    const Row softB{kRowRegion, kSheetIcons, 0, (c.softB / 3) * iconH, iconW, iconH, 3, sx + cw - e,
                    g.y + sh / 2 - (high ? fonts.line0 : fonts.line10) / 2 + (high ? 0 : 4), 0};
    if (high && c.softB != -1)
        rows.push_back(softB);
    rows.push_back({kRowColour, kFrameColours[2]});
    rows.push_back({kRowFill, sx + 4 * s, g.y + sh, cw - 15 * s, 15 * s});
    const int shift = 10 * s, gap = c.softB != -1 ? 10 * s : 0;
    rows.push_back({kRowText, 10, sx + cw / 2 - shift - gap, g.y + (high ? 36 : 17) - fonts.line10 / 2, 2});
    if (!high && c.softB != -1)
        rows.push_back(softB);
    if (c.softA != -1)
        rows.push_back({kRowRegion, kSheetIcons, 0, (c.softA / 3) * iconH, iconW, iconH, 3, g.x + g.width - (high ? 53 : 29),
                        g.y + (high ? 10 : 4), 0});
    if (c.inset)
        rows.push_back({kRowRegion, kSheetClose, 0, 0, 20 * s, 20 * s, 0, g.x + 16 * s, g.y + 16 * s, 3});
    return rows;
}

const StripCase kStrips[] = {
    {"plain", 2, 12, 4, -1, -1, false, false, true, 0, 0, false},
    {"scrolled, valued, soft buttons", 2, 12, 6, 0, 0, false, false, true, 500, 0, true},
    {"inset, extra, pressed", 2, 12, 3, 5, 5, true, true, true, 130, 24, true},
    {"no labels, far scroll", 2, 30, 20, 0, -1, false, false, false, 1900, 12, true},
    {"plain", 1, 12, 4, -1, -1, false, false, true, 0, 0, false},
    {"scrolled, valued, soft buttons", 1, 12, 6, 0, 0, false, false, true, 250, 0, true},
    {"inset, extra, pressed", 1, 12, 3, 5, 5, true, true, true, 65, 12, true},
    {"no labels", 1, 30, 20, 0, -1, false, false, false, 950, 6, true},
    // The margins ApplyScaleMetrics sets (18, 5), while the controller's TopMargin is 20.
    {"the scale's own margin", 2, 12, 4, 0, 0, false, false, true, 0, 18, true},
    {"the scale's own margin", 1, 12, 4, 0, 0, false, false, true, 0, 5, true},
};
}

using StripDrawingTest = ScreensFrameTest;

TEST_F(StripDrawingTest, DrawListMenuPlacesItsPiecesWhereTheStepsSay)
{
    for (const StripCase& c : kStrips)
    {
        SCOPED_TRACE(std::string(c.name) + " scale " + std::to_string(c.scale));
        const Fonts fonts = ReadFonts(c.scale);
        const MenuGeometry g = OpenStrip(c);
        std::vector<int32_t> tags = Tags();
        std::string raised;
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE("paint " + std::to_string(round));
            const std::vector<Row> painted = PaintStrip(c.scale, &raised);
            EXPECT_EQ(raised, "");
            ExpectRows(painted, ExpectedStrip(c, g, fonts, tags));
            EXPECT_EQ(Tags(), tags);
        }
    }
}

// 21 paints bring every tag back; a valued cell shows its highlight frame (corner v + 4) while
// its tag is 0 .. 5; at scale 2 the cells out of view keep their tags, at scale 1 all advance.
TEST_F(StripDrawingTest, TagsCycleIn21PaintsAndOnlyCellsInViewAdvanceAtScale2)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const StripCase c{"tags", scale, 30, 20, -1, -1, false, false, true, 950 * scale, 0, true};
        const MenuGeometry g = OpenStrip(c);
        const std::vector<int32_t> start = Tags();
        std::vector<int> highlighted(21, 0);
        for (int i = 0; i < 21; ++i)
        {
            const std::vector<Row> rows = PaintStrip(scale);
            // The corners of the valued cells left of the selection (value 3: frame 7) in the strip's
            // row (the body panel's style-1 corner 7 lies lower).
            for (const Row& r : rows)
                highlighted[i] += r[0] == kRowRegion && r[1] == kSheetCorners && r[3] == (3 + 4) * 40 * scale && r[8] == g.y;
        }
        EXPECT_EQ(Tags(), start) << "21 paints return every tag to its start";
        for (int i = 0; i < 21; ++i)
            EXPECT_EQ(highlighted[i] > 0, (i + 1) % 21 <= 5) << "paint " << i << ": tag " << (i + 1) % 21;
        PaintStrip(scale);
        const std::vector<int32_t> after = Tags();
        const int iw = 60 * scale;
        const int first = std::max(0, 950 * scale / iw), last = std::min(30, first + 300 * scale / iw);
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(after[k], scale == 1 || (k >= first && k < last) ? 1 : 0) << "cell " << k;
    }
}

// Named: extraFlag's flat 0x0DAAB2 box and banded body; leadingInset's 58 / 29 shift and close
// mark; soft button B hidden moves the caption 20 / 10 to the right.
TEST_F(StripDrawingTest, ExtraFlagInsetAndSoftButtonBChangeTheBoxTheCellsAndTheCaption)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        StripCase c{"named", scale, 12, 3, -1, -1, false, false, true, 0, 0, false};
        const Fonts fonts = ReadFonts(scale);
        const MenuGeometry first = OpenStrip(c);
        const std::vector<Row> plain = PaintStrip(scale);
        c.extra = true;
        c.inset = true;
        c.softB = 0;
        const MenuGeometry g = OpenStrip(c);
        const std::vector<Row> other = PaintStrip(scale);
        ASSERT_GE(other.size(), 2u);
        EXPECT_EQ(other[0], (Row{kRowColour, 0x0DAAB2}));
        EXPECT_EQ(other[1], (Row{kRowFill, g.x, g.y, g.width, 200 * scale}));
        // The caption is the last centred text (scale 2 centres the left labels too).
        const auto caption = [](const std::vector<Row>& rows) {
            Row last{};
            for (const Row& r : rows)
                if (r[0] == kRowText && r[4] == 2)
                    last = r;
            return last;
        };
        const auto close = [](const std::vector<Row>& rows) {
            int n = 0;
            for (const Row& r : rows)
                n += r[0] == kRowRegion && r[1] == kSheetClose;
            return n;
        };
        EXPECT_EQ(close(plain), 0);
        EXPECT_EQ(close(other), 1);
        // The caption centred on its cell less 10 s, shifted by the inset, and 10 s further left
        // with soft button B shown.
        const int iw = 60 * scale;
        EXPECT_EQ(caption(plain)[2], first.x + 3 * iw + first.captionWidth / 2 - 10 * scale);
        EXPECT_EQ(caption(other)[2], g.x + 29 * scale + 3 * iw + g.captionWidth / 2 - 10 * scale - 10 * scale);
        int bands = 0;
        for (const Row& r : other)
            bands += r == Row{kRowFill, g.x, g.y + 30 * scale + 200 * scale - (scale == 2 ? 62 : 32) + (scale == 2 ? 8 : 4) - (scale == 2 ? 16 : 8),
                              g.width, scale == 2 ? 16 : 8};
        EXPECT_EQ(bands, 1) << "the body's band under extraFlag";
        (void)fonts;
    }
}

// Check marks and labels: box and mark at (x, y + L / 2), the text at x + 50 (scale 2, Font10 for
// the option, Font0 for a label) or through DrawLabel in Font2 at scale 1; the option's text is
// the catalogue's whatever the fourth argument; MeasureLabel measures in Font2; ListMenu.DrawFrame
// outlines in frame colour 2, 0xBDFAA8 and 0x579147.
TEST_F(StripDrawingTest, CheckMarksLabelsAndTheStripFrame)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const Fonts fonts = ReadFonts(scale);
        const int cs = 20 * scale;
        const auto small = [scale](int op, std::vector<int> a) {
            MonoArray* args = mono_array_new(mono_domain_get(), mono_get_int32_class(), a.size());
            for (size_t i = 0; i < a.size(); ++i)
                mono_array_set(args, int32_t, i, a[i]);
            int s = scale;
            return Rows(IntArray(CallStatic(MenuProbeClass(), "Small", {&s, &op, args})));
        };
        const auto box = [cs](int n, int x, int y) { return Row{kRowRegion, kSheetChecks, 0, n * cs, cs, cs, 0, x, y, 0}; };
        for (int isChecked : {0, 1})
        {
            for (int ignored : {0, 7})
            {
                const int l = scale == 2 ? fonts.line10 : fonts.line0;
                std::vector<Row> expected{box(0, 30, 40 + l / 2)};
                if (isChecked)
                    expected.push_back(box(1, 30, 40 + l / 2));
                expected.push_back(scale == 2 ? Row{kRowText, 10, 80, 40 + cs / 2, 0} : Row{kRowText, 2, 30 + cs + 5, 40 + cs / 2, 0});
                ExpectRows(small(21, {30, 40, ignored, isChecked}), expected);
            }
            const int l = scale == 2 ? fonts.line2 : fonts.line0;
            std::vector<Row> expected{box(0, 30, 40 + l / 2)};
            if (isChecked)
                expected.push_back(box(1, 30, 40 + l / 2));
            expected.push_back(scale == 2 ? Row{kRowText, 0, 80, 40 + cs / 2, 0} : Row{kRowText, 2, 30 + 32, 40 + cs / 2, 0});
            ExpectRows(small(22, {30, 40, isChecked}), expected);
        }
        int s = scale, op = 21;
        MonoArray* args = mono_array_new(mono_domain_get(), mono_get_int32_class(), 4);
        for (int i = 0; i < 4; ++i)
            mono_array_set(args, int32_t, i, i == 2 ? 99 : 1);
        const std::vector<std::string> texts = StringArray(CallStatic(MenuProbeClass(), "SmallTexts", {&s, &op, args}));
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], texts[1]) << "the catalogue's check text";
        ExpectRows(small(26, {5, 6, 1, 1}), {Row{kRowText, 0, 5, 6, 1}});
        ExpectRows(small(26, {5, 6, 2, 0}), {Row{kRowText, 2, 5, 6, 2}});
        const std::vector<Row> measured = small(27, {});
        ASSERT_EQ(measured.size(), 1u);
        EXPECT_EQ(measured[0][1], measured[0][2]);
        EXPECT_GT(measured[0][1], 0);
        const auto outline = [](int x, int y, int w, int h) {
            return std::vector<Row>{{kRowFill, x, y, w, 1}, {kRowFill, x, y, 1, h}, {kRowFill, x + w, y, 1, h}, {kRowFill, x, y + h, w, 1}};
        };
        std::vector<Row> frame{{kRowColour, kFrameColours[0]}, {kRowFill, 10, 20, 100, 50}, {kRowColour, kFrameColours[2]}};
        for (const Row& r : outline(10, 20, 100, 50))
            frame.push_back(r);
        frame.push_back({kRowColour, 0xBDFAA8});
        for (const Row& r : outline(11, 21, 98, 48))
            frame.push_back(r);
        frame.push_back({kRowColour, 0x579147});
        for (const Row& r : outline(12, 22, 96, 46))
            frame.push_back(r);
        ExpectRows(small(63, {10, 20, 100, 50}), frame);
    }
}

// Labels cut to 8 characters and the suffix, the caption to 20, and every one of them drawn
// inside the strip's clip (x, y, width - 60 / 35, 2 x stripHeight), moved by the scroll offset.
TEST_F(StripDrawingTest, LongLabelsAndCaptionsAreCutAndDrawnOnlyInsideTheStripClip)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const StripCase c{"clip", scale, 12, 6, 0, 0, false, false, true, 250 * scale, 0, false};
        const MenuGeometry g = OpenStrip(c);
        int s = scale;
        const std::vector<std::string> texts = StringArray(CallStatic(MenuProbeClass(), "PaintedTexts", {&s}));
        const std::vector<int32_t> clips = IntArray(CallStatic(MenuProbeClass(), "PaintClips", {&s}));
        ASSERT_EQ(clips.size(), texts.size() * 6);
        ASSERT_FALSE(texts.empty());
        for (size_t i = 0; i < texts.size(); ++i)
        {
            SCOPED_TRACE(texts[i]);
            EXPECT_LE(texts[i].size(), 10u) << "8 characters and the suffix, or the caption";
            EXPECT_EQ(std::vector<int32_t>(clips.begin() + i * 6, clips.begin() + i * 6 + 6),
                      (std::vector<int32_t>{1, g.x, g.y, g.width - (scale == 2 ? 60 : 35), 2 * g.stripHeight, -250 * scale}));
        }
    }
}
