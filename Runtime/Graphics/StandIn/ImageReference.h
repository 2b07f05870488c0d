#pragma once
// Stand-in for the image views and the pixel blitter of the textures area: a non-owning view of
// pixels (width, height, row bytes, texture format, data), the byte sizes of texture levels and
// the conversion of pixels between the uncompressed texture formats. Plain per-pixel code; the
// textures area replaces this file with its own blitter.
//
// Texture formats known here (the engine's numbers): 1 Alpha8, 2 and 13 16-bit RGBA 4:4:4:4 (one
// 16-bit word, red in the top bits), 3 RGB24, 4 RGBA32, 5 ARGB32 (bytes A, R, G, B), 7 RGB565,
// 37 BGRA32; compressed sizes for 10 to 12 (DXT), 30 to 33 (PVRTC), 34 (ETC1), 35, 36 (ATC).
#include <cstddef>
#include <cstdint>

enum
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24Raw = 3,
    kTexFormatRGBA32Raw = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGB565 = 7,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatBGRA32 = 37,
};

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

bool IsCompressedTextureFormat(int format);
// Bytes of one pixel of an uncompressed format; 0 for compressed and unknown formats.
int GetBytesPerPixel(int format);
// Bytes per row of an uncompressed format (0 otherwise).
int GetRowBytes(int width, int format);
// Bytes of one level: rows for uncompressed formats, blocks for compressed ones; 0 for unknown
// formats or sizes that are not positive.
size_t CalculateImageSize(int width, int height, int format);
