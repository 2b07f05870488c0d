// The world map screen (probe WorldMapScreenProbe on the map of ServerMessagesProbe, requests
// recorded byte for byte): the grid's origin and scroll limits, the drag that hides the
// selection look, the fling and its slowing, taps on places, the hidden place 2, the banner and
// the menu. The screen is 320 x 480 at scale 1, cells are 16 pixels.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"

#include <algorithm>
#include <string>
#include <vector>

// Named, not anonymous: the area's tests are compiled as one unit.
namespace WorldMapScreenCases
{
using WorldMapScreenTest = HostLevelTest;

constexpr int kWidth = 320, kHeight = 480, kCell = 16;

std::string Call(const char* method, std::initializer_list<void*> args)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("WorldMapScreenProbe"), method, args, &raised);
    EXPECT_EQ(raised, "") << method;
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>";
}

std::string Pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }

struct Place
{
    int column;
    int row;
};
// The probe's four places of the tap and paint cases.
const Place kPlaces[] = {{3, 10}, {14, 18}, {15, 12}, {16, 26}};

// A grid smaller than the screen on an axis is centred on it and cannot scroll there; a larger
// one starts at 0 and a drag moves it by the drag's distance, within 0 .. grid - screen.
TEST_F(WorldMapScreenTest, ASmallGridIsCentredAndDoesNotScroll)
{
    const struct
    {
        const char* name;
        int columns, rows, dx, dy;
    } cases[] = {
        {"smaller on both axes", 10, 10, 50, 50},
        {"exactly the screen", 20, 30, 50, 50},
        {"wider only", 40, 10, 50, 50},
        {"larger, dragged left and down", 60, 60, -50, 50},
        {"larger, dragged past the far edge", 25, 35, 400, 400},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int columns = c.columns, rows = c.rows, dx = c.dx, dy = c.dy;
        const int w = columns * kCell, h = rows * kCell;
        const int maxX = std::max(w - kWidth, 0), maxY = std::max(h - kHeight, 0);
        const int scrollX = std::clamp(dx, 0, maxX), scrollY = std::clamp(dy, 0, maxY);
        const std::string expected = "origin " + Pair(std::max((kWidth - w) / 2, 0), std::max((kHeight - h) / 2, 0)) + " max " + Pair(maxX, maxY) +
                                     " | scroll " + Pair(scrollX, scrollY) + " target " + Pair(scrollX, scrollY);
        EXPECT_EQ(Call("Layout", {&columns, &rows, &dx, &dy}), expected);
    }
}

// A drag of 20 pixels or more on both axes hides the selection look; along one axis it does not.
TEST_F(WorldMapScreenTest, ADiagonalDragHidesTheSelectionLook)
{
    const struct
    {
        int dx, dy;
        bool hidden;
    } cases[] = {
        {30, 30, true}, {30, 0, false}, {0, 30, false}, {-30, 30, true}, {-30, -30, true}, {19, 30, false}, {20, 20, true}, {30, -19, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Pair(c.dx, c.dy));
        int dx = c.dx, dy = c.dy;
        const std::string look = c.hidden ? "True" : "False";
        EXPECT_EQ(Call("SelectionLook", {&dx, &dy}), "held " + look + " released " + look);
    }
}

// A release within ten input steps of the last sample (taken every third frame) flings the map:
// each frame it moves by a twentieth of the velocity, which then loses a twentieth, until the
// velocity's tenth is 0. A release after a pause keeps the map still.
TEST_F(WorldMapScreenTest, AFlickSlowsByATwentiethPerFrame)
{
    const struct
    {
        const char* name;
        int dx, dy, pause;
    } cases[] = {
        {"left", 80, 0, 0}, {"right and down", -120, 40, 0}, {"diagonal", 80, 80, 0}, {"short", 16, 0, 0}, {"after a pause", 80, 80, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int dx = c.dx, dy = c.dy, pause = c.pause;
        // The press comes at frame 3 and the four holds at 4 to 7 (the sample at frame 6, the
        // third hold); the release follows the pause. The map started at 800, 800.
        int sx = 800 + dx, sy = 800 + dy;
        const int steps = 2 + pause;
        auto velocity = [&](int d) { return steps < 10 ? ((d - d * 3 / 4) / steps) * 10 : 0; };
        int vx = velocity(dx), vy = velocity(dy);
        std::string expected = "release v " + Pair(vx, vy) + " scroll " + Pair(sx, sy) + " target " + Pair(sx, sy);
        for (int frame = 0; frame < 80 && (vx != 0 || vy != 0); ++frame)
        {
            for (int* axis : {&vy, &vx})
            {
                int& v = *axis;
                int& s = axis == &vx ? sx : sy;
                if (v == 0)
                    continue;
                s += v / 20;
                v -= v / 20;
                if (v / 10 == 0)
                    v = 0;
            }
            expected += " | v " + Pair(vx, vy) + " s " + Pair(sx, sy);
        }
        EXPECT_EQ(Call("Flick", {&dx, &dy, &pause}), expected);
    }
}

// A tap on the selected place runs the place command (the place's -1 request); a press on another
// place selects it and glides the view to it, and its release sends nothing; place 2 cannot be
// tapped; a press lifted 20 pixels away on both axes is no tap.
TEST_F(WorldMapScreenTest, TappingTheSelectedPlaceEntersItAnotherOnlySelectsIt)
{
    const struct
    {
        const char* name;
        int selected, place, dx, dy;
        int expectedSelected;
        bool centred;
        const char* sent;
    } cases[] = {
        {"the selected place 1", 1, 1, 0, 0, 1, false, "-1(09)"},
        {"the selected place 0", 0, 0, 0, 0, 0, false, "-1(0B)"},
        {"the selected place 3, lifted 19 away", 3, 3, 19, 19, 3, false, "-1(09)"},
        {"place 1 while 0 is selected", 0, 1, 0, 0, 1, true, "nothing"},
        {"place 3 while 1 is selected", 1, 3, 0, 0, 3, true, "nothing"},
        {"place 2 while 0 is selected", 0, 2, 0, 0, 0, false, "nothing"},
        {"place 2 while 1 is selected", 1, 2, 0, 0, 1, false, "nothing"},
        {"the selected place 1, lifted 25 away", 1, 1, 25, 25, 1, false, "nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int selected = c.selected, place = c.place, dx = c.dx, dy = c.dy;
        // The grid of the tap cases is 40 x 60 cells: it scrolls up to 320, 480. Set-up heads
        // for place 0, which lies in the top-left corner (targets 0, 0).
        int tx = 0, ty = 0;
        if (c.centred)
        {
            const Place& p = kPlaces[c.expectedSelected];
            tx = std::clamp(p.column * kCell - kWidth / 2, 0, 320);
            ty = std::clamp(p.row * kCell - kHeight / 2, 0, 480);
        }
        EXPECT_EQ(Call("Tap", {&selected, &place, &dx, &dy}),
                  "selected " + std::to_string(c.expectedSelected) + " hidden False target " + Pair(tx, ty) + " | " + c.sent);
    }
}

// Every place but 2 draws its marker standing on the middle of its cell's top and its name (kept
// 20 pixels inside the left edge, 47 inside the right, 50 below the top; 35 pixels above its cell
// or 70 for the selected place); the selected one (unless its look is hidden) draws the
// selected marker and its icon 12 pixels above.
TEST_F(WorldMapScreenTest, PlaceTwoIsNeverDrawn)
{
    const struct
    {
        int selected;
        bool hidden;
    } cases[] = {{1, false}, {1, true}, {0, false}, {3, false}, {2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selected) + (c.hidden ? " hidden" : " shown"));
        std::string expected, names;
        for (int k = 0; k < 4; ++k)
        {
            if (k == 2)
                continue;
            const int h = k == c.selected && !c.hidden ? 70 : 35;
            names += (names.empty() ? "" : " ") + std::string("p") + std::to_string(k) + "@" +
                     Pair(std::clamp(kPlaces[k].column * kCell, 20, kWidth - 47) + 10, std::clamp(kPlaces[k].row * kCell, 50, kHeight - 20) - h) + ",2";
            const int cx = kPlaces[k].column * kCell + kCell / 2, cy = kPlaces[k].row * kCell;
            std::string calls;
            if (k != c.selected || c.hidden)
                calls = "place 0 at " + Pair(cx, cy) + " t0 a33";
            else
                calls = "selected 0 at " + Pair(cx, cy) + " t0 a33 | icon " + std::to_string(k) + " at " + Pair(cx, cy - 12) + " t0 a33";
            expected += (expected.empty() ? "" : " | ") + calls;
        }
        int selected = c.selected;
        bool hidden = c.hidden;
        EXPECT_EQ(Call("PaintPlaces", {&selected, &hidden}), expected + " | names " + names);
    }
}

// Each place bobs by its own phase: every frame step moves the phase of every place but the
// selected one on by 1, from 17 back to 0; its marker stands phase / 3 and its name phase / 6
// pixels higher. The overview grid's places start at phases 0..8, not all in step.
TEST_F(WorldMapScreenTest, ThePlacesBobByTheirOwnPhasesAndTheSelectedOneStands)
{
    const int start[] = {0, 5, 16, 17};
    for (int frames : {1, 4, 18})
    {
        SCOPED_TRACE(frames);
        const int selected = 1;
        std::string phases = "phases", calls, names;
        for (int k = 0; k < 4; ++k)
        {
            const int p = k == selected ? start[k] : (start[k] + frames) % 18;
            phases += " " + std::to_string(p);
            if (k == 2)
                continue;
            const int cx = kPlaces[k].column * kCell + kCell / 2, cy = kPlaces[k].row * kCell;
            calls += (calls.empty() ? "" : " | ") + (k == selected ? "selected 0 at " + Pair(cx, cy) + " t0 a33 | icon 1 at " + Pair(cx, cy - 12) + " t0 a33"
                                                                   : "place 0 at " + Pair(cx, cy - p / 3) + " t0 a33");
            const int h = k == selected ? 70 : 35;
            names += (names.empty() ? "" : " ") + std::string("p") + std::to_string(k) + "@" +
                     Pair(std::clamp(kPlaces[k].column * kCell, 20, kWidth - 47) + 10, std::clamp(kPlaces[k].row * kCell, 50, kHeight - 20) - h - p / 6) + ",2";
        }
        MonoArray* p = mono_array_new(mono_domain_get(), mono_get_int32_class(), 4);
        for (int k = 0; k < 4; ++k)
            mono_array_set(p, int32_t, k, start[k]);
        int s = selected, f = frames;
        EXPECT_EQ(Call("Bob", {&s, p, &f}), phases + " | " + calls + " | names " + names);
    }
    int n = 9;
    const std::string grid = Call("GridPhases", {&n});
    std::vector<int> seen;
    for (size_t at = 0; at < grid.size();)
    {
        size_t end = grid.find(' ', at);
        seen.push_back(std::stoi(grid.substr(at, end - at)));
        at = end == std::string::npos ? grid.size() : end + 1;
    }
    ASSERT_EQ(seen.size(), 9u) << grid;
    for (int phase : seen)
    {
        EXPECT_GE(phase, 0);
        EXPECT_LE(phase, 8);
    }
    EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end())) << grid;
}

// The banner shows from the first opening for 100 frames (its frame and the mirrored frame on
// either side of the centre); a later opening shows none; menu entry 6 hides it at once.
TEST_F(WorldMapScreenTest, TheBannerShowsOnlyOnTheFirstOpening)
{
    const struct
    {
        const char* name;
        int before;
        const char* script;
        const char* expected;
    } cases[] = {
        {"first opening", -1, "open, frames 99, frames 1, open",
         "open: timer 100 banners 2 | frames 99: timer 1 banners 2 | frames 1: timer 0 banners 0 | open: timer 0 banners 0"},
        {"opened before", 0, "open, frames 5", "open: timer 0 banners 0 | frames 5: timer 0 banners 0"},
        {"menu entry 6", -1, "open, frames 10, menu 6", "open: timer 100 banners 2 | frames 10: timer 90 banners 2 | menu 6: timer -1 banners 0"},
        {"menu entry 4 leaves it", -1, "open, menu 4", "open: timer 100 banners 2 | menu 4: timer 100 banners 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int before = c.before;
        EXPECT_EQ(Call("Banner", {&before, NewString(c.script)}), c.expected);
    }
}

// The set-up clears the settings' world map flag; an opening lets go of the farm held from the
// last reply (the farm entrance then asks for the own farm again) and starts the pending
// tutorial guide on the map, once.
TEST_F(WorldMapScreenTest, OpeningDropsTheHeldFarmAndStartsThePendingGuideOnce)
{
    const struct
    {
        bool pending;
        const char* expected;
    } cases[] = {
        {true, "flag 0 | cells none guide started owner map pending False | again guide none"},
        {false, "flag 0 | cells none guide none owner other pending False | again guide none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pending ? "pending" : "none pending");
        bool pending = c.pending;
        EXPECT_EQ(Call("Opening", {&pending}), c.expected);
    }
}

// The tiles are drawn at the map zoom (the GUI scaled about the origin for each one), the
// places and names unscaled; the paint leaves the GUI matrix as it found it.
TEST_F(WorldMapScreenTest, TheTilesAreDrawnAtTheMapZoom)
{
    // Grid 2 x 1 at the centre of 320 x 480: origin (144, 232).
    const struct
    {
        float zoom;
        const char* expected;
    } cases[] = {
        {1.0f, "tile 0 at 144,232 t0 a0 zoom 1 | tile 0 at 160,232 t0 a0 zoom 1 | after 1"},
        {2.0f, "tile 0 at 144,232 t0 a0 zoom 2 | tile 0 at 160,232 t0 a0 zoom 2 | after 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zoom);
        float zoom = c.zoom;
        EXPECT_EQ(Call("PaintTiles", {&zoom}), c.expected);
    }
}

// The menu's entries: 2 and 5 ask -55 with 6 and 3 and an empty text, 3 opens the in-game
// screen's three-field form, 4 does nothing, 7 shows the notice screen, 8 the conversations.
TEST_F(WorldMapScreenTest, TheMenuEntriesSendOrOpenTheirScreens)
{
    const struct
    {
        int id;
        const char* expected;
    } cases[] = {
        {2, "-55(06 00 00) | current WorldMapScreen | panel none"},
        {5, "-55(03 00 00) | current WorldMapScreen | panel none"},
        {3, "nothing | current WorldMapScreen | panel InputDialog"},
        {4, "nothing | current WorldMapScreen | panel none"},
        {7, "nothing | current NoticeScreen | panel none"},
        {8, "nothing | current ConversationScreen | panel none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        int id = c.id;
        EXPECT_EQ(Call("Menu", {&id}), c.expected);
    }
}

// The ring menu redraws its anchor figure (here the player, Mira, with her name) over its shade,
// except over the world map, which has no figures.
TEST_F(WorldMapScreenTest, TheRingDrawsNoAnchorFigureOverTheWorldMap)
{
    const struct
    {
        bool worldMap;
        bool named;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.worldMap ? "over the world map" : "over the in-game screen");
        bool worldMap = c.worldMap;
        const std::string result = Call("RingOver", {&worldMap});
        EXPECT_EQ(result.find("Mira@") != std::string::npos, c.named) << result;
    }
}
}
