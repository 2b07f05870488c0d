// The ring menu screen on the host level's controller (probe RingMenuProbe): gestures on the
// action ring frame by frame (the button frame its paint draws on a recording surface, whether
// the ring is still current, what ran), the touch outside, the selection reset, the anchor's
// clamping to the screen and the target ring's markers flying into their slots.
#include <cmath>
#include <sstream>

#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace RingMenuCases
{
using RingMenuTest = HostLevelTest;

MonoClass* RingProbe() { return ProbeClass("RingMenuProbe"); }

std::string RingText(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

std::string RingCall(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(RingProbe(), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return RingText(result);
}

// One gesture on button 0 of a three-entry ring: the finger moves by (moveX, moveY) scale units
// over `hold` held frames, is released there, and `after` frames follow.
struct GestureCase
{
    const char* name;
    int moveX, moveY, hold, after;
    std::string frames;  // per frame: drawn button frame (or -), R ring current / P previous, runs
    bool closed;
    int hudSteps;
};
}  // namespace RingMenuCases

using namespace RingMenuCases;

// A quick tap arms the button (frame 1) for five frames, then closes the ring and runs the entry;
// a held press runs on release unless the finger slid 10 x scale horizontally or more than that
// vertically; while the ring is current the soft-key bar steps every frame.
TEST_F(RingMenuTest, GesturesOnAnActionRingButton)
{
    const GestureCase cases[] = {
        {"quick tap", 0, 0, 0, 5, "0R[] 1R[] 1R[] 1R[] 1R[] 1R[] -P[0]", true, 6},
        {"slide 10 horizontally", 10, 0, 6, 1, "0R[] 0R[] 0R[] 0R[] 1R[] 1R[] 0R[] 0R[] 0R[]", false, 9},
        {"slide 9 horizontally", 9, 0, 6, 1, "0R[] 0R[] 0R[] 0R[] 1R[] 1R[] 1R[] -P[0] -P[0]", true, 8},
        {"exactly 10 vertically", 0, 10, 6, 1, "0R[] 0R[] 0R[] 0R[] 1R[] 1R[] 1R[] -P[0] -P[0]", true, 8},
        {"11 vertically", 0, 11, 6, 1, "0R[] 0R[] 0R[] 0R[] 1R[] 1R[] 0R[] 0R[] 0R[]", false, 9},
    };
    for (int scale : {1, 2})
        for (const GestureCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            int button = 0, moveX = c.moveX * scale, moveY = c.moveY * scale, hold = c.hold, after = c.after;
            const std::string result = RingCall("Gesture", {&scale, &button, &moveX, &moveY, &hold, &after});
            std::ostringstream expected;
            expected << c.frames << " below " << (c.closed ? "True" : "False") << " hud " << c.hudSteps;
            EXPECT_EQ(result, expected.str());
        }
}

// A press outside every button closes the ring onto the screen below without the soft-key step;
// a press on a button keeps the ring and the soft keys step.
TEST_F(RingMenuTest, ATouchOutsideTheButtonsReturnsToThePreviousScreen)
{
    struct TouchCase
    {
        const char* name;
        int scale, x, y;
        std::string expected;
    };
    const TouchCase cases[] = {
        {"top-left corner, scale 1", 1, 0, 0, "below hud 0"},
        {"top-left corner, scale 2", 2, 0, 0, "below hud 0"},
    };
    for (const TouchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, x = c.x, y = c.y;
        EXPECT_EQ(RingCall("TouchAt", {&scale, &x, &y}), c.expected);
    }
    // The same press on button 0 (the gesture's first frame) keeps the ring.
    int scale = 1, button = 0, zero = 0;
    EXPECT_EQ(RingCall("Gesture", {&scale, &button, &zero, &zero, &zero, &zero}).substr(0, 5), "0R[] ");
}

// A remembered selection past the new entries starts again at 0; one still inside is kept.
TEST_F(RingMenuTest, OpeningResetsASelectionPastTheEntries)
{
    const struct { int selected, count, expected; } cases[] = {{5, 3, 0}, {3, 3, 0}, {2, 3, 2}, {5, 6, 5}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + " of " + std::to_string(c.count));
        int selected = c.selected, count = c.count;
        std::string raised;
        MonoObject* result = CallStatic(RingProbe(), "SelectionAfterOpen", {&selected, &count}, &raised);
        ASSERT_EQ(raised, "");
        EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), c.expected);
    }
}

// The ring stays on the screen: R = 60 x scale (+ 30 x zoom below zoom 1), margin R + 25 x scale
// at the bottom, the left and the right, none at the top.
TEST_F(RingMenuTest, TheAnchorIsPulledInsideTheScreen)
{
    enum Edge { Middle, Right, Left, Bottom, Top };
    struct AnchorCase
    {
        const char* name;
        int scale;
        float zoom;
        Edge edge;
    };
    const AnchorCase cases[] = {
        {"right edge at scale 2", 2, 1.0f, Right}, {"right edge at scale 1", 1, 1.0f, Right},
        {"left edge at scale 2", 2, 1.0f, Left},   {"bottom at scale 2", 2, 1.0f, Bottom},
        {"top at scale 1", 1, 1.0f, Top},           {"middle at scale 1", 1, 1.0f, Middle},
        {"right edge at zoom 0.5", 1, 0.5f, Right},
    };
    // The screen's size, from a ring in the middle.
    int one = 1, zero = 0;
    float unitZoom = 1.0f;
    const std::vector<int32_t> probe = IntArray(CallStatic(RingProbe(), "Anchor", {&one, &unitZoom, &zero, &zero}));
    ASSERT_EQ(probe.size(), 5u);
    const int w = probe[3], h = probe[4];
    for (const AnchorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int s = c.scale;
        const float z = c.zoom;
        const int radius = 60 * s + (z < 1.0f ? static_cast<int>(30.0f * z) : 0);
        const int m = radius + 25 * s;
        // The player's map position for the case (a corner or the middle, 40 pixels from the top).
        int x = static_cast<int>(w / 2 / z / s), y = static_cast<int>(40 / z / s);
        switch (c.edge)
        {
        case Right: x = static_cast<int>((w - 4) / z / s); break;
        case Left: x = 2; break;
        case Bottom: y = static_cast<int>((h - 4) / z / s); break;
        case Top: y = 0; break;
        case Middle: break;
        }
        // The anchor it must give: position x scale, pulled in at the bottom, then the left or
        // else the right (the screen is narrower than two margins at scale 2: the left wins).
        int ax = x * s, ay = y * s;
        if (ay * z > h - m)
            ay = static_cast<int>((h - m) / z);
        if (ax * z < m)
            ax = static_cast<int>(m / z);
        else if (ax * z > w - m)
            ax = static_cast<int>((w - m) / z);
        int scale = c.scale;
        float zoom = c.zoom;
        const std::vector<int32_t> result = IntArray(CallStatic(RingProbe(), "Anchor", {&scale, &zoom, &x, &y}));
        EXPECT_EQ(result, (std::vector<int32_t>{ax, ay, radius, w, h}));
    }
    // The worked case: scale 2 at the right edge is screenWidth - 170.
    int two = 2, nearRight = (w - 4) / 2;
    EXPECT_EQ(IntArray(CallStatic(RingProbe(), "Anchor", {&two, &unitZoom, &nearRight, &zero}))[0], w - 170);
}

// Three targets sit at 0, 120 and 240 degrees, 50 x scale from the centre; each marker flies
// 10 x scale a frame from the centre and snaps once closer than that; the drawn ring's radius
// grows by 10 x scale to 55 (scale 1) or 105 (scale 2).
TEST_F(RingMenuTest, TargetMarkersFlyIntoTheirSlots)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // Markers start at the tap point, which the ring takes (clamped) as its centre.
        int count = 3, x = 160, y = 120, frames = 8;
        std::string first = RingCall("TargetRing", {&scale, &count, &x, &y, &x, &y, &frames});
        int cx = 0, cy = 0, step = 0, r = 0;
        ASSERT_EQ(std::sscanf(first.c_str(), "%d %d %d %d", &cx, &cy, &step, &r), 4) << first;
        EXPECT_EQ(step, 120);
        EXPECT_EQ(r, 50 * scale);
        // Again from the clamped centre, so the flight is exactly 50 x scale long.
        std::string text = RingCall("TargetRing", {&scale, &count, &x, &y, &cx, &cy, &frames});
        std::istringstream in(text.substr(text.find('|')));
        std::vector<std::vector<std::pair<int, int>>> positions;
        std::string token;
        while (in >> token)
        {
            if (token == "|")
            {
                positions.emplace_back();
                continue;
            }
            if (token == "radius")
            {
                positions.pop_back();
                break;
            }
            int px = 0, py = 0;
            ASSERT_EQ(std::sscanf(token.c_str(), "%d,%d", &px, &py), 2) << token;
            positions.back().push_back({px, py});
        }
        ASSERT_EQ(positions.size(), 8u);
        int radius = 0;
        in >> radius;
        EXPECT_EQ(radius, scale == 1 ? 55 : 105);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE("marker " + std::to_string(i));
            const double a = i * 120 * 3.14159265358979 / 180.0;
            const int slotX = cx + static_cast<int>(std::floor(r * std::cos(a))), slotY = cy + static_cast<int>(std::floor(-r * std::sin(a)));
            int lastX = cx, lastY = cy;
            bool snapped = false;
            for (size_t f = 0; f < positions.size(); ++f)
            {
                const auto [px, py] = positions[f][i];
                const double moved = std::hypot(px - lastX, py - lastY);
                if (!snapped)
                {
                    EXPECT_LE(moved, 10.0 * scale + 1.5) << "frame " << f;
                }
                if (std::abs(px - slotX) <= 1 && std::abs(py - slotY) <= 1)
                    snapped = true;
                else
                {
                    EXPECT_FALSE(snapped) << "left its slot at frame " << f;
                }
                if (!snapped)
                {
                    EXPECT_GE(moved, 10.0 * scale - 1.5) << "frame " << f;
                }
                lastX = px;
                lastY = py;
            }
            EXPECT_TRUE(snapped);
            EXPECT_EQ(positions.back()[i], positions[positions.size() - 2][i]) << "stays in its slot";
        }
    }
}
