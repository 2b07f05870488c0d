// The game service and full-screen movies in the player: a level's script signs in against the
// scripted game service (answered on a thread of the service) and logs its callbacks frame by
// frame, one queued callback per frame; and a movie started by the test build pauses the player,
// ends at once (this system plays no video) and resumes it.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The frame of a "[gc] <frame> <what>" line (-1 when there is none).
int FrameOf(const DrivenRun& run, const std::string& what)
{
    for (const std::string& line : run.Lines("[gc] "))
    {
        std::istringstream fields(line.substr(line.find("[gc] ") + 5));
        int frame = 0;
        std::string rest;
        fields >> frame;
        std::getline(fields >> std::ws, rest);
        if (rest == what)
            return frame;
    }
    return -1;
}

TEST(PlayerGameCenter, TheFixtureSignsInAndItsCallbacksArriveOnePerFrame)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' MirelTests GameCenterFixtureBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n"
                                         "0 gamekit authenticate 1 worker\n"
                                         "0 gamekit friends 1\n"
                                         "0 gamekit report-score 1\n";
    const DrivenRun run = DrivePlayer(bundle, home, "gc", "", "-frames 12 -fixed-step 0.02", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    const int asked = FrameOf(run, "authenticate");
    const int signedIn = FrameOf(run, "auth True Fixture");
    const int friends = FrameOf(run, "friends True 2");
    const int score = FrameOf(run, "score True");
    ASSERT_GE(asked, 0) << run.log;
    ASSERT_GT(signedIn, asked) << "answered on a service thread: a later frame\n" << run.log;
    EXPECT_GT(friends, signedIn) << run.log;
    EXPECT_EQ(score, friends + 1) << "queued in the same frame, delivered in the next\n" << run.log;
    EXPECT_EQ(run.log.find("G:fixture"), std::string::npos) << "the player's identifier stays out of the log";
}

TEST(PlayerMovie, AMoviePausesThePlayer_FinishesAndResumesWithinThreeFrames)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, ""));
    std::ofstream(home / "start.txt") << "3 play-movie Data/Raw/intro.mp4\n";
    const DrivenRun run = DrivePlayer(bundle, home, "movie", "", "-frames 10 -fixed-step 0.02", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    // The script's lines go to the console.
    std::vector<std::string> movie;
    std::istringstream output(run.run.output);
    std::string line;
    while (std::getline(output, line))
        if (line.find("[script] ") != std::string::npos && line.find(" movie ") != std::string::npos)
            movie.push_back(line.substr(line.find("[script] ")));
    ASSERT_EQ(movie.size(), 3u) << run.run.output << run.log;
    EXPECT_EQ(movie[0], "[script] 3 movie pause 2");
    EXPECT_EQ(movie[1], "[script] 3 movie pause 0");
    EXPECT_EQ(movie[2], "[script] 4 movie finished");
    EXPECT_NE(run.run.output.find("\"Data/Raw/intro.mp4\" is not played"), std::string::npos) << run.run.output;
}
} // namespace
