#pragma once
// Pictures the player runs hand the game (through the peer's image records) and the pixels they
// read back from its screenshots.
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/EncodedImages.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace player_process
{
    // A PNG of width x height pixels, all of the colour (0xRRGGBB).
    inline std::vector<uint8_t> SolidPicture(int width, int height, uint32_t rgb)
    {
        EncodedImages::PNGDescription png;
        png.width = width;
        png.height = height;
        png.colorType = 2;
        for (int i = 0; i < png.width * png.height; ++i)
        {
            png.rows.push_back(static_cast<uint8_t>(rgb >> 16));
            png.rows.push_back(static_cast<uint8_t>(rgb >> 8));
            png.rows.push_back(static_cast<uint8_t>(rgb));
        }
        return EncodedImages::WritePNG(png);
    }

    // Whether the shot's pixel at (x, y), counted from the top, is the colour (0xRRGGBB) within
    // the tolerance per channel; found says what is there ("outside the frame" off the shot).
    inline bool ShotPixelNear(const PNGReadBack& shot, int x, int y, uint32_t rgb, std::string& found, int tolerance = 4)
    {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        {
            found = "outside the frame";
            return false;
        }
        const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
        found = std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
        const int want[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - want[c]) > tolerance)
                return false;
        return true;
    }

    // How many pixels of the rectangle (x, y, w, h; y from the top) the test takes (a pointer to
    // the pixel's red, green and blue); -1 for a rectangle not wholly on the shot.
    template <typename Test>
    int CountShotPixels(const PNGReadBack& shot, int x, int y, int w, int h, Test test)
    {
        if (x < 0 || y < 0 || x + w > shot.width || y + h > shot.height)
            return -1;
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                n += test(shot.PixelFromBottom(i, shot.height - 1 - j)) ? 1 : 0;
        return n;
    }
}
