// The player's lit scene: the build's player runs on a Data folder whose one level has a camera
// clearing with a six-coloured skybox (its own Skybox component's), a directional light and a
// quad lit per vertex (a skinned mesh placed by its one bone), drawn through the vertex-lit loop:
// on the OpenGL ES 1.1 device, where every camera is vertex lit, and on the 2.0 device with the
// camera's rendering path set to it. The screenshot is compared with the frame the scene
// describes, worked out per pixel here: a view ray through the pixel centre either meets the
// quad (its lit colour) or leaves through one face of the sky cube (that face's colour). Pixels
// within two pixels of a border between such regions are left out. The two devices' frames are
// also compared with each other.
#include "tests/Integration/PlayerDeviceFrames.h"
#include "tools/databuilder/LitSceneDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using namespace player_process;

constexpr float kLitSceneTestDegrees = 3.14159265358979f / 180.0f;
constexpr int kQuadRegion = 6;

// What the view ray through a point of the picture (pixels from the bottom left) meets: the
// quad, or the sky face it leaves through (0..5 in the order +z, -z, +x, -x, +y, -y).
int RegionAt(float x, float y, int width, int height)
{
    const float tanHalf = std::tan(DataBuilder::kLitSceneFieldOfView * 0.5f * kLitSceneTestDegrees);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Camera space: x right, y up, z along the view.
    const float cx = (2.0f * x / width - 1.0f) * tanHalf * aspect;
    const float cy = (2.0f * y / height - 1.0f) * tanHalf;
    const float d = DataBuilder::kLitSceneQuadDistance, h = DataBuilder::kLitSceneQuadHalfSize;
    if (std::fabs(cx * d) < h && std::fabs(cy * d) < h)
        return kQuadRegion;
    // Turned about +y by the camera's yaw.
    const float yaw = DataBuilder::kLitSceneCameraYaw * kLitSceneTestDegrees;
    const float world[3] = { cx * std::cos(yaw) + std::sin(yaw), cy, -cx * std::sin(yaw) + std::cos(yaw) };
    const int axisFace[3] = { 2, 4, 0 }; // +x, +y, +z; the negative face follows each
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(world[a]) > std::fabs(world[axis]))
            axis = a;
    return axisFace[axis] + (world[axis] < 0.0f ? 1 : 0);
}

// The quad's colour under fixed-function vertex lighting: the material colour times the scene
// ambient (the device's is half the render settings' ambient) plus the light's colour times its
// intensity and the cosine of its angle to the normal.
void QuadColor(float out[3])
{
    const float facing = std::cos(DataBuilder::kLitSceneLightAngle * kLitSceneTestDegrees);
    for (int c = 0; c < 3; ++c)
    {
        const float light = DataBuilder::kLitSceneAmbient[c] * 0.5f +
                            DataBuilder::kLitSceneLightColor[c] * DataBuilder::kLitSceneLightIntensity * facing;
        out[c] = std::min(1.0f, DataBuilder::kLitSceneQuadColor[c] * light);
    }
}

struct LitSceneCase
{
    const char* device; // the data builder's --lit-scene value
};

class PlayerLitSceneTest : public ::testing::TestWithParam<LitSceneCase>
{
};

TEST_P(PlayerLitSceneTest, TheScreenshotShowsTheLitQuadInFrontOfTheSky)
{
    const LitSceneCase& param = GetParam();
    const SceneFrame& taken = SceneScreenshot(MIREL_PLAYER_PATH, std::string("--lit-scene ") + param.device);
    ASSERT_TRUE(SceneFrameTaken(taken));
    const PNGReadBack& shot = taken.shot;

    float colors[7][3];
    for (int face = 0; face < 6; ++face)
        for (int c = 0; c < 3; ++c)
            colors[face][c] = DataBuilder::kLitSceneSkyFaces[face][c];
    QuadColor(colors[kQuadRegion]);

    const float kMargin = 2.0f;
    int regions[7] = {};
    const ScreenshotComparison comparison = CompareScreenshot(shot, 3, [&](int x, int y, float expected[3]) {
        const float px = x + 0.5f, py = y + 0.5f;
        const int region = RegionAt(px, py, shot.width, shot.height);
        for (float dx : { -kMargin, kMargin })
            for (float dy : { -kMargin, kMargin })
                if (RegionAt(px + dx, py + dy, shot.width, shot.height) != region)
                    return false;
        for (int c = 0; c < 3; ++c)
            expected[c] = colors[region][c] * 255.0f;
        ++regions[region];
        return true;
    });
    if (comparison.wrong != 0)
    {
        // Kept beside the test's output for a person to look at.
        const std::string kept = std::string("lit_scene_") + param.device + "_actual.png";
        std::error_code error;
        fs::copy_file(taken.path, kept, fs::copy_options::overwrite_existing, error);
    }
    EXPECT_EQ(comparison.wrong, 0) << comparison.wrong << " of " << comparison.compared << " pixels differ; first: " << comparison.firstWrong;
    // The quad and both sky faces the camera looks between took part; no other face is in view.
    for (int region : { 0, 2, kQuadRegion })
        EXPECT_GT(regions[region], 1000) << "region " << region;
}

const LitSceneCase kLitSceneCases[] = {
    { "gles11" },
    { "gles20" },
};

INSTANTIATE_TEST_SUITE_P(Devices, PlayerLitSceneTest, ::testing::ValuesIn(kLitSceneCases),
                         [](const ::testing::TestParamInfo<LitSceneCase>& info) { return std::string(info.param.device); });

// One frame on both devices: the ES 1.1 device lights the quad in its fixed-function pipeline,
// the 2.0 device in the program it generates from the same fixed-function state; the sky faces
// are plain colours on both. They must agree within a tolerance of 1 per channel (the lighting's
// rounding to 8 bits; on Mesa they agree exactly) everywhere, edges included: both rasterise the
// same triangles, so nothing is masked.
TEST(PlayerLitSceneDevicesTest, BothDevicesShowTheSameFrame)
{
    const SceneFrame& gles20 = SceneScreenshot(MIREL_PLAYER_PATH, "--lit-scene gles20");
    const SceneFrame& gles11 = SceneScreenshot(MIREL_PLAYER_PATH, "--lit-scene gles11");
    ASSERT_TRUE(SceneFrameTaken(gles20));
    ASSERT_TRUE(SceneFrameTaken(gles11));
    const DeviceFrameComparison comparison = CompareDeviceFrames("lit_scene", gles20.shot, gles11.shot, 1, [](int, int) { return false; });
    EXPECT_EQ(comparison.wrong, 0) << comparison.wrong << " of " << comparison.compared << " pixels differ; first: " << comparison.firstWrong
                                   << "\n" << comparison.written;
}
} // namespace
