// The pixel calls behind the script API (single pixels and blocks), edge padding and mip chains.
#include "Runtime/GfxDevice/Images/Image.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/Images/TextureDecompression.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Logged by SetImagePixel and SetImagePixelBlock when they refuse a format. BGRA32 and DXT
    // appear only in the message for reads, because both can be read here but not written.
    const char kWritableFormats[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
    const char kReadableFormats[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

    bool IsDXTFormat(int format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }

    // Repeat: negatives raised by whole multiples of the size, then modulo; clamp: into 0..size-1.
    int WrapCoordinate(int c, int size, int wrapMode)
    {
        // Coordinates already in range come back unchanged, whatever the wrap mode.
        if (c >= 0 && c < size)
            return c;
        // An empty side has no valid index, so 0 is returned before std::clamp could get an upper
        // bound below its lower one, or the division a zero divisor.
        if (size <= 0)
            return 0;
        // Only the value 1 clamps; every other wrapMode falls through to repeat.
        if (wrapMode == 1)
            return std::clamp(c, 0, size - 1);
        // Integer division truncates towards zero, so the extra 1 is what lifts c to zero or
        // above. With size 4, c = -5 gains (1 + 1) * 4 and becomes 3; c = -4 becomes 4, which the
        // modulo below brings back to 0.
        if (c < 0)
            c += (1 - c / size) * size;
        return c % size;
    }

    // Byte positions of red, green, blue, alpha in the 4-byte formats; -1 where absent.
    struct ByteOrder
    {
        int r, g, b, a;
        int bytes;
    };
    // Doubles as the test for formats that can be read byte by byte. For DXT and the remaining
    // formats it returns false and leaves out untouched, so callers must check the result before
    // using it. The bytes field is the step from one pixel to the next.
    bool GetByteOrder(int format, ByteOrder& out)
    {
        switch (format)
        {
        case kTexFormatAlpha8: out = {-1, -1, -1, 0, 1}; return true;
        case kTexFormatRGB24: out = {0, 1, 2, -1, 3}; return true;
        case kTexFormatRGBA32: out = {0, 1, 2, 3, 4}; return true;
        case kTexFormatARGB32: out = {1, 2, 3, 0, 4}; return true;
        case kTexFormatBGRA32: out = {2, 1, 0, 3, 4}; return true;
        default: return false;
        }
    }
    // An absent channel reads as full: RGB24 comes out opaque, and Alpha8 comes out white with its
    // byte as alpha.
    inline uint8_t ByteAt(const uint8_t* p, int index) { return index >= 0 ? p[index] : 255; }

    // Decodes the 4x4 DXT blocks covering [x, x + w) x [y, y + h) into area (RGBA32, areaWidth
    // wide, starting at block column x / 4 and block row y / 4).
    void DecodeDXTArea(const uint8_t* data, int width, int format, int x, int y, int w, int h, uint8_t* area, int areaWidth)
    {
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        const int blocksPerRow = (width + 3) / 4; // as the level is stored (a partial block counts)
        uint8_t texels[64];
        // The last block index is inclusive: x = 3 with w = 2 touches blocks 0 and 1. Nothing is
        // bounds-checked here, so the caller must pass a rectangle inside the level, w and h of at
        // least 1, and an area large enough for whole blocks.
        for (int by = y / 4; by <= (y + h - 1) / 4; ++by)
            for (int bx = x / 4; bx <= (x + w - 1) / 4; ++bx)
            {
                DecompressDXTBlock(format, data + (static_cast<size_t>(by) * blocksPerRow + bx) * blockBytes, texels);
                // Four texels (16 bytes) at a time, because consecutive rows of one block lie
                // areaWidth texels apart in area.
                for (int row = 0; row < 4; ++row)
                    std::memcpy(area + ((static_cast<size_t>(by - y / 4) * 4 + row) * areaWidth + (bx - x / 4) * 4) * 4, texels + row * 16, 16);
            }
    }

    void WritePixelBytes(uint8_t* p, const ByteOrder& order, const ColorRGBAf& color)
    {
        // GetByteOrder makes red, green and blue either all present or all absent, so testing red
        // covers the three. Alpha8 therefore keeps only the alpha of the colour, and RGB24 drops
        // it.
        if (order.r >= 0)
        {
            p[order.r] = FloatToByteColor(color.r);
            p[order.g] = FloatToByteColor(color.g);
            p[order.b] = FloatToByteColor(color.b);
        }
        if (order.a >= 0)
            p[order.a] = FloatToByteColor(color.a);
    }

    // Narrower than GetByteOrder: BGRA32 has a byte order for reading, but both setters refuse to
    // write it because of this test.
    bool IsWritableFormat(int format)
    {
        return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 || format == kTexFormatARGB32;
    }
}

// Maps 0..1 to 0..255. Values outside are cut to the ends first, since converting a float that int
// cannot hold is undefined.
uint8_t FloatToByteColor(float value)
{
    // Written as a negation so that NaN, for which the comparison is false, also gives 0.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    // Adding a half before truncating rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(static_cast<int>(value * 255.0f + 0.5f));
}

// Works in two passes whose order matters: first each used row repeats its last used pixel up to
// the full width, then the last used row is copied whole into the remaining rows. Pixels inside
// the used area are not changed.
void PadImage(ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* data = image.GetImageData();
    const int width = image.GetWidth(), height = image.GetHeight();
    // A used size beyond the image is cut to it, which leaves nothing to pad on that side.
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    if (data == nullptr || usedWidth <= 0 || usedHeight <= 0)
        return;
    // This is 0 for compressed formats; the copies below then have length zero and the image stays
    // as it is.
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + static_cast<ptrdiff_t>(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + static_cast<ptrdiff_t>(x) * bpp, last, static_cast<size_t>(bpp));
    }
    // Rows above: copies of the last meaningful row, already padded to the full width.
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    for (int y = usedHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), image.GetRowPtr(usedHeight - 1), rowBytes);
}

// Any x and y are accepted, since both are wrapped into the image. Rows are taken to be tightly
// packed, GetRowBytes apart, with no separate stride.
void GetImagePixel(const uint8_t* data, int width, int height, int format, int wrapMode, int x, int y, uint8_t out[4])
{
    // Set before any check, so null data, an empty size or an unreadable format yields opaque
    // white instead of leaving out unset.
    out[0] = out[1] = out[2] = out[3] = 255;
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    x = WrapCoordinate(x, width, wrapMode);
    y = WrapCoordinate(y, height, wrapMode);
    ByteOrder order;
    if (GetByteOrder(format, order))
    {
        const uint8_t* p = data + static_cast<size_t>(y) * GetRowBytes(width, format) + static_cast<size_t>(x) * order.bytes;
        out[0] = ByteAt(p, order.r);
        out[1] = ByteAt(p, order.g);
        out[2] = ByteAt(p, order.b);
        out[3] = ByteAt(p, order.a);
        return;
    }
    if (IsDXTFormat(format))
    {
        const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        // Whole blocks are stored row by row. With width 10 there are 3 per row, so pixel (5, 6)
        // is in block 1 * 3 + 1 = 4, at texel 2 * 4 + 1 = 9 within it.
        const uint8_t* block = data + (static_cast<size_t>(y / 4) * ((width + 3) / 4) + x / 4) * blockBytes;
        uint8_t texels[64];
        // Sixteen texels are decoded to fetch one. For areas, GetImagePixelBlock is cheaper
        // because it decodes each covered block once.
        DecompressDXTBlock(format, block, texels);
        std::memcpy(out, texels + ((y & 3) * 4 + (x & 3)) * 4, 4);
        return;
    }
    ErrorString(kReadableFormats);
}

void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color)
{
    // An image without data is ignored silently, before the format is looked at.
    if (image.GetImageData() == nullptr)
        return;
    ByteOrder order;
    // The second call also fills order, which the write below depends on; it runs only once the
    // format is known to be writable.
    if (!IsWritableFormat(image.GetFormat()) || !GetByteOrder(image.GetFormat(), order))
    {
        ErrorString(kWritableFormats);
        return;
    }
    x = WrapCoordinate(x, image.GetWidth(), wrapMode);
    y = WrapCoordinate(y, image.GetHeight(), wrapMode);
    WritePixelBytes(image.GetRowPtr(y) + static_cast<ptrdiff_t>(x) * order.bytes, order, color);
}

// Fills colors with blockWidth * blockHeight entries, row after row without gaps, so the caller
// must provide that many. Unlike GetImagePixel it does not wrap: a rectangle reaching outside the
// image is refused.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Each failing check replaces the message; the last one is logged.
    std::string outOfBounds;
    if (x < 0)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    // Summed in 64 bits, because x + blockWidth could overflow int and then pass the check.
    if (int64_t(x) + blockWidth > width)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!outOfBounds.empty())
    {
        ErrorString(outOfBounds);
        return false;
    }
    if (data == nullptr)
        return false;
    const float kToFloat = 1.0f / 255.0f;
    if (IsDXTFormat(format))
    {
        // The covered span rounded out to whole blocks; small areas stay on the stack.
        const int areaWidth = ((x + blockWidth + 3) / 4 - x / 4) * 4, areaHeight = ((y + blockHeight + 3) / 4 - y / 4) * 4;
        // Four bytes per texel over whole blocks. For x = 3 and blockWidth = 6, pixels 3 to 8
        // touch blocks 0 to 2, so areaWidth is (12 / 4 - 0) * 4 = 12.
        const size_t areaBytes = static_cast<size_t>(areaWidth) * areaHeight * 4;
        // Room for 31 decoded blocks of 64 bytes. A 16x16 area (1024 bytes) fits; a 24x24 one
        // (2304 bytes) is allocated.
        uint8_t onStack[1984];
        uint8_t* area = areaBytes < 1985 ? onStack : static_cast<uint8_t*>(MIREL_MALLOC(kMemTexture, areaBytes));
        if (area == nullptr)
            return false;
        DecodeDXTArea(data, width, format, x, y, blockWidth, blockHeight, area, areaWidth);
        // The area starts on a block boundary, not at x and y. For x = 5 it begins at pixel 4, so
        // the wanted pixels start at offset 1.
        const int offsetX = x & 3, offsetY = y & 3;
        for (int row = 0; row < blockHeight; ++row)
        {
            const uint8_t* p = area + (static_cast<size_t>(row + offsetY) * areaWidth + offsetX) * 4;
            ColorRGBAf* out = colors + static_cast<size_t>(row) * blockWidth;
            for (int i = 0; i < blockWidth; ++i, p += 4)
                out[i] = ColorRGBAf(p[0] * kToFloat, p[1] * kToFloat, p[2] * kToFloat, p[3] * kToFloat);
        }
        // Only an allocated area may be freed; the stack buffer must not reach MIREL_FREE.
        if (area != onStack)
            MIREL_FREE(kMemTexture, area);
        return true;
    }
    ByteOrder order;
    if (!GetByteOrder(format, order))
    {
        ErrorString(kReadableFormats);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(GetRowBytes(width, format));
    for (int row = 0; row < blockHeight; ++row)
    {
        const uint8_t* p = data + static_cast<size_t>(y + row) * rowBytes + static_cast<size_t>(x) * order.bytes;
        ColorRGBAf* out = colors + static_cast<size_t>(row) * blockWidth;
        for (int i = 0; i < blockWidth; ++i, p += order.bytes)
            out[i] = ColorRGBAf(ByteAt(p, order.r) * kToFloat, ByteAt(p, order.g) * kToFloat, ByteAt(p, order.b) * kToFloat,
                                ByteAt(p, order.a) * kToFloat);
    }
    return true;
}

// Every check comes before the first write, so a false result leaves the pixels as they were.
// Colours are read row by row, blockWidth to a row.
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, int colorCount,
                        const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kWritableFormats);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits so that large sides cannot overflow. A longer array is
    // accepted and its surplus ignored.
    if (int64_t(blockWidth) * blockHeight > colorCount)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    ByteOrder order;
    // Catches what the compressed test above lets through, such as BGRA32 and the 16-bit formats.
    if (!IsWritableFormat(format) || !GetByteOrder(format, order))
    {
        ErrorString(kWritableFormats);
        return false;
    }
    if (data == nullptr)
        return false;
    const size_t rowBytes = static_cast<size_t>(GetRowBytes(width, format));
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = data + static_cast<size_t>(y + row) * rowBytes + static_cast<size_t>(x) * order.bytes;
        const ColorRGBAf* in = colors + static_cast<size_t>(row) * blockWidth;
        for (int i = 0; i < blockWidth; ++i, p += order.bytes)
            WritePixelBytes(p, order, in[i]);
    }
    return true;
}

// Builds the chain in place: each level is written directly behind the one it is made from, so
// data must have room for all levels down to 1x1x1, not just the first. Each step halves the
// previous level, not the original image.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int format)
{
    if (data == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    // The count includes the level already present, hence one step fewer.
    const int steps = CalculateMipMapCount(width, height, depth) - 1;
    uint8_t* scratch = nullptr;
    // Only volumes need it, to hold the second slice of a pair. It is sized for the first step's
    // result, the largest, and reused by the smaller ones.
    if (depth >= 2 && steps > 0)
        scratch = static_cast<uint8_t*>(MIREL_MALLOC(kMemTexture, static_cast<size_t>(std::max(width / 2, 1)) * std::max(height / 2, 1) * bpp + bpp));
    for (int step = 0; step < steps; ++step)
    {
        const int nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1), nextDepth = std::max(depth / 2, 1);
        const size_t sliceBytes = static_cast<size_t>(width) * height * bpp, nextSliceBytes = static_cast<size_t>(nextWidth) * nextHeight * bpp;
        // For an 8x4 RGBA32 image the second level starts at byte 128 and the third at 128 + 32 =
        // 160.
        uint8_t* next = data + sliceBytes * depth;
        // Taken by flat images, and by volumes whose depth has reached 1 while width or height
        // still has levels to go.
        if (depth < 2)
        {
            ImageReference from(width, height, GetRowBytes(width, format), format, data);
            ImageReference to(nextWidth, nextHeight, GetRowBytes(nextWidth, format), format, next);
            ImageRef::BlitImage(to, from, kImageBlitBilinear);
        }
        else if (scratch != nullptr)
        {
            // Slices 2k and 2k + 1 are each shrunk, one into the destination and one into scratch,
            // and then averaged into slice k.
            for (int k = 0; k < depth / 2; ++k)
            {
                ImageReference first(width, height, GetRowBytes(width, format), format, data + sliceBytes * (2 * k));
                ImageReference second(width, height, GetRowBytes(width, format), format, data + sliceBytes * (2 * k + 1));
                ImageReference to(nextWidth, nextHeight, GetRowBytes(nextWidth, format), format, next + nextSliceBytes * k);
                ImageReference half(nextWidth, nextHeight, GetRowBytes(nextWidth, format), format, scratch);
                if (!ImageRef::BlitImage(to, first, kImageBlitBilinear) || !ImageRef::BlitImage(half, second, kImageBlitBilinear))
                    continue;
                uint8_t* slice = next + nextSliceBytes * k;
                // The sum is computed as int, so it cannot overflow a byte; the shift rounds down,
                // so 255 and 254 give 254.
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    slice[i] = static_cast<uint8_t>((slice[i] + scratch[i]) >> 1);
            }
        }
        // The level just written becomes the source of the next step, so pointer and sizes must
        // move together.
        data = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    if (scratch != nullptr)
        MIREL_FREE(kMemTexture, scratch);
}
