// The pixel blitter: known pixels of format pairs, scaling positions, refusals, and every pair and
// mode against a plain per-pixel reference on random pixels.
#include "Platform/PixelBlitter/PixelBlitter.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// EveryPairAndMode walks this list twice, giving 9 x 9 = 81 ordered pairs. A format added here
// also needs a case in MasksOf. Without one the reference works with zero bytes per pixel and its
// buffer comes out empty.
const int kConvertibleFormats[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32,
                                   kTexFormatRGB565, kTexFormatRGB888, kTexFormatRGBA4444, kTexFormatBGRA32};

std::string Hex(const Bytes& bytes)
{
    std::string text;
    // Two hex digits, a space and the terminating zero fill these four bytes exactly, so a longer
    // format string would be cut off by snprintf.
    char b[4];
    for (uint8_t v : bytes)
    {
        std::snprintf(b, sizeof(b), "%02x ", v);
        text += b;
    }
    return text;
}

// Blits width x height pixels of source bytes (tightly packed) into a destination of its own size.
Bytes BlitBytes(int srcFormat, int srcWidth, int srcHeight, const Bytes& src, int dstFormat, int dstWidth, int dstHeight, int mode,
                uint8_t fill = 0xCD)
{
    // The buffer starts out filled with a known byte, so a test can tell pixels the blit wrote
    // from pixels it left alone.
    Bytes dst(static_cast<size_t>(GetRowBytes(dstWidth, dstFormat)) * dstHeight, fill);
    // ImageReference takes a writable pointer, hence the cast. This image is passed only as the
    // source of the blit.
    ImageReference from(srcWidth, srcHeight, GetRowBytes(srcWidth, srcFormat), srcFormat, const_cast<uint8_t*>(src.data()));
    ImageReference to(dstWidth, dstHeight, GetRowBytes(dstWidth, dstFormat), dstFormat, dst.data());
    ImageRef::BlitImage(to, from, mode);
    return dst;
}

// ---- The plain reference: one pixel at a time through the channel masks -------------------
struct Masks
{
    // Bytes per pixel. The masks below apply to a word put together from that many bytes, lowest
    // address in the lowest bits.
    int bytes;
    // Channel masks in the order red, green, blue, alpha. A zero mask means the format does not
    // store that channel.
    uint32_t m[4];
};
Masks MasksOf(int format)
{
    switch (format)
    {
    // Only alpha has a mask. ReferenceRead therefore yields 255 for the three colours, which makes
    // an Alpha8 source white with varying alpha.
    case kTexFormatAlpha8: return {1, {0, 0, 0, 0xFF}};
    case kTexFormatARGB4444: return {2, {0x0F00, 0x00F0, 0x000F, 0xF000}};
    case kTexFormatRGB24:
    case kTexFormatRGB888: return {3, {0xFF, 0xFF00, 0xFF0000, 0}};
    case kTexFormatRGBA32: return {4, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}};
    // The name gives the order of bytes in memory. Alpha is the first byte, so it sits in the
    // lowest bits of the assembled word and blue in the highest.
    case kTexFormatARGB32: return {4, {0xFF00, 0xFF0000, 0xFF000000u, 0xFF}};
    case kTexFormatRGB565: return {2, {0xF800, 0x07E0, 0x001F, 0}};
    case kTexFormatRGBA4444: return {2, {0xF000, 0x0F00, 0x00F0, 0x000F}};
    case kTexFormatBGRA32: return {4, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}};
    }
    // Reached only for a format without a case above. Zero bytes per pixel makes ReferenceBlit
    // return an empty buffer, which shows up as a mismatch and not as a wrong conversion.
    return {0, {}};
}
void ReferenceRead(const Masks& f, const uint8_t* p, int out[4])
{
    uint32_t word = 0;
    for (int i = 0; i < f.bytes; ++i)
        word |= uint32_t(p[i]) << (8 * i);
    for (int k = 0; k < 4; ++k)
    {
        // A channel that is not stored reads as full: opaque alpha for RGB formats, white for
        // Alpha8.
        if (f.m[k] == 0)
        {
            out[k] = 255;
            continue;
        }
        // Shifting the mask down gives the largest value the channel can hold: 0xF800 becomes 31
        // and 0x07E0 becomes 63. The same shift brings the channel's value down on the next line.
        const unsigned maximum = f.m[k] >> std::countr_zero(f.m[k]);
        const unsigned v = (word & f.m[k]) >> std::countr_zero(f.m[k]);
        // Widens to 0..255, and adding half the maximum rounds to nearest. A 6-bit green of 32
        // gives (32 * 255 + 31) / 63 = 130, the value the RGB565 known-pixel case expects.
        out[k] = int((v * 255 + maximum / 2) / maximum);
    }
}
void ReferenceWrite(const Masks& f, uint8_t* p, const int in[4])
{
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k)
    {
        // A channel the destination cannot store is dropped, so its value has no effect on the
        // word.
        if (f.m[k] == 0)
            continue;
        const unsigned maximum = f.m[k] >> std::countr_zero(f.m[k]);
        // The reverse of ReferenceRead, again rounding to nearest. Green 128 in 6 bits is (128 *
        // 63 + 127) / 255 = 32, and in 4 bits (128 * 15 + 127) / 255 = 8.
        word |= ((unsigned(in[k]) * maximum + 127) / 255) << std::countr_zero(f.m[k]);
    }
    for (int i = 0; i < f.bytes; ++i)
        p[i] = uint8_t(word >> (8 * i));
}

// 16.16 positions as the blitter documents them.
uint64_t ReferencePosition(int mode, int src, int dst, int i)
{
    // Enlarging maps the first and last pixels of both images onto each other. Since dst > src >=
    // 1, dst is at least 2 and the division by dst - 1 is defined.
    if (mode == kImageBlitBilinear && dst > src)
    {
        // Adding dst - 2 rounds the step up, so the last position does not fall short of the last
        // source pixel. For 2 -> 4 the step is 21846, and three steps make 65538, just past pixel
        // 1; rounded down, they would end at 65535, still in pixel 0. With src = 1 the step is 0.
        const uint64_t step = ((uint64_t(src - 1) << 16) + uint64_t(dst - 2)) / uint64_t(dst - 1);
        return step * uint64_t(i);
    }
    const uint64_t step = (uint64_t(src) << 16) / uint64_t(dst);
    // Nearest starts half a step in. Bilinear starts half a pixel earlier than that, because its
    // weights run between pixel centres, and stops at 0 so the unsigned subtraction cannot wrap.
    // For 4 -> 2 the step is 2.0: nearest visits 1.0 and 3.0, bilinear 0.5 and 2.5, halfway
    // between the pixels of each pair.
    const uint64_t start = mode == kImageBlitBilinear ? (step / 2 > 0x8000 ? step / 2 - 0x8000 : 0) : step / 2;
    return start + step * uint64_t(i);
}

// Works pixel by pixel on tightly packed rows. The result is compared byte for byte with
// BlitBytes, so both must start from the same fill value.
Bytes ReferenceBlit(int srcFormat, int sw, int sh, const Bytes& src, int dstFormat, int dw, int dh, int mode, uint8_t fill)
{
    const Masks from = MasksOf(srcFormat), to = MasksOf(dstFormat);
    Bytes dst(size_t(dw) * dh * to.bytes, fill);
    // Equal sizes are copied even in a scaling mode, and copy mode does not scale whatever the
    // sizes are.
    const bool scale = mode != kImageBlitCopy && (sw != dw || sh != dh);
    const auto at = [&](int x, int y, int out[4]) { ReferenceRead(from, &src[(size_t(y) * sw + x) * from.bytes], out); };
    // Without scaling only the overlap of the two images is visited, and what lies outside it
    // keeps the fill.
    const int w = scale ? dw : std::min(sw, dw), h = scale ? dh : std::min(sh, dh);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int c[4];
            if (!scale)
                at(x, y, c);
            else if (mode == kImageBlitNearest)
                at(int(std::min<uint64_t>(ReferencePosition(mode, sw, dw, x) >> 16, sw - 1)),
                   int(std::min<uint64_t>(ReferencePosition(mode, sh, dh, y) >> 16, sh - 1)), c);
            else
            {
                const uint64_t px = ReferencePosition(mode, sw, dw, x), py = ReferencePosition(mode, sh, dh, y);
                const int x0 = int(std::min<uint64_t>(px >> 16, sw - 1)), y0 = int(std::min<uint64_t>(py >> 16, sh - 1));
                // The right and lower neighbours stop at the edge, so the last column or row is
                // blended with itself and a source one pixel wide works.
                const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                // The top eight bits of the fraction become a weight of 0..255, paired with 256
                // minus it, so the two add up to 256.
                const unsigned wx = unsigned((px >> 8) & 0xFF), wy = unsigned((py >> 8) & 0xFF);
                int p00[4], p10[4], p01[4], p11[4];
                at(x0, y0, p00);
                at(x1, y0, p10);
                at(x0, y1, p01);
                at(x1, y1, p11);
                for (int k = 0; k < 4; ++k)
                {
                    const unsigned top = p00[k] * (256 - wx) + p10[k] * wx, bottom = p01[k] * (256 - wx) + p11[k] * wx;
                    // The two blends scale the value by 256 * 256, so shifting by 16 undoes both,
                    // and 32768 rounds to nearest. Pixels 30 and 41 at half weight give 35.5,
                    // which comes out as 36, the value ScalingPositions expects.
                    c[k] = int((top * (256 - wy) + bottom * wy + 32768) >> 16);
                }
            }
            ReferenceWrite(to, &dst[(size_t(y) * dw + x) * to.bytes], c);
        }
    return dst;
}
}

// The expected bytes are written out by hand and do not come from the reference, so an error
// shared by the blitter and the reference would still show here.
TEST(PixelBlitterTest, FormatPairsConvertKnownPixels)
{
    struct Case
    {
        const char* name;
        int from;
        Bytes source;
        int to;
        Bytes expected;
    };
    // The four channels all differ, so two swapped channels change the result. In RGB565 this is
    // red 31, green 32, blue 0, or 0xFC00, stored low byte first as 00 FC.
    const Bytes orange = {255, 128, 0, 64}; // RGBA32
    const Case cases[] = {
        {"RGBA32 to RGB565", kTexFormatRGBA32, orange, kTexFormatRGB565, {0x00, 0xFC}},
        {"RGBA32 to ARGB4444 (alpha on top)", kTexFormatRGBA32, orange, kTexFormatARGB4444, {0x80, 0x4F}},
        {"RGBA32 to RGBA4444 (alpha at the bottom)", kTexFormatRGBA32, orange, kTexFormatRGBA4444, {0x04, 0xF8}},
        {"RGBA32 to RGB24", kTexFormatRGBA32, orange, kTexFormatRGB24, {255, 128, 0}},
        {"RGBA32 to ARGB32", kTexFormatRGBA32, orange, kTexFormatARGB32, {64, 255, 128, 0}},
        {"RGBA32 to BGRA32", kTexFormatRGBA32, orange, kTexFormatBGRA32, {0, 128, 255, 64}},
        {"RGBA32 to Alpha8", kTexFormatRGBA32, orange, kTexFormatAlpha8, {64}},
        {"RGB565 to RGBA32 (bits replicated, opaque)", kTexFormatRGB565, {0x00, 0xFC}, kTexFormatRGBA32, {255, 130, 0, 255}},
        {"Alpha8 to RGBA32 (white)", kTexFormatAlpha8, {77}, kTexFormatRGBA32, {255, 255, 255, 77}},
        {"RGB24 to Alpha8 (opaque)", kTexFormatRGB24, {1, 2, 3}, kTexFormatAlpha8, {255}},
        {"ARGB32 to RGB888", kTexFormatARGB32, {9, 1, 2, 3}, kTexFormatRGB888, {1, 2, 3}},
        {"BGRA32 to ARGB4444", kTexFormatBGRA32, {0, 0, 255, 255}, kTexFormatARGB4444, {0x00, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes out = BlitBytes(c.from, 1, 1, c.source, c.to, 1, 1, kImageBlitCopy);
        EXPECT_EQ(out, c.expected) << Hex(out) << "vs " << Hex(c.expected);
    }
}

TEST(PixelBlitterTest, EveryPairAndModeMatchesThePlainReference)
{
    // A fixed seed yields the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    struct Size
    {
        int sw, sh, dw, dh;
    };
    // The sizes cover an unscaled pair, shrinking one axis while enlarging the other, a single
    // source pixel, a single row, an exact halving, and one axis that keeps its size while the
    // other shrinks.
    const Size sizes[] = {{5, 3, 5, 3}, {7, 4, 3, 9}, {16, 16, 5, 4}, {2, 2, 9, 7}, {1, 1, 4, 4}, {9, 1, 3, 1}, {8, 8, 4, 4}, {12, 3, 3, 3}};
    for (int from : kConvertibleFormats)
        for (int to : kConvertibleFormats)
            for (const Size& s : sizes)
                for (int mode : {kImageBlitCopy, kImageBlitNearest, kImageBlitBilinear})
                {
                    Bytes src(size_t(GetRowBytes(s.sw, from)) * s.sh);
                    for (uint8_t& b : src)
                        b = uint8_t(random());
                    const Bytes out = BlitBytes(from, s.sw, s.sh, src, to, s.dw, s.dh, mode);
                    // The fill must equal the default of BlitBytes. In copy mode with a larger
                    // destination the bytes outside the overlap are compared too.
                    const Bytes expected = ReferenceBlit(from, s.sw, s.sh, src, to, s.dw, s.dh, mode, 0xCD);
                    ASSERT_EQ(out, expected) << "formats " << from << " -> " << to << ", " << s.sw << "x" << s.sh << " -> " << s.dw << "x"
                                             << s.dh << ", mode " << mode << "\n" << Hex(out) << "\nvs\n" << Hex(expected);
                }
}

TEST(PixelBlitterTest, ScalingPositions)
{
    // Nearest from half a step: 2 -> 4 repeats each pixel twice; 4 -> 2 takes pixels 1 and 3.
    EXPECT_EQ(BlitBytes(kTexFormatAlpha8, 2, 1, {10, 20}, kTexFormatAlpha8, 4, 1, kImageBlitNearest), (Bytes{10, 10, 20, 20}));
    EXPECT_EQ(BlitBytes(kTexFormatAlpha8, 4, 1, {10, 20, 30, 40}, kTexFormatAlpha8, 2, 1, kImageBlitNearest), (Bytes{20, 40}));
    // Bilinear shrinking by two averages pairs; enlarging maps the corners onto each other.
    EXPECT_EQ(BlitBytes(kTexFormatAlpha8, 4, 1, {10, 20, 30, 41}, kTexFormatAlpha8, 2, 1, kImageBlitBilinear), (Bytes{15, 36}));
    // Going from 2 to 5 pixels the step is a quarter pixel, so indices 0, 4, 20 and 24 fall
    // exactly on the four source pixels, and index 12 lies halfway on both axes.
    const Bytes big = BlitBytes(kTexFormatAlpha8, 2, 2, {0, 100, 200, 40}, kTexFormatAlpha8, 5, 5, kImageBlitBilinear);
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[4], 100);
    EXPECT_EQ(big[20], 200);
    EXPECT_EQ(big[24], 40);
    EXPECT_EQ(big[12], 85); // the centre: the mean of the four
    // Mode 0 with different sizes copies the overlap and leaves the rest alone.
    EXPECT_EQ(BlitBytes(kTexFormatAlpha8, 2, 2, {1, 2, 3, 4}, kTexFormatAlpha8, 3, 1, kImageBlitCopy, 0xEE), (Bytes{1, 2, 0xEE}));
    // The same size in a scaling mode is a plain copy.
    EXPECT_EQ(BlitBytes(kTexFormatAlpha8, 2, 1, {7, 9}, kTexFormatAlpha8, 2, 1, kImageBlitBilinear), (Bytes{7, 9}));
}

TEST(PixelBlitterTest, FloatAndLayoutlessFormatsAreRefusedForConversionAndScaling)
{
    // 64 bytes hold 2 x 2 pixels of 16 bytes. The value differs from the 0xEE fill, so a copy that
    // does take place is visible in the destination.
    const Bytes floats(16 * 4, 0x3F);
    struct Case
    {
        const char* name;
        int from, to, dw, mode;
        bool refused;
    };
    const Case cases[] = {
        {"float to RGBA32", kTexFormatARGBFloat, kTexFormatRGBA32, 2, kImageBlitCopy, true},
        {"RGBA32 to float", kTexFormatRGBA32, kTexFormatARGBFloat, 2, kImageBlitCopy, true},
        {"float scaled", kTexFormatARGBFloat, kTexFormatARGBFloat, 4, kImageBlitBilinear, true},
        {"float copied unchanged", kTexFormatARGBFloat, kTexFormatARGBFloat, 2, kImageBlitCopy, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Bytes out = BlitBytes(c.from, 2, 2, floats, c.to, c.dw, 2, c.mode, 0xEE);
        EXPECT_EQ(log.Contains("Float blitting is not supported in the standalone player"), c.refused);
        // A refusal must leave the destination untouched as well as log the message. The unchanged
        // float copy has to do neither.
        EXPECT_EQ(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xEE; }), c.refused);
    }
    // Directly: no descriptor, or nothing to do.
    PixelBlitter::Surface a, b;
    uint8_t pixels[4] = {};
    a.width = a.height = b.width = b.height = 1;
    a.rowBytes = b.rowBytes = 4;
    a.data = b.data = pixels;
    // Only b gets a descriptor. Surface a keeps its default one, which is what makes the next call
    // a refusal.
    b.descriptor = {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, PixelBlitter::kDescriptorInteger};
    EXPECT_EQ(PixelBlitter::Blit(a, b, 0), PixelBlitter::kBlitRefused);
    // Surface a still has no descriptor, so this also fixes the order of the checks: an empty
    // surface is answered before a missing descriptor is refused.
    b.width = 0;
    EXPECT_EQ(PixelBlitter::Blit(a, b, 0), PixelBlitter::kBlitNothing);
}
