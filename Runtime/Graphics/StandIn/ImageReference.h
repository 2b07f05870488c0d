#pragma once
// Stand-in for the image views and the pixel blitter of the textures area: a non-owning view of
// pixels (width, height, row bytes, texture format, data) and the conversion of pixels between
// the uncompressed texture formats. Plain per-pixel code; the textures area replaces this file
// with its own blitter.
//
// Texture formats known here (the engine's numbers): 1 Alpha8, 2 and 13 16-bit RGBA 4:4:4:4 (one
// 16-bit word, red in the top bits), 3 RGB24, 4 RGBA32, 5 ARGB32 (bytes A, R, G, B), 7 RGB565,
// 37 BGRA32.
#include "Runtime/Graphics/TextureFormat.h"

#include <cstddef>
#include <cstdint>

class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int format, void* data) { Init(width, height, rowBytes, format, data); }
    void Init(int width, int height, int rowBytes, int format, void* data);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    int GetFormat() const { return m_Format; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) const { return m_Data + static_cast<ptrdiff_t>(y) * m_RowBytes; }

    // Converts source's pixels into destination's format; the rectangle both have in common is
    // written (mode 0: no scaling). False, nothing written, for a format the blitter cannot read
    // or write.
    static bool BlitImage(ImageReference& destination, const ImageReference& source, int mode);

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    int m_Format = 0;
    uint8_t* m_Data = nullptr;
};

// Bytes of one pixel of the formats the blitter converts; 0 for every other format. The sizes of
// levels and rows are the texture formats' own (Runtime/Graphics/TextureFormat.h).
int GetBytesPerPixel(int format);
