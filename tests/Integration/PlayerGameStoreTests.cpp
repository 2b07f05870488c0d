// The game's stored records in the real player: the first level runs GameTests.PlayerStoreBehaviour
// (the game's probe module, loaded with the player's own at start-up), which loads its record
// and, finding none, saves it through LocalStore. The player ends, is started again on the same
// preferences (its own home, so its own library folder), and the second run loads the same
// bytes. Both runs also read the first bytes of the game's palette picture as a resource stream.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

// PlayerStoreBehaviour.Record.
const std::string kRecordHex = "007F80FF2A";
// The first bytes of every PNG file.
const std::string kPaletteBytes = "[store] palette 137 80 78 71";
}

TEST(PlayerGameStoreTest, ARecordSavedInOneRunLoadsInTheNext)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "GameTests PlayerStoreBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::string environment = "MIREL_TEST_SCRIPT=" + (home / "start.txt");
    const std::string preferences = home / "mirel/Library/Preferences/MirelPlayerPrefs";

    const DrivenRun first = DrivePlayer(bundle, home, "first", "5 quit\n", "-frames 20 -fixed-step 0.0166667", environment);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output << first.log;
    EXPECT_EQ(first.Lines("[store] loaded "), (std::vector<std::string>{"[store] loaded none"})) << first.log;
    EXPECT_EQ(first.Lines("[store] saved "), (std::vector<std::string>{"[store] saved " + kRecordHex}));
    EXPECT_EQ(first.Lines("[store] palette ").size(), 1u);
    EXPECT_EQ(first.Lines(kPaletteBytes).size(), 1u) << first.log;
    ASSERT_TRUE(std::filesystem::exists(preferences)) << "the player keeps its preferences in the test's own home";

    const DrivenRun second = DrivePlayer(bundle, home, "second", "5 quit\n", "-frames 20 -fixed-step 0.0166667", environment);
    ASSERT_EQ(second.run.exitCode, 0) << second.run.output << second.log;
    EXPECT_EQ(second.Lines("[store] loaded "), (std::vector<std::string>{"[store] loaded " + kRecordHex})) << second.log;
    EXPECT_TRUE(second.Lines("[store] saved ").empty());
    EXPECT_EQ(second.Lines(kPaletteBytes).size(), 1u) << second.log;
}
