// The GUI scene on both devices: the scripted player runs on the data builder's GUI scene (the
// player's first screen, a camera clearing to a colour with two GUI textures, under an OnGUI
// script's box, label and button with their text in the built-in skin and font; the tests'
// module MirelTestScripts loaded at start-up) once with an OpenGL ES 2.0 context and once with an
// ES 1.1 one, and the two frames are compared pixel by pixel.
#include "tests/Integration/PlayerDeviceFrames.h"
#include "tools/databuilder/GUISceneDataBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace player_process;

const char kGUISceneScript[] = "0 start-assembly MirelTestScripts.dll\n";

// Pixels of the block (from the top left) whose colour differs from the block's top-left
// pixel by more than 32 in a channel: the text drawn in it.
int TextPixels(const PNGReadBack& shot, int x0, int y0, int width, int height)
{
    const uint8_t* corner = &shot.rgba[(static_cast<size_t>(y0) * shot.width + x0) * 4];
    int lit = 0;
    for (int y = y0; y < y0 + height && y < shot.height; ++y)
        for (int x = x0; x < x0 + width && x < shot.width; ++x)
        {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            if (std::abs(p[0] - corner[0]) > 32 || std::abs(p[1] - corner[1]) > 32 || std::abs(p[2] - corner[2]) > 32)
                ++lit;
        }
    return lit;
}

// The GUI textures are drawn by the GUI layer, the controls' skin images and the glyphs of the
// built-in font by the GUI pass, on ES 1.1 through texture combiners and on 2.0 through the
// programs generated from them: the same textures, blends and quads, so the frames must agree
// within 1 per channel (the half-transparent GUI texture's blend is rounded differently by the
// two pipelines) everywhere; nothing is masked.
TEST(PlayerGUISceneTest, BothDevicesShowTheSameGUITexturesAndText)
{
    const SceneFrame& gles20 = SceneScreenshot(MIREL_SCRIPTED_PLAYER_PATH, "--gui-scene gles20", kGUISceneScript);
    const SceneFrame& gles11 = SceneScreenshot(MIREL_SCRIPTED_PLAYER_PATH, "--gui-scene gles11", kGUISceneScript);
    ASSERT_TRUE(SceneFrameTaken(gles20));
    ASSERT_TRUE(SceneFrameTaken(gles11));
    // The script ran and drew its label's text on both (MirelTests.DeviceGUIBehaviour.labelRect,
    // 24, 140, 280 x 40 from the top left).
    EXPECT_GT(TextPixels(gles20.shot, 24, 140, 280, 40), 100) << gles20.run.output;
    EXPECT_GT(TextPixels(gles11.shot, 24, 140, 280, 40), 100) << gles11.run.output;
    const DeviceFrameComparison comparison = CompareDeviceFrames("gui_scene", gles20.shot, gles11.shot, 1, [](int, int) { return false; });
    EXPECT_EQ(comparison.wrong, 0) << comparison.wrong << " of " << comparison.compared << " pixels differ; first: " << comparison.firstWrong
                                   << "\n" << comparison.written;
}
} // namespace
