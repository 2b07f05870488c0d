#pragma once
// Stand-in for the image buffer of the textures area and its PNG writer: an owned block of
// 8-bit pixels in RGBA32 or RGB24, the in-place conversion between those two formats at the same
// size, and PNG encoding through libpng. Scaling, the other texture formats and reading images
// come with that area, which replaces this file. An image is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Graphics/TextureFormat.h"

// kTexFormatRGB24 or kTexFormatRGBA32.
typedef TextureFormat ImageFormat;

class Image
{
public:
    // An empty image (no pixels) until Create succeeds.
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Allocates width x height pixels of the format (kMemTexture), zeroed. False (the image stays
    // empty) for a size that is not positive, that overflows, or that cannot be allocated.
    bool Create(int width, int height, ImageFormat format);

    // Converts the pixels in place to another size and format. Only a change of format at the
    // same size is supported here (RGBA32 drops alpha; RGB24 gets opaque alpha); anything else,
    // or an empty image, gives false and leaves the image unchanged.
    bool Reformat(int width, int height, ImageFormat format, int flags);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    ImageFormat GetFormat() const { return m_Format; }
    int GetBytesPerPixel() const { return m_Format == kTexFormatRGBA32 ? 4 : 3; }
    size_t GetRowBytes() const { return static_cast<size_t>(m_Width) * GetBytesPerPixel(); }
    // Rows from the bottom of the picture up (row 0 is the bottom row, as the device reads back).
    uint8_t* GetImageData() { return m_Data; }
    const uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) { return m_Data + static_cast<size_t>(y) * GetRowBytes(); }
    const uint8_t* GetRowPtr(int y) const { return m_Data + static_cast<size_t>(y) * GetRowBytes(); }

private:
    void Free();

    uint8_t* m_Data = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    ImageFormat m_Format = kTexFormatRGBA32;
};

// Encodes the image as PNG (8 bits per channel; colour type RGB for RGB24, RGBA otherwise; the
// image's last row first, so that the file shows the picture upright) in memory and writes it to
// path. False when the image is empty or encoding or writing fails.
bool WriteImageAsPNG(const Image& image, const std::string& path);
