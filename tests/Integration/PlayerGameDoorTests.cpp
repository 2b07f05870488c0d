// A door of the map in the real player against the local game-server peer (mirel-gamepeer, a
// process of its own). The level runs GameTests.PlayerDoorWalkBehaviour (the game's behaviour,
// standing in for the login form and the map-entry message): the peer answers the login and the
// data synchronisation with empty sets and sets game mode 9 (-1); the behaviour enters map 26 of
// the data builder's map pack, whose bottom wall has a door to map 0 (code 0), and places the
// player in the floor row above it, a few cells to its right. A scripted tap on the door (a
// touch down and up of the input script, fixed time step) walks the player there; stepping onto
// it runs the door's trigger from the walk itself: the peer hears the position report (54) of the
// walk's last arrival, then 50 with the door's code and -1, and the game waits for the new map.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kDoorHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerDoorWalkBehaviour";
// PlayerDoorWalkBehaviour's tap point (window pixels), start column and the frame of the tap.
const int kDoorTapX = 216, kDoorTapY = 610, kDoorStartColumn = 8, kDoorTapFrame = 100;

// The player's frames the peer logged, in order, as "command: hex body", leaving out the login,
// the data synchronisation and the game's periodic frames: only the map's moves (54) and map
// entries (50).
std::vector<std::string> MapFrames(const std::string& peerOutput)
{
    std::vector<std::string> frames;
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
        for (const char* command : {"54", "50"})
        {
            const std::string marker = std::string(" frame ") + command + " (";
            const size_t at = line.find(marker);
            const size_t colon = at == std::string::npos ? at : line.find("): ", at);
            if (colon != std::string::npos)
                frames.push_back(std::string(command) + ": " + line.substr(colon + 3));
        }
    return frames;
}

std::string DoorHex(const std::vector<int>& bytes)
{
    std::vector<uint8_t> body;
    for (int b : bytes)
        body.push_back(static_cast<uint8_t>(b));
    return gamepeer::Hex(body);
}

class PlayerGameDoorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kDoorHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    DrivenRun WalkToTheDoor()
    {
        gamepeer::PlayerRecord record;
        record.id = 77;
        gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
        const std::string script = m_Home / "door.txt";
        {
            std::ofstream lines(script);
            PeerScriptLogin(lines, record, catalogue);
            PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
            PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        }
        const int port = m_Peer.Start(script);
        EXPECT_GT(port, 0) << m_Peer.Output();
        const std::string touches = ScriptedTap(kDoorTapFrame, kDoorTapX, kDoorTapY);
        return DrivePlayer(m_Bundle, m_Home, "door", touches, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                           "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};
}

TEST_F(PlayerGameDoorTest, WalkingOntoTheDoorReportsThePositionThenAsksForTheDoorsMap)
{
    const DrivenRun run = WalkToTheDoor();
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_EQ(run.Lines("[door] mode 9 connected True").size(), 1u) << run.log << m_Peer.Output();
    const std::vector<std::string> ready = run.Lines("[door] ready player cell ");
    ASSERT_EQ(ready.size(), 1u) << run.log;
    // player cell C R, tap cell C R, code K, camera X Y, top T, unit U.
    const std::vector<int> r = LogLineNumbers(ready[0]);
    ASSERT_EQ(r.size(), 9u) << ready[0];
    const int row = r[1], doorColumn = r[2], doorRow = r[3];
    ASSERT_EQ(r[0], kDoorStartColumn);
    ASSERT_EQ(doorRow, row + 1) << "the tap is on the bottom wall: " << ready[0];
    ASSERT_EQ(r[4], 0) << "the tapped cell is the door to map 0: " << ready[0];
    ASSERT_LT(doorColumn, kDoorStartColumn) << ready[0];
    ASSERT_EQ(run.Lines("[door] walking").size(), 1u) << run.log;

    // The walk reports each arrival at the walk offset (10, 12) of a floor cell, facing left (2),
    // along the row. From the cell beside the one above the door the final step heads straight
    // for the tap point, into the door: its trigger runs there, from the walk itself. The peer
    // hears that arrival, the trigger's position report of the same place, then 50 with the
    // door's code 0, -1 and the saved exit (none saved: -1, -1). Nothing follows it.
    const std::vector<std::string> frames = MapFrames(m_Peer.Output());
    ASSERT_GE(frames.size(), 3u) << m_Peer.Output();
    const int x = (doorColumn + 1) * 24 + 10, y = row * 24 + 12;
    const std::string position = "54: " + DoorHex({x >> 8, x & 0xFF, y >> 8, y & 0xFF, 2});
    EXPECT_EQ(std::vector<std::string>(frames.end() - 3, frames.end()), (std::vector<std::string>{position, position, "50: " + DoorHex({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}))
        << m_Peer.Output();
    // The door asked once: no 50 went out during the walk before it (the map's own entry before
    // the walk asks for map 26 itself).
    const size_t firstMove = std::find_if(frames.begin(), frames.end(), [](const std::string& f) { return f.rfind("54: ", 0) == 0; }) - frames.begin();
    size_t entries = 0;
    for (size_t i = firstMove; i < frames.size(); ++i)
        entries += frames[i].rfind("50: ", 0) == 0;
    EXPECT_EQ(entries, 1u) << m_Peer.Output();

    // The walk ends there and the game waits for the server's new map.
    const std::vector<std::string> stopped = run.Lines("[door] stopped at ");
    ASSERT_EQ(stopped.size(), 1u) << run.log;
    EXPECT_NE(stopped[0].find("message 'waiting'"), std::string::npos) << stopped[0];
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
