// The passage into the overlay presentation in the real player against the local game-server
// peer (mirel-gamepeer, a process of its own). The level runs GameTests.PlayerOverlayWalkBehaviour
// (the game's behaviour, standing in for the login form, the map-entry message and the server's
// table message): the peer answers the login and the data synchronisation with empty sets and
// sets game mode 9; the behaviour enters map 22 of the data builder's map pack, whose bottom wall
// has the passage into the overlay (tile code 10) where map 26 has its door, and places the player
// above it. A scripted tap on the passage (fixed time step) walks the player there; its trigger
// reports the position and shows the transition screen: the screenshot of its seventh update shows
// the emblem centred over the panel background. The hall takes over after the twelfth update; a
// five-in-a-row table with the player alone becomes current, its menu command opens the area menu
// (the box on the screenshot), and a scripted quick tap on its second row (the table's
// help, code 6) sends 34 with the player's id, which the peer hears.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/databuilder/GamePictures.h"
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

const char* const kOverlayHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerOverlayWalkBehaviour";
// The behaviour's tap point on the passage (the door walk's, window pixels), its frame, and the
// quick tap on the area menu's second row after the menu's screenshot.
const int kPassageTapX = 216, kPassageTapY = 630, kPassageTapFrame = 300;
const int kMenuTapX = 60, kMenuTapY = 410, kMenuTapFrame = 600;
const int kOverlayPlayerId = 77;

int OverlayPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t OverlayPixel(const PNGReadBack& shot, int x, int y)
{
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return 0xFF000000u;
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// The colours match within 2 per channel (the screen's colour conversion rounds).
bool OverlayNear(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class PlayerGameOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kOverlayHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    DrivenRun WalkIntoTheOverlay()
    {
        gamepeer::PlayerRecord record;
        record.id = kOverlayPlayerId;
        gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
        const std::string script = m_Home / "overlay.txt";
        {
            std::ofstream lines(script);
            PeerScriptLogin(lines, record, catalogue);
            PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
            PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        }
        const int port = m_Peer.Start(script);
        EXPECT_GT(port, 0) << m_Peer.Output();
        const std::string touches = ScriptedTap(kPassageTapFrame, kPassageTapX, kPassageTapY) + ScriptedTap(kMenuTapFrame, kMenuTapX, kMenuTapY);
        return DrivePlayer(m_Bundle, m_Home, "overlay", touches, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                           "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};
}

TEST_F(PlayerGameOverlayTest, WalkingOntoThePassageShowsTheTransitionThenTheHallWhoseAreaMenuPicksARow)
{
    const DrivenRun run = WalkIntoTheOverlay();
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_EQ(run.Lines("[overlay] mode 9 connected True").size(), 1u) << run.log << m_Peer.Output();
    const std::vector<std::string> ready = run.Lines("[overlay] ready player cell ");
    ASSERT_EQ(ready.size(), 1u) << run.log;
    // player cell C R, tap cell C R, code K, unit U: the tap is on the passage.
    const std::vector<int> r = LogLineNumbers(ready[0]);
    ASSERT_GE(r.size(), 6u) << ready[0];
    ASSERT_EQ(r[3], r[1] + 1) << ready[0];
    ASSERT_EQ(r[4], 10) << "the tapped cell is the passage into the overlay: " << ready[0];
    const int unit = r[5];

    // The trigger reported the position and showed the transition screen: no top band, hall
    // mode, the whole view; no door request went out.
    const std::vector<std::string> transition = run.Lines("[overlay] transition at update ");
    ASSERT_EQ(transition.size(), 1u) << run.log;
    const std::vector<int> t = LogLineNumbers(transition[0]);
    ASSERT_EQ(t.size(), 5u) << transition[0];
    EXPECT_EQ(t[1], 0) << transition[0];
    EXPECT_EQ(t[2], 0) << transition[0];
    EXPECT_NE(transition[0].find(" hall True "), std::string::npos) << transition[0];
    EXPECT_FALSE(PeerFrameBodies(m_Peer.Output(), 54).empty()) << m_Peer.Output();
    EXPECT_TRUE(PeerFrameBodies(m_Peer.Output(), 50).size() <= 1u) << m_Peer.Output();

    // The transition's screenshot: the emblem's colour at the centre, the panel background's
    // at the top left corner (the left half is the picture stretched, unmirrored).
    const std::vector<std::string> shotLine = run.Lines("[overlay] transition shot centre ");
    ASSERT_EQ(shotLine.size(), 1u) << run.log;
    const std::vector<int> centre = LogLineNumbers(shotLine[0]);
    ASSERT_EQ(centre.size(), 2u) << shotLine[0];
    const PNGReadBack transitionShot = ReadPNGFile(m_Home / "mirel/Documents/overlay-0.png");
    ASSERT_TRUE(transitionShot.ok) << run.log;
    const int scaleIndex = unit == 2 ? 1 : 0;
    const uint32_t emblem = DataBuilder::GamePictureColour(OverlayPicture("Ui/PanelEmblem"), 0, scaleIndex);
    const uint32_t background = DataBuilder::GamePictureColour(OverlayPicture("Ui/PanelBackground"), 0, scaleIndex);
    ASSERT_FALSE(OverlayNear(emblem, background));
    EXPECT_TRUE(OverlayNear(OverlayPixel(transitionShot, centre[0] + 3, centre[1] + 3), emblem)) << std::hex << OverlayPixel(transitionShot, centre[0] + 3, centre[1] + 3);
    EXPECT_TRUE(OverlayNear(OverlayPixel(transitionShot, 20, centre[1]), background)) << std::hex << OverlayPixel(transitionShot, 20, centre[1]);
    EXPECT_TRUE(OverlayNear(OverlayPixel(transitionShot, transitionShot.width - 20, centre[1]), background));

    // The hall took over after the twelfth update of the transition (count 11), its area menu
    // made by the overlay's preparation.
    const std::vector<std::string> hall = run.Lines("[overlay] hall at update ");
    ASSERT_EQ(hall.size(), 1u) << run.log;
    EXPECT_NE(hall[0].find(" after 12 hall True menu made True"), std::string::npos) << hall[0];

    // The table's menu in the area menu: settings, help, options, leave (the player alone and
    // the owner), five rows at most; the box on the screenshot.
    const std::vector<std::string> menu = run.Lines("[overlay] menu box ");
    ASSERT_EQ(menu.size(), 1u) << run.log;
    const std::vector<int> m = LogLineNumbers(menu[0]);
    ASSERT_GE(m.size(), 6u) << menu[0];
    const int x = m[0], y = m[1], w = m[2], h = m[3], row = m[4], top = m[5];
    EXPECT_NE(menu[0].find(":1 '"), std::string::npos) << menu[0];
    EXPECT_NE(menu[0].find(":6 '"), std::string::npos) << menu[0];
    EXPECT_EQ(h, 4 * row + 4) << menu[0];
    // The scripted tap lies on the second row.
    ASSERT_GE(kMenuTapX, x) << menu[0];
    ASSERT_LT(kMenuTapX, x + w) << menu[0];
    ASSERT_EQ((kMenuTapY - (y + top)) / row, 1) << menu[0];
    const PNGReadBack menuShot = ReadPNGFile(m_Home / "mirel/Documents/overlay-1.png");
    ASSERT_TRUE(menuShot.ok) << run.log;
    // Inside the box right of the labels, the box's fill; above the box it is not.
    const uint32_t inside = OverlayPixel(menuShot, x + w - 12, y + top + h / 2);
    const uint32_t above = OverlayPixel(menuShot, x + w - 12, y + top - 40);
    EXPECT_NE(inside, above) << std::hex << inside;

    // The quick tap chose the second row (the table's help, code 6): 34 with the player's id.
    const std::vector<std::string> closed = run.Lines("[overlay] closed at update ");
    ASSERT_EQ(closed.size(), 1u) << run.log;
    EXPECT_NE(closed[0].find(" selected 1"), std::string::npos) << closed[0];
    const std::vector<std::string> info = PeerFrameBodies(m_Peer.Output(), 34);
    ASSERT_EQ(info.size(), 1u) << m_Peer.Output() << run.log;
    EXPECT_EQ(info[0], "00 00 00 4D") << m_Peer.Output();
    // Nothing failed from the map entry on (the table's frame draws without the screen pictures
    // the transition dropped).
    EXPECT_EQ(run.log.find("Exception", run.log.find("[overlay] entered map")), std::string::npos) << run.log;
}
