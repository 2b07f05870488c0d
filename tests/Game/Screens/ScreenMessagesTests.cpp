// Server messages of the fishing screen and the map screen on the live map (probes
// FishingCatchProbe, PauseResetProbe).
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace
{
using ScreenMessagesTest = ScreensFrameTest;

std::string LineFinished(int catchId, int verticalOffset)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("FishingCatchProbe"), "LineFinished", {&catchId, &verticalOffset}, &raised);
    EXPECT_EQ(raised, "");
    return MonoText(result);
}
}

// A landed catch floats up as one more of it: "+1" beside the catch's picture, 50 above the
// character's drawn height, rising at speed -1 at once; without a catch nothing floats. The
// line goes either way.
TEST_F(ScreenMessagesTest, AFinishedLineWithACatchFloatsPlusOneBesideItsPicture)
{
    struct Case
    {
        const char* name;
        int catchId, verticalOffset;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"catch", 31, 0, "'+1' picture at 100,50 speed -1 delay -1; lines 0"},
        {"catch while hopping", 31, -6, "'+1' picture at 100,44 speed -1 delay -1; lines 0"},
        {"nothing caught", 0, 0, "lines 0"},
        {"escaped", -1, 0, "lines 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineFinished(c.catchId, c.verticalOffset), c.expected);
    }
}

// The reset after a pause leaves nothing of the ended connection: the own list of that login
// goes with the map's objects, the player and its stats (a second login would otherwise find
// the first one's list).
TEST_F(ScreenMessagesTest, TheResetAfterAPauseDropsTheOwnListOfTheEndedLogin)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("PauseResetProbe"), "AfterReset", {}, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(MonoText(result), "own list none objects 0 player new 0 old items 0 stats new");
}
