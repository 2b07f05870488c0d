#pragma once
// The player's engine drawing on an OpenGL ES 2.0 pbuffer (Mesa) of 320 x 240
// (StartPlayerEngineOnPbuffer); each test runs frames
// of the player loop (with touches fed through the player's input layer) and reads the frames
// back through the engine's own screenshots.
#include "Platform/Foundation/ApplicationFolders.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "tests/Runtime/ExportGenerated/PlayerEnginePbuffer.h"
#include "tests/Runtime/ExportGenerated/PlayerTouchFrame.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

constexpr int kPlayerPbufferWidth = 320, kPlayerPbufferHeight = 240;

typedef std::array<int, 3> RGB;

// A colour of 0..1 floats as bytes.
inline RGB ToRGB(const float c[3])
{
    return {static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)), static_cast<int>(std::lround(c[2] * 255))};
}

// Whether a read-back pixel (GUI coordinates, y down) is the colour within the rasteriser's
// rounding.
inline bool PixelIs(const PNGReadBack& shot, int x, int y, const RGB& expected, int tolerance = 3)
{
    const uint8_t* pixel = shot.PixelFromBottom(x, shot.height - 1 - y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - expected[c]) > tolerance)
            return false;
    return true;
}

inline std::string DescribePixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* pixel = shot.PixelFromBottom(x, shot.height - 1 - y);
    return "(" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ")";
}

class PlayerPbufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE((StartPlayerEngineOnPbuffer<kPlayerPbufferWidth, kPlayerPbufferHeight>()));
        iPhoneInput::SetTouchViewSize(kPlayerPbufferWidth, kPlayerPbufferHeight);
        SetApplicationFolder(kDocumentsFolder, m_Documents.Path());
    }

    void TearDown() override
    {
        WaitForScreenshotWriter();
        SetApplicationFolder(kDocumentsFolder, "");
    }

    // One frame with the touch's change; the engine's screenshot of the last frame drawn.
    void Frame(int touchPhase = -1, float x = 0, float y = 0) { PlayerFrameWithTouch(touchPhase, x, y); }
    PNGReadBack Screenshot(const char* name) { return PlayerScreenshot(name); }

    TempFolder m_Documents;
};
