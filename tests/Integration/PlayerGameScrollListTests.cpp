// The scroll list screen in the real player against the local game-server peer (mirel-gamepeer,
// a process of its own). The first level runs GameTests.PlayerScrollListBehaviour (the game's
// behaviour, standing in for the login form only). The peer answers the login and the data
// synchronisation, then sends a list of two text entries (-81 under a page key); the game's own
// handling shows the scroll list screen. The first screenshot shows ink in both rows and none
// below them. Scripted taps (fixed time step) on the second row: the first selects it (the
// second screenshot shows the selection bar there) and sends nothing, the second runs the row
// command, which the peer receives as -81 with the list id, extra byte, row 1 and -1.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kListHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerScrollListBehaviour";
const int32_t kListId = 9;
const int8_t kListExtra = 2;
// The two taps on the second row (window pixels) and their frames.
const int kRowTapX = 200, kRowTapY = 260;
const int kFirstTapFrame = 300, kSecondTapFrame = 400;

// The list: key "9-0-1", title, list 9 of text entries (kind 0), extra 2, two entries, no actions.
std::vector<uint8_t> ListBody()
{
    gamepeer::Body body;
    body.String("9-0-1").String("Notices").Int(kListId).Byte(0).Byte(kListExtra).Short(2);
    body.Short(-1).String("Harvest fair").String("in the square at noon");
    body.Short(-1).String("Market").String("closed tomorrow");
    body.Byte(0);
    return body;
}

// The dark pixels of the rectangle (every channel below 60): the entries' text lines are drawn
// in black, the menu's panels and the selection bar are light or blue.
int Ink(const PNGReadBack& shot, int x, int y, int w, int h)
{
    return CountShotPixels(shot, x, y, w, h, [](const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; });
}

// The pixel's colour as "R G B".
std::string Colour(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

// The bodies of the -81 frames the peer logged, in order.
std::vector<std::string> Choices(const std::string& peerOutput)
{
    std::vector<std::string> choices;
    const std::string marker = " frame -81 (8 bytes): ";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            choices.push_back(line.substr(at + marker.size()));
    }
    return choices;
}

}

TEST(PlayerGameScrollListTest, ThePeersListShowsItsRowsAndTheSecondTapOnARowSendsItsChoice)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kListHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    const std::string script = home / "list.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
        // The last set answered, the list follows.
        PeerScriptLine(lines, -41, -81, ListBody());
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string input = ScriptedTap(kFirstTapFrame, kRowTapX, kRowTapY, 2) + ScriptedTap(kSecondTapFrame, kRowTapX, kRowTapY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "list", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 700 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    // shown at update N origin X Y width W view H row R unit U top T count C
    const std::vector<std::string> shown = run.Lines("[l] shown at update ");
    ASSERT_EQ(shown.size(), 1u) << run.log << peer.Output();
    const std::vector<int> v = LogLineNumbers(shown[0]);
    ASSERT_EQ(v.size(), 9u) << shown[0];
    const int update = v[0], originX = v[1], originY = v[2], width = v[3], viewHeight = v[4], row = v[5], unit = v[6];
    EXPECT_NE(shown[0].find("count 2 title 'Notices'"), std::string::npos) << shown[0];
    EXPECT_EQ(row, 60 * unit);
    EXPECT_LT(update + 20, kFirstTapFrame) << "the list is up before the first tap";
    // The taps land on the second row, inside the view.
    ASSERT_GE(kRowTapX, originX);
    ASSERT_LT(kRowTapX, originX + width);
    ASSERT_GE(kRowTapY, originY + row) << shown[0];
    ASSERT_LT(kRowTapY, originY + 2 * row) << shown[0];
    ASSERT_LE(originY + 3 * row, originY + viewHeight) << "a third row's place is in the view";

    // The rows' text lines (from x 30, just below the row's middle) are drawn in rows 0 and 1;
    // the place of a third row is empty.
    const PNGReadBack list = ReadPNGFile(home / "mirel/Documents/list-0.png");
    ASSERT_TRUE(list.ok) << run.log;
    const int textX = 30, textW = 120 * unit;
    for (int r = 0; r < 3; ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        const int middle = originY + r * row + row / 2;
        const int ink = Ink(list, textX, middle, textW, 20 * unit);
        if (r < 2)
            EXPECT_GT(ink, 20) << "the row's texts";
        else
            EXPECT_EQ(ink, 0) << "no row here";
    }

    // The first tap selects row 1 and sends nothing; the second runs the row command. The
    // selection bar shows on row 1 after the first tap: its left part changed, row 0's did not.
    const std::vector<std::string> selected = run.Lines("[l] selected ");
    ASSERT_EQ(selected.size(), 1u) << run.log;
    EXPECT_EQ(LogLineNumbers(selected[0]).front(), 1) << selected[0];
    const int selectedAt = LogLineNumbers(selected[0]).back();
    EXPECT_GE(selectedAt, kFirstTapFrame);
    EXPECT_LT(selectedAt, kSecondTapFrame);
    const PNGReadBack bar = ReadPNGFile(home / "mirel/Documents/list-1.png");
    ASSERT_TRUE(bar.ok) << run.log;
    const int barX = originX + 2 * unit, rowOneY = originY + row + row / 2, rowZeroY = originY + row / 2;
    EXPECT_NE(Colour(bar, barX, rowOneY), Colour(list, barX, rowOneY)) << "the selection bar on row 1";
    EXPECT_EQ(Colour(bar, barX, rowZeroY), Colour(list, barX, rowZeroY)) << "row 0 unchanged";

    const std::string choice = gamepeer::Hex(gamepeer::Body().Int(kListId).Byte(kListExtra).Short(1).Byte(-1));
    EXPECT_EQ(Choices(peer.Output()), std::vector<std::string>{choice}) << peer.Output();
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
