#pragma once
// One frame of a scene on both graphics devices: the player's screenshot of a scene's Data
// folder, taken once per test process for each player and Data folder (the tests that check a
// scene's frame against the one worked out from it and the tests that compare the OpenGL ES 2.0
// frame with the ES 1.1 one share the run), and the comparison of the two devices' frames within
// a tolerance, with masked pixels left out. A comparison that finds differences writes both
// frames and their difference image into the current folder (beside the test's output) and
// names them.
#include "tests/Integration/PlayerScreenshot.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace player_process
{
    // A scene's run: the Data folder written with the builder's options, the player run headless
    // with a fixed step for three frames, the screenshot of frame 2.
    struct SceneFrame
    {
        std::string failure;   // empty when the frame was taken
        RunResult run;
        std::string path;      // the screenshot the player wrote (kept until the process ends)
        PNGReadBack shot;
    };

    // player: the executable (MIREL_PLAYER_PATH, or the scripted player with testScript as its
    // MIREL_TEST_SCRIPT text). Taken on the first call for these arguments; later calls answer
    // the same frame.
    inline const SceneFrame& SceneScreenshot(const std::string& player, const std::string& builderOptions, const std::string& testScript = "")
    {
        struct Taken
        {
            PlayerBundle bundle;
            TempFolder home;
            SceneFrame frame;
        };
        static std::map<std::string, std::unique_ptr<Taken>> s_Taken;
        std::unique_ptr<Taken>& slot = s_Taken[player + "\n" + builderOptions + "\n" + testScript];
        if (slot != nullptr)
            return slot->frame;
        slot = std::make_unique<Taken>();
        SceneFrame& frame = slot->frame;
        if (!slot->bundle.Make(player, builderOptions))
        {
            frame.failure = "the data builder could not write the Data folder for '" + builderOptions + "'";
            return frame;
        }
        std::string environment = "XDG_DATA_HOME=" + slot->home.Path();
        if (!testScript.empty())
        {
            std::ofstream(slot->home / "script.txt") << testScript;
            environment += " MIREL_TEST_SCRIPT=" + (slot->home / "script.txt");
        }
        frame.run = RunPlayer("-fixed-step 0.0166667 -frames 3 -screenshot-frame 2", slot->bundle.Player(), environment);
        frame.path = slot->home / "mirel/Documents/frame2.png";
        if (frame.run.exitCode != 0)
            frame.failure = "the player ended with " + std::to_string(frame.run.exitCode) + ":\n" + frame.run.output;
        else if (!(frame.shot = ReadPNGFile(frame.path)).ok || frame.shot.width <= 0)
            frame.failure = "no screenshot could be read from " + frame.path + ":\n" + frame.run.output;
        return frame;
    }

    inline ::testing::AssertionResult SceneFrameTaken(const SceneFrame& frame)
    {
        if (frame.failure.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << frame.failure;
    }

    inline bool WriteRGBAPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = PNG_FORMAT_RGBA;
        const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
        png_image_free(&image);
        return written;
    }

    struct DeviceFrameComparison
    {
        int compared = 0;
        int masked = 0;
        int wrong = 0;
        std::string firstWrong;   // the first differing pixel and both colours
        std::string written;      // the files written when frames differ, or why none were
    };

    // Compares the two frames pixel by pixel, a channel allowed to differ by tolerance; masked(x,
    // y), pixels from the bottom left, leaves a pixel out. Frames of different sizes differ
    // everywhere. When any pixel differs, writes name_gles20.png, name_gles11.png and
    // name_difference.png into the current folder: in the difference, masked pixels are dark
    // blue, pixels beyond the tolerance red, the others grey by their largest channel
    // difference (times 16, so that what the tolerance allowed still shows).
    template<class Mask>
    DeviceFrameComparison CompareDeviceFrames(const std::string& name, const PNGReadBack& gles20, const PNGReadBack& gles11, int tolerance,
                                              Mask masked)
    {
        DeviceFrameComparison result;
        const bool sameSize = gles20.width == gles11.width && gles20.height == gles11.height;
        const int width = gles20.width, height = gles20.height;
        std::vector<uint8_t> difference(static_cast<size_t>(width) * height * 4, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* out = &difference[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                if (sameSize && masked(x, y))
                {
                    ++result.masked;
                    out[0] = 0, out[1] = 0, out[2] = 80;
                    continue;
                }
                ++result.compared;
                const uint8_t* a = gles20.PixelFromBottom(x, y);
                const uint8_t* b = sameSize ? gles11.PixelFromBottom(x, y) : a;
                int largest = 0;
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])));
                if (sameSize && largest <= tolerance)
                {
                    out[0] = out[1] = out[2] = static_cast<uint8_t>(std::min(255, largest * 16));
                    continue;
                }
                out[0] = 255, out[1] = 0, out[2] = 0;
                if (result.wrong++ == 0)
                    result.firstWrong = sameSize ? "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") from the bottom left is (" +
                                                       std::to_string(a[0]) + ", " + std::to_string(a[1]) + ", " + std::to_string(a[2]) +
                                                       ") on OpenGL ES 2.0 and (" + std::to_string(b[0]) + ", " + std::to_string(b[1]) +
                                                       ", " + std::to_string(b[2]) + ") on OpenGL ES 1.1"
                                                 : "the frames are " + std::to_string(width) + " x " + std::to_string(height) + " and " +
                                                       std::to_string(gles11.width) + " x " + std::to_string(gles11.height);
            }
        if (result.wrong == 0)
            return result;
        const std::string current = fs::current_path().string() + "/";
        const std::string files[3] = { current + name + "_gles20.png", current + name + "_gles11.png", current + name + "_difference.png" };
        const bool written = WriteRGBAPNG(files[0], gles20.width, gles20.height, gles20.rgba) &&
                             WriteRGBAPNG(files[1], gles11.width, gles11.height, gles11.rgba) &&
                             WriteRGBAPNG(files[2], width, height, difference);
        result.written = written ? "written: " + files[0] + ", " + files[1] + ", " + files[2] : "the frames could not be written to " + current;
        return result;
    }
}
