// Texture format size rules.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <gtest/gtest.h>

namespace
{
// Block formats round each side up to whole blocks before counting bytes: 5x5 DXT5 becomes 2x2
// blocks of 16 bytes, 64 in all. PVRTC also has a smallest level, so 1x1 at 2 bpp is charged as
// 16x8 pixels, 16 * 8 * 2 / 8 = 32 bytes. A reserved format number yields 0.
TEST(TextureFormat, ImageSizes)
{
    struct Case
    {
        const char* name;
        int width, height, format;
        int bytes;
    };
    const Case cases[] = {
        {"PVRTC 4 bpp pads to 8x8", 1, 1, kTexFormatPVRTC_RGB4, 32},
        {"PVRTC 2 bpp pads to 16x8", 1, 1, kTexFormatPVRTC_RGB2, 32},
        {"PVRTC 2 bpp large", 64, 32, kTexFormatPVRTC_RGBA2, 512},
        {"ETC pads to 4x4", 1, 1, kTexFormatETC_RGB4, 8},
        {"DXT5 rounds up to blocks", 5, 5, kTexFormatDXT5, 64},
        {"DXT1 blocks of 8", 8, 4, kTexFormatDXT1, 16},
        {"ATC RGBA blocks of 16", 4, 4, kTexFormatATC_RGBA8, 16},
        {"RGB24 rows", 3, 2, kTexFormatRGB24, 18},
        {"ARGBFloat", 2, 2, kTexFormatARGBFloat, 64},
        {"BGRA32 is four bytes", 2, 3, kTexFormatBGRA32, 24},
        {"reserved format", 16, 16, 39, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes);
    }
}

TEST(TextureFormat, BytesValidityAndCompression)
{
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatBGRA32), 4);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatRGBA4444), 2);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatDXT1), 0);
    // A number outside the valid ranges gives 0, the same answer as a block format such as DXT1,
    // so 0 alone does not tell the two apart.
    EXPECT_EQ(GetBytesFromTextureFormat(14), 0);
    EXPECT_EQ(GetBytesFromTextureFormat(-3), 0);
    EXPECT_EQ(GetRowBytes(10, kTexFormatRGB565), 20);
    // Runs one step past both ends of the valid numbers and through the gap from 14 to 29. Formats
    // 13 and 37 are valid yet uncompressed, so validity must not be taken for compression.
    for (int format = -1; format <= 41; ++format)
    {
        SCOPED_TRACE(format);
        const bool valid = (format >= 1 && format <= 13) || (format >= 30 && format <= 40);
        EXPECT_EQ(IsValidTextureFormat(format), valid);
        const bool compressed = (format >= 10 && format <= 12) || (format >= 30 && format <= 40 && format != 37);
        EXPECT_EQ(IsCompressedTextureFormat(format), compressed);
    }
    EXPECT_TRUE(IsDepthRTFormat(1));
    EXPECT_TRUE(IsDepthRTFormat(3));
    EXPECT_FALSE(IsDepthRTFormat(2));
}

TEST(TextureFormat, MipChains)
{
    // The longest side sets the count: 256 halves eight times to reach 1, giving 9 levels. Halving
    // rounds down, so 3 goes straight to 1, and the third dimension counts too: 17, 8, 4, 2, 1
    // makes 5.
    EXPECT_EQ(CalculateMipMapCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(3, 1, 1), 2);
    EXPECT_EQ(CalculateMipMapCount(4, 2, 17), 5);
    // 4x2 RGBA32: 32 + 8 + 4 bytes.
    EXPECT_EQ(CalculateMipMapOffset(4, 2, kTexFormatRGBA32, 1), 32);
    EXPECT_EQ(CalculateMipMapOffset(4, 2, kTexFormatRGBA32, 2), 40);
    EXPECT_EQ(CalculateImageMipMapSize(4, 2, kTexFormatRGBA32), 44);
    // A zero side gives offset 0 even for a later level.
    EXPECT_EQ(CalculateMipMapOffset(0, 4, kTexFormatRGBA32, 2), 0);
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 0), 0);
    // Compressed levels keep their minimum block size.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
}
}
