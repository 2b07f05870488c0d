// The world map in the real player against the local game-server peer (mirel-gamepeer, a process
// of its own). The first level runs GameTests.PlayerWorldMapBehaviour (the game's behaviour,
// standing in for the login form only, the player's look counting as chosen). The peer answers
// the login and the data synchronisation; the game's own handling then opens the world map from
// the data builder's overview pack and grid (tools/databuilder/GameOverviewData.h). The
// screenshot shows the places' markers at their cells (place 2 not at all) and the selected place
// 3 with its icon; a scripted tap (fixed time step) on another place selects it and glides the
// view there, a second tap on it runs the place command: the peer hears -1 with 9.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/databuilder/GameOverviewData.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;
using namespace DataBuilder;

const char* const kWorldMapHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerWorldMapBehaviour";
const int16_t kWorldFigureImage = 5;
// The place the taps choose (neither the first selection 3 nor the hidden 2), and the taps
// (window pixels and frames): the first selects it, the second, once the view has glided to
// it, enters it.
const int kWorldTappedPlace = 5;
const int kWorldFirstTapX = 432, kWorldFirstTapY = 440, kWorldFirstTapFrame = 150;
const int kWorldSecondTapX = 496, kWorldSecondTapY = 312, kWorldSecondTapFrame = 260;
// Where a place's tap box lies above its cell's middle, and how far above the middle the taps
// come (both in base pixels).
const int kWorldTapBoxHeight = 56, kWorldTapAbove = 12;

// The bodies of the -1 frames the peer logged, in order.
std::vector<std::string> PlaceRequests(const std::string& peerOutput)
{
    std::vector<std::string> bodies;
    const std::string marker = " frame -1 (1 bytes): ";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            bodies.push_back(line.substr(at + marker.size()));
    }
    return bodies;
}
}

TEST(PlayerGameWorldMapTest, TheWorldMapShowsThePlacesAndATapOnTheSelectedPlaceEntersIt)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWorldMapHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kWorldFigureImage, 1});
    const std::vector<uint8_t> picture = SolidPicture(32, 48, 0x808080);
    ASSERT_FALSE(picture.empty());
    const std::string script = home / "worldmap.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kWorldFigureImage, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{1, kWorldFigureImage, 0, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({{41, "Body", 40, 1, -8, -24}}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string input = ScriptedTap(kWorldFirstTapFrame, kWorldFirstTapX, kWorldFirstTapY, 2) + ScriptedTap(kWorldSecondTapFrame, kWorldSecondTapX, kWorldSecondTapY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "worldmap", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 500 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    // opened at update N unit U top T width W full F origin X Y max X Y cell C selected S
    const std::vector<std::string> opened = run.Lines("[w] opened at update ");
    ASSERT_EQ(opened.size(), 1u) << run.log << peer.Output();
    const std::vector<int> o = LogLineNumbers(opened[0]);
    ASSERT_EQ(o.size(), 11u) << opened[0];
    const int unit = o[1], top = o[2], width = o[3], full = o[4], originX = o[5], originY = o[6], maxX = o[7], maxY = o[8], cell = o[9];
    EXPECT_LT(o[0], kWorldFirstTapFrame) << "the world map opens before the first tap";
    EXPECT_EQ(cell, kGameOverviewTileSize * unit);
    EXPECT_EQ(o[10], 3) << "the world map opens on place 3";
    const int gridW = kGameOverviewColumns * cell, gridH = kGameOverviewRows * cell;
    EXPECT_EQ(originX, std::max((width - gridW) / 2, 0)) << opened[0];
    EXPECT_EQ(maxX, std::max(gridW - width, 0)) << opened[0];
    EXPECT_EQ(maxY, std::max(gridH - full, 0)) << opened[0];

    // shown scroll X Y places K cells column row ... (the data builder's places, in reading order)
    const std::vector<std::string> shown = run.Lines("[w] shown scroll ");
    ASSERT_EQ(shown.size(), 1u) << run.log;
    const std::vector<int> v = LogLineNumbers(shown[0]);
    ASSERT_EQ(v.size(), 3u + 2u * kGameOverviewPlaceCount) << shown[0];
    ASSERT_EQ(v[2], kGameOverviewPlaceCount) << shown[0];
    for (int k = 0; k < kGameOverviewPlaceCount; ++k)
        EXPECT_EQ((std::vector<int>{v[3 + 2 * k], v[4 + 2 * k]}), (std::vector<int>{kGameOverviewPlaces[k].column, kGameOverviewPlaces[k].row})) << k;
    // The view has glided to place 3: its cell centred, within the scroll limits.
    const int scrollX = v[0], scrollY = v[1];
    EXPECT_EQ(scrollX, std::clamp(kGameOverviewPlaces[3].column * cell - width / 2, 0, maxX));
    EXPECT_EQ(scrollY, std::clamp(kGameOverviewPlaces[3].row * cell - full / 2, 0, maxY));

    // Window pixel of a place's cell: its middle column, the cell's top row (y) plus dy.
    auto cellX = [&](int k, int sx) { return originX + kGameOverviewPlaces[k].column * cell + cell / 2 - sx; };
    auto cellY = [&](int k, int sy, int dy) { return originY + kGameOverviewPlaces[k].row * cell - sy + top + dy; };
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/worldmap-0.png");
    ASSERT_TRUE(shot.ok) << run.log;
    for (int k = 0; k < kGameOverviewPlaceCount; ++k)
    {
        const int x = cellX(k, scrollX), markerY = cellY(k, scrollY, -8 * unit);
        if (x < 0 || x >= width || markerY < 40 * unit || cellY(k, scrollY, cell) >= full + top)
            continue;
        SCOPED_TRACE("place " + std::to_string(k) + " at " + std::to_string(x) + " " + std::to_string(markerY));
        std::string found;
        if (k == 2)
        {
            EXPECT_FALSE(ShotPixelNear(shot, x, markerY, kGameWorldPlaceColour, found)) << "place 2 is never drawn: " << found;
            EXPECT_FALSE(ShotPixelNear(shot, x, markerY, kGameWorldPlaceSelectedColour, found)) << found;
        }
        else if (k == 3)
        {
            EXPECT_TRUE(ShotPixelNear(shot, x, markerY, kGameWorldPlaceSelectedColour, found)) << "the selected marker: " << found;
            EXPECT_TRUE(ShotPixelNear(shot, x, cellY(k, scrollY, -(12 + 20) * unit), GameWorldPlaceIconColour(3), found)) << "its icon above: " << found;
        }
        else
            EXPECT_TRUE(ShotPixelNear(shot, x, markerY, kGameWorldPlaceColour, found)) << "the marker: " << found;
        // The place's own cell below its marker (a place cell is tile frame 49).
        EXPECT_TRUE(ShotPixelNear(shot, x - cell / 4, cellY(k, scrollY, cell * 3 / 4), GameOverviewTileColour(kGameOverviewPlaceCell), found)) << found;
    }
    std::string found;
    EXPECT_TRUE(ShotPixelNear(shot, width / 2 - 85 * unit / 2, (20 + 35 / 2) * unit + top, kGameWorldBannerColour, found)) << "the banner: " << found;

    // The first tap lies in the tapped place's box at the settled view; the second in its box
    // once the view has glided to it.
    ASSERT_EQ(kWorldFirstTapX, cellX(kWorldTappedPlace, scrollX));
    ASSERT_EQ(kWorldFirstTapY, cellY(kWorldTappedPlace, scrollY, cell / 2 - kWorldTapAbove * unit));
    const std::vector<std::string> selected = run.Lines("[w] selected ");
    ASSERT_EQ(selected.size(), 1u) << run.log;
    const std::vector<int> c = LogLineNumbers(selected[0]);
    ASSERT_EQ(c.size(), 4u) << selected[0];
    EXPECT_EQ(c[0], kWorldTappedPlace) << "the first tap selects the place";
    const int nextX = std::clamp(kGameOverviewPlaces[kWorldTappedPlace].column * cell - width / 2, 0, maxX);
    const int nextY = std::clamp(kGameOverviewPlaces[kWorldTappedPlace].row * cell - full / 2, 0, maxY);
    ASSERT_EQ(kWorldSecondTapX, cellX(kWorldTappedPlace, nextX));
    ASSERT_EQ(kWorldSecondTapY, cellY(kWorldTappedPlace, nextY, cell / 2 - kWorldTapAbove * unit));
    static_assert(kWorldTapAbove < kWorldTapBoxHeight, "the taps lie inside the tap box");

    // The second tap enters the place: -1 with 9 (places 1 to 6), once, and the waiting box; the
    // first one sent nothing. (The login's own -1 with 8 comes before the data synchronisation's
    // last request, -41.) Setting the map up asked for its icon 839 (-80).
    const std::vector<std::string> entering = run.Lines("[w] entering at update ");
    ASSERT_EQ(entering.size(), 1u) << run.log << peer.Output();
    const std::vector<int> e = LogLineNumbers(entering[0]);
    ASSERT_EQ(e.size(), 3u) << entering[0];
    EXPECT_GT(e[0], c[1]) << "entered after the selection";
    EXPECT_EQ((std::vector<int>{e[1], e[2]}), (std::vector<int>{nextX, nextY})) << "the view had glided to the place";
    const std::string peerLog = peer.Output();
    const size_t synchronised = peerLog.find(" frame -41 ");
    ASSERT_NE(synchronised, std::string::npos) << peerLog;
    EXPECT_EQ(PlaceRequests(peerLog.substr(synchronised)), std::vector<std::string>{"09"}) << peerLog;
    EXPECT_NE(peerLog.find(" frame -80 (2 bytes): 03 47", synchronised), std::string::npos) << peerLog;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
