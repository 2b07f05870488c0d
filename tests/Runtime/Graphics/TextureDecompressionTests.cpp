// The software decoder: hand-built PVRTC blocks with expectations computed from the block rules,
// the neighbour wrap, refusals, and DXT blocks for the pixel reads.
#include "Runtime/GfxDevice/Images/TextureDecompression.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(v >> (8 * i));
}

// An opaque colour word half: 5 bits each of red, green, blue.
uint32_t Opaque(unsigned r, unsigned g, unsigned b) { return 0x8000u | (r << 10) | (g << 5) | b; }

// Channel value of an end point spread evenly over the four blocks (4 bpp): 16 * 5-bit value,
// halved, then r += r >> 5.
int Expand4(int v)
{
    const int r = (v * 16) >> 1;
    return r + (r >> 5);
}

// A level of identical 4 bpp blocks.
Bytes Uniform4(int width, int height, uint32_t modulation, uint32_t color)
{
    const size_t blocks = size_t(std::max(2, width / 4)) * std::max(2, height / 4);
    Bytes level(blocks * 8);
    for (size_t i = 0; i < blocks; ++i)
    {
        PutWord(level, i * 8, modulation);
        PutWord(level, i * 8 + 4, color);
    }
    return level;
}
}

TEST(TextureDecompressionTest, FourBitBlocksModulateBetweenTheirEndPoints)
{
    // A = (31, 0, 0) (colour 0 keeps blue's low bit for the mode flag), B = (0, 31, 8); pixel p of
    // each block has modulation value p % 4.
    uint32_t modulation = 0;
    for (int p = 0; p < 16; ++p)
        modulation |= uint32_t(p % 4) << (2 * p);
    const uint32_t colorA = Opaque(31, 0, 0), colorB = Opaque(0, 31, 8);
    struct Case
    {
        const char* name;
        int mode;
        int weights[4];
        bool punch[4];
    };
    const Case cases[] = {
        {"direct weights 0, 3, 5, 8", 0, {0, 3, 5, 8}, {false, false, false, false}},
        {"punch-through weights 0, 4, 4, 8; value 2 clears alpha", 1, {0, 4, 4, 8}, {false, false, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes level = Uniform4(8, 8, modulation, colorA | (colorB << 16) | uint32_t(c.mode));
        Bytes out(8 * 8 * 4, 0xEE);
        ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGBA4, 8, 8, level.data(), out.data()));
        const int a[4] = {Expand4(31), 0, 0, 255}, b[4] = {0, Expand4(31), Expand4(8), 255};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const int value = ((y % 4) * 4 + x % 4) % 4;
                const int w = c.weights[value];
                for (int k = 0; k < 4; ++k)
                {
                    const int expected = (k == 3 && c.punch[value]) ? 0 : (a[k] * 8 + w * (b[k] - a[k])) >> 3;
                    ASSERT_EQ(out[(y * 8 + x) * 4 + k], expected) << x << "," << y << " channel " << k;
                }
            }
    }
}

TEST(TextureDecompressionTest, TwoBitNeighboursWrapAcrossTheLevel)
{
    // 16x8, 2x2 blocks of 8x4, modulation 0 (colour A only): block column 0 has A red 31,
    // column 1 red 15. Block order interleaves: (bx, by) at 8 * (by bit 0 | bx bit 0 << 1).
    Bytes level(4 * 8);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx)
        {
            const size_t at = size_t((by & 1) | ((bx & 1) << 1)) * 8;
            PutWord(level, at, 0);
            PutWord(level, at + 4, Opaque(bx == 0 ? 31 : 15, 0, 0));
        }
    Bytes out(16 * 8 * 4);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGB2, 16, 8, level.data(), out.data()));
    // Red: t1 = P * 8 + u * (Q - P); the rows agree, so r = (4 * t1) >> 2 = t1, r += r >> 5.
    const auto expected = [](int p, int q, int u) {
        const int r = p * 8 + u * (q - p);
        return r + (r >> 5);
    };
    struct Case
    {
        int x;
        int red;
    };
    const Case cases[] = {
        {4, expected(31, 15, 0)},   // the centre of block 0
        {12, expected(15, 31, 0)},  // the centre of block 1
        {0, expected(15, 31, 4)},   // left edge: between block 1 (wrapped) and block 0
        {15, expected(15, 31, 3)},  // right edge: block 1 leaning towards block 0 (wrapped)
        {8, expected(31, 15, 4)},   // between the blocks
    };
    for (const Case& c : cases)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(out[(y * 16 + c.x) * 4], c.red) << "x " << c.x << " y " << y;
}

TEST(TextureDecompressionTest, TwoBitInterpolatedPixelsAverageTheirStoredNeighbours)
{
    // Identical mode-1 blocks, A black and B white: each pixel shows its weight * 255 / 8. The
    // stored pixels ((x ^ y) even) take value k % 4 for their index k = y * 4 + x / 2.
    uint32_t modulation = 0;
    for (int k = 0; k < 16; ++k)
        modulation |= uint32_t(k % 4) << (2 * k);
    const uint32_t color = (Opaque(0, 0, 0) & 0xFFFEu) | (Opaque(31, 31, 31) << 16) | 1u;
    Bytes level(4 * 8);
    for (int i = 0; i < 4; ++i)
    {
        PutWord(level, size_t(i) * 8, modulation);
        PutWord(level, size_t(i) * 8 + 4, color);
    }
    Bytes out(16 * 8 * 4);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGBA2, 16, 8, level.data(), out.data()));
    const int kWeights[4] = {0, 3, 5, 8};
    const auto stored = [&](int x, int y) {
        x &= 7;
        y &= 3;
        return kWeights[(y * 4 + x / 2) % 4];
    };
    const int white = 255; // B's channels spread evenly: 31 -> 255
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int w = ((x ^ y) & 1) == 0 ? stored(x, y)
                                             : (stored(x - 1 + 16, y) + stored(x + 1, y) + stored(x, y - 1 + 8) + stored(x, y + 1) + 2) / 4;
            ASSERT_EQ(out[(y * 16 + x) * 4], (w * white) >> 3) << x << "," << y;
        }
}

TEST(TextureDecompressionTest, SmallLevelsReadATwoByTwoBlockGrid)
{
    // 4x4 at 4 bpp: 32 bytes (2x2 blocks), 16 pixels written and nothing beyond.
    ASSERT_EQ(CalculateImageSize(4, 4, kTexFormatPVRTC_RGB4), 32);
    const Bytes level = Uniform4(4, 4, 0xFFFFFFFFu, Opaque(0, 0, 0) | (Opaque(31, 31, 31) << 16));
    Bytes out(16 * 4 + 8, 0xEE);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGB4, 4, 4, level.data(), out.data()));
    for (int i = 0; i < 16 * 4; ++i)
        EXPECT_EQ(out[i], 255) << i;
    for (size_t i = 16 * 4; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE);
}

TEST(TextureDecompressionTest, OtherFormatsAreRefusedAndNothingIsWritten)
{
    const Bytes data(64, 0x55);
    for (int format : {int(kTexFormatDXT1), int(kTexFormatETC_RGB4), int(kTexFormatATC_RGB4), int(kTexFormatRGBA32)})
    {
        SCOPED_TRACE(format);
        Bytes out(8 * 8 * 4, 0xEE);
        EXPECT_FALSE(DecompressPVRTC(format, 8, 8, data.data(), out.data()));
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 8, 8, 0, data.data(), 8, 8, out.data()));
        EXPECT_EQ(out, Bytes(8 * 8 * 4, 0xEE));
    }
    Bytes out(12 * 4 * 4, 0xEE);
    EXPECT_FALSE(DecompressPVRTC(kTexFormatPVRTC_RGB4, 12, 4, data.data(), out.data())) << "three block columns";
    EXPECT_EQ(out, Bytes(12 * 4 * 4, 0xEE));
    Bytes tall(8 * 10 * 4, 0xEE);
    EXPECT_FALSE(DecompressPVRTC(kTexFormatPVRTC_RGB4, 8, 10, data.data(), tall.data())) << "two block rows hold 8 of the 10 rows";
    EXPECT_EQ(tall, Bytes(8 * 10 * 4, 0xEE));
}

TEST(TextureDecompressionTest, DXTBlocksDecodeForThePixelReads)
{
    // DXT1: colour 0 pure red, colour 1 pure blue, every index 2 (two thirds red).
    const Bytes dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA, 0xAA, 0xAA};
    uint8_t texels[64];
    ASSERT_TRUE(DecompressDXTBlock(kTexFormatDXT1, dxt1.data(), texels));
    EXPECT_EQ(Bytes(texels, texels + 4), (Bytes{170, 0, 85, 255}));
    EXPECT_FALSE(DecompressDXTBlock(kTexFormatPVRTC_RGB4, dxt1.data(), texels));

    // DXT5: alpha end points 200 and 100, every alpha index 1 (100); colour all red.
    const Bytes dxt5 = {200, 100, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    uint8_t out[4];
    GetImagePixel(dxt5.data(), 4, 4, kTexFormatDXT5, 0, 3, 2, out);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{255, 0, 0, 100}));
}

// The reference widening: the n-bit pattern repeated from the top bit down until 8 bits are
// filled (bit replication), built bit by bit.
int ReplicateBits(int value, int bits)
{
    int out = 0;
    for (int i = 0; i < 8; ++i)
        out = out << 1 | ((value >> (bits - 1 - i % bits)) & 1);
    return out;
}

TEST(TextureDecompressionTest, DXTEndPointsWidenEveryFiveAndSixBitValueByBitReplication)
{
    struct Channel
    {
        const char* name;
        int shift, bits, texelByte;
    };
    const Channel kChannels[] = {{"red", 11, 5, 0}, {"green", 5, 6, 1}, {"blue", 0, 5, 2}};
    for (const Channel& channel : kChannels)
    {
        SCOPED_TRACE(channel.name);
        const int maximum = (1 << channel.bits) - 1;
        std::vector<int> decoded, expected;
        for (int value = 0; value <= maximum; ++value)
        {
            // Both end points the same colour, every index 0.
            const unsigned color = unsigned(value) << channel.shift;
            const Bytes block = {uint8_t(color), uint8_t(color >> 8), uint8_t(color), uint8_t(color >> 8), 0, 0, 0, 0};
            uint8_t texels[64];
            ASSERT_TRUE(DecompressDXTBlock(kTexFormatDXT1, block.data(), texels));
            decoded.push_back(texels[channel.texelByte]);
            expected.push_back(ReplicateBits(value, channel.bits));
            // Within one step of the exact value either way.
            EXPECT_LT(std::abs(texels[channel.texelByte] - value * 255.0 / maximum), 1.0) << value;
        }
        EXPECT_EQ(decoded, expected);
    }
}

TEST(TextureDecompressionTest, PixelReadsOfDXTFindTheBlockOfAPartialBlockColumn)
{
    // 6x8 DXT1: two block columns (the second one partial) and two block rows; block b is
    // coloured by its index: red for 0, green for 1, blue for 2, white for 3.
    const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    Bytes level;
    for (uint16_t c : colors)
        level.insert(level.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0});
    ASSERT_EQ(level.size(), size_t(CalculateImageSize(6, 8, kTexFormatDXT1)));
    struct Case
    {
        int x, y;
        Bytes rgba;
    };
    for (const Case& c : {Case{0, 0, {255, 0, 0, 255}}, Case{5, 0, {0, 255, 0, 255}}, Case{0, 4, {0, 0, 255, 255}}, Case{5, 7, {255, 255, 255, 255}}})
    {
        uint8_t out[4];
        GetImagePixel(level.data(), 6, 8, kTexFormatDXT1, 0, c.x, c.y, out);
        EXPECT_EQ(Bytes(out, out + 4), c.rgba) << c.x << "," << c.y;
        ColorRGBAf block[1];
        ASSERT_TRUE(GetImagePixelBlock(level.data(), 6, 8, kTexFormatDXT1, c.x, c.y, 1, 1, block));
        EXPECT_FLOAT_EQ(block[0].b, c.rgba[2] / 255.0f) << c.x << "," << c.y;
    }
}
