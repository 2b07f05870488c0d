// The map-tap commands and actions: the tile action's trigger probe order, the target action
// anchoring the ring menu and choosing between the list screen of area 24, the server's
// characters (message and request -61) and the six player actions, and the two commands' icons.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace tap_command_tests
{
using TapCommandTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("TapActionProbe"); }

const std::string kStandIn = "[stand-in] ";

std::vector<std::string> TriggerLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const CapturedLog& entry : log.Entries())
        if (entry.message.rfind(kStandIn + "World.HandleTileTrigger", 0) == 0)
            lines.push_back(entry.message.substr(kStandIn.size()));
    return lines;
}

TEST_F(TapCommandTest, TheTileActionTriesTheTileThenRightLeftBelowAbove)
{
    for (int unit : {1, 2})
    {
        SCOPED_TRACE(unit);
        LogCapture log;
        int u = unit, x = 100, y = 80;
        CallStatic(Probe(), "RunTile", {&u, &x, &y});
        const int px = 100 / unit, py = 80 / unit;
        auto at = [](int a, int b) { return "World.HandleTileTrigger " + std::to_string(a) + " " + std::to_string(b); };
        // The stand-in's triggers handle nothing, so all five are tried.
        EXPECT_EQ(TriggerLines(log), (std::vector<std::string>{at(px, py), at(px + 24, py), at(px - 24, py), at(px, py + 24), at(px, py - 24)}));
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
    const Case cases[] = {
        {"a character of id 2000000000: the six actions", 1, 26, 0, 0, 0, 2000000000,
         "Anchor 100 80, OpenPlayerActions GameCharacter | last 1 selected 1 | message '' | "},
        {"a character of id 2000000001: the message and -61", 1, 26, 0, 0, 0, 2000000001,
         "Anchor 100 80 | last 1 selected 1 | message '" + message + "' | -61(77 35 94 01)"},
        {"area 24: only the list screen's command", 1, 24, 0, 0, 0, 2000000001, "Anchor 100 80 | last 1 selected 1 | message '' | "},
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
