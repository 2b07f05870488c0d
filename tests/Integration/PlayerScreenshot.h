#pragma once
// A player bundle's run for one screenshot, and the comparison of a screenshot with the frame a
// test works out pixel by pixel.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Runtime/Misc/PNGReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace player_process
{
    struct PlayerScreenshot
    {
        RunResult run;
        std::string path;   // where the player wrote it
        PNGReadBack shot;   // not ok when it could not be read
    };

    // Runs the bundle's player for three frames, headless, with its documents in home, and reads
    // back the screenshot of frame 2; fails with the player's output when the run fails or the
    // picture cannot be read.
    inline ::testing::AssertionResult TakePlayerScreenshot(const PlayerBundle& bundle, const TempFolder& home, PlayerScreenshot& result)
    {
        result.run = RunPlayer("-frames 3 -screenshot-frame 2", bundle.Player(), "XDG_DATA_HOME=" + home.Path());
        result.path = home / "mirel/Documents/frame2.png";
        if (result.run.exitCode != 0)
            return ::testing::AssertionFailure() << "the player ended with " << result.run.exitCode << ":\n" << result.run.output;
        result.shot = ReadPNGFile(result.path);
        if (!result.shot.ok || result.shot.width <= 0)
            return ::testing::AssertionFailure() << "no screenshot could be read from " << result.path << ":\n" << result.run.output;
        return ::testing::AssertionSuccess();
    }

    struct ScreenshotComparison
    {
        int compared = 0;
        int wrong = 0;
        std::string firstWrong; // the first differing pixel, its colour and the expected one
    };

    // Compares every pixel with expected(x, y, rgb), which gives the expected colour (0 to 255
    // per channel) of the pixel counted from the bottom left, or returns false to leave it out.
    // A channel may differ by tolerance.
    template<class Expected>
    ScreenshotComparison CompareScreenshot(const PNGReadBack& shot, int tolerance, Expected expected)
    {
        ScreenshotComparison result;
        for (int y = 0; y < shot.height; ++y)
        {
            for (int x = 0; x < shot.width; ++x)
            {
                float rgb[3];
                if (!expected(x, y, rgb))
                    continue;
                const uint8_t* actual = shot.PixelFromBottom(x, y);
                bool ok = true;
                for (int c = 0; c < 3; ++c)
                    ok = ok && std::abs(static_cast<int>(actual[c]) - static_cast<int>(std::lround(rgb[c]))) <= tolerance;
                ++result.compared;
                if (!ok && result.wrong++ == 0)
                    result.firstWrong = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is (" + std::to_string(actual[0]) + ", " +
                                        std::to_string(actual[1]) + ", " + std::to_string(actual[2]) + "), expected (" +
                                        std::to_string(std::lround(rgb[0])) + ", " + std::to_string(std::lround(rgb[1])) + ", " +
                                        std::to_string(std::lround(rgb[2])) + ")";
            }
        }
        return result;
    }
}
