// The game's sounds in the real player: the first level runs GameTests.PlayerSoundBehaviour (the
// game's probe module, loaded with the player's own at start-up) as the game's behaviour, which
// fills the sound table from the Data folder, plays an effect on frame 3 and stops the music on
// frame 6. The count of one-shots of the host object's audio source is the engine's own (the
// audio source's records of what sounds, read by the behaviour through the probe module's native
// entry, GameTests.EngineProbe.OneShots), which the behaviour writes to the log once a frame.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;
}

TEST(PlayerSoundTest, AOneShotIsCountedByTheHostObjectsAudioSource)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                                                        "GameTests PlayerSoundBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "sound", "10 quit\n", "-frames 20 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    const std::vector<std::string> expected = {
        "[sound] frame 2 one-shots 0 table 48 clip 1", "[sound] frame 3 one-shots 1 table 48 clip 1",
        "[sound] frame 4 one-shots 1 table 48 clip 1", "[sound] frame 5 one-shots 1 table 48 clip 1",
        "[sound] frame 6 one-shots 0 table 48 clip 1", "[sound] frame 7 one-shots 0 table 48 clip 1",
    };
    EXPECT_EQ(run.Lines("[sound] frame "), expected) << run.log;
}
