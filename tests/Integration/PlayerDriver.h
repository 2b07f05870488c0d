#pragma once
// Driving the real player the way a person does, for the tests of screens and areas: a run of a
// bundle with an input script (timed touches, keys and text; Runtime/Input/InputScript.h) and
// the player's own options (a fixed step, a frame limit), then what it showed and said: the
// screenshots it wrote (by frame), its log (kept apart from its console with -log-file) and
// its exit status; and the comparison of a screenshot region with expected pixels.
#include "tests/Integration/PlayerScreenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace player_process
{
    struct DrivenRun
    {
        RunResult run;                       // console output and exit status
        std::string log;                     // the engine's log
        std::map<int, std::string> shots;    // frame -> the screenshot file the player wrote

        // The screenshot of frame, read back (not ok when there is none).
        PNGReadBack Shot(int frame) const
        {
            const std::map<int, std::string>::const_iterator shot = shots.find(frame);
            return shot != shots.end() ? ReadPNGFile(shot->second) : PNGReadBack();
        }

        // The log's lines that contain marker, in order, each cut at marker's start and at the
        // log's "(Filename: ..." suffix.
        std::vector<std::string> Lines(const std::string& marker) const
        {
            std::vector<std::string> lines;
            std::istringstream text(log);
            std::string line;
            while (std::getline(text, line))
            {
                const size_t at = line.find(marker);
                if (at == std::string::npos)
                    continue;
                std::string found = line.substr(at);
                const size_t suffix = found.find(" (Filename: ");
                lines.push_back(suffix == std::string::npos ? found : found.substr(0, suffix));
            }
            return lines;
        }
    };

    // Runs the bundle's player headless with inputScript (the script's text; "" for none) and
    // options (e.g. "-frames 60 -fixed-step 0.0166667 -screenshot-frame 10"), its documents and
    // files in home, environment before the command as RunPlayer takes it. The script goes to
    // home/<name>.txt and the log to home/<name>.log, so that runs in one home stay apart.
    inline DrivenRun DrivePlayer(const PlayerBundle& bundle, const TempFolder& home, const std::string& name, const std::string& inputScript,
                                 const std::string& options, const std::string& environment = "")
    {
        DrivenRun result;
        std::string arguments = options + " -log-file '" + (home / (name + ".log")) + "'";
        if (!inputScript.empty())
        {
            std::ofstream(home / (name + ".txt")) << inputScript;
            arguments += " -input-script '" + (home / (name + ".txt")) + "'";
        }
        result.run = RunPlayer(arguments, bundle.Player(), "XDG_DATA_HOME=" + home.Path() + " " + environment);
        result.log = ReadAll(home / (name + ".log"));
        std::istringstream output(result.run.output);
        std::string line;
        while (std::getline(output, line))
        {
            int frame = 0;
            char path[4096] = {};
            if (std::sscanf(line.c_str(), "Screenshot of frame %d: %4095[^\n]", &frame, path) == 2)
                result.shots[frame] = path;
        }
        return result;
    }

    // A rectangle of window pixels, origin top left (as the input script and the GUI place them).
    struct WindowRect
    {
        int x, y, width, height;
    };

    // Compares every pixel of the rectangle (top-left origin) with the colour rgb (0 to 255), a
    // channel allowed to differ by tolerance.
    inline ScreenshotComparison CompareRegion(const PNGReadBack& shot, const WindowRect& rect, const int rgb[3], int tolerance)
    {
        ScreenshotComparison result;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
        {
            for (int x = rect.x; x < rect.x + rect.width; ++x)
            {
                if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
                    continue;
                const uint8_t* actual = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
                bool same = true;
                for (int c = 0; c < 3; ++c)
                    same = same && std::abs(static_cast<int>(actual[c]) - rgb[c]) <= tolerance;
                ++result.compared;
                if (!same && result.wrong++ == 0)
                    result.firstWrong = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") from the top left is (" +
                                        std::to_string(actual[0]) + ", " + std::to_string(actual[1]) + ", " + std::to_string(actual[2]) +
                                        "), expected (" + std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " +
                                        std::to_string(rgb[2]) + ")";
            }
        }
        return result;
    }

    // Whether text holds each of lines, in this order (anything between them).
    inline ::testing::AssertionResult TextHoldsInOrder(const std::string& text, const std::vector<std::string>& lines)
    {
        size_t at = 0;
        for (const std::string& line : lines)
        {
            const size_t found = text.find(line, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "'" << line << "' is missing or out of order in:\n" << text;
            at = found + line.size();
        }
        return ::testing::AssertionSuccess();
    }
}
