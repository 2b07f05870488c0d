// The painters' map tap: the reach, the objects a tap selects and how many, their labels, the
// tile probe, and the outcome (nothing, the ring menu with its pin, the one command run at once,
// or the player sent walking) at both scales, with the ring menu's double.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace map_tap_tests
{
using MapTapTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("MapTapProbe"); }

std::string N(int v) { return std::to_string(v); }

// One map object as the probe reads it. The coordinates are map points without the display scale,
// while the tap passed beside them is already multiplied by it.
struct Object
{
    int kind, id, x, y, nameLength, character;
};

// Runs one tap in the probe and returns its result as one text with five parts split by " | ":
// whether the tap was handled, the calls made, the mode and ring flag, the command labels, and
// each selected object's point with its id.
std::string Tap(int scale, int tapX, int tapY, int mapId, int labelX, int labelY, int code, const std::vector<Object>& objects)
{
    // Six integers per object, in the order the inner loop below lists the fields. The size and
    // that loop must change together. An empty list gives an array of length 0.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), objects.size() * 6);
    size_t at = 0;
    for (const Object& o : objects)
        for (int v : {o.kind, o.id, o.x, o.y, o.nameLength, o.character})
            mono_array_set(array, int32_t, at++, v);
    return MonoText(CallStatic(Probe(), "Tap", {&scale, &tapX, &tapY, &mapId, &labelX, &labelY, &code, array}));
}

// Whole results for the two outcomes without any call, label or point. They differ in the handled
// flag and in the mode, which is -5 for a walk.
const std::string kNothing = "false |  | mode 0 ring 0 |  | ";
const std::string kWalk = "true |  | mode -5 ring 0 |  | ";

TEST_F(MapTapTest, TheTableOfTaps)
{
    // The suffix and label 13, which tile code 9 carries, are fetched from the probe, so the
    // expected texts follow the game's own wording.
    const std::string suffix = MonoText(CallStatic(Probe(), "Suffix", {}));
    int thirteen = 13;
    const std::string well = MonoText(CallStatic(Probe(), "Label", {&thirteen}));
    for (int s : {1, 2})
    {
        // The tap at map point (200, 190), 10 above the player; objects stand at (200, 195).
        const int tx = 200 * s, ty = 190 * s;
        // The offsets tried against these reaches are in map points, yet the reach itself grows
        // with the scale: 48 at scale 1 and 144 at scale 2, or 100 and 600 for area 24.
        const int reach = s == 2 ? 72 * s : 48 * s, reach24 = s == 2 ? 300 * s : 100 * s;
        // The first offsets whose distance (the game's integer root, within 1) passes each reach.
        auto firstBeyond = [](int limit) {
            // Starts two below the limit because the integer root can be off by one, then steps up
            // to the first offset that fails. With an exact root and limit 48 it returns 49, so 48
            // is the last offset within reach.
            int dx = limit - 2;
            while (UnboxInt(CallStatic(Probe(), "Distance", {&dx})) <= limit)
                ++dx;
            return dx;
        };
        const int beyond = firstBeyond(reach), beyond24 = firstBeyond(reach24);
        // The pin stays the same in each ring case, even where the objects stand elsewhere,
        // because those cases share one tap.
        const std::string pin = s == 2 ? "Pin 369 359" : "Pin 170 170";
        // An object's point is its scaled position less 40.5 and 30.5, cut to an integer. For
        // (200, 195) at scale 2 that is 400 - 40.5 = 359 and 390 - 30.5 = 359; at scale 1 it is
        // 159 and 164. The anchor below lies 10 further on both axes.
        const std::string point = s == 2 ? "359,359" : "159,164";
        const std::string anchor = s == 2 ? "Anchor 369 369" : "Anchor 169 174";
        std::vector<Object> seven;
        for (int i = 0; i < 7; ++i)
            seven.push_back({3, 10 + i, 200, 195, 3, 0});
        // Only ids 10 to 15 are expected; the seventh object, id 16, falls past the limit of six
        // commands.
        std::string sixLabels, sixPoints;
        for (int i = 0; i < 6; ++i)
        {
            sixLabels += std::string(i ? ", " : "") + "target:Abc";
            sixPoints += std::string(i ? " " : "") + point + "#" + N(10 + i);
        }
        struct Case
        {
            std::string name;
            int tapX, tapY, mapId, labelX, labelY, code;
            std::vector<Object> objects;
            std::string expected;
        };
        // In "Open a b" the first number counts the commands and the second the objects among
        // them, so one object plus a labelled tile is "Open 2 1". Code 80 has no label, which
        // keeps the tile out of a case. An object is taken up to 10 * scale to either side of the
        // tap, and strictly between 0 and 20 * scale below it: at scale 2 that is y 191 to 229.
        const Case cases[] = {
            {"x 0: not handled, the map not read", 0, ty, 26, 200, 190, 9, seven, kNothing},
            {"y 0", tx, 0, 26, 200, 190, 9, seven, kNothing},
            {"just beyond the reach", (200 + beyond) * s, 200 * s, 26, 0, 0, 80, {}, kNothing},
            {"within the reach: nothing there, the player walks", (200 + beyond - 1) * s, 200 * s, 26, 0, 0, 80, {}, kWalk},
            {"area 24: just beyond its reach", (200 + beyond24) * s, 200 * s, 24, 0, 0, 80, {}, kNothing},
            {"area 24: within its reach", (200 + beyond24 - 1) * s, 200 * s, 24, 0, 0, 80, {}, kWalk},
            {"seven objects at one spot: six commands", tx, ty, 26, 0, 0, 80, seven,
             "true | " + pin + ", Open 6 6 | mode 0 ring 1 | " + sixLabels + " | " + sixPoints},
            {"a 9-character name is cut to 8 and the suffix; the tile joins", tx, ty, 26, 200, 190, 9, {{3, 10, 200, 195, 9, 0}},
             "true | " + pin + ", Open 2 1 | mode 0 ring 1 | target:Abcdefgh" + suffix + ", tile:" + well + " | " + point + "#10"},
            {"an 8-character name stays whole", tx, ty, 26, 200, 190, 9, {{3, 10, 200, 195, 8, 0}},
             "true | " + pin + ", Open 2 1 | mode 0 ring 1 | target:Abcdefgh, tile:" + well + " | " + point + "#10"},
            {"a kind 2 object has an empty label", tx, ty, 26, 0, 0, 80, {{2, 10, 200, 195, 5, 0}, {3, 11, 200, 195, 3, 0}},
             "true | " + pin + ", Open 2 2 | mode 0 ring 1 | target:, target:Abc | " + point + "#10 " + point + "#11"},
            {"one object, no tile label: its action runs, no ring", tx, ty, 26, 0, 0, 80, {{3, 10, 200, 195, 3, 0}},
             "true | " + anchor + ", OpenPlayerActions MapWalker | mode 0 ring 0 |  | "},
            {"an id above 2000000000 runs at once", tx, ty, 26, 200, 190, 9, {{0, 2000000001, 200, 195, 3, 1}, {3, 11, 200, 195, 3, 0}},
             "true | " + anchor + " | mode 0 ring 0 |  | "},
            {"a labelled tile alone", tx, ty, 26, 200, 190, 9, {}, s == 2 ? kNothing : kWalk},
            {"a labelled neighbour tile alone", tx, ty, 26, 200 - (s == 2 ? 24 : 12), 190, 9, {}, s == 2 ? kNothing : kWalk},
            {"the objects a tap skips: the player, kind 4, too far aside, at or 20 above the foot", tx, ty, 26, 0, 0, 80,
             {{3, 1, 200, 195, 3, 0}, {4, 10, 200, 195, 3, 0}, {3, 11, 200 + 10 * s + 1, 195, 3, 0}, {3, 12, 200, 190, 3, 0}, {3, 13, 200, 190 + 20 * s, 3, 0}},
             kWalk},
            {"the edges a tap still takes", tx, ty, 26, 0, 0, 80,
             {{3, 11, 200 - 10 * s, 195, 3, 0}, {3, 12, 200, 191, 3, 0}, {3, 13, 200, 190 + 20 * s - 1, 3, 0}},
             "true | " + pin + ", Open 3 3 | mode 0 ring 1 | target:Abc, target:Abc, target:Abc | " +
                 N((int)((200 - 10 * s) * s - 40.5)) + "," + N((int)(195 * s - 30.5)) + "#11 " + N((int)(200 * s - 40.5)) + "," +
                 N((int)(191 * s - 30.5)) + "#12 " + N((int)(200 * s - 40.5)) + "," + N((int)((190 + 20 * s - 1) * s - 30.5)) + "#13"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + " at scale " + N(s));
            // Comparing the whole text also catches an extra call or a changed order, not only a
            // missing one.
            EXPECT_EQ(Tap(s, c.tapX, c.tapY, c.mapId, c.labelX, c.labelY, c.code, c.objects), c.expected);
        }
    }
}
}  // namespace map_tap_tests
