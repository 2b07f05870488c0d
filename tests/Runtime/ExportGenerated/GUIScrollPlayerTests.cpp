// A group holding a slider and a scroll view, drawn by an OnGUI C# script in a level the data
// builder writes, through the player loop on an OpenGL ES 2.0 pbuffer (Mesa): the frame read
// back is compared pixel by pixel with the frame the same script draws from plain style draws at
// the rects those controls must take (the viewport's content under a clip of its own), and with
// a frame without the script's drawing and one with the slider and the view moved, so that the
// comparison is neither between two empty frames nor blind to where things are.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tests/Runtime/ExportGenerated/PlayerEnginePbuffer.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const int kWidth = 160, kHeight = 120;

struct Frame
{
    std::vector<uint8_t> rgba;   // bottom row first, as the device reads back

    // GUI pixel (x right, y down).
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4]; }
    bool SameAt(const Frame& other, int x, int y, int tolerance = 0) const
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(At(x, y)[c] - other.At(x, y)[c]) > tolerance)
                return false;
        return true;
    }
};

class GUIScrollPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE((StartPlayerEngineOnPbuffer<kWidth, kHeight>()));
    }

    // Writes and loads (additively) a level with one game object carrying the OnGUI script.
    static void LoadLevel() { LoadScriptLevel("guiscroll-level", "GUIScrollBehaviour", "GUI scroll"); }

    // One frame of the player loop with the script in the mode, read back.
    static Frame FrameIn(int mode)
    {
        void* arguments[] = {&mode};
        InvokeTestStatic("GUIScrollBehaviour", "Steer", arguments, 1);
        PlayerLoop();
        MonoObject* passes = InvokeTestStatic("GUIScrollBehaviour", "Passes", nullptr, 0);
        EXPECT_GT(*static_cast<int32_t*>(mono_object_unbox(passes)), 0) << "the player's GUI events reach the script";
        Frame frame;
        frame.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, frame.rgba.data()));
        return frame;
    }
};
}

TEST_F(GUIScrollPlayerTest, AGroupWithASliderAndAScrollViewDrawsWhatItsPartsMustDraw)
{
    LoadLevel();
    LogCapture log;
    const Frame empty = FrameIn(2);
    const Frame controls = FrameIn(0);
    const Frame reference = FrameIn(1);
    const Frame moved = FrameIn(3);

    EXPECT_EQ(log.Count(), 0u) << log.Entries()[0].message;

    int differing = 0, drawn = 0, movedDiffering = 0;
    std::string firstDifference;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            if (!controls.SameAt(reference, x, y))
            {
                if (differing++ == 0)
                    firstDifference = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
            if (!controls.SameAt(empty, x, y))
                ++drawn;
            if (!moved.SameAt(reference, x, y))
                ++movedDiffering;
        }
    EXPECT_EQ(differing, 0) << differing << " pixels differ from the reference, the first at " << firstDifference;
    // Another slider value and scroll position show: the comparison sees where things are.
    EXPECT_GT(movedDiffering, 100);
    // The group's box alone covers 128 x 96 pixels.
    EXPECT_GT(drawn, 128 * 96 / 2);
    // Nothing outside the group.
    const int group[4] = {16, 12, 16 + 128, 12 + 96};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= group[0] && x < group[2] && y >= group[1] && y < group[3];
            if (!inside)
            {
                ASSERT_TRUE(controls.SameAt(empty, x, y)) << "(" << x << ", " << y << ") outside the group";
            }
        }

    // Nothing is drawn while the script draws nothing again.
    const Frame again = FrameIn(2);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            changed += again.SameAt(empty, x, y) ? 0 : 1;
    EXPECT_EQ(changed, 0);
}
