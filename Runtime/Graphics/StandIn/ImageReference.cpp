/*
 * Moves pixels between two views of memory the caller owns, changing the pixel format on the way.
 * BlitImage walks the rows both images share and either copies a row as bytes, when the formats
 * match, or passes pixels one at a time through a common 8-bit RGBA form, so a format needs one
 * read case and one write case instead of a converter per pair. GetBytesPerPixel decides
 * beforehand which formats are accepted, so its list must stay in step with the cases of ReadPixel
 * and WritePixel.
 */
#include "Runtime/Graphics/StandIn/ImageReference.h"

#include <algorithm>
#include <cstring>

namespace
{
struct PixelRGBA
{
    uint8_t r, g, b, a;
};

// Rounds to nearest by adding half the divisor: a 4-bit 8 gives (2040 + 7) / 15 = 136. The value
// must already be masked to its bits.
uint8_t Expand(unsigned value, int bits)
{
    const unsigned maximum = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
}

// Inverse of Expand, also rounding to nearest, so an expanded field comes back unchanged: 136 at 4
// bits gives (2040 + 127) / 255 = 8.
unsigned Reduce(uint8_t value, int bits)
{
    const unsigned maximum = (1u << bits) - 1;
    return (value * maximum + 127) / 255;
}

uint16_t Read16(const uint8_t* p)
{
    // memcpy allows an address that is not aligned for 16 bits; the word is taken in the machine's
    // byte order.
    uint16_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

void Write16(uint8_t* p, uint16_t value)
{
    std::memcpy(p, &value, sizeof(value));
}

// Channels the format lacks get defaults: Alpha8 reads as white, and formats without alpha read as
// opaque.
bool ReadPixel(int format, const uint8_t* p, PixelRGBA& out)
{
    switch (format)
    {
    case kTexFormatAlpha8: out = {255, 255, 255, p[0]}; return true;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Read16(p);
        out = {Expand(v >> 12, 4), Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4)};
        return true;
    }
    case kTexFormatRGB24: out = {p[0], p[1], p[2], 255}; return true;
    case kTexFormatRGBA32: out = {p[0], p[1], p[2], p[3]}; return true;
    case kTexFormatARGB32: out = {p[1], p[2], p[3], p[0]}; return true;
    case kTexFormatRGB565:
    {
        const uint16_t v = Read16(p);
        out = {Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5), 255};
        return true;
    }
    case kTexFormatBGRA32: out = {p[2], p[1], p[0], p[3]}; return true;
    default: return false;
    }
}

void WritePixel(int format, uint8_t* p, const PixelRGBA& c)
{
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = c.a; break;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        Write16(p, static_cast<uint16_t>(Reduce(c.r, 4) << 12 | Reduce(c.g, 4) << 8 | Reduce(c.b, 4) << 4 | Reduce(c.a, 4)));
        break;
    case kTexFormatRGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
    case kTexFormatRGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
    case kTexFormatARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
    case kTexFormatRGB565: Write16(p, static_cast<uint16_t>(Reduce(c.r, 5) << 11 | Reduce(c.g, 6) << 5 | Reduce(c.b, 5))); break;
    case kTexFormatBGRA32: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; break;
    default: break;
    }
}
} // namespace

void ImageReference::Init(int width, int height, int rowBytes, int format, void* data)
{
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Format = format;
    // The pointer is kept without copying, so the pixels must outlive the view.
    m_Data = static_cast<uint8_t*>(data);
}

bool ImageReference::BlitImage(ImageReference& destination, const ImageReference& source, int)
{
    const int sourceBytes = GetBytesPerPixel(source.m_Format);
    const int destinationBytes = GetBytesPerPixel(destination.m_Format);
    if (sourceBytes == 0 || destinationBytes == 0 || source.m_Data == nullptr || destination.m_Data == nullptr)
        return false;
    const int width = std::min(source.m_Width, destination.m_Width);
    const int height = std::min(source.m_Height, destination.m_Height);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source.GetRowPtr(y);
        uint8_t* out = destination.GetRowPtr(y);
        if (source.m_Format == destination.m_Format)
        {
            // Row padding is left alone, and memmove allows the two rows to overlap.
            std::memmove(out, in, static_cast<size_t>(width) * sourceBytes);
            continue;
        }
        for (int x = 0; x < width; ++x)
        {
            PixelRGBA pixel = {0, 0, 0, 0};
            ReadPixel(source.m_Format, in + x * sourceBytes, pixel);
            WritePixel(destination.m_Format, out + x * destinationBytes, pixel);
        }
    }
    return true;
}

int GetBytesPerPixel(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    case kTexFormatRGB565: return 2;
    case kTexFormatRGB24: return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32: return 4;
    default: return 0;
    }
}

