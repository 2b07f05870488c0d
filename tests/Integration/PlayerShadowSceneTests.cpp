// The player's shadowed scene: the build's player runs on a Data folder whose one level has a
// camera looking straight down through the forward loop on the OpenGL ES 2.0 device, a ground, a
// caster floating above it and a light with hard shadows: a spot light beside the caster (drawn
// in the additional pass) or a slanting directional light (the main light, in the base pass).
// The screenshot is compared with the frame the scene describes, worked out per pixel here: the
// view ray through the pixel centre meets the caster (its base colour plus its lit colour), the
// ground (its base colour, plus its lit colour unless the segment from the ground point towards
// the light passes through the caster) or neither (the background). Pixels within two pixels of
// a border between such regions are left out. The same scene on the OpenGL ES 1.1 device (its
// shaders' fixed-function subshader, no shadows) is compared with the 2.0 device's frame.
#include "tests/Integration/PlayerDeviceFrames.h"
#include "tools/databuilder/ShadowSceneDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using namespace player_process;

enum ShadowSceneRegion { kShadowBackground, kShadowLitGround, kShadowedGround, kShadowCaster, kShadowRegionCount };

// The region the view ray through a point of the picture (pixels from the bottom left) meets.
// The camera looks down -y with screen right along +x and screen up along +z.
ShadowSceneRegion ShadowRegionAt(float x, float y, int width, int height, bool directional)
{
    const float tanHalf = std::tan(DataBuilder::kShadowSceneFieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The ray's direction per unit of descent.
    const float dx = (2.0f * x / width - 1.0f) * tanHalf * aspect;
    const float dz = (2.0f * y / height - 1.0f) * tanHalf;
    const float casterDepth = DataBuilder::kShadowSceneCameraHeight - DataBuilder::kShadowSceneCasterHeight;
    if (std::fabs(dx * casterDepth) < DataBuilder::kShadowSceneCasterHalfSize && std::fabs(dz * casterDepth) < DataBuilder::kShadowSceneCasterHalfSize)
        return kShadowCaster;
    const float gx = dx * DataBuilder::kShadowSceneCameraHeight, gz = dz * DataBuilder::kShadowSceneCameraHeight;
    if (std::fabs(gx) >= DataBuilder::kShadowSceneGroundHalfSize || std::fabs(gz) >= DataBuilder::kShadowSceneGroundHalfSize)
        return kShadowBackground;
    // From the ground point towards the light: where the segment crosses the caster's height.
    float px, pz;
    if (directional)
    {
        const float* d = DataBuilder::kShadowSceneSunDirection;
        const float along = -DataBuilder::kShadowSceneCasterHeight / d[1];
        px = gx - d[0] * along;
        pz = gz - d[2] * along;
    }
    else
    {
        // The spot light at (lightX, lightHeight, 0).
        const float s = DataBuilder::kShadowSceneCasterHeight / DataBuilder::kShadowSceneLightHeight;
        px = gx + (DataBuilder::kShadowSceneLightX - gx) * s;
        pz = gz * (1.0f - s);
    }
    if (std::fabs(px) < DataBuilder::kShadowSceneCasterHalfSize && std::fabs(pz) < DataBuilder::kShadowSceneCasterHalfSize)
        return kShadowedGround;
    return kShadowLitGround;
}

// base + lit × the light's colour and intensity, or the base alone, in 0..255.
void ShadowSceneColor(const float base[3], const float* lit, float out[3])
{
    for (int c = 0; c < 3; ++c)
    {
        const float added = lit != nullptr ? lit[c] * DataBuilder::kShadowSceneLightColor[c] * DataBuilder::kShadowSceneLightIntensity : 0.0f;
        out[c] = std::min(1.0f, base[c] + added) * 255.0f;
    }
}

class PlayerShadowSceneTest : public ::testing::TestWithParam<const char*> // the data builder's --shadow-scene value
{
};

TEST_P(PlayerShadowSceneTest, TheScreenshotShowsTheCastersShadowOnTheLitGround)
{
    const bool directional = std::string(GetParam()) == "directional";
    const SceneFrame& taken = SceneScreenshot(MIREL_PLAYER_PATH, std::string("--shadow-scene ") + GetParam());
    ASSERT_TRUE(SceneFrameTaken(taken));
    const PNGReadBack& shot = taken.shot;

    float colors[kShadowRegionCount][3];
    ShadowSceneColor(DataBuilder::kShadowSceneBackground, nullptr, colors[kShadowBackground]);
    ShadowSceneColor(DataBuilder::kShadowSceneGroundBase, DataBuilder::kShadowSceneGroundLit, colors[kShadowLitGround]);
    ShadowSceneColor(DataBuilder::kShadowSceneGroundBase, nullptr, colors[kShadowedGround]);
    ShadowSceneColor(DataBuilder::kShadowSceneCasterBase, DataBuilder::kShadowSceneCasterLit, colors[kShadowCaster]);

    const float kMargin = 2.0f;
    int regions[kShadowRegionCount] = {};
    const ScreenshotComparison comparison = CompareScreenshot(shot, 3, [&](int x, int y, float expected[3]) {
        const float px = x + 0.5f, py = y + 0.5f;
        const ShadowSceneRegion region = ShadowRegionAt(px, py, shot.width, shot.height, directional);
        for (float dx : { -kMargin, 0.0f, kMargin })
            for (float dy : { -kMargin, 0.0f, kMargin })
                if (ShadowRegionAt(px + dx, py + dy, shot.width, shot.height, directional) != region)
                    return false;
        std::copy(colors[region], colors[region] + 3, expected);
        ++regions[region];
        return true;
    });
    if (comparison.wrong != 0)
    {
        // Kept beside the test's output for a person to look at.
        std::error_code error;
        fs::copy_file(taken.path, std::string("shadow_scene_") + GetParam() + "_actual.png", fs::copy_options::overwrite_existing, error);
    }
    EXPECT_EQ(comparison.wrong, 0) << comparison.wrong << " of " << comparison.compared << " pixels differ; first: " << comparison.firstWrong;
    // Every region took part with a good number of pixels.
    for (int region = 0; region < kShadowRegionCount; ++region)
        EXPECT_GT(regions[region], 500) << "region " << region;
}

INSTANTIATE_TEST_SUITE_P(Lights, PlayerShadowSceneTest, ::testing::Values("spot", "directional"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// One frame on both devices: the ES 1.1 device draws the squares through their fixed-function
// subshader in the vertex-lit loop, the 2.0 device through their programs in the forward loop
// (the spot light's colour added in its own pass). Both give flat colours, so they must agree
// within 1 per channel: the spot light's frame on 2.0 is the sum of two passes, each rounded to
// the framebuffer's 8 bits, where ES 1.1 rounds the one sum once.
// Masked: the ground in the caster's shadow, with the two pixels around it, which must differ:
// the ES 1.1 device has no shadow maps (no depth textures, no programs to read them), so its
// ground is lit there.
class PlayerShadowSceneDevicesTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PlayerShadowSceneDevicesTest, BothDevicesShowTheSameFrameOutsideTheShadow)
{
    const bool directional = std::string(GetParam()) == "directional";
    const SceneFrame& gles20 = SceneScreenshot(MIREL_PLAYER_PATH, std::string("--shadow-scene ") + GetParam());
    const SceneFrame& gles11 = SceneScreenshot(MIREL_PLAYER_PATH, std::string("--shadow-scene ") + GetParam() + " gles11");
    ASSERT_TRUE(SceneFrameTaken(gles20));
    ASSERT_TRUE(SceneFrameTaken(gles11));
    const int width = gles20.shot.width, height = gles20.shot.height;
    const DeviceFrameComparison comparison =
        CompareDeviceFrames(std::string("shadow_scene_") + GetParam(), gles20.shot, gles11.shot, 1, [&](int x, int y) {
            for (float dx : { -2.0f, 0.0f, 2.0f })
                for (float dy : { -2.0f, 0.0f, 2.0f })
                    if (ShadowRegionAt(x + 0.5f + dx, y + 0.5f + dy, width, height, directional) == kShadowedGround)
                        return true;
            return false;
        });
    EXPECT_EQ(comparison.wrong, 0) << comparison.wrong << " of " << comparison.compared << " pixels differ; first: " << comparison.firstWrong
                                   << "\n" << comparison.written;
    // The shadow was masked, and most of the frame compared.
    EXPECT_GT(comparison.masked, 500);
    EXPECT_GT(comparison.compared, comparison.masked * 4);
}

INSTANTIATE_TEST_SUITE_P(Lights, PlayerShadowSceneDevicesTest, ::testing::Values("spot", "directional"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
} // namespace
