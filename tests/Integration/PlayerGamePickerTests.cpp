// The icon grid picker in the real player against the local game-server peer (mirel-gamepeer, a
// process of its own). The first level runs GameTests.PlayerPickerBehaviour (the game's
// behaviour, standing in for the login form and for whatever makes the server open the picker,
// which no request of a person's does in the peer's scenario): the peer answers the login and
// the data synchronisation, sets game mode 9 and answers the map request with the map entry;
// once the map screen is current the game sends the test's request and the peer answers it with
// map message 60, the picker's cells. The screenshot shows each cell's icon frame over the map
// screen; a scripted tap on an empty cell shows the not-available message and keeps the picker,
// a tap on an icon sends 50 with the cell's index and goes back to the map screen (display
// scale 2, 960 x 640, fixed step).
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace picker_player
{
using namespace player_process;

const char* const kPickerHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerPickerBehaviour";
// PlayerPickerBehaviour's request, the update it sends it on and the one it quits on.
const int kPickerRequest = 126, kPickerAskAt = 300, kPickerQuitAt = 640;
const int8_t kPickerMap = 25;
// The cells the server sends: icon numbers (frames of "Ui/GridIcons"), 0 an empty cell.
const std::vector<int> kPickerCells = {3, 0, 5, 7, 2, 6, 1, 4};
const int kEmptyCell = 1, kChosenCell = 8 - 6;
const int kEmptyTapFrame = 420, kOkTapFrame = 470, kChosenTapFrame = 520;
// The message box's OK button: the arrow bar's square (2 x 32 wide, 32 high) at the centre, its
// top 32 + 15 x 2 - 5 above the box's bottom (the box at y 253, 134 high, as the log shows).
const int kOkX = 480, kOkY = 253 + 134 - 32 - 30 + 5 + 16;

// The picker's layout at display scale 2 on 960 x 640: cells of 50 x 2, six a row; the grid's
// left at the centre less (6 cells + 10) / 2, its top half the height less two cells plus 40.
constexpr int kPickerCell = 100, kPickerGridX = 480 - (6 * kPickerCell + 10) / 2, kPickerGridY = 640 / 2 - 2 * kPickerCell + 40;

uint32_t PickerPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool PickerNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

int PictureIndex(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}
}

TEST(PlayerGamePickerTest, TheServersIconGridShowsItsIconsAndATapOnAnIconSendsTheChoice)
{
    using namespace picker_player;
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kPickerHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    const std::string script = home / "picker.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, PeerScriptCatalogue());
        PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kPickerMap, 0, 300, 150, {}));
        gamepeer::Body cells;
        cells.Byte(static_cast<int>(kPickerCells.size()));
        for (int cell : kPickerCells)
            cells.Byte(cell);
        PeerScriptLine(lines, kPickerRequest, 60, cells);
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    // A quick tap in the middle of each cell, on the scroll view's rows (which lie the top bar
    // lower); the top bar is hidden on the map screen here, which the layout line confirms.
    const auto tapAt = [](int frame, int cell) {
        const int x = kPickerGridX + (cell % 6) * kPickerCell + kPickerCell / 2, y = kPickerGridY + (cell / 6) * kPickerCell + kPickerCell / 2;
        return ScriptedTap(frame, x, y, 2);
    };
    const std::string input = tapAt(kEmptyTapFrame, kEmptyCell) + ScriptedTap(kOkTapFrame, kOkX, kOkY, 2) + tapAt(kChosenTapFrame, kChosenCell);
    const DrivenRun run = DrivePlayer(bundle, home, "picker", input,
                                      "-server 127.0.0.1:" + std::to_string(port) + " -frames " + std::to_string(kPickerQuitAt + 20) + " -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    const std::vector<std::string> entered = run.Lines("[picker] entered map ");
    ASSERT_EQ(entered.size(), 1u) << run.log << peer.Output();
    EXPECT_LT(LogLineNumbers(entered[0]).back(), kPickerAskAt) << entered[0];

    // The picker opened over the map screen with the server's cells, laid out as the taps assume.
    const std::vector<std::string> open = run.Lines("[picker] open at update ");
    ASSERT_EQ(open.size(), 1u) << run.log << peer.Output();
    const std::vector<int> o = LogLineNumbers(open[0]);
    ASSERT_EQ(o.size(), 9u) << open[0];
    EXPECT_LT(o[0], kEmptyTapFrame) << open[0];
    EXPECT_EQ(std::vector<int>(o.begin() + 1, o.end()),
              (std::vector<int>{kPickerGridX, kPickerGridY, 6 * kPickerCell + 10, kPickerCell, kPickerGridY, 4 * kPickerCell - 8, 0,
                                static_cast<int>(kPickerCells.size())}))
        << open[0];

    // Every cell's icon frame at its cell's centre (drawn 5 px right of the grid's left); the
    // spot, 28 px left of and 12 px below the centre, is clear of the index drawn over the icon.
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/picker-0.png");
    ASSERT_TRUE(shot.ok) << run.log;
    const int icons = PictureIndex("Ui/GridIcons");
    ASSERT_GE(icons, 0);
    for (size_t j = 0; j < kPickerCells.size(); ++j)
    {
        SCOPED_TRACE("cell " + std::to_string(j));
        const int cx = kPickerGridX + 5 + static_cast<int>(j % 6) * kPickerCell + kPickerCell / 2;
        const int cy = kPickerGridY + static_cast<int>(j / 6) * kPickerCell + kPickerCell / 2;
        uint32_t rgb = 0;
        uint8_t alpha = 0;
        DataBuilder::GamePicturePixel(icons, kPickerCells[j], 1, 34 - 28, 16 + 12, rgb, alpha);
        EXPECT_TRUE(PickerNear(PickerPixel(shot, cx - 28, cy + 12), rgb)) << std::hex << PickerPixel(shot, cx - 28, cy + 12) << " for " << rgb;
    }

    // The tap on the empty cell: the not-available message over the picker, nothing sent; its OK
    // key closes it, the picker stays; the tap on the icon: back on the map screen, 50 with the
    // list context (0), the index and the two 16-bit fields, once.
    EXPECT_TRUE(TextHoldsInOrder(run.log, {"[picker] at update", "screen ListOverlayScreen dialog MessageBox text '",
                                           "screen ListOverlayScreen dialog none", "screen GameScreen"}))
        << run.log;
    const std::vector<std::string> changes = run.Lines("[picker] at update ");
    ASSERT_GE(changes.size(), 2u) << run.log;
    EXPECT_GT(LogLineNumbers(changes[1]).front(), kEmptyTapFrame) << changes[1];
    EXPECT_EQ(changes[1].find("text ''"), std::string::npos) << "the message has its text: " << changes[1];
    EXPECT_NE(changes[1].find(" box 180 253 600 134 arrows 32"), std::string::npos) << "where the OK tap goes: " << changes[1];
    ASSERT_NE(peer.WaitFor("frame 50 (6 bytes): 00 02", 10), std::string::npos) << peer.Output() << run.log;
    const std::string& out = peer.Output();
    const size_t asked = out.find("connection 1 frame 126 (0 bytes)");
    ASSERT_NE(asked, std::string::npos) << out;
    size_t sent = 0;
    for (size_t at = out.find("frame 50 (", asked); at != std::string::npos; at = out.find("frame 50 (", at + 1))
        ++sent;
    EXPECT_EQ(sent, 1u) << out;
    EXPECT_NE(out.find("frame 50 (6 bytes): 00 02", asked), std::string::npos) << out;
}
