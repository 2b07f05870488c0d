// The game's data synchronisation in the real player. The first level runs
// GameTests.PlayerDataBehaviour (the game's behaviour, standing in for the login form: it starts
// the connection and quits once the data cache has nothing pending). The local game-server peer
// (mirel-gamepeer, a process of its own) answers the login with a player record and the
// catalogue (-11) with five versions and no image records, and each set request with a set of
// count 0. The first run requests the five sets and completes; a second run with the same
// preferences and the same versions requests none of them.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using namespace player_process;

const char* const kDataHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerDataBehaviour";

class PlayerGameDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kDataHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    DrivenRun Drive(const std::string& name, int port)
    {
        return DrivePlayer(m_Bundle, m_Home, name, "", "-server 127.0.0.1:" + std::to_string(port) + " -seconds 60",
                           "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};

// The frames of one connection the peer recorded with the command, as "connection N frame C ".
bool Received(const std::string& record, int connection, int command)
{
    return record.find("connection " + std::to_string(connection) + " frame " + std::to_string(command) + " (") != std::string::npos;
}
}

TEST_F(PlayerGameDataTest, TheFirstRunRequestsEverySetAndASecondRunWithTheSameVersionsNone)
{
    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue;
    const int16_t versions[5] = {3, 4, 5, 6, 7};
    std::copy(std::begin(versions), std::end(versions), catalogue.versions);
    const std::string script = m_Home / "data.txt";
    {
        std::ofstream lines(script);
        lines << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(record)) << "\n";
        for (const gamepeer::Rule& rule : gamepeer::AnswerDataRequestsWith(catalogue))
            lines << "on " << static_cast<int>(rule.command) << " send " << static_cast<int>(rule.steps[0].frames[0].command) << " "
                  << gamepeer::Hex(rule.steps[0].frames[0].body) << "\n";
    }
    const int port = m_Peer.Start(script);
    ASSERT_GT(port, 0) << m_Peer.Output();

    const int sets[] = {-15, -16, -37, -40, -41};
    const DrivenRun first = Drive("first", port);
    EXPECT_EQ(first.run.exitCode, 0) << first.run.output;
    ASSERT_NE(m_Peer.WaitFor("connection 1 frame -41 (0 bytes)", 30), std::string::npos) << m_Peer.Output() << first.log;
    EXPECT_TRUE(Received(m_Peer.Output(), 1, -11));
    for (int command : sets)
    {
        SCOPED_TRACE(command);
        EXPECT_TRUE(Received(m_Peer.Output(), 1, command)) << m_Peer.Output();
    }
    EXPECT_FALSE(Received(m_Peer.Output(), 1, -14)) << "no image records";
    EXPECT_NE(first.log.find("Game data complete"), std::string::npos) << first.log;
    EXPECT_NE(first.log.find("[data] complete, versions 3 4 5 6 7"), std::string::npos) << first.log;

    const DrivenRun second = Drive("second", port);
    EXPECT_EQ(second.run.exitCode, 0) << second.run.output;
    ASSERT_NE(m_Peer.WaitFor("connection 2 frame -11 (0 bytes)", 30), std::string::npos) << m_Peer.Output() << second.log;
    EXPECT_NE(second.log.find("[data] complete, versions 3 4 5 6 7"), std::string::npos) << second.log;
    EXPECT_NE(second.log.find("Game data complete"), std::string::npos) << second.log;
    for (int command : sets)
    {
        SCOPED_TRACE(command);
        EXPECT_FALSE(Received(m_Peer.Output(), 2, command)) << m_Peer.Output();
    }
}
