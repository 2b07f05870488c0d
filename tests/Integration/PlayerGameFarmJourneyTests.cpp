// The farm as a person reaches it in the real game (the player's Data folder, its first level and
// ScriptHost) against the local game-server peer on its own scenario (as `make play` starts it):
// the login walk onto the garden's map, a tap on the farm's entrance in its last floor row (the
// server switches the game into the farm mode; the game syncs the item tables, takes its stock and
// moves itself to the farm side, map 25), a tap on the farm side's own entrance (the farm map is
// built and the farm screen is current), then cell 8 of the plot tapped three times: tilled, the
// seed popup, the seed chosen (64); the server grows the crop (a cell update, 78, half a second
// later) and a last tap harvests it (66). Display scale 2, 960 x 640, fixed step.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerLoginWalkScript.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GamePlaceMaps.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerFarmPlay.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

const int kTillerScale = 2, kTillerCell = 24 * kTillerScale;
// Where the camera shows each map once the player stands on it (window = 2 x map point + origin):
// the garden (the scenario's neighbour, its foot at map (400, 100), at window (704, 456)); the farm
// side, map 26's (the neighbour at window (608, 504)); the farm map, 24 cells wide, scrolled to its
// right end (24 x 48 - 960 = 192), its rows from 256.
struct TillerView
{
    int originX, originY;
    int CellX(int column) const { return kTillerCell * column + kTillerCell / 2 + originX; }
    int CellY(int row) const { return kTillerCell * row + kTillerCell / 2 + originY; }
};
const TillerView kTillerGarden{-96, 256}, kTillerSide{-192, 304}, kTillerFarm{-192, 256};
// Cell 8 of the plot: column 5, row 2 (the plot's columns 3 to 5 from the corner at column 3, row
// 2; its cells counted down the columns from the right).
const int kTillerColumn = 5, kTillerRow = 2, kTillerCellIndex = 8;
// The crop's stages: ripe at its grow hours (stage 5 of the 60/5-minute stages), 6 once taken;
// the cell shows its record's frame of the stage.
const int kTillerRipeStage = 5, kTillerTakenStage = 6;

using player_login_walk::ScriptLines;
using player_login_walk::ScriptTap;
using player_login_walk::LoginWalkScript;

// The peer's frames of connection 1 from the map entry on: "<command>[ <body hex>]" received,
// "> <command>[ <body hex>]" answered.
std::vector<std::string> TillerFrames(const std::string& peer)
{
    std::vector<std::string> frames;
    std::istringstream lines(peer);
    std::string line;
    bool onMap = false;
    while (std::getline(lines, line))
    {
        for (const std::string marker : {"connection 1 frame ", "connection 1 answers "})
        {
            const size_t at = line.find(marker);
            if (at == std::string::npos)
                continue;
            std::string rest = line.substr(at + marker.size());
            const bool answer = marker.find("answers") != std::string::npos;
            if (answer)
            {
                const size_t with = rest.find(" with ");
                if (with == std::string::npos)
                    continue;
                rest = rest.substr(with + 6);
            }
            const size_t space = rest.find(' '), colon = rest.find("): ");
            const std::string frame = (answer ? "> " : "") + rest.substr(0, space) + (colon == std::string::npos ? "" : " " + rest.substr(colon + 3));
            onMap = onMap || frame.rfind("50 ", 0) == 0;
            if (onMap)
                frames.push_back(frame);
        }
    }
    return frames;
}

int TillerCount(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb, int tolerance = 4)
{
    int n = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
        {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(p[c] - static_cast<int>(rgb >> (16 - 8 * c) & 0xFF)) <= tolerance;
            n += near;
        }
    return n;
}
}

TEST(PlayerGameFarmJourneyTest, TheGardensSignLeadsToTheFarmWhereACellIsPlantedGrownAndHarvested)
{
    // The crop ripens half a second after the planting: the harvest comes 120 frames later (four
    // seconds at the game's 30 frames a second, more on a slower machine).
    const int gardenFrame = 360, sideFrame = 620, tillFrame = 800, seedsFrame = 990, chooseFrame = 1060, harvestFrame = 1180;
    const int sideShot = 600, farmShot = 780, popupShot = 1040, ripeShot = 1170, takenShot = 1230;
    ScriptLines lines;
    ScriptTap(lines, gardenFrame, kTillerGarden.CellX(DataBuilder::kGamePlaceMapFarmColumn), kTillerGarden.CellY(DataBuilder::kGamePlaceMapOutingsRow));
    ScriptTap(lines, sideFrame, kTillerSide.CellX(DataBuilder::kGameMap26FarmColumn), kTillerSide.CellY(DataBuilder::kGameMap26FarmRow));
    const int cellX = kTillerFarm.CellX(kTillerColumn), cellY = kTillerFarm.CellY(kTillerRow);
    ScriptTap(lines, tillFrame, cellX, cellY);
    ScriptTap(lines, seedsFrame, cellX, cellY);
    // The popup's one row stands centred on the screen; it chooses a row held still for more
    // than 4 frames.
    ScriptTap(lines, chooseFrame, 480, 300, 6);
    ScriptTap(lines, harvestFrame, cellX, cellY);

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();
    const DrivenRun run = DrivePlayer(bundle, home, "tiller", LoginWalkScript(lines, {sideShot, farmShot, popupShot, ripeShot, takenShot}),
                                      "-frames 1240 -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    const std::string peerLog = peer.Output();
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_EQ(run.Lines("[stand-in]"), std::vector<std::string>{}) << run.log;

    // The garden's entrance asked for the farm and the server switched to the farm mode; the item
    // tables, the stock and the move to the farm side followed; the farm; then the planting of
    // cell 8 with the seed, the cell grown, and its harvest of the crop's amount.
    const std::string owner = gamepeer::Hex(gamepeer::Body().Int(gamepeer::kPlayPlayerId).Take());
    const std::string cell = gamepeer::Hex({static_cast<uint8_t>(kTillerCellIndex)});
    const std::vector<std::string> expected = {
        "61 " + owner, "> -1 0A", "51", "54 " + gamepeer::Hex({0, 0}), "> 54", "55", "56", "60", "> 60", "50 19", "61 " + owner, "> 61",
        "64 " + owner + " " + cell + " 03", "> 64", "> 78 " + cell + " 03", "66 " + owner + " " + cell, "> 66 " + cell + " 00 04",
    };
    const std::vector<std::string> frames = TillerFrames(peerLog);
    size_t at = 0;
    for (const std::string& step : expected)
    {
        SCOPED_TRACE(step);
        while (at < frames.size() && frames[at].rfind(step, 0) != 0)
            ++at;
        ASSERT_LT(at, frames.size()) << peerLog;
    }

    // The farm side: map 26's floor with the player on it, below the top bar.
    const PNGReadBack side = run.Shot(sideShot);
    ASSERT_TRUE(side.ok) << run.run.output;
    EXPECT_GT(TillerCount(side, {0, 100, 960, 540}, gamepeer::kPlayBodyColour), 200) << "the player on the farm side";

    // The farm: the player stands on the farm map (it came along from the farm side).
    const PNGReadBack farm = run.Shot(farmShot);
    ASSERT_TRUE(farm.ok) << run.run.output;
    EXPECT_GT(TillerCount(farm, {0, 100, 960, 540}, gamepeer::kPlayBodyColour), 200) << "the player on the farm";

    // The seed popup over the farm: its row centred at the screen's middle, with the seed's name.
    const PNGReadBack popup = run.Shot(popupShot);
    ASSERT_TRUE(popup.ok) << run.run.output;
    EXPECT_GT(TillerCount(popup, {400, 220, 160, 130}, 0x7ADED4), 1000) << "the popup's panel";

    // Ripe: cell 8 shows the crop record's frame of the ripe stage, from the item image the peer
    // sent; taken: the taken stage's frame in its place.
    const WindowRect tile{cellX - kTillerCell / 2, cellY - kTillerCell / 2, kTillerCell, kTillerCell};
    const PNGReadBack ripe = run.Shot(ripeShot), taken = run.Shot(takenShot);
    ASSERT_TRUE(ripe.ok && taken.ok) << run.run.output;
    const uint32_t ripeColour = gamepeer::PlayCropFrameColour(kTillerRipeStage);
    const uint32_t takenColour = gamepeer::PlayCropFrameColour(kTillerTakenStage);
    EXPECT_GT(TillerCount(ripe, tile, ripeColour, 2), 20) << "the ripe crop on cell 8";
    EXPECT_GT(TillerCount(taken, tile, takenColour, 2), 20) << "the taken crop on cell 8";
    EXPECT_EQ(TillerCount(taken, tile, ripeColour, 2), 0) << "no longer ripe";
    // The cursor rests on the tapped cell: its panel shows the record's frame 7, centred 3 pixels
    // left of the tile's left edge with its bottom 40 units above the tile.
    const int tileLeft = cellX - kTillerCell / 2, tileTop = cellY - kTillerCell / 2;
    const WindowRect panel{tileLeft - 3 - 20, tileTop - 40 * kTillerScale - 24, 40, 28};
    EXPECT_GT(TillerCount(ripe, panel, gamepeer::PlayCropFrameColour(7), 2), 100) << "the ripe cell's panel picture";
    // The time text ("Ready", white letters) starts 5 map pixels right of the tile and ends its
    // line 40 above the tile's top; left of it on that line stands the picture, no text (a name
    // there ran into the time text), at most the picture's marker pixel.
    const int lineBottom = tileTop - 40 * kTillerScale, lineTop = lineBottom - 30;
    const WindowRect timeText{tileLeft + 5 * kTillerScale, lineTop, 120, lineBottom - lineTop};
    const WindowRect beforeTime{tileLeft - 70, lineTop, 70 + 5 * kTillerScale, lineBottom - lineTop};
    EXPECT_GT(TillerCount(ripe, timeText, 0xFFFFFF, 16), 30) << "the time text";
    EXPECT_LT(TillerCount(ripe, beforeTime, 0xFFFFFF, 16), 10) << "no text left of the time text on its line";
}
