// The map-tap commands and actions: the tile action's trigger probe order, the target action
// anchoring the ring menu and choosing between the list screen of area 24, the server's
// characters (message and request -61) and the six player actions, and the two commands' icons.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace tap_command_tests
{
using TapCommandTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("TapActionProbe"); }

// The tile action tries the tapped cell, then right, left, below and above, and stops at the
// first whose trigger ran: each candidate cell can be a request cell that sends -95 with its
// place in that order (bit i of cells), so the one request sent names the cell that ran.
TEST_F(TapCommandTest, TheTileActionTriesTheTileThenRightLeftBelowAbove)
{
    struct Case
    {
        const char* name;
        int cells;
        std::string expected;
    };
    const Case cases[] = {
        {"no trigger anywhere: nothing sent", 0, ""},
        {"the tapped cell first, although every neighbour has one", 0x1F, "-95(00 00 00 00)"},
        {"right before left, below and above", 0x1E, "-95(00 00 00 01)"},
        {"left before below and above", 0x1C, "-95(00 00 00 02)"},
        {"below before above", 0x18, "-95(00 00 00 03)"},
        {"above last", 0x10, "-95(00 00 00 04)"},
    };
    for (int unit : {1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(unit));
            // The cell (4, 3) at either scale: the tap point is in map pixels times the scale.
            int u = unit, x = (4 * 24 + 5) * unit, y = (3 * 24 + 7) * unit, cells = c.cells;
            EXPECT_EQ(MonoText(CallStatic(Probe(), "RunTile", {&u, &x, &y, &cells})), c.expected);
        }
}

TEST_F(TapCommandTest, TheTargetActionAnchorsTheRingAndPicksWhatTheTargetGets)
{
    struct Case
    {
        const char* name;
        int unit, mapId, camX, camY, kind, id;
        std::string expected;
    };
    const std::string message = MonoText(CallStatic(Probe(), "Message", {}));
    ASSERT_FALSE(message.empty());
    const Case cases[] = {
        {"a character of id 2000000000: the six actions", 1, 26, 0, 0, 0, 2000000000,
         "Anchor 100 80, OpenPlayerActions GameCharacter | last 1 selected 1 | message '' | "},
        {"a character of id 2000000001: the message and -61", 1, 26, 0, 0, 0, 2000000001,
         "Anchor 100 80 | last 1 selected 1 | message '" + message + "' | -61(77 35 94 01)"},
        {"area 24: only the list screen's command", 1, 24, 0, 0, 0, 2000000001, "Anchor 100 80, list screen 2 | last 1 selected 1 | message '' | "},
        {"area 24 with a plain id: still only the list screen's command", 2, 24, 10, 0, 0, 5,
         "Anchor 190 160, list screen 2 | last 1 selected 1 | message '' | "},
        {"another object: the six actions, no selected character", 1, 26, 0, 0, 3, 7,
         "Anchor 100 80, OpenPlayerActions MapWalker | last 1 selected 0 | message '' | "},
        {"scale 2 under a camera offset", 2, 26, 30, 20, 0, 5, "Anchor 170 140, OpenPlayerActions GameCharacter | last 1 selected 1 | message '' | "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int unit = c.unit, mapId = c.mapId, camX = c.camX, camY = c.camY, kind = c.kind, id = c.id, x = 100, y = 80;
        EXPECT_EQ(MonoText(CallStatic(Probe(), "RunTarget", {&unit, &mapId, &camX, &camY, &kind, &id, &x, &y})), c.expected);
    }
}

TEST_F(TapCommandTest, TheTileCommandDrawsRingFrame1AndTheTargetCommandTheTargetsFigure)
{
    // Frame 1 of the ring's 10 x 10 sheet centred at (40, 50); the plain walker's figure is
    // empty.
    EXPECT_EQ(MonoText(CallStatic(Probe(), "Icons", {})), "Well Bo 1 | region 0 10 10 10 t0 at 40 50 a3");
}
}  // namespace tap_command_tests
