// The game's transport in the real player against the local game-server peer (mirel-gamepeer, a
// process of its own on a free loopback port): the first level runs GameTests.PlayerNetBehaviour
// (the game's probe module), which connects to the server the player's -server option names and
// queues two requests before the key has come. The peer's log shows what reached it, decoded.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

// Stops the peer that writes this port file (SIGTERM, which it answers with "game peer stopped").
// The pattern's first character is bracketed so that it does not match the shell running pkill.
int StopPeer(const std::string& portFile)
{
    return portFile.empty() ? 0 : std::system(("pkill -TERM -f '[" + portFile.substr(0, 1) + "]" + portFile.substr(1) + "'").c_str());
}

// Stops the peer when it goes out of scope (declared after the peer's RunningPlayer, so that the
// peer has ended before that waits for it).
struct PeerStop
{
    const std::string& portFile;
    ~PeerStop() { StopPeer(portFile); }
};

class PlayerGameNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                  "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                                  "GameTests PlayerNetBehaviour"));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    // The peer with its arguments; the port it listens on, 0 when it did not start.
    int StartPeer(RunningPlayer& peer, const std::string& arguments)
    {
        const std::string portFile = m_Home / ("peer-port-" + std::to_string(++m_Peers));
        if (!peer.Start("-port-file '" + portFile + "' " + arguments, MIREL_GAMEPEER_PATH))
            return 0;
        const std::string listening = "game peer listening on 127.0.0.1:";
        const size_t at = peer.WaitFor(listening, 30);
        if (at == std::string::npos)
            return 0;
        m_PortFile = portFile;
        return std::atoi(peer.Output().c_str() + at + listening.size());
    }

    // The player's log comes on its output, which the test reads while it runs.
    bool StartPlayer(RunningPlayer& player, int port)
    {
        return player.Start("-server 127.0.0.1:" + std::to_string(port) + " -fixed-step 0.0166667 -frames 3000", m_Bundle.Player(),
                            "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    std::string m_PortFile;
    int m_Peers = 0;
};
}

// The key request goes out first, plain; the two requests queued before the key follow in order,
// scrambled and decoded by the peer; stopping the peer reaches the game as a lost connection. (A
// connection that ends within 500 ms of its start counts as failed: the peer sends a message 700 ms
// after the key, and the test stops it once the game has that message.)
TEST_F(PlayerGameNetTest, RequestsQueuedBeforeTheKeyFollowItAndStoppingThePeerIsALoss)
{
    const std::string script = m_Home / "later.txt";
    std::ofstream(script) << "after 700 send 30\n";
    RunningPlayer peer;
    PeerStop stop{m_PortFile};
    const int port = StartPeer(peer, "-script '" + script + "'");
    ASSERT_GT(port, 0) << peer.Output();
    RunningPlayer player;
    ASSERT_TRUE(StartPlayer(player, port));

    const size_t second = peer.WaitFor("connection 1 frame 22 (4 bytes): 00 00 00 02", 60);
    ASSERT_NE(second, std::string::npos) << peer.Output() << player.Output();
    const std::string record = peer.Output();
    const size_t key = record.find("connection 1 frame -27 (0 bytes)");
    const size_t first = record.find("connection 1 frame 21 (4 bytes): 00 00 00 01");
    EXPECT_NE(key, std::string::npos) << record;
    EXPECT_LT(key, first) << "the plain key request E5 00 00 comes first\n" << record;
    EXPECT_LT(first, second) << record;

    ASSERT_NE(player.WaitFor("[net] message 30", 60), std::string::npos) << player.Output();
    ASSERT_EQ(StopPeer(m_PortFile), 0);
    EXPECT_NE(peer.WaitFor("game peer stopped", 30), std::string::npos) << peer.Output();
    const RunResult run = player.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string& log = run.output;
    EXPECT_NE(log.find("Game server endpoint: 127.0.0.1:" + std::to_string(port)), std::string::npos) << log;
    const size_t connected = log.find("[net] connected");
    const size_t lost = log.find("[net] connection lost");
    EXPECT_NE(connected, std::string::npos) << log;
    EXPECT_NE(lost, std::string::npos) << "stopping the peer is a lost connection\n" << log;
    EXPECT_LT(connected, lost) << log;
}

// Quitting closes the socket: the peer answers the second request with the message the game quits
// on, and the peer sees the game close the connection.
TEST_F(PlayerGameNetTest, QuittingClosesTheConnection)
{
    const std::string script = m_Home / "answer.txt";
    std::ofstream(script) << "on 22 send 31 0102\n";
    RunningPlayer peer;
    PeerStop stop{m_PortFile};
    const int port = StartPeer(peer, "-script '" + script + "'");
    ASSERT_GT(port, 0) << peer.Output();
    RunningPlayer player;
    ASSERT_TRUE(StartPlayer(player, port));

    EXPECT_NE(peer.WaitFor("connection 1 closed by the game", 60), std::string::npos) << peer.Output() << player.Output();
    const RunResult run = player.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string& log = run.output;
    const size_t message = log.find("[net] message 31");
    const size_t disconnected = log.find("[net] disconnected");
    EXPECT_NE(message, std::string::npos) << log;
    EXPECT_LT(message, disconnected) << log;
    EXPECT_EQ(log.find("[net] connection lost"), std::string::npos) << "the game's own Disconnect calls no listener\n" << log;
}

// The key orders a server may play: its key before the game's key request (-key-first), then a
// later key under the first one (the game reads the peer's message 30 with it), and at last a
// key frame of count 0 on the keyed connection, which the game takes as a lost connection (not a
// failed connect) with an error line, and quits on.
TEST_F(PlayerGameNetTest, AKeyFirstALaterKeyAndAnEmptyKeyEndAsALostConnection)
{
    const std::string script = m_Home / "keys.txt";
    std::ofstream(script) << "on 22 key 2 1122\non 22 send 30 0405\nafter 1500 key 0\n";
    RunningPlayer peer;
    PeerStop stop{m_PortFile};
    const int port = StartPeer(peer, "-key-first -script '" + script + "'");
    ASSERT_GT(port, 0) << peer.Output();
    RunningPlayer player;
    ASSERT_TRUE(StartPlayer(player, port));

    const RunResult run = player.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string record = peer.Output();
    EXPECT_NE(record.find("key sent: count 3"), std::string::npos) << record;
    EXPECT_LT(record.find("key sent: count 3"), record.find("connection 1 frame -27 (0 bytes)")) << "the key before the request\n" << record;
    EXPECT_NE(record.find("connection 1 frame 22 (4 bytes): 00 00 00 02"), std::string::npos) << record;
    EXPECT_NE(record.find("key sent again: count 2, bytes 11 22"), std::string::npos) << record;
    EXPECT_NE(record.find("key sent again: count 0"), std::string::npos) << record;
    const std::string& log = run.output;
    const size_t message = log.find("[net] message 30");
    const size_t lost = log.find("[net] connection lost");
    EXPECT_NE(message, std::string::npos) << "read under the later key\n" << log;
    EXPECT_NE(lost, std::string::npos) << log;
    EXPECT_LT(message, lost) << log;
    EXPECT_EQ(log.find("[net] connect failed"), std::string::npos) << log;
    EXPECT_NE(log.find("sent a key of count 0"), std::string::npos) << log;
}
