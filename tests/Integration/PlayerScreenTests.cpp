// The player's first pixels: the build's player runs on a Data folder written by the data
// builder, whose first level has a camera clearing to a solid colour and two GUI textures made
// from PNG files (without the game's behaviour, whose first screen would paint over them); the screenshot it writes is compared pixel by pixel with the frame those
// objects describe (background, the first texture, the second blended over it where they
// overlap), at a small tolerance for the rasteriser's rounding. Pixels within two pixels of a
// texture's edge are left out: the quads snap to whole pixels.
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
using namespace player_process;

struct PixelRect
{
    float x0, y0, x1, y1; // pixels from the bottom left
};

PixelRect RectOf(const DataBuilder::PlayerScreenElement& e, int width, int height)
{
    const float cx = e.x * width, cy = e.y * height, w = e.width * width, h = e.height * height;
    return { cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f };
}

bool Inside(const PixelRect& r, float x, float y)
{
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

bool NearEdge(const PixelRect& r, float x, float y)
{
    const float margin = 2.0f;
    const bool nearX = std::fabs(x - r.x0) < margin || std::fabs(x - r.x1) < margin;
    const bool nearY = std::fabs(y - r.y0) < margin || std::fabs(y - r.y1) < margin;
    return (nearX && y > r.y0 - margin && y < r.y1 + margin) || (nearY && x > r.x0 - margin && x < r.x1 + margin);
}

// The expected colour at a pixel centre: the background, then each element in drawing order,
// blended by its alpha (a GUI texture's 0.5 grey colour draws its texture as it is).
void ExpectedPixel(const PixelRect rects[2], float x, float y, float out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = DataBuilder::kPlayerScreenBackground[c] * 255.0f;
    for (int i = 0; i < 2; ++i)
    {
        if (!Inside(rects[i], x, y))
            continue;
        const uint8_t* rgba = DataBuilder::kPlayerScreenElements[i].rgba;
        const float alpha = rgba[3] / 255.0f;
        for (int c = 0; c < 3; ++c)
            out[c] = rgba[c] * alpha + out[c] * (1.0f - alpha);
    }
}
// The screenshot of the first level's picture, worked out for the screenshot's own size.
void ExpectTheFirstLevelsPicture(const std::string& builderOptions, int width, int height)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, builderOptions));
    TempFolder home;
    PlayerScreenshot taken;
    ASSERT_TRUE(TakePlayerScreenshot(bundle, home, taken));
    const PNGReadBack& shot = taken.shot;
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);

    PixelRect rects[2];
    for (int i = 0; i < 2; ++i)
        rects[i] = RectOf(DataBuilder::kPlayerScreenElements[i], shot.width, shot.height);

    int regions[4] = {}; // background, first only, second only, both
    const ScreenshotComparison comparison = CompareScreenshot(shot, 3, [&](int x, int y, float expected[3]) {
        const float px = x + 0.5f, py = y + 0.5f;
        if (NearEdge(rects[0], px, py) || NearEdge(rects[1], px, py))
            return false;
        ExpectedPixel(rects, px, py, expected);
        regions[(Inside(rects[0], px, py) ? 1 : 0) + (Inside(rects[1], px, py) ? 2 : 0)]++;
        return true;
    });
    EXPECT_EQ(comparison.wrong, 0) << comparison.wrong << " of " << comparison.compared << " pixels differ; first: " << comparison.firstWrong;
    // Every region of the picture took part (1000 pixels each at the full 640 x 960).
    const int least = 1000 * width * height / (640 * 960);
    for (int region = 0; region < 4; ++region)
        EXPECT_GT(regions[region], least) << "region " << region;
}
} // namespace

TEST(PlayerScreenTest, TheFirstLevelsCameraAndGUITexturesReachTheScreenshot)
{
    ExpectTheFirstLevelsPicture(kWithoutGame, 640, 960);
}

// With a reduced-resolution target (code 5: 320 x 480) the engine renders the same picture into
// the target, which each present draws over the screen through the copy material.
TEST(PlayerScreenTest, AtAReducedTargetResolutionTheScreenshotIsTheTargetsPicture)
{
    ExpectTheFirstLevelsPicture(std::string("--target-resolution 5 ") + kWithoutGame, 320, 480);
}
