// The game's map pack in the real player: the first level runs GameTests.PlayerMapRecordBehaviour (the
// game's probe module), which reads map 26 from the data builder's map pack with World.ParseMap
// and logs the width, height and arrival point it derived; they must follow from the builder's
// map (tools/databuilder/GameResourcesBuilder.h).
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/GameResourcesBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(PlayerGameMapRecordTest, MapTwentySixFromTheMapPackGivesTheBuildersSizeAndArrival)
{
    using namespace player_process;
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "GameTests PlayerMapRecordBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "maps", "4 quit\n", "-frames 10 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    // The player arrives at the entry point of the first map: below the middle of its run (it is
    // not in the last two rows).
    using namespace DataBuilder;
    const int arrivalX = kGameMap26EntryColumn * 24 + (kGameMap26EntryLength * 24) / 2;
    const int arrivalY = kGameMap26EntryRow * 24 + 12 + 24;
    const std::string expected = "[map] 26 width " + std::to_string(kGameMap26Width) + " height " + std::to_string(kGameMap26Height) +
                                 " arrival " + std::to_string(arrivalX) + " " + std::to_string(arrivalY);
    EXPECT_EQ(run.Lines(expected).size(), 1u) << run.log;
}
