// The live map in the real player. The first level runs GameTests.PlayerLiveMapBehaviour (the
// game's behaviour), which lays the screen out at the frame's size, enters map 26 of the data
// builder's map pack by day with its prerender and paints it as the map screens do. Its two
// screenshots, one while the tile layer is still drawn cell by cell and one after the prerender
// has completed, must both show the day sky's fill, the sky and foreground strips of the map's
// image set and each logged cell's tile in the data builder's colours
// (tools/databuilder/GameMapPictures.h) where the logged camera puts them.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tools/databuilder/GameMapPictures.h"
#include "tools/databuilder/GameResourcesBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kLiveMapHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerLiveMapBehaviour";
const uint32_t kDaySky = 0x5DBEF7;

struct Shot
{
    std::string name;
    int row = 0, cameraX = 0, cameraY = 0, translateX = 0, translateY = 0, scale = 0, width = 0, height = 0, set = 0, night = 0;
};

bool ParseShot(const std::string& line, Shot& shot)
{
    std::istringstream in(line);
    std::string word;
    in >> word >> word >> shot.name >> word >> shot.row >> word >> shot.cameraX >> shot.cameraY >> word >> shot.translateX >> shot.translateY >>
        word >> shot.scale >> word >> shot.width >> shot.height >> word >> shot.set >> word >> shot.night;
    return !in.fail();
}

}

TEST(PlayerGameLiveMapTest, MapTwentySixShowsItsSkyStripsAndTilesBeforeAndAfterThePrerender)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kLiveMapHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "live", "", "-frames 900 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    // The cells the behaviour logged: "[live] cell C R graphic G".
    struct Cell
    {
        int column, row, graphic;
    };
    std::vector<Cell> cells;
    for (const std::string& line : run.Lines("[live] cell "))
    {
        std::istringstream in(line);
        std::string word;
        Cell cell{};
        in >> word >> word >> cell.column >> cell.row >> word >> cell.graphic;
        ASSERT_FALSE(in.fail()) << line;
        cells.push_back(cell);
    }
    ASSERT_EQ(cells.size(), 3u * DataBuilder::kGameMap26Width) << run.log;

    const std::vector<std::string> lines = run.Lines("[live] shot ");
    ASSERT_EQ(lines.size(), 2u) << run.log;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        Shot shot;
        ASSERT_TRUE(ParseShot(lines[i], shot)) << lines[i];
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(shot.name, "live-" + std::to_string(i) + ".png");
        EXPECT_EQ(shot.night, 0);
        if (i == 0)
            EXPECT_GE(shot.row, 0) << "the first shot is taken while the tile layer is drawn cell by cell";
        else
            EXPECT_EQ(shot.row, -1) << "the second shot is taken after the prerender";
        const PNGReadBack png = ReadPNGFile(home / ("mirel/Documents/" + shot.name));
        ASSERT_TRUE(png.ok) << run.log;
        const int s = shot.scale;
        // A map point (scaled map pixels) on the frame.
        auto screenX = [&](int x) { return x - shot.cameraX + shot.translateX; };
        auto screenY = [&](int y) { return y - shot.cameraY + shot.translateY; };
        std::string found;
        struct Sample
        {
            const char* name;
            int x, y;
            uint32_t rgb;
        };
        std::vector<Sample> samples = {
            // The sky fill above the sky strip (which spans -82 x scale to 0).
            {"the sky fill", shot.cameraX + 30, -82 * s - 10, kDaySky},
            {"the sky strip", shot.cameraX + 30, -60 * s, DataBuilder::kGameSkyStripColour[0]},
            // The foreground strip stands on 14 x scale, 40 x scale high, over the map's top.
            {"the foreground strip", shot.cameraX + 30, -10 * s, DataBuilder::GameForegroundColour(shot.set, 0)},
        };
        for (const Sample& sample : samples)
        {
            ASSERT_GE(screenY(sample.y), 0) << sample.name << " is above the frame";
            EXPECT_TRUE(ShotPixelNear(png, screenX(sample.x), screenY(sample.y), sample.rgb, found, 4)) << sample.name << " at " << screenX(sample.x) << " "
                                                                                                << screenY(sample.y) << " is " << found;
        }
        // Every logged cell on the frame shows its tile's colour at its centre.
        int checked = 0;
        for (const Cell& cell : cells)
        {
            const int x = screenX((cell.column * 24 + 12) * s), y = screenY((cell.row * 24 + 12) * s);
            if (cell.graphic < 0 || x < 0 || y < 0 || x >= std::min(png.width, shot.width + shot.translateX) || y >= png.height)
                continue;
            ++checked;
            EXPECT_TRUE(ShotPixelNear(png, x, y, DataBuilder::GameTileColour(cell.graphic, 0), found, 4))
                << "cell " << cell.column << " " << cell.row << " graphic " << cell.graphic << " at " << x << " " << y << " is " << found;
        }
        EXPECT_GE(checked, 20) << "cells on the frame";
    }
}
