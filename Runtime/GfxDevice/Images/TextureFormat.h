#pragma once
// Texture formats and their size rules: bytes per pixel, compressed block sizes, the size of one
// mip level and of a whole mip chain.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatRGB888 = 8,
    kTexFormatAlpha16 = 9,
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

int GetBytesFromTextureFormat(int format);
int GetRowBytes(int width, int format);
bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format);
// Bytes of one mip level.
int CalculateImageSize(int width, int height, int format);
// floor(log2(largest side)) + 1; sizes are positive.
int CalculateMipMapCount(int width, int height, int depth);
// Bytes of levels 0 .. level-1, each level halving the sides (at least 1).
int CalculateMipMapOffset(int width, int height, int format, int level);
// Bytes of the whole mip chain.
int CalculateImageMipMapSize(int width, int height, int format);
