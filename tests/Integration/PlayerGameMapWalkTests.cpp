// The map screen in the real player against the local game-server peer (mirel-gamepeer, a
// process of its own). The first level runs GameTests.PlayerMapWalkBehaviour (the game's
// behaviour, standing in for the login form and the map-entry message): the peer answers the
// login and the data synchronisation with empty sets and sets game mode 9 (-1); the behaviour
// then enters map 26 of the data builder's map pack through World.LoadMap, shows the map screen
// and places the player three cells left of the cell under the scripted tap. The tap (a touch
// down and up of the input script, fixed time step) walks the player there: the peer's log has
// the walk's 54 requests, the player ends on the tapped cell and the screenshot taken during the
// walk shows the tap marker; a bench below the tapped cell, a labelled tile the tap's probe finds
// with no variant choice in this run, does not stop the walk. A peer that closes the connection on the first 54 runs the
// lost-connection handling while the map goes on drawing.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tools/databuilder/GameMapPictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kWalkHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerMapWalkBehaviour";
// PlayerMapWalkBehaviour's tap point (window pixels) and the frame of the scripted tap.
const int kWalkTapX = 300, kWalkTapY = 470, kWalkTapFrame = 100;

// The numbers after each word of a log line that starts with prefix: "[walk] ready player cell
// 5 3 ..." read with LogLineNumbers(line) gives every integer in order.
// The bodies of the 54 frames the peer logged, in order ("00 7A 00 54 00").
std::vector<std::string> Moves(const std::string& peerOutput)
{
    std::vector<std::string> moves;
    const std::string marker = " frame 54 (5 bytes): ";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            moves.push_back(line.substr(at + marker.size()));
    }
    return moves;
}

std::string MoveBody(int x, int y, int facing)
{
    return gamepeer::Hex({static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y),
                          static_cast<uint8_t>(facing)});
}

class PlayerGameMapWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWalkHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    // The login, the data sets and mode 9, plus the extra script lines; then the player with
    // the scripted tap.
    DrivenRun Walk(const std::string& name, const std::string& extraLines)
    {
        gamepeer::PlayerRecord record;
        record.id = 77;
        gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
        const std::string script = m_Home / (name + ".txt");
        {
            std::ofstream lines(script);
            PeerScriptLogin(lines, record, catalogue);
            PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
            PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
            lines << extraLines;
        }
        const int port = m_Peer.Start(script);
        EXPECT_GT(port, 0) << m_Peer.Output();
        const std::string touches = ScriptedTap(kWalkTapFrame, kWalkTapX, kWalkTapY);
        return DrivePlayer(m_Bundle, m_Home, name, touches,
                           "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                           "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};
}

TEST_F(PlayerGameMapWalkTest, ATapThreeCellsRightWalksThePlayerThereAndTheServerHearsEachStep)
{
    const DrivenRun run = Walk("walk", "");
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_EQ(run.Lines("[walk] mode 9 connected True").size(), 1u) << run.log << m_Peer.Output();
    const std::vector<std::string> ready = run.Lines("[walk] ready player cell ");
    ASSERT_EQ(ready.size(), 1u) << run.log;
    // player cell C R, tap cell C R, camera X Y, top T, unit U, code K.
    const std::vector<int> r = LogLineNumbers(ready[0]);
    ASSERT_EQ(r.size(), 9u) << ready[0];
    const int column = r[0], row = r[1], tapColumn = r[2], unit = r[7];
    ASSERT_EQ(tapColumn, column + 3);
    ASSERT_EQ(r[3], row);
    ASSERT_EQ(r[8], 80) << "the tapped cell is floor: " << ready[0];
    ASSERT_EQ(run.Lines("[walk] walking").size(), 1u) << run.log;

    // The walk: the first step to the next cell at the walk offset (10, 12), then straight to
    // the tap point, each arrival reported as 54 (x, y, facing 0: right).
    const int tapX = (kWalkTapX + r[4]) / unit, tapY = (kWalkTapY + r[5] - r[6]) / unit;
    const std::vector<std::string> expected = {MoveBody((column + 1) * 24 + 10, row * 24 + 12, 0), MoveBody(tapX, tapY, 0)};
    EXPECT_EQ(Moves(m_Peer.Output()), expected) << m_Peer.Output();
    const std::vector<std::string> arrived = run.Lines("[walk] arrived at ");
    ASSERT_EQ(arrived.size(), 1u) << run.log;
    EXPECT_EQ(LogLineNumbers(arrived[0]), (std::vector<int>{tapX, tapY, tapColumn, row}));

    // During the walk the marker (32 x 11 times the unit, anchor 3: centred on the tap point)
    // stands on the tap point in the data builder's marker colour.
    const std::vector<std::string> shotLines = run.Lines("[walk] shot marker ");
    ASSERT_EQ(shotLines.size(), 1u) << run.log;
    const std::vector<int> m = LogLineNumbers(shotLines[0]);
    ASSERT_GE(m.size(), 5u) << shotLines[0];
    const PNGReadBack shot = ReadPNGFile(m_Home / "mirel/Documents/walk-0.png");
    ASSERT_TRUE(shot.ok) << run.log;
    const int markerX = m[0] - m[2], markerY = m[1] - m[3] + m[4];
    const struct
    {
        const char* name;
        int x, y;
        bool marker;
    } samples[] = {
        {"the tap point", markerX, markerY, true},
        {"near the left end", markerX - 14 * unit, markerY + 4 * unit, true},
        {"near the right end", markerX + 14 * unit, markerY - 4 * unit, true},
        {"below it", markerX, markerY + 8 * unit, false},
        {"right of it", markerX + 18 * unit, markerY, false},
    };
    for (const auto& sample : samples)
    {
        std::string found;
        EXPECT_EQ(ShotPixelNear(shot, sample.x, sample.y, DataBuilder::kGameTapMarkerColour, found), sample.marker) << sample.name << ": " << found;
    }
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}

TEST_F(PlayerGameMapWalkTest, APeerThatClosesMidWalkLosesTheConnectionAndTheMapGoesOnDrawing)
{
    const DrivenRun run = Walk("lost", "on 54 close\n");
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_EQ(run.Lines("[walk] walking").size(), 1u) << run.log << m_Peer.Output();
    // One move reached the peer before it closed; the loss took the game out of mode 9, so no
    // further move was sent.
    EXPECT_EQ(Moves(m_Peer.Output()).size(), 1u) << m_Peer.Output();
    const size_t walking = run.log.find("[walk] walking");
    EXPECT_NE(run.log.find("[walk] mode 8 connected False", walking), std::string::npos) << run.log;
    // The loss's text, then in the same frame the server list's command 0 logs in again: its box
    // is the one the frame ends with.
    EXPECT_EQ(run.Lines("[walk] message 'Logging in...'").size(), 1u) << run.log;
    EXPECT_EQ(run.Lines("[observed] GameScreen.ResumeAfterPause").size(), 1u) << run.log;
    // The walk ends and the map is still drawn after the loss, under the lost connection's
    // message: the floor two cells right of the tapped one on the last screenshot.
    ASSERT_EQ(run.Lines("[walk] arrived at ").size(), 1u) << run.log;
    ASSERT_EQ(run.Lines("[walk] shot walk-1.png").size(), 1u) << run.log;
    const std::vector<std::string> ready = run.Lines("[walk] ready player cell ");
    ASSERT_EQ(ready.size(), 1u) << run.log;
    const std::vector<int> r = LogLineNumbers(ready[0]);
    ASSERT_EQ(r.size(), 9u) << ready[0];
    const int unit = r[7], cell = 24 * unit;
    const PNGReadBack shot = ReadPNGFile(m_Home / "mirel/Documents/walk-1.png");
    ASSERT_TRUE(shot.ok) << run.log;
    std::string found;
    // The message box over the map dims it to half.
    const uint32_t dimmedFloor = (DataBuilder::GameTileColour(1, 0) >> 1) & 0x7F7F7F;
    EXPECT_TRUE(ShotPixelNear(shot, (r[2] + 2) * cell + cell / 2 - r[4], r[3] * cell + cell / 2 - r[5] + r[6], dimmedFloor, found)) << found;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
