// Texture2D::LoadImage: encoded image bytes (JPEG, PNG) into a texture, with a placeholder for
// bytes that are neither.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Graphics/ImageCodecs.h"

#include <cstring>

namespace
{
    // 8x8 RGB24, bottom row first: a red question mark on white.
    constexpr int kPlaceholderSize = 8;
    const char* const kPlaceholderRows[kPlaceholderSize] = {
        "WWWRRWWW",
        "WWWRRWWW",
        "WWWWWWWW",
        "WWWRRWWW",
        "WWWWRRWW",
        "WRRWWRRW",
        "WRRWWRRW",
        "WWRRRRWW",
    };

    void FillPlaceholder(uint8_t* pixels)
    {
        for (int y = 0; y < kPlaceholderSize; ++y)
            for (int x = 0; x < kPlaceholderSize; ++x)
            {
                uint8_t* pixel = pixels + (y * kPlaceholderSize + x) * 3;
                const bool red = kPlaceholderRows[y][x] == 'R';
                pixel[0] = 255;
                pixel[1] = pixel[2] = red ? 0 : 255;
            }
    }
}

bool Texture2D::LoadImage(const uint8_t* bytes, size_t size, bool compress, bool markNonReadable)
{
    // DXT compression is honoured only where the device takes DXT, which no OpenGL ES device
    // does: the decoded formats stand.
    (void)compress;
    if (!DecodeJPEG(*this, bytes, size) && !DecodePNG(*this, bytes, size))
    {
        if (InitTexture(kPlaceholderSize, kPlaceholderSize, kTexFormatRGB24, 0, 1) && m_ImageData != nullptr)
            FillPlaceholder(m_ImageData);
    }
    if (markNonReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    UpdateImageData();
    return true;
}
