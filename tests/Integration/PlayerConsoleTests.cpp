// The class library's console in the real player: the engine module's start-up hook routes it
// into the engine's log, whichever thread set the console up first. A script of the tests' module
// in the first level (MirelTests.ConsoleRoutingBehaviour) writes through Console; its lines must
// be in the engine's log, in order, before the script's own log line.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

TEST(PlayerConsole, ConsoleWritesGoIntoTheEngineLog)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "MirelTests ConsoleRoutingBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "console", "", "-frames 3", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    const std::vector<std::string> expected = {
        "[console] line",
        "[console] string",
        "[console] formatted 7 seven",
        "[console] done",
    };
    EXPECT_EQ(run.Lines("[console]"), expected) << run.log;
}
}
