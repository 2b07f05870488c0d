// The data builder's GUI textures level (the whole-frame benchmark's): the player draws every one
// of its GUI textures where the grid places it, in the texture's colour, with the camera's
// background between them, and a count the builder does not take writes nothing.
#include "tests/Integration/PlayerDeviceFrames.h"
#include "tools/databuilder/GUISceneDataBuilder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using namespace player_process;

// Whether the pixel is the colour within 3 per channel.
bool GridPixelIs(const PNGReadBack& shot, int x, int y, const uint8_t rgb[3])
{
    const uint8_t* p = shot.PixelFromBottom(x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - rgb[c]) > 3)
            return false;
    return true;
}
} // namespace

TEST(PlayerGUITexturesTest, EveryTextureOfTheGridIsDrawnInItsCellOverTheBackground)
{
    const int kCount = 30; // not a square: the last row is part full
    const SceneFrame& frame = SceneScreenshot(MIREL_PLAYER_PATH, "--gui-textures " + std::to_string(kCount));
    ASSERT_TRUE(SceneFrameTaken(frame)) << frame.failure << frame.run.output;
    const PNGReadBack& shot = frame.shot;
    // The texture's colour times the GUI texture's default colour (grey 0.5) times two.
    const uint8_t* t = DataBuilder::kGUITextureGridColour;
    const uint8_t texture[3] = {t[0], t[1], t[2]};
    const float* b = DataBuilder::kPlayerScreenBackground;
    const uint8_t background[3] = {static_cast<uint8_t>(std::lround(b[0] * 255)), static_cast<uint8_t>(std::lround(b[1] * 255)),
                                   static_cast<uint8_t>(std::lround(b[2] * 255))};
    int drawn = 0, gaps = 0;
    for (int i = 0; i < kCount; ++i)
    {
        float x = 0, y = 0, w = 0, h = 0;
        DataBuilder::GUITextureGridCell(i, kCount, x, y, w, h);
        SCOPED_TRACE(i);
        drawn += GridPixelIs(shot, static_cast<int>(x * shot.width), static_cast<int>(y * shot.height), texture);
        // Just right of the texture, still in its cell: the background.
        gaps += GridPixelIs(shot, static_cast<int>((x + 0.45f * w / 0.8f) * shot.width), static_cast<int>(y * shot.height), background);
    }
    EXPECT_EQ(drawn, kCount) << frame.run.output;
    EXPECT_EQ(gaps, kCount);
    // The cells of the missing last-row places show the background.
    float x = 0, y = 0, w = 0, h = 0;
    DataBuilder::GUITextureGridCell(35, 36, x, y, w, h);
    EXPECT_TRUE(GridPixelIs(shot, static_cast<int>(x * shot.width), static_cast<int>(y * shot.height), background));
}

TEST(PlayerGUITexturesTest, ACountOutsideOneToTheMaximumWritesNothing)
{
    for (const char* count : {"0", "-3", "10001", "12x", ""})
    {
        SCOPED_TRACE(count);
        TempFolder folder;
        const std::string data = folder / "Data";
        const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' --gui-textures '" + count + "' '" + data + "' > /dev/null 2>&1";
        EXPECT_NE(std::system(command.c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(data + "/mainData"));
    }
}
