// The PNG encoder stand-in: PNG files of images read back with libpng.
#include "Runtime/Graphics/StandIn/ImagePNG.h"

#include "Runtime/Graphics/Image.h"

#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Writes randomly filled images as PNG files into a temporary folder, reads them back and
    // compares size, alpha flag and pixels, then checks the writes that must return false.
    // FillRandom supplies the bytes, and the image in memory stays the reference after the write.
    void FillRandom(Image& image, uint32_t seed)
    {
        std::mt19937 random(seed);
        const size_t size = static_cast<size_t>(image.GetRowBytes()) * image.GetHeight();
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
        int format;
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
        Image image(c.width, c.height, c.format);
        ASSERT_NE(image.GetImageData(), nullptr);
        // A new seed per case gives each image its own content, yet the same content on every run,
        // so a failure can be repeated.
        FillRandom(image, seed++);
        const std::string path = folder / (std::string(c.name) + ".png");
        ASSERT_TRUE(WriteImageAsPNG(image, path));

        const PNGReadBack read = ReadPNGFile(path);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.hasAlpha, c.format == kTexFormatRGBA32);
        const int channels = GetBytesFromTextureFormat(image.GetFormat());
        int mismatches = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < 4; ++k)
                {
                    // Image row y is matched with row y counted from the bottom, so a file written
                    // upside down fails. RGB has 3 channels, so k = 3 expects 255, an opaque
                    // alpha; at x = 2, k = 0 to 2 read row bytes 6 to 8.
                    const uint8_t expected = k < channels ? image.GetRowPtr(y)[x * channels + k] : 255;
                    mismatches += read.PixelFromBottom(x, y)[k] != expected;
                }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ImageTest, WritingFailsForAnEmptyImageAnotherFormatAndAnUnwritablePath)
{
    TempFolder folder;
    Image empty;
    EXPECT_FALSE(WriteImageAsPNG(empty, folder / "empty.png"));
    // This image has a valid size, so its format is what must cause the refusal.
    Image alpha(2, 2, kTexFormatAlpha8);
    EXPECT_FALSE(WriteImageAsPNG(alpha, folder / "alpha.png"));
    Image image(2, 2, kTexFormatRGB24);
    EXPECT_FALSE(WriteImageAsPNG(image, folder / "no such folder/file.png"));
}
