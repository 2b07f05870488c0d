// Map markers, pins and decoration images over a camera and a game data cache of the probe's
// own: what each draws and where at both scales, the camera culling at its edges, the icon of
// icon mode and of maps 68 to 70 requested once, the pins' bob, the notice option that turns
// them off and the ring menu that hides them, and the ring menu's members failing by name.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace map_marker_tests
{
using MapMarkerTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("MarkerProbe"); }

std::string N(int v) { return std::to_string(v); }

// Builds the text expected for one region draw: source rectangle, transform after t, position,
// anchor after a. Tests compare it whole, so spacing and order must match the probe's text
// exactly. Region(2, 4, 20, 12, 0, 204, 154, 0) gives "region 2 4 20 12 t0 at 204 154 a0".
std::string Region(int sx, int sy, int w, int h, int t, int x, int y, int a)
{
    return "region " + N(sx) + " " + N(sy) + " " + N(w) + " " + N(h) + " t" + N(t) + " at " + N(x) + " " + N(y) + " a" + N(a);
}

// Returns one row per frame: what was drawn, a bar, then what was requested. With icons 0 the icon
// is still absent and has to be requested.
std::vector<std::string> Marker(int s, int camX, int camY, int mapId, int icons, int entry, int iconMode, int transform, int frames)
{
    int x = 100, y = 80;
    // The arguments go over as addresses in the order of the probe method's parameters. Almost all
    // are plain ints, so two swapped entries would still compile and only change what is tested.
    return StringArray(CallStatic(Probe(), "Marker", {&s, &camX, &camY, &mapId, &icons, &entry, &x, &y, &iconMode, &transform, &frames}));
}

TEST_F(MapMarkerTest, AMarkerDrawsItsEntrysRegionOrIconAtItsOffsetsAndCullsAtTheCameraEdges)
{
    for (int s : {1, 2})
    {
        // Entry 5: frame 3 (region 1, 2, 10 x 6), offsets 2, -3, at marker (100, 80).
        const std::string drawn = Region(s, 2 * s, 10 * s, 6 * s, 0, 102 * s, 77 * s, 0) + " | ";
        // The icon takes the entry's offsets times the scale like the region does, but its 8 x 4
        // size is the same at both scales.
        const std::string icon = Region(0, 0, 8, 4, 0, 102 * s, 77 * s, 0) + " | ";
        struct Case
        {
            std::string name;
            // Camera values are in scaled pixels, while the marker's own point (100, 80) is given
            // unscaled.
            int camX, camY, mapId, icons, entry, iconMode, transform, frames;
            std::vector<std::string> expected;
        };
        // Sideways the marker counts as reaching its frame's width, 10, to either side of 102. At
        // scale 1 that is 92 to 112: camera 112 still draws and 113 does not, camera -228 (92 -
        // 320) draws and -229 does not. The view's 320 is not multiplied by the scale.
        const Case cases[] = {
            {"in view", 0, 0, 26, 0, 5, 0, 0, 1, {drawn}},
            {"mirrored", 0, 0, 26, 0, 5, 0, 2, 1, {Region(s, 2 * s, 10 * s, 6 * s, 2, 102 * s, 77 * s, 0) + " | "}},
            {"right end exactly at the camera's left", 112 * s, 0, 26, 0, 5, 0, 0, 1, {drawn}},
            {"right end left of the camera", 112 * s + 1, 0, 26, 0, 5, 0, 0, 1, {" | "}},
            {"left end at the view's right", 92 * s - 320, 0, 26, 0, 5, 0, 0, 1, {drawn}},
            {"left end right of the view", 92 * s - 321, 0, 26, 0, 5, 0, 0, 1, {" | "}},
            {"bottom above the camera", 0, 86 * s + 1, 26, 0, 5, 0, 0, 1, {" | "}},
            {"top below the view", 0, 71 * s - 241, 26, 0, 5, 0, 0, 1, {" | "}},
            {"area 69: the icon without icon mode", 0, 0, 69, 1, 5, 0, 0, 1, {icon}},
            {"area 68: the icon", 0, 0, 68, 1, 5, 0, 0, 1, {icon}},
            {"area 70: the icon", 0, 0, 70, 1, 5, 0, 0, 1, {icon}},
            {"area 71: the region", 0, 0, 71, 1, 5, 0, 0, 1, {drawn}},
            {"an icon not yet here: requested once, nothing drawn", 0, 0, 69, 0, 5, 0, 0, 3, {" | -80(00 03)", " | ", " | "}},
            {"icon mode: the World's entry", 0, 0, 26, 1, 6, 1, 0, 1, {Region(0, 0, 8, 4, 0, 101 * s, 81 * s, 0) + " | "}},
            {"icon mode: not among the World's entries", 0, 0, 26, 1, 5, 1, 0, 1, {" | "}},
            {"an unknown entry draws nothing", 0, 0, 26, 1, 7, 0, 0, 1, {" | "}},
            {"an icon off the view is asked for (the cache requests it) but not drawn", 200 * s, 0, 69, 0, 5, 0, 0, 1, {" | -80(00 03)"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + " at scale " + N(s));
            EXPECT_EQ(Marker(s, c.camX, c.camY, c.mapId, c.icons, c.entry, c.iconMode, c.transform, c.frames), c.expected);
        }
    }
}

// Draws one pin for a number of frames starting from the given bob, one row per frame. The ints
// off, ring, always and noHead act as switches.
std::vector<std::string> Pin(int s, int camX, int camY, int bob, int off, int ring, int always, int noHead, int frames)
{
    int x = 100, y = 80;
    return StringArray(CallStatic(Probe(), "Pin", {&s, &camX, &camY, &x, &y, &bob, &off, &ring, &always, &noHead, &frames}));
}

// A pin at (100, 80) drawn with that bob: image, head, label.
std::string PinDrawn(int s, int bob, bool head = true)
{
    // The image stays at the pin's point whatever the bob; only the head and label below use it.
    std::string text = "bob " + N(bob) + ": " + Region(0, 0, 16, 20, 0, 100 * s, 80 * s, 3);
    if (head)
        text += "; " + Region(0, 0, 8, 8, 0, 100 * s, (70 + bob / 2) * s, 33);
    // The bob is halved as an integer before scaling, so 6 and 7 look alike: at scale 2 both put
    // the head at y 146 and the label at 102.
    return text + "; text Well at " + N(100 * s) + " " + N((48 + bob / 2) * s) + " a2 | ";
}

TEST_F(MapMarkerTest, APinBobsAndHidesWhenSwitchedOffUnderTheRingOrOutOfView)
{
    for (int s : {1, 2})
    {
        struct Case
        {
            std::string name;
            int camX, camY, bob, off, ring, always, noHead;
            std::vector<std::string> expected;
        };
        // A hidden pin keeps counting its bob, so it reappears in step and not where it was
        // hidden.
        const std::vector<std::string> nothing = {"bob 6:  | ", "bob 7:  | ", "bob 0:  | "};
        // A pin is culled by its point alone, without its image's width: at scale 1 camera x 100
        // draws and 101 does not. Only the lower edge has slack, 10 pixels below the 240 high
        // view, so camera y -170 (80 - 250) draws and -171 does not.
        const Case cases[] = {
            {"bobbing 6, 7, 0", 0, 0, 6, 0, 0, 0, 0, {PinDrawn(s, 6), PinDrawn(s, 7), PinDrawn(s, 0)}},
            {"pins switched off", 0, 0, 6, 1, 0, 0, 0, nothing},
            {"under the open ring", 0, 0, 6, 0, 1, 0, 0, nothing},
            {"always shown under the open ring", 0, 0, 6, 0, 1, 1, 0, {PinDrawn(s, 6), PinDrawn(s, 7), PinDrawn(s, 0)}},
            {"no head sheet", 0, 0, 6, 0, 0, 0, 1, {PinDrawn(s, 6, false), PinDrawn(s, 7, false), PinDrawn(s, 0, false)}},
            {"left of the camera", 100 * s + 1, 0, 6, 0, 0, 0, 0, nothing},
            {"at the camera's left", 100 * s, 0, 6, 0, 0, 0, 0, {PinDrawn(s, 6), PinDrawn(s, 7), PinDrawn(s, 0)}},
            {"right of the view", 100 * s - 321, 0, 6, 0, 0, 0, 0, nothing},
            {"above the camera", 0, 80 * s + 1, 6, 0, 0, 0, 0, nothing},
            {"10 below the view", 0, 80 * s - 250, 6, 0, 0, 0, 0, {PinDrawn(s, 6), PinDrawn(s, 7), PinDrawn(s, 0)}},
            {"11 below the view", 0, 80 * s - 251, 6, 0, 0, 0, 0, nothing},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + " at scale " + N(s));
            EXPECT_EQ(Pin(s, c.camX, c.camY, c.bob, c.off, c.ring, c.always, c.noHead, 3), c.expected);
        }
    }
}

TEST_F(MapMarkerTest, TheBobRunsZeroToSevenAndTheHeadAndLabelMoveByHalfOfIt)
{
    const std::vector<std::string> rows = Pin(2, 0, 0, 0, 0, 0, 0, 0, 9);
    // An assertion that stops the test, since the loop below indexes nine rows.
    ASSERT_EQ(rows.size(), 9u);
    // Nine frames from bob 0 take in the wrap: the ninth row must be back at 0.
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i], PinDrawn(2, i % 8));
    }
    // The starting bobs of new pins are checked only for their range, not for particular values.
    int count = 64;
    for (int bob : IntArray(CallStatic(Probe(), "NewBobs", {&count})))
    {
        EXPECT_GE(bob, 0);
        EXPECT_LE(bob, 7);
    }
}

TEST_F(MapMarkerTest, ADecorationStandsOnItsPointAndCullsByHalfItsWidth)
{
    for (int s : {1, 2})
    {
        // The leading 30 is there even when the decoration is culled, so a row without a region
        // still shows that the picture was present.
        const std::string drawn = "30: " + Region(0, 0, 30, 12, 0, 100 * s, 80 * s, 33) + " | ";
        struct Case
        {
            std::string name;
            int camX;
            std::string expected;
        };
        // Half the width, 15, is allowed on both sides and is not scaled. At scale 1 camera 115
        // draws and 116 does not; on the right -235 (100 - 335) draws and -236 does not.
        const Case cases[] = {
            {"in view", 0, drawn},
            {"right half at the camera's left", 100 * s + 15, drawn},
            {"left of the camera", 100 * s + 16, "30:  | "},
            {"left half at the view's right", 100 * s - 335, drawn},
            {"right of the view", 100 * s - 336, "30:  | "},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + " at scale " + N(s));
            // Copies are needed because the call takes addresses of writable ints and the case is
            // const.
            int scale = s, camX = c.camX, camY = 0, x = 100, y = 80;
            EXPECT_EQ(MonoText(CallStatic(Probe(), "Decoration", {&scale, &camX, &camY, &x, &y})), c.expected);
        }
    }
}

TEST_F(MapMarkerTest, TheRingMenusMembersOpenAndCloseTheRingScreen)
{
    // The rows follow one sequence, so their order matters: closed at first, a pin set at 7 9, the
    // ring opened with its target, its sheet present, then closed again with the pin gone.
    EXPECT_EQ(StringArray(CallStatic(Probe(), "RealRing", {})),
              (std::vector<std::string>{"open False", "pin 7 9", "open True target True", "sheet True", "open False current True pin none"}));
}
}  // namespace map_marker_tests
