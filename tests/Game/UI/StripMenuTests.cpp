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

// A label of 8 characters is kept, one of 9 is its first 8 trimmed plus the suffix; null items
// give no labels.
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
        ASSERT_EQ(labels.size(), items.size() + 1);
        const std::string suffix = labels.back();
        EXPECT_FALSE(suffix.empty());
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(std::string("scale ") + std::to_string(scale) + " \"" + cases[i].item + "\"");
            EXPECT_EQ(labels[i], std::string(cases[i].kept) + (cases[i].cut ? suffix : ""));
        }
        int s = scale;
        const std::vector<std::string> none = StringArray(CallStatic(MenuProbeClass(), "Labels", {&s, nullptr}));
        EXPECT_EQ(none.size(), 1u) << "null items keep no labels";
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
            const std::vector<MenuFrame> f = Drive({{kPress, t.pressX, cy}, {kRelease, t.releaseX, t.releaseY}});
            EXPECT_EQ(f[1].answer, t.answer);
            EXPECT_EQ(f[1].pending, t.pending) << "a tap consumes the release";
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

        // Soft button B inside the selected cell runs the option dialog's action.
        g = OpenMenu(scale, 12, 6, -1, 0);
        SetMotion(0, mid, mid, 0);
        const int bx = g.Start() - mid + g.captionWidth - 43 * s + 5, by = g.y + 3 + 5;
        LogCapture log;
        f = Drive({{kPress, bx, by}, {kRelease, bx, by}});
        EXPECT_EQ(f[0].softB, 5);
        EXPECT_EQ(f[1].softB, 0);
        EXPECT_EQ(log.CountContaining("OptionDialog.RunAction"), 1u);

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
