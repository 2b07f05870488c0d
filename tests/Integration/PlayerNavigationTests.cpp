// Agents on a baked navigation mesh in the player's test build: the data builder's navigation
// level (a floor, a wall across it, a cube; NavigationLevelDataBuilder.h) with its baked tile
// installed through the level's NavMeshSettings, and a NavMeshAgent on the cube sent to the far
// side of the wall. With a fixed step, the cube's printed positions go round an end of the wall
// and end within the stopping distance of the destination, and the last screenshot, seen from
// above, shows the cube there and the floor where it started.
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/NavigationLevelDataBuilder.h"

#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr double kStep = 0.05;
constexpr int kShotFrame = 220;
constexpr float kStoppingDistance = 0.3f;
constexpr float kDestination[3] = {0.0f, 0.0f, 5.0f};

struct Position
{
    int frame;
    float x, y, z;
};

std::vector<Position> ReadPositions(const std::string& output)
{
    std::vector<Position> positions;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        Position p{};
        if (std::sscanf(line.c_str(), "[script] %d nav-position %f %f %f", &p.frame, &p.x, &p.y, &p.z) == 4)
            positions.push_back(p);
    }
    return positions;
}

TEST(PlayerNavigation, TheAgentWalksRoundTheWallAndTheLastScreenshotShowsTheCubeAtItsDestination)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--navigation-level"));
    char agent[160];
    std::snprintf(agent, sizeof(agent), "1 nav-agent %s %g %g %g %g\n", kNavigationCubeName, kDestination[0], kDestination[1], kDestination[2],
                  kStoppingDistance);
    std::ofstream(home / "nav.txt") << "1 nav-mesh " << kNavigationTileFile << "\n" << agent << "1 nav-watch " << kNavigationCubeName << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "navigation", std::to_string(kShotFrame) + " screenshot\n",
                                      "-frames " + std::to_string(kShotFrame + 2) + " -fixed-step " + std::to_string(kStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "nav.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(run.run.output.find("nav-mesh loaded"), std::string::npos) << run.run.output << run.log;
    ASSERT_NE(run.run.output.find("ok 1"), std::string::npos) << run.run.output;

    const std::vector<Position> positions = ReadPositions(run.run.output);
    ASSERT_GT(positions.size(), static_cast<size_t>(kShotFrame - 10)) << run.run.output;
    EXPECT_NEAR(positions.front().z, kNavigationCubeStart[2], 0.3f) << "starts where the level put it";
    float widest = 0.0f;
    for (const Position& p : positions)
    {
        // The cube's centre never crosses the wall (less than its half size beside it).
        const bool inWall = std::fabs(p.x) < kNavigationWallHalfLength && std::fabs(p.z) < kNavigationWallHalfDepth;
        EXPECT_FALSE(inWall) << "frame " << p.frame << " at (" << p.x << ", " << p.z << ")";
        EXPECT_NEAR(p.y, kNavigationCubeStart[1], 0.2f) << "frame " << p.frame << ": on the floor";
        widest = std::max(widest, std::fabs(p.x));
    }
    EXPECT_GT(widest, kNavigationWallHalfLength) << "went round an end of the wall";
    // Positions at the screenshot's frame: where the cube is drawn.
    Position last = positions.back();
    for (const Position& p : positions)
        if (p.frame == kShotFrame)
            last = p;
    EXPECT_LT(std::hypot(last.x - kDestination[0], last.z - kDestination[2]), kStoppingDistance + 0.05f)
        << "ended at (" << last.x << ", " << last.z << ")";

    const PNGReadBack shot = run.Shot(kShotFrame);
    ASSERT_TRUE(shot.ok && shot.width > 0 && shot.height > 0) << run.run.output << run.log;
    // The view from above: screen right is +x, screen up is +z, centred on the origin.
    const float halfHeight = kNavigationViewHalfHeight;
    const float halfWidth = halfHeight * static_cast<float>(shot.width) / static_cast<float>(shot.height);
    struct Region
    {
        const char* name;
        float x, z;
        const float* color;
    };
    const Region regions[] = {
        {"the cube where it stopped", last.x, last.z, kNavigationCubeColor},
        {"the floor where it started", kNavigationCubeStart[0], kNavigationCubeStart[2], kNavigationFloorColor},
        {"the wall", 3.0f, 0.0f, kNavigationWallColor},
    };
    for (const Region& region : regions)
    {
        SCOPED_TRACE(region.name);
        const ScreenshotComparison compared = CompareScreenshot(shot, 3, [&](int px, int py, float rgb[3]) {
            const float wx = ((px + 0.5f) / shot.width * 2.0f - 1.0f) * halfWidth;
            const float wz = ((py + 0.5f) / shot.height * 2.0f - 1.0f) * halfHeight;
            if (std::hypot(wx - region.x, wz - region.z) > 0.3f)
                return false;
            for (int c = 0; c < 3; ++c)
                rgb[c] = region.color[c] * 255.0f;
            return true;
        });
        EXPECT_GT(compared.compared, 10);
        EXPECT_EQ(compared.wrong, 0) << compared.firstWrong;
    }
}

// The level's own tile with a walkable radius of 0 (the crowd sized by it failed Detour's
// assertion, and the player ended on SIGABRT): the player refuses the tile with a message naming
// it and runs on.
TEST(PlayerNavigation, ATileWithAWalkableRadiusOfZeroIsRefusedAndThePlayerRunsOn)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--navigation-level"));
    std::ifstream in(bundle.Data() + "/" + kNavigationTileFile, std::ios::binary);
    std::vector<char> tile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t radiusOffset = offsetof(dtMeshHeader, walkableRadius);
    ASSERT_GT(tile.size(), radiusOffset + sizeof(float));
    const float zero = 0.0f;
    std::memcpy(tile.data() + radiusOffset, &zero, sizeof(zero));
    const std::string broken = "Navigation/ZeroRadius.tile";
    std::ofstream(bundle.Data() + "/" + broken, std::ios::binary).write(tile.data(), static_cast<std::streamsize>(tile.size()));
    std::ofstream(home / "nav.txt") << "1 nav-mesh " << broken << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "navigation", "", "-frames 6 -fixed-step " + std::to_string(kStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "nav.txt"));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_NE(run.run.output.find("nav-mesh failed tile data"), std::string::npos) << run.run.output;
    EXPECT_NE(run.log.find("The navigation mesh '" + broken + "' cannot be used: its tile data is of a walkable radius"), std::string::npos)
        << run.log;
}
}
