// The comparison of two devices' frames (PlayerDeviceFrames.h) on frames made here: pixels
// within the tolerance and masked pixels pass, a pixel beyond it fails and names itself, and a
// failure writes both frames and their difference image into the current folder.
#include "tests/Integration/PlayerDeviceFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
using namespace player_process;

PNGReadBack Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    PNGReadBack frame;
    frame.ok = true;
    frame.width = width;
    frame.height = height;
    for (int i = 0; i < width * height; ++i)
        frame.rgba.insert(frame.rgba.end(), { r, g, b, 255 });
    return frame;
}

void SetPixelFromBottom(PNGReadBack& frame, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = &frame.rgba[(static_cast<size_t>(frame.height - 1 - y) * frame.width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b;
}

// Runs in a folder of its own, as a test's output folder.
class DeviceFrameComparisonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
    }
    void TearDown() override { std::filesystem::current_path(m_Previous); }

    TempFolder m_Folder;
    std::filesystem::path m_Previous;
};

TEST_F(DeviceFrameComparisonTest, DifferencesWithinTheToleranceOrMaskedPassAndWriteNothing)
{
    PNGReadBack a = Solid(8, 6, 100, 120, 140), b = Solid(8, 6, 103, 117, 140);
    SetPixelFromBottom(b, 2, 1, 0, 0, 0); // masked below
    const DeviceFrameComparison comparison = CompareDeviceFrames("same", a, b, 3, [](int x, int y) { return x == 2 && y == 1; });
    EXPECT_EQ(comparison.wrong, 0) << comparison.firstWrong;
    EXPECT_EQ(comparison.masked, 1);
    EXPECT_EQ(comparison.compared, 47);
    EXPECT_TRUE(comparison.written.empty());
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder.Path()));
}

TEST_F(DeviceFrameComparisonTest, APixelBeyondTheToleranceFailsAndWritesBothFramesAndTheirDifference)
{
    PNGReadBack a = Solid(8, 6, 100, 120, 140), b = Solid(8, 6, 101, 120, 140);
    SetPixelFromBottom(b, 5, 0, 100, 124, 140);   // 4 off in green: beyond 3
    SetPixelFromBottom(b, 0, 5, 0, 0, 0);         // masked
    const DeviceFrameComparison comparison = CompareDeviceFrames("scene", a, b, 3, [](int x, int y) { return x == 0 && y == 5; });
    EXPECT_EQ(comparison.wrong, 1);
    EXPECT_EQ(comparison.firstWrong, "pixel (5, 0) from the bottom left is (100, 120, 140) on OpenGL ES 2.0 and (100, 124, 140) on OpenGL ES 1.1");
    const std::string folder = m_Folder.Path() + "/";
    EXPECT_EQ(comparison.written, "written: " + folder + "scene_gles20.png, " + folder + "scene_gles11.png, " + folder + "scene_difference.png");

    EXPECT_EQ(ReadPNGFile(folder + "scene_gles20.png").rgba, a.rgba);
    EXPECT_EQ(ReadPNGFile(folder + "scene_gles11.png").rgba, b.rgba);
    const PNGReadBack difference = ReadPNGFile(folder + "scene_difference.png");
    ASSERT_TRUE(difference.ok);
    ASSERT_EQ(difference.width, 8);
    ASSERT_EQ(difference.height, 6);
    // Red beyond the tolerance, dark blue masked, grey by 16 per step of difference elsewhere.
    const struct { int x, y; uint8_t rgb[3]; } expected[] = {
        { 5, 0, { 255, 0, 0 } }, { 0, 5, { 0, 0, 80 } }, { 3, 3, { 16, 16, 16 } },
    };
    for (const auto& pixel : expected)
    {
        SCOPED_TRACE(std::to_string(pixel.x) + ", " + std::to_string(pixel.y));
        const uint8_t* p = difference.PixelFromBottom(pixel.x, pixel.y);
        EXPECT_EQ(std::vector<int>(p, p + 3), std::vector<int>(pixel.rgb, pixel.rgb + 3));
    }
}

TEST_F(DeviceFrameComparisonTest, FramesOfDifferentSizesDifferEverywhere)
{
    const DeviceFrameComparison comparison =
        CompareDeviceFrames("sizes", Solid(4, 4, 1, 2, 3), Solid(4, 3, 1, 2, 3), 3, [](int, int) { return true; });
    EXPECT_EQ(comparison.wrong, 16);
    EXPECT_EQ(comparison.firstWrong, "the frames are 4 x 4 and 4 x 3");
    EXPECT_TRUE(std::filesystem::exists(m_Folder.Path() + "/sizes_difference.png"));
}
} // namespace
