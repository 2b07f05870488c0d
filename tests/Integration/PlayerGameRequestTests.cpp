// The game's request builders in the real player against the local game-server peer
// (mirel-gamepeer, a process of its own on a free loopback port): GameTests.PlayerBuilderBehaviour
// in the game's behaviour's place sends one request of each builder class (map, item, list)
// through their shared instances and the shared transport; the peer's log shows them decoded.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

// Stops the peer by the process id it printed, when it goes out of scope (declared after the
// peer's RunningPlayer, so that the peer has ended before that waits for it).
struct PeerByProcessId
{
    long pid = 0;
    ~PeerByProcessId()
    {
        if (pid > 0)
            kill(static_cast<pid_t>(pid), SIGTERM);
    }
};

// The number after `label` in output, 0 when it is not there.
long NumberAfterLabel(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    return at == std::string::npos ? 0 : std::atol(output.c_str() + at + label.size());
}
}

// The peer answers the map entry request 50 with the message the behaviour quits on. Its log
// holds, after the plain key request, -46 with its items, 65 with its id, byte and 16-bit value,
// 50 with the saved position's low 16 bits, in that order; quitting closes the connection.
TEST(PlayerGameRequestTest, OneRequestOfEachBuilderReachesThePeerDecoded)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                                                        "GameTests PlayerBuilderBehaviour"));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const std::string script = home / "answer.txt";
    std::ofstream(script) << "on 50 send 31\n";

    RunningPlayer peer;
    PeerByProcessId stop;
    ASSERT_TRUE(peer.Start("-script '" + script + "'", MIREL_GAMEPEER_PATH));
    const std::string listening = "game peer listening on 127.0.0.1:";
    ASSERT_NE(peer.WaitFor(listening, 30), std::string::npos) << peer.Output();
    stop.pid = NumberAfterLabel(peer.Output(), "game peer process ");
    ASSERT_GT(stop.pid, 0) << peer.Output();
    const long port = NumberAfterLabel(peer.Output(), listening);
    ASSERT_GT(port, 0) << peer.Output();

    RunningPlayer player;
    ASSERT_TRUE(player.Start("-server 127.0.0.1:" + std::to_string(port) + " -fixed-step 0.0166667 -frames 3000", bundle.Player(),
                             "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path()));
    EXPECT_NE(peer.WaitFor("connection 1 closed by the game", 60), std::string::npos) << peer.Output() << player.Output();
    const std::string record = peer.Output();
    const std::vector<std::string> frames = {
        "connection 1 frame -27 (0 bytes)",
        "connection 1 frame -46 (9 bytes): 00 07 00 03 01 02 03 00 00",
        "connection 1 frame 65 (7 bytes): 01 02 03 04 05 06 07",
        "connection 1 frame 50 (6 bytes): 15 00 12 34 00 05",
    };
    size_t at = 0;
    for (const std::string& frame : frames)
    {
        const size_t found = record.find(frame, at);
        ASSERT_NE(found, std::string::npos) << "'" << frame << "' missing or out of order\n" << record;
        at = found + frame.size();
    }

    const RunResult run = player.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t queued = run.output.find("[builders] three requests queued");
    const size_t message = run.output.find("[builders] message 31");
    const size_t disconnected = run.output.find("[builders] disconnected");
    EXPECT_NE(queued, std::string::npos) << run.output;
    EXPECT_NE(message, std::string::npos) << run.output;
    EXPECT_LT(queued, message) << run.output;
    EXPECT_LT(message, disconnected) << run.output;
}
