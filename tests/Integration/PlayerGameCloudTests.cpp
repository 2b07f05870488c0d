// The day's clouds in the real game (the player's Data folder as `make play` runs it): the login
// form shows over map 26, whose sky by day carries four clouds drawn in the world map's first
// cloud picture (the painters' class initialisation installs it from the UI pack). The game
// decides day or night from the local clock, so the run gets a time zone in which it is noon
// now. The return key with the name still empty closes the on-screen keyboard (the login does
// nothing), so the form stands over the whole map; two screenshots 30 frames apart then show
// the day's sky fill and strip, the cloud picture's colour over them, and the clouds drifted left
// by one pixel a frame. The run repeats under the fixed step (the random source is seeded from
// the stepped clock), so the same clouds stand beside the form in every run.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tools/databuilder/GameMapPictures.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace PlayerCloudCases
{
using namespace player_process;

// Two screenshots kDrift frames apart; the sky's fill by day.
const int kFirstShot = 40, kDrift = 30, kFrames = 80;
const uint32_t kDaySky = 0x5DBEF7;

// A zone of the system's time zone data in which the local hour is 12 now (Etc/GMT-N is N hours
// ahead of UTC).
std::string NoonZone()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int ahead = 12 - utc.tm_hour;
    if (ahead == 0)
        return "Etc/GMT";
    return ahead > 0 ? "Etc/GMT-" + std::to_string(ahead) : "Etc/GMT+" + std::to_string(-ahead);
}

bool Near(const uint8_t* p, uint32_t rgb)
{
    return std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) <= 4 && std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) <= 4 &&
           std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= 4;
}

bool PixelIs(const PNGReadBack& shot, int x, int y, uint32_t rgb)
{
    return x >= 0 && y >= 0 && x < shot.width && y < shot.height && Near(shot.PixelFromBottom(x, shot.height - 1 - y), rgb);
}

// A pixel of a cloud: its light inside or its outline in the picture's frame colour.
bool CloudAt(const PNGReadBack& shot, int x, int y, uint32_t outline)
{
    return PixelIs(shot, x, y, outline) || PixelIs(shot, x, y, DataBuilder::kGameCloudInk);
}

// The opaque pixels of one frame of the cloud picture at scale index 1 (window pixels at scale 2).
int CloudPixels()
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == "Cloud0")
        {
            int opaque = 0;
            for (int y = 0; y < pictures[i].frameHeight[1]; ++y)
                for (int x = 0; x < pictures[i].frameWidth[1]; ++x)
                {
                    uint32_t rgb = 0;
                    uint8_t alpha = 0;
                    DataBuilder::GamePicturePixel(static_cast<int>(i), 0, 1, x, y, rgb, alpha);
                    opaque += alpha != 0;
                }
            return opaque;
        }
    return 0;
}
}

TEST(PlayerGameCloudTest, TheLoginMapsDaySkyShowsDriftingCloudsInTheCloudPicture)
{
    using namespace PlayerCloudCases;
    const uint32_t cloud = DataBuilder::GamePictureColour("Cloud0", 0, 1);
    ASSERT_NE(cloud, 0u) << "the data builder draws the cloud picture";
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    const std::string zone = NoonZone();
    const std::string script = "10 key return down\n11 key return up\n" + std::to_string(kFirstShot) + " screenshot\n" +
                               std::to_string(kFirstShot + kDrift) + " screenshot\n";
    const DrivenRun run = DrivePlayer(bundle, home, "clouds", script, "-frames " + std::to_string(kFrames) + " -fixed-step 0.02", "TZ=" + zone);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    const PNGReadBack first = run.Shot(kFirstShot), second = run.Shot(kFirstShot + kDrift);
    ASSERT_TRUE(first.ok && second.ok) << run.run.output;
    ASSERT_EQ(first.width, second.width);
    auto count = [&](const PNGReadBack& shot, uint32_t rgb)
    { return CountShotPixels(shot, 0, 0, shot.width, shot.height, [&](const uint8_t* p) { return Near(p, rgb); }); };
    ASSERT_GT(count(first, kDaySky), 1000) << "the day's sky fill, in " << zone;
    ASSERT_GT(count(first, DataBuilder::kGameSkyStripColour[0]), 1000) << "the day's sky strip, in " << zone;

    // A cloud is 80 x 32 window pixels at scale 2, clear around its puffs; the form and the logo
    // cover the clouds behind them, and a cloud may still be right of the screen.
    const int oneCloud = CloudPixels();
    ASSERT_GT(oneCloud, 80 * 32 / 3) << "the cloud picture holds a cloud";
    std::vector<std::pair<int, int>> points;
    int outlinePixels = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            if (CloudAt(first, x, y, cloud))
            {
                points.emplace_back(x, y);
                outlinePixels += PixelIs(first, x, y, cloud);
            }
    const int clouds = static_cast<int>(points.size());
    ASSERT_GT(clouds, oneCloud / 2) << "the clouds are drawn in the cloud picture";
    EXPECT_GT(outlinePixels, 0) << "the clouds' outline is the cloud picture's own colour";
    int secondClouds = 0;
    for (int y = 0; y < second.height; ++y)
        for (int x = 0; x < second.width; ++x)
            secondClouds += CloudAt(second, x, y, cloud);
    EXPECT_GT(secondClouds, oneCloud / 2);

    // kDrift frames later the clouds lie kDrift pixels further left: of the shifts 0 to twice
    // that, that one lays the most cloud pixels of the first shot onto cloud pixels of the second.
    int bestShift = -1, bestOverlap = -1;
    for (int shift = 0; shift <= 2 * kDrift; ++shift)
    {
        int overlap = 0;
        for (const auto& [x, y] : points)
            overlap += CloudAt(second, x - shift, y, cloud);
        if (overlap > bestOverlap)
        {
            bestOverlap = overlap;
            bestShift = shift;
        }
    }
    EXPECT_EQ(bestShift, kDrift) << "the clouds drift left one pixel a frame";
    EXPECT_GT(bestOverlap, clouds / 2);
}
