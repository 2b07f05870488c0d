// The game's resource packs and UI fonts in the real player: the first level runs
// GameTests.PlayerPackBehaviour (the game's probe module), which opens the data builder's pack of
// pictures, draws its picture and a line in the font kinds 0 and 2; the screenshot shows the
// picture's four quarters exactly and each line in its kind's colours.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GameResourcesBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

const int kPackShotFrame = 4;

struct PackColour
{
    int r, g, b;
};

int CountPackNear(const PNGReadBack& shot, int x, int y, int width, int height, PackColour colour, int tolerance)
{
    int count = 0;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
        {
            const uint8_t* p = shot.PixelFromBottom(i, shot.height - 1 - j);
            count += std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance && std::abs(p[2] - colour.b) <= tolerance;
        }
    return count;
}

PackColour PackTexel(uint32_t rgb)
{
    return {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)};
}
}

TEST(PlayerGamePackTest, APictureFromABuilderMadePackAndTwoFontKindsShowInTheScreenshot)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "GameTests PlayerPackBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "packs", std::to_string(kPackShotFrame) + " screenshot\n" + std::to_string(kPackShotFrame + 2) + " quit\n",
                                      "-frames 30 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    const int size = DataBuilder::kGameQuartersSize;
    EXPECT_EQ(run.Lines("[packs] frame " + std::to_string(kPackShotFrame) + " image ").size(), 1u) << run.log;
    EXPECT_EQ(run.Lines("[packs] frame " + std::to_string(kPackShotFrame) + " image " + std::to_string(size) + " " + std::to_string(size)).size(), 1u)
        << run.log;
    const PNGReadBack shot = run.Shot(kPackShotFrame);
    ASSERT_TRUE(shot.ok) << run.run.output;
    const auto kept = [&] {
        const std::string path = std::filesystem::absolute("game-packs-player.png").string();
        std::error_code error;
        std::filesystem::copy_file(run.shots.at(kPackShotFrame), path, std::filesystem::copy_options::overwrite_existing, error);
        return path;
    };

    // The picture: each quarter exactly its palette colour, and black around it.
    const int half = size / 2;
    const struct
    {
        const char* name;
        int x, y;
        PackColour colour;
    } quarters[] = {
        {"top left", 10, 10, PackTexel(DataBuilder::kGamePalette[0])},
        {"top right", 10 + half, 10, PackTexel(DataBuilder::kGamePalette[1])},
        {"bottom left", 10, 10 + half, PackTexel(DataBuilder::kGamePalette[2])},
        {"bottom right", 10 + half, 10 + half, PackTexel(DataBuilder::kGamePalette[3])},
    };
    for (const auto& quarter : quarters)
    {
        SCOPED_TRACE(quarter.name);
        EXPECT_EQ(CountPackNear(shot, quarter.x, quarter.y, half, half, quarter.colour, 3), half * half) << kept();
    }
    EXPECT_EQ(CountPackNear(shot, 0, 0, 40, 9, {0, 0, 0}, 3), 40 * 9) << "black above the picture; " << kept();
    EXPECT_EQ(CountPackNear(shot, 10 + size, 10, 10, size, {0, 0, 0}, 3), 10 * size) << "black beside it; " << kept();

    // The lines: kind 0 (0, 0.453125, 0.546875) outlined grey, kind 2 white outlined grey.
    const PackColour kind0{0, 116, 139}, white{255, 255, 255}, grey{128, 128, 128};
    EXPECT_GT(CountPackNear(shot, 18, 58, 150, 46, kind0, 12), 40) << kept();
    EXPECT_GT(CountPackNear(shot, 18, 58, 150, 46, grey, 12), 8) << kept();
    EXPECT_EQ(CountPackNear(shot, 18, 58, 150, 46, white, 12), 0) << kept();
    EXPECT_GT(CountPackNear(shot, 18, 118, 150, 46, white, 12), 40) << kept();
    EXPECT_GT(CountPackNear(shot, 18, 118, 150, 46, grey, 12), 8) << kept();
    EXPECT_EQ(CountPackNear(shot, 18, 118, 150, 46, kind0, 12), 0) << kept();
}
