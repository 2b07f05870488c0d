// Image views and buffers, the pixel calls, edge padding and mip chains.
#include "Runtime/GfxDevice/Images/Image.h"

#include "Runtime/Math/Color.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// An RGBA32 pixel of (x, y) whose red says the column and green the row.
Bytes Numbered(int width, int height)
{
    // Rows follow each other without padding, four bytes to a pixel, so (x, y) starts at byte 4 *
    // (y * width + x). Red and green stay distinct up to 26 columns or rows; 10 * 26 would wrap in
    // a byte.
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {uint8_t(10 * x), uint8_t(10 * y), uint8_t(x + y), 255});
    return pixels;
}
}

// The view borrows the caller's pixels and the Image allocates its own, yet both must apply the
// same rule: an unusable size or format leaves the data pointer null.
TEST(ImageTest, ViewsKeepDataOnlyForUsableSizesAndFormats)
{
    // Large enough for the biggest view below, so no case describes memory past the array. The row
    // stride of 8 fits two RGBA32 pixels exactly and leaves padding after two RGBA4444 ones.
    uint8_t pixels[64] = {};
    struct Case
    {
        const char* name;
        int width, height, format;
        bool kept;
    };
    const Case cases[] = {
        {"RGBA32", 2, 2, kTexFormatRGBA32, true},     {"RGBA4444", 2, 2, kTexFormatRGBA4444, true},
        {"BGRA32", 2, 2, kTexFormatBGRA32, true},     {"Alpha16 is not blittable", 2, 2, kTexFormatAlpha16, false},
        {"DXT1", 4, 4, kTexFormatDXT1, false},        {"zero width", 0, 2, kTexFormatRGBA32, false},
        {"negative height", 2, -1, kTexFormatRGBA32, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageReference view(c.width, c.height, 8, c.format, pixels);
        EXPECT_EQ(view.GetImageData() != nullptr, c.kept);
        Image image(c.width, c.height, c.format);
        EXPECT_EQ(image.GetImageData() != nullptr, c.kept);
    }
}

TEST(ImageTest, ClipSubImageStaysInsideTheSource)
{
    Bytes pixels = Numbered(8, 8);
    const ImageReference view(8, 8, 32, kTexFormatRGBA32, pixels.data());
    // The start (10, 10) lies past the 8x8 source, so nothing is left: a null pointer and width 0
    // instead of a view beyond the buffer.
    const ImageReference outside = ImageRef::ClipSubImage(view, 10, 10, 5, 5);
    EXPECT_EQ(outside.GetImageData(), nullptr);
    EXPECT_EQ(outside.GetWidth(), 0);
    // Columns 6 to 10 are asked for and only 6 and 7 exist, hence width 2. The negative y moves to
    // 0 without costing any height: five rows still fit into eight, so the height stays 5.
    const ImageReference corner = ImageRef::ClipSubImage(view, 6, -3, 5, 5);
    EXPECT_EQ(corner.GetWidth(), 2);
    EXPECT_EQ(corner.GetHeight(), 5);
    ASSERT_NE(corner.GetImageData(), nullptr);
    EXPECT_EQ(corner.GetImageData()[0], 60); // column 6, row 0
}

TEST(ImageTest, ReformatConvertsAndScalesIntoANewBlock)
{
    Image image(2, 1, kTexFormatRGBA32);
    const Bytes pixels = {255, 0, 0, 10, 0, 0, 255, 250};
    std::copy(pixels.begin(), pixels.end(), image.GetImageData());
    // RGB24 has no room for the alphas 10 and 250, so they are lost here. The next Reformat can
    // then only fill in 255.
    image.Reformat(2, 1, kTexFormatRGB24, kImageBlitCopy);
    EXPECT_EQ(Bytes(image.GetImageData(), image.GetImageData() + 6), (Bytes{255, 0, 0, 0, 0, 255}));
    // Going from two columns to four, nearest sampling repeats each source pixel twice instead of
    // blending red into blue. A row is now 4 * 4 = 16 bytes.
    image.Reformat(4, 1, kTexFormatRGBA32, kImageBlitNearest);
    EXPECT_EQ(image.GetRowBytes(), 16);
    EXPECT_EQ(Bytes(image.GetImageData(), image.GetImageData() + 16), (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    uint8_t* before = image.GetImageData();
    image.Reformat(4, 1, kTexFormatRGBA32, kImageBlitNearest);
    EXPECT_EQ(image.GetImageData(), before) << "unchanged size and format keep the block";
}

TEST(ImageTest, PadImageRepeatsTheLastColumnAndRow)
{
    // The 3x2 picture sits in a 4x4 buffer whose remaining pixels are zero. Each picture pixel has
    // alpha 255, so padding that was not filled cannot pass for a copy.
    Bytes pixels(4 * 4 * 4, 0);
    const Bytes picture = Numbered(3, 2);
    // The rows are copied one at a time because the strides differ: 12 bytes in the picture, 16 in
    // the buffer.
    for (int y = 0; y < 2; ++y)
        std::copy(picture.begin() + y * 12, picture.begin() + y * 12 + 12, pixels.begin() + y * 16);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
    PadImage(image, 3, 2);
    // Captures the buffer by reference, so it reads the bytes as PadImage left them.
    const auto pixel = [&](int x, int y) { return Bytes(pixels.begin() + y * 16 + x * 4, pixels.begin() + y * 16 + x * 4 + 4); };
    EXPECT_EQ(pixel(3, 0), pixel(2, 0));
    EXPECT_EQ(pixel(3, 1), pixel(2, 1));
    for (int y = 2; y < 4; ++y)
    {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(x, y), pixel(x, 1)) << x << "," << y;
        EXPECT_EQ(pixel(3, y), (Bytes{20, 10, 3, 255})) << "the corner pixel (2, 1)";
    }
}

// Wrap mode 0 repeats and 1 clamps, on both axes.
TEST(ImageTest, GetImagePixelWrapsOrClampsOutsideCoordinates)
{
    const Bytes pixels = Numbered(4, 2);
    struct Case
    {
        const char* name;
        int wrap, x, y;
        int column, row;
    };
    // Repeat needs a non-negative remainder: -1 in a width of 4 is column 3 and -4 is column 0,
    // where the plain C++ % would give -1 for the first. Clamp takes (9, 5) to the last pixel, (3,
    // 1).
    const Case cases[] = {
        {"repeat -1", 0, -1, 0, 3, 0}, {"clamp -1", 1, -1, 0, 0, 0}, {"repeat 9", 0, 9, 0, 1, 0},
        {"repeat -4", 0, -4, 1, 0, 1}, {"clamp 9", 1, 9, 5, 3, 1},   {"inside", 0, 2, 1, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t out[4];
        GetImagePixel(pixels.data(), 4, 2, kTexFormatRGBA32, c.wrap, c.x, c.y, out);
        // Numbered put the column into red and the row into green, so these two bytes name the
        // pixel that was fetched.
        EXPECT_EQ(out[0], 10 * c.column);
        EXPECT_EQ(out[1], 10 * c.row);
    }
}

TEST(ImageTest, SinglePixelsReadAndWriteEveryByteOrder)
{
    struct Case
    {
        const char* name;
        int format;
        Bytes stored;
        Bytes read; // red, green, blue, alpha
    };
    // All rows write the same colour; only the byte order differs. ARGB32 puts the alpha first,
    // RGB24 drops it and reads back 255, and Alpha8 stores nothing but the alpha.
    const Case cases[] = {
        {"Alpha8 (the alpha)", kTexFormatAlpha8, {255}, {255, 255, 255, 255}},
        {"RGB24", kTexFormatRGB24, {128, 255, 0}, {128, 255, 0, 255}},
        {"RGBA32", kTexFormatRGBA32, {128, 255, 0, 255}, {128, 255, 0, 255}},
        {"ARGB32", kTexFormatARGB32, {255, 128, 255, 0}, {128, 255, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 0x11 occurs in no expected result, so a byte the write skipped shows up in the
        // comparison.
        Bytes pixels(c.stored.size(), 0x11);
        ImageReference view(1, 1, int(c.stored.size()), c.format, pixels.data());
        // 0.5 rounds up, 1.2 saturates, -0.1 gives 0.
        SetImagePixel(view, 0, 0, 0, ColorRGBAf(0.5f, 1.2f, -0.1f, 1.0f));
        EXPECT_EQ(pixels, c.stored);
        uint8_t out[4];
        GetImagePixel(pixels.data(), 1, 1, c.format, 0, 0, 0, out);
        EXPECT_EQ(Bytes(out, out + 4), c.read);
    }
    // BGRA32 reads but is not written.
    Bytes bgra = {1, 2, 3, 4};
    uint8_t out[4];
    // Blue is stored first, so bytes 1, 2, 3, 4 come out as red 3, green 2, blue 1, alpha 4.
    GetImagePixel(bgra.data(), 1, 1, kTexFormatBGRA32, 0, 0, 0, out);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{3, 2, 1, 4}));
    // One capture serves both calls below, as neither expected text is contained in the other:
    // only the read message lists BGRA32 and DXT.
    LogCapture log;
    ImageReference view(1, 1, 4, kTexFormatBGRA32, bgra.data());
    SetImagePixel(view, 0, 0, 0, ColorRGBAf(0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(bgra, (Bytes{1, 2, 3, 4}));
    // out still holds 3, 2, 1, 4 from the read above, so the 255s show that a refused read fills
    // in white and does not leave the old bytes.
    GetImagePixel(bgra.data(), 1, 1, kTexFormatRGB565, 0, 0, 0, out);
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{255, 255, 255, 255}));
}

TEST(ImageTest, PixelBlockCallsCheckTheirArgumentsInOrder)
{
    Bytes pixels = Numbered(4, 4);
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(0, 0, 0, 0));
    struct Case
    {
        const char* name;
        bool set;
        int format, x, y, w, h, count;
        const char* message;
        const char* absent;
    };
    // Several rows break more than one rule, which fixes the order. The DXT1 row also has an empty
    // block and no colours, yet the format is reported. In the row with x = -2, the later check 2
    // + 3 > 4 replaces the message about x.
    const Case cases[] = {
        {"set: compressed first", true, kTexFormatDXT1, 0, 0, 0, 0, 0, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", nullptr},
        {"set: empty block", true, kTexFormatRGBA32, 0, 0, 0, 2, 16, "Width and height must be positive", nullptr},
        {"set: too few colours", true, kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height", nullptr},
        {"set: outside", true, kTexFormatRGBA32, 3, 0, 2, 1, 16, "Texture rectangle is out of bounds", nullptr},
        {"set: unwritable format", true, kTexFormatRGB565, 0, 0, 1, 1, 16, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", nullptr},
        {"get: empty block", false, kTexFormatRGBA32, 0, 0, 2, 0, 0, "Width and height must be positive", nullptr},
        {"get: the last failing check speaks", false, kTexFormatRGBA32, -2, 2, 2, 3, 0, "Texture rectangle is out of bounds (2 + 3 > 4)", "(-2 < 0)"},
        {"get: negative x", false, kTexFormatRGBA32, -1, 0, 1, 1, 0, "Texture rectangle is out of bounds (-1 < 0)", nullptr},
        {"get: unreadable format", false, kTexFormatRGB565, 0, 0, 1, 1, 0, "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A refused call must not have written part of the block before it failed.
        const Bytes before = pixels;
        LogCapture log;
        const bool ok = c.set ? SetImagePixelBlock(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.count, colors.data())
                              : GetImagePixelBlock(pixels.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, colors.data());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        if (c.absent != nullptr)
        {
            EXPECT_FALSE(log.Contains(c.absent));
        }
        EXPECT_EQ(pixels, before);
    }
}

TEST(ImageTest, PixelBlocksRoundTrip)
{
    Bytes pixels(4 * 3 * 3, 0);
    std::vector<ColorRGBAf> in;
    for (int i = 0; i < 4; ++i)
        in.push_back(ColorRGBAf(i / 4.0f, 1.0f - i / 4.0f, 0.5f, 1.0f));
    // The block covers columns 1-2 of rows 1-2 in a 4x3 image, so pixel (0, 0) must keep its
    // zeros.
    ASSERT_TRUE(SetImagePixelBlock(pixels.data(), 4, 3, kTexFormatRGB24, 1, 1, 2, 2, 4, in.data()));
    std::vector<ColorRGBAf> out(4, ColorRGBAf(0, 0, 0, 0));
    ASSERT_TRUE(GetImagePixelBlock(pixels.data(), 4, 3, kTexFormatRGB24, 1, 1, 2, 2, out.data()));
    for (int i = 0; i < 4; ++i)
    {
        // Storing in 8 bits may be off by half a step, 0.5 / 255; the 1e-6 allows for float error.
        // For example 0.25 * 255 = 63.75 is stored as 64 and reads back as about 0.251.
        EXPECT_NEAR(out[i].r, in[i].r, 0.5f / 255 + 1e-6f) << i;
        EXPECT_NEAR(out[i].g, in[i].g, 0.5f / 255 + 1e-6f) << i;
        EXPECT_FLOAT_EQ(out[i].a, 1.0f);
    }
    EXPECT_EQ(pixels[0], 0) << "outside the block";
}

TEST(ImageTest, CreateMipMapHalvesEachLevel)
{
    // 4x2 RGBA32: levels of 2x1 and 1x1, each pixel the rounded-down mean of those it covers.
    const Bytes level0 = Numbered(4, 2);
    Bytes chain(level0);
    // The levels lie one after another: level 0 in bytes 0-31, level 1 from 32, level 2 from 40.
    // Only the 12 new bytes become 0xEE, which would show a level that was never written.
    chain.resize(size_t(CalculateImageMipMapSize(4, 2, kTexFormatRGBA32)), 0xEE);
    ASSERT_EQ(chain.size(), 32u + 8 + 4);
    CreateMipMap(chain.data(), 4, 2, 1, kTexFormatRGBA32);
    // Level 1 (2x1): pixel 0 covers columns 0-1 of rows 0-1: red (0 + 10 + 0 + 10 + 2) / 4.
    EXPECT_EQ(Bytes(chain.begin() + 32, chain.begin() + 40), (Bytes{5, 5, 1, 255, 25, 5, 3, 255}));
    // Level 2 (1x1): the mean of level 1's two pixels, rounded.
    EXPECT_EQ(Bytes(chain.begin() + 40, chain.end()), (Bytes{15, 5, 2, 255}));

    // A volume: each next slice averages two filtered slices.
    Bytes volume = {0, 0, 0, 0, 100, 100, 100, 100, 0xEE}; // 2x2x2 Alpha8, then 1x1x1
    // The first slice is all 0 and the second all 100, so the single pixel of level 1, at byte 8,
    // is (0 + 100) / 2 = 50. Byte 4 is the start of the second slice, which filtering must not
    // overwrite.
    CreateMipMap(volume.data(), 2, 2, 2, kTexFormatAlpha8);
    EXPECT_EQ(volume[4], 100) << "level 0 is kept";
    EXPECT_EQ(volume[8], 50);
}
