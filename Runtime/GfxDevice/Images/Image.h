#pragma once
// Image buffers: ImageReference, a view of pixels in one texture format (owns nothing, copied by
// value), and Image, a view that owns its block. Conversions and scaled copies between views go
// to the pixel blitter (Platform/PixelBlitter). Rows are stored bottom row first. An image is used
// by one thread at a time.
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <cstddef>
#include <cstdint>

struct ColorRGBAf;

class ImageReference
{
public:
    ImageReference() = default;
    // As ImageRef::Init.
    ImageReference(int width, int height, int rowBytes, int format, void* data) { Init(width, height, rowBytes, format, data); }
    // Keeps data only when it is not null, both sides are positive and the format is blittable
    // (1-8, 13, 37); otherwise the view has no data and every operation on it does nothing.
    void Init(int width, int height, int rowBytes, int format, void* data);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    int GetFormat() const { return m_Format; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) const { return m_Data + static_cast<ptrdiff_t>(y) * m_RowBytes; }

    // ImageRef::BlitImage (destination this).
    bool BlitImage(const ImageReference& source, int mode) { return BlitImage(*this, source, mode); }
    static bool BlitImage(ImageReference& destination, const ImageReference& source, int mode);

protected:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

enum ImageBlitMode
{
    kImageBlitCopy = 0,     // convert, no scaling (the overlapping area)
    kImageBlitNearest = 1,  // nearest-neighbour scaling when the sizes differ
    kImageBlitBilinear = 2, // filtered scaling when the sizes differ
};

namespace ImageRef
{
    void Init(ImageReference& view, int format, int width, int height, int rowBytes, void* data);
    // x and y clamped into the source; the size shrinks to what lies inside (never below 0); no
    // data when the result is empty or the source has none.
    ImageReference ClipSubImage(const ImageReference& source, int x, int y, int width, int height);
    // Nothing when either side has no data. Conversion or scaling involving a float or
    // descriptor-less format logs "Float blitting is not supported in the standalone player" and
    // writes nothing. True when pixels were written.
    bool BlitImage(ImageReference& destination, const ImageReference& source, int mode);
}

// An ImageReference that owns its block: rowBytes x height bytes plus 16 spare, 16-byte aligned,
// on the texture label. Invalid sizes or non-blittable formats get no block.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Nothing when size and format are unchanged; otherwise a new block, the old pixels blitted
    // into it with mode, the old block freed.
    void Reformat(int width, int height, int format, int mode);

private:
    static uint8_t* Allocate(int width, int height, int format, int& outRowBytes);
};

// The image holds meaningful pixels in its first usedWidth columns of its first usedHeight rows:
// each of those rows repeats its last meaningful pixel to its end; every later row is a copy of
// row usedHeight - 1.
void PadImage(ImageReference& image, int usedWidth, int usedHeight);

// Wrap modes of the pixel calls: 0 repeat, 1 clamp.
// Four bytes red, green, blue, alpha of one pixel; white (logged) for formats it cannot read.
void GetImagePixel(const uint8_t* data, int width, int height, int format, int wrapMode, int x, int y, uint8_t outRGBA[4]);
void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color);
// blockWidth x blockHeight colours, row by row from row y. False (logged) on a bad rectangle or
// format.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, int colorCount,
                        const ColorRGBAf* colors);
// Fills every level after the first of a mip chain stored behind level 0 (filtered halving;
// volume slices averaged in pairs).
void CreateMipMap(uint8_t* data, int width, int height, int depth, int format);

// Formats the blitter converts between (an integer or alpha-only layout): 1-5, 7, 8, 13, 37.
bool IsConvertibleImageFormat(int format);

// Float 0..1 to a byte: below 0 gives 0, above 1 gives 255, else truncate(v * 255 + 0.5).
uint8_t FloatToByteColor(float value);
