// The image stand-in: format conversion in place and PNG files read back with libpng.
#include "Runtime/Graphics/StandIn/Image.h"

#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Checks that images survive a PNG write and read-back, that Reformat converts between RGBA
    // and RGB within one image, and that bad sizes, empty images and unwritable paths are refused.
    // FillRandom fills an image that Create has already given its pixels, and the tests compare
    // results with those bytes or with a copy taken beforehand.
    void FillRandom(Image& image, uint32_t seed)
    {
        std::mt19937 random(seed);
        const size_t size = image.GetRowBytes() * image.GetHeight();
        for (size_t i = 0; i < size; ++i)
            image.GetImageData()[i] = static_cast<uint8_t>(random());
    }
}

TEST(ImageTest, PNGHoldsThePixelsUprightWithAlphaOnlyForRGBA)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        ImageFormat format;
    };
    const Case cases[] = {
        { "1x1 RGB", 1, 1, kTexFormatRGB24 },
        { "3x2 RGB (odd row size)", 3, 2, kTexFormatRGB24 },
        { "7x5 RGB", 7, 5, kTexFormatRGB24 },
        { "1x1 RGBA", 1, 1, kTexFormatRGBA32 },
        { "5x9 RGBA", 5, 9, kTexFormatRGBA32 },
    };
    TempFolder folder;
    uint32_t seed = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image;
        // Create has to succeed first, because FillRandom writes straight through the image's data
        // pointer.
        ASSERT_TRUE(image.Create(c.width, c.height, c.format));
        FillRandom(image, seed++);
        const std::string path = folder / (std::string(c.name) + ".png");
        ASSERT_TRUE(WriteImageAsPNG(image, path));

        const PNGReadBack read = ReadPNGFile(path);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.hasAlpha, c.format == kTexFormatRGBA32);
        const int channels = image.GetBytesPerPixel();
        int mismatches = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < 4; ++k)
                {
                    const uint8_t expected = k < channels ? image.GetRowPtr(y)[x * channels + k] : 255;
                    // Mismatches are counted, so a broken case gives one failure with a total
                    // instead of one for each wrong byte.
                    mismatches += read.PixelFromBottom(x, y)[k] != expected;
                }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ImageTest, WritingFailsForAnEmptyImageAndAnUnwritablePath)
{
    TempFolder folder;
    Image empty;
    EXPECT_FALSE(WriteImageAsPNG(empty, folder / "empty.png"));
    Image image;
    ASSERT_TRUE(image.Create(2, 2, kTexFormatRGB24));
    EXPECT_FALSE(WriteImageAsPNG(image, folder / "no such folder/file.png"));
}

TEST(ImageTest, ReformatConvertsBetweenRGBAAndRGBInPlace)
{
    Image image;
    ASSERT_TRUE(image.Create(3, 2, kTexFormatRGBA32));
    FillRandom(image, 42);
    // Reformat changes the image itself, so the 24 source bytes (3 x 2 pixels of 4) are copied
    // while they still exist.
    std::vector<uint8_t> original(image.GetImageData(), image.GetImageData() + 3 * 2 * 4);

    ASSERT_TRUE(image.Reformat(3, 2, kTexFormatRGB24, 0));
    EXPECT_EQ(image.GetFormat(), kTexFormatRGB24);
    // Pixels are indexed straight through both rows, which relies on rows without padding: pixel
    // 3, the first of the second row, starts at byte 9 in RGB and byte 12 in the RGBA copy.
    for (size_t i = 0; i < 6; ++i)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(image.GetImageData()[i * 3 + k], original[i * 4 + k]) << "pixel " << i;

    ASSERT_TRUE(image.Reformat(3, 2, kTexFormatRGBA32, 0));
    for (size_t i = 0; i < 6; ++i)
    {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(image.GetImageData()[i * 4 + k], original[i * 4 + k]) << "pixel " << i;
        // The step to RGB dropped the random alpha, so the way back cannot restore it and must
        // fill in 255.
        EXPECT_EQ(image.GetImageData()[i * 4 + 3], 255) << "pixel " << i;
    }

    // A refused Reformat must leave the image as it was, so width and format are checked again
    // afterwards.
    EXPECT_FALSE(image.Reformat(6, 4, kTexFormatRGB24, 0)) << "scaling is not supported";
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetFormat(), kTexFormatRGBA32);
}

TEST(ImageTest, CreateRefusesSizesThatCannotExist)
{
    const struct { const char* name; int width; int height; } cases[] = {
        { "zero width", 0, 4 },
        { "negative height", 4, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_FALSE(image.Create(c.width, c.height, kTexFormatRGBA32));
        // A failed Create must also leave no pixel data behind.
        EXPECT_EQ(image.GetImageData(), nullptr);
    }
}
