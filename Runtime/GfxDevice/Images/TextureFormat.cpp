/*
 * Answers size questions about texture formats: bytes per pixel and row, bytes per level, and
 * where each level starts in a mip chain. Uncompressed sizes come from the table, while block
 * formats hold 0 there and are computed case by case in CalculateImageSize. Offsets and chain
 * sizes are sums of those level sizes.
 */
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <algorithm>

namespace
{
    // Bytes per pixel by format, from format 0; compressed formats and everything from 14 on hold 0.
    const int kBytesPerPixel[] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2};

    // A partial block counts as a whole one: 5 pixels need 2 blocks.
    int Blocks(int size) { return (size + 3) / 4; }
}

int GetBytesFromTextureFormat(int format)
{
    // Tested first because the table does not reach this format.
    if (format == kTexFormatBGRA32)
        return 4;
    if (format < 0 || format >= int(sizeof(kBytesPerPixel) / sizeof(kBytesPerPixel[0])))
        return 0;
    return kBytesPerPixel[format];
}

int GetRowBytes(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 13) || (format >= 30 && format <= 40);
}

bool IsCompressedTextureFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 40 && format != kTexFormatBGRA32);
}

int CalculateImageSize(int width, int height, int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return Blocks(width) * Blocks(height) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return Blocks(width) * Blocks(height) * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // The minimum of 16x8 is the 2x2 grid of 8x4 blocks that DecompressPVRTC reads: 32 bytes.
        return (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8;
    case kTexFormatETC_RGB4:
        return (std::max(width, 4) * std::max(height, 4) * 4 + 7) / 8;
    case 38:
    case 39:
    case 40:
        return 0;
    default:
        return height * GetRowBytes(width, format);
    }
}

int CalculateMipMapCount(int width, int height, int depth)
{
    // The longest side decides: 8 gives 4 levels (8, 4, 2, 1), and 5 gives 3 (5, 2, 1).
    int largest = std::max(width, std::max(height, depth));
    int count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

int CalculateMipMapOffset(int width, int height, int format, int level)
{
    if (width == 0 || height == 0 || level <= 0)
        return 0;
    int offset = 0;
    for (int i = 0; i < level; ++i)
    {
        // For 4x4 RGBA32, level 2 starts at 64 + 16 = 80.
        offset += CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return offset;
}

int CalculateImageMipMapSize(int width, int height, int format)
{
    // Passing the level count as the level gives the offset just past the last one, which is the
    // total size.
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount(width, height, 1));
}
