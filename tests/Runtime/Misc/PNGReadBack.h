#pragma once
// Reads a PNG file back with libpng for the image and screenshot tests: its size, whether it
// has an alpha channel, and its pixels as RGBA rows from the top of the picture down.
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct PNGReadBack
{
    bool ok = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> rgba;   // top row first

    // Pixel (x, y) counted from the bottom left, as the device reads back.
    const uint8_t* PixelFromBottom(int x, int y) const
    {
        return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    }
};

inline PNGReadBack ReadPNGFile(const std::string& path)
{
    PNGReadBack result;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return result;
    result.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    result.ok = png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return result;
}

// Pixels of the block (x0, y0, width, height; counted from the top left, as the GUI places
// controls) that differ between two pictures of one size by more than the tolerance in a
// channel: what a change of a control redraws, and nothing else.
inline int CountChangedPixels(const PNGReadBack& a, const PNGReadBack& b, int x0, int y0, int width, int height, int tolerance = 3)
{
    int changed = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
        {
            const uint8_t* p = &a.rgba[(static_cast<size_t>(y) * a.width + x) * 4];
            const uint8_t* q = &b.rgba[(static_cast<size_t>(y) * b.width + x) * 4];
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > tolerance)
                {
                    ++changed;
                    break;
                }
        }
    return changed;
}
