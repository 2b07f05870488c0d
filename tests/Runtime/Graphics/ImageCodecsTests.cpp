// The PNG and JPEG glue: decoding generated files into textures (oracle: the pattern they were
// written from, or the library's own decode of the same bytes), the placeholder, storage reuse,
// the size limit on headers, and PNG encoding read back with libpng and with the decoder.
#include "Runtime/Graphics/ImageCodecs.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/EncodedImages.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace
{
using namespace EncodedImages;

// Runs the codecs on textures backed by a null device, so decoding and the upload bookkeeping can
// be checked without graphics hardware. Textures made through Make belong to the fixture and live
// until TearDown.
class ImageCodecsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Deleted before the device is taken away, so the textures never outlive the device they
        // were used with.
        for (Texture2D* texture : m_Textures)
            DeleteObjectWithLabel(texture);
        SetGfxDevice(nullptr);
    }
    Texture2D& Make()
    {
        m_Textures.push_back(static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault)));
        return *m_Textures.back();
    }
    // Pixel (x, y counted from the picture's top) of level 0 as stored (bottom row first).
    static const uint8_t* PixelFromTop(const Texture2D& texture, int x, int y)
    {
        const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormat());
        // Turns a row counted from the top into the stored row. In a 13x7 ARGB32 texture pixel (2,
        // 0) lies in stored row 6, at byte (6 * 13 + 2) * 4 = 320. Rows are taken as tightly
        // packed, without padding.
        return texture.GetImageData() + (static_cast<size_t>(texture.GetDataHeight() - 1 - y) * texture.GetDataWidth() + x) * bytes;
    }

    GfxDeviceNull m_Device;
    std::vector<Texture2D*> m_Textures;
};

// What a PNG fixture decodes to: ARGB of pixel (x, y from the top).
struct PNGCase
{
    const char* name;
    PNGDescription file;
    std::function<void(int x, int y, uint8_t argb[4])> expected;
    // Largest accepted difference per channel. It is 0 wherever the decoder only rearranges
    // values, and 1 for the gamma case, where rounding may differ.
    int tolerance;
};

// Sets what every fixture needs; interlacing, gamma, palette and transparency keep their defaults
// until the caller changes them. The colour types are the PNG standard's own: 0 grey, 2 RGB, 3
// palette, 4 grey with alpha, 6 RGBA.
PNGDescription Describe(int width, int height, int colorType, int bitDepth, Bytes rows)
{
    PNGDescription d;
    d.width = width;
    d.height = height;
    d.colorType = colorType;
    d.bitDepth = bitDepth;
    d.rows = std::move(rows);
    return d;
}

TEST_F(ImageCodecsTest, PNGFilesDecodeToARGB32BottomRowFirst)
{
    // Expected values are in the stored ARGB order, so the colour channels sit one place later
    // than in the file. A file without alpha must come out opaque.
    const auto rgbPattern = [](int x, int y, uint8_t argb[4]) {
        argb[0] = 255;
        for (int c = 0; c < 3; ++c)
            argb[1 + c] = Pattern8(x, y, c);
    };
    // Same rows as the plain RGB case: interlacing changes the order of the data in the file but
    // must not change the picture.
    PNGDescription interlaced = Describe(13, 7, 2, 8, PatternRows8(13, 7, 3));
    interlaced.interlaced = true;
    // File gamma 1.0 against the screen gamma 2.0: every channel becomes its square root.
    PNGDescription gamma = Describe(13, 7, 2, 8, PatternRows8(13, 7, 3));
    gamma.gamma = 1.0;
    // Two pixels per byte, the left one in the high half: 0x01, 0x23, 0x01 is the row 0, 1, 2, 3,
    // 0, 1, which matches the first row of paletteIndex.
    PNGDescription palette = Describe(6, 3, 3, 4, {0x01, 0x23, 0x01, 0x32, 0x10, 0x00, 0x33, 0x33, 0x11});
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    palette.hasTransparent = true;
    // Alpha for palette entries 0 and 1 only. Entries beyond the end of this list, here 2 and 3,
    // are opaque.
    palette.transparent = {255, 128};
    const int paletteIndex[3][6] = {{0, 1, 2, 3, 0, 1}, {3, 2, 1, 0, 0, 0}, {3, 3, 3, 3, 1, 1}};
    const uint16_t grey16[2][4] = {{0x4000, 0x8000, 0xFF00, 0x4000}, {0x0000, 0x4000, 0x1000, 0xC000}};
    Bytes grey16Rows;
    for (const auto& row : grey16)
        for (uint16_t v : row)
        {
            // PNG stores 16-bit samples with the high byte first, so 0x4000 is written as 0x40,
            // 0x00.
            grey16Rows.push_back(static_cast<uint8_t>(v >> 8));
            grey16Rows.push_back(static_cast<uint8_t>(v));
        }
    PNGDescription grey16File = Describe(4, 2, 0, 16, grey16Rows);
    grey16File.hasTransparent = true;
    // The one grey value that is to be read as transparent; it is compared at the full 16 bits of
    // the file.
    grey16File.transparent = {0x4000};
    const Bytes greyAlphaRows = PatternRows8(5, 4, 2);

    const PNGCase cases[] = {
        {"RGB 8-bit", Describe(13, 7, 2, 8, PatternRows8(13, 7, 3)), rgbPattern, 0},
        {"RGB interlaced", interlaced, rgbPattern, 0},
        {"RGBA 8-bit", Describe(9, 5, 6, 8, PatternRows8(9, 5, 4)),
         [](int x, int y, uint8_t argb[4]) {
             // Alpha is the fourth channel in the file but the first one in the texture.
             argb[0] = Pattern8(x, y, 3);
             for (int c = 0; c < 3; ++c)
                 argb[1 + c] = Pattern8(x, y, c);
         },
         0},
        {"palette 4-bit with tRNS", palette,
         [&](int x, int y, uint8_t argb[4]) {
             const int index = paletteIndex[y][x];
             // Index 1 is green with alpha 128, so the expected pixel is 128, 0, 255, 0.
             argb[0] = index == 0 ? 255 : index == 1 ? 128 : 255;
             for (int c = 0; c < 3; ++c)
                 argb[1 + c] = palette.palette[static_cast<size_t>(index * 3 + c)];
         },
         0},
        {"grey 16-bit with tRNS", grey16File,
         [&](int x, int y, uint8_t argb[4]) {
             const uint16_t v = grey16[y][x];
             // The keyed value loses its opacity but keeps its colour: 0x4000 is expected as alpha
             // 0 with grey 0x40.
             argb[0] = v == 0x4000 ? 0 : 255;
             argb[1] = argb[2] = argb[3] = static_cast<uint8_t>(v >> 8);
         },
         0},
        {"grey with alpha", Describe(5, 4, 4, 8, greyAlphaRows),
         [&](int x, int y, uint8_t argb[4]) {
             argb[0] = Pattern8(x, y, 1);
             argb[1] = argb[2] = argb[3] = Pattern8(x, y, 0);
         },
         0},
        {"gAMA 1.0", gamma,
         [&](int x, int y, uint8_t argb[4]) {
             rgbPattern(x, y, argb);
             // Alpha is left out of the correction. A channel value of 64 is expected as 255 *
             // sqrt(64 / 255) = 127.7, rounded to 128.
             for (int c = 1; c < 4; ++c)
                 argb[c] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(argb[c] / 255.0)));
         },
         1},
    };
    for (const PNGCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = WritePNG(c.file);
        // An empty result means the fixture could not be written, which should be reported here
        // and not as a decoder failure.
        ASSERT_FALSE(file.empty());
        Texture2D& texture = Make();
        ASSERT_TRUE(DecodePNG(texture, file.data(), file.size()));
        ASSERT_EQ(texture.GetDataWidth(), c.file.width);
        ASSERT_EQ(texture.GetDataHeight(), c.file.height);
        ASSERT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
        int mismatches = 0;
        for (int y = 0; y < c.file.height; ++y)
            for (int x = 0; x < c.file.width; ++x)
            {
                uint8_t expected[4];
                c.expected(x, y, expected);
                const uint8_t* actual = PixelFromTop(texture, x, y);
                for (int k = 0; k < 4; ++k)
                    if (std::abs(actual[k] - expected[k]) > c.tolerance)
                    {
                        // All mismatches are counted, but only the first four are printed, so a
                        // wholly wrong picture does not flood the output.
                        if (mismatches++ < 4)
                            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << int(actual[k]) << " expected " << int(expected[k]);
                    }
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// The library's own decode of a JPEG, top row first, in RGB (grey files as grey).
Bytes LibraryDecode(const Bytes& file, int& width, int& height, int& components)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be set before the decompressor is created, as creation itself can
    // report through it. The standard handler ends the process on a fatal error, so this helper is
    // only for files known to be valid.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size and component count are read after jpeg_start_decompress, which settles
    // them.
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    components = info.output_components;
    Bytes pixels(static_cast<size_t>(width) * height * components);
    // The library advances output_scanline as rows are delivered, so it serves both as loop
    // condition and as the index of the row to fill next.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * width * components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

TEST_F(ImageCodecsTest, JPEGFilesDecodeToRGB24InTheLibrarysColoursNearTheirPattern)
{
    struct Case
    {
        const char* name;
        int width, height;
        JPEGColor color;
        bool progressive;
    };
    // The odd size gives rows of 19 * 3 = 57 bytes and a picture that does not fill whole 8x8
    // blocks, so wrong row strides or edge handling would show.
    const Case cases[] = {
        {"RGB", 32, 24, JPEGColor::kRGB, false},
        {"RGB odd size", 19, 11, JPEGColor::kRGB, false},
        {"RGB progressive", 24, 16, JPEGColor::kRGB, true},
        {"grey", 16, 8, JPEGColor::kGrey, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = WriteJPEG(c.width, c.height, c.color, c.progressive);
        ASSERT_FALSE(file.empty());
        int width = 0, height = 0, components = 0;
        const Bytes reference = LibraryDecode(file, width, height, components);
        Texture2D& texture = Make();
        ASSERT_TRUE(DecodeJPEG(texture, file.data(), file.size()));
        ASSERT_EQ(texture.GetDataWidth(), c.width);
        ASSERT_EQ(texture.GetDataHeight(), c.height);
        ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        int different = 0;
        double patternError = 0.0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const uint8_t* actual = PixelFromTop(texture, x, y);
                for (int k = 0; k < 3; ++k)
                {
                    // A grey file has one component per pixel in the reference, and that value is
                    // expected in all three channels of the RGB24 texture.
                    const uint8_t want = reference[(static_cast<size_t>(y) * width + x) * components + (components == 3 ? k : 0)];
                    // No tolerance here: the loss lies in the encoding, and both sides decode the
                    // same bytes with the same library.
                    different += actual[k] != want;
                    patternError += std::abs(actual[k] - Pattern8(x, y, components == 3 ? k : 0));
                }
            }
        EXPECT_EQ(different, 0);
        // Lossy, but near the pattern: a channel swap or a flipped picture is far off.
        EXPECT_LT(patternError / (c.width * c.height * 3), 4.0);
    }
}

// The file cut halfway through its entropy-coded data (after the start-of-scan marker).
Bytes CutInTheMiddleOfTheScan(const Bytes& jpeg)
{
    // Starts after the two-byte start-of-image marker and looks for FF DA. With that marker at
    // byte 600 of 1000 the result is 800 bytes, so the headers stay whole and only picture data is
    // lost. Without a marker only the last byte is dropped.
    size_t scan = 2;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        ++scan;
    return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan + (jpeg.size() - scan) / 2));
}

TEST_F(ImageCodecsTest, LoadImageDecodesJPEGThenPNGAndFallsBackToThePlaceholder)
{
    const Bytes png = WritePNG(Describe(5, 3, 6, 8, PatternRows8(5, 3, 4)));
    const Bytes jpeg = WriteJPEG(16, 8, JPEGColor::kRGB);
    const Bytes truncated = CutInTheMiddleOfTheScan(WriteJPEG(64, 32, JPEGColor::kRGB));
    // A readable JPEG in a colour model that must end in the placeholder. It is 8x8 like the
    // placeholder itself, so for this case the pixels and the missing mip maps tell the two apart,
    // not the size.
    const Bytes cmyk = WriteJPEG(8, 8, JPEGColor::kCMYK);
    // One byte short of the eight-byte signature, so a check that reads all eight must look at the
    // length first.
    const Bytes signature7(png.begin(), png.begin() + 7);
    Bytes notAnImage(64, 0x5A);
    struct Case
    {
        const char* name;
        const Bytes* bytes;
        int width, height, format;
        bool placeholder;
    };
    const Case cases[] = {
        {"PNG", &png, 5, 3, kTexFormatARGB32, false},
        {"JPEG", &jpeg, 16, 8, kTexFormatRGB24, false},
        {"JPEG cut in half decodes to its end", &truncated, 64, 32, kTexFormatRGB24, false},
        {"CMYK JPEG", &cmyk, 8, 8, kTexFormatRGB24, true},
        {"seven bytes of the PNG signature", &signature7, 8, 8, kTexFormatRGB24, true},
        {"neither", &notAnImage, 8, 8, kTexFormatRGB24, true},
    };
    // The placeholder, bottom row first.
    const char* const placeholder[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Texture2D& texture = Make();
        // Differs from every expected result in size and format, so a texture left unchanged
        // cannot pass. The mip maps matter too: a decoded picture keeps them, whereas the
        // placeholder comes without.
        texture.InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask);
        // True even for input that cannot be decoded, since the placeholder then takes the
        // picture's place. Callers cannot detect a bad file from this result.
        EXPECT_TRUE(texture.LoadImage(c.bytes->data(), c.bytes->size(), false, false));
        ASSERT_EQ(texture.GetDataWidth(), c.width);
        ASSERT_EQ(texture.GetDataHeight(), c.height);
        EXPECT_EQ(texture.GetTextureFormat(), c.format);
        EXPECT_EQ(texture.HasMipMap(), !c.placeholder);
        EXPECT_TRUE(texture.IsUploaded());
        if (c.placeholder)
        {
            int wrong = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    // No flip is needed, as the strings and the texture both start with the bottom
                    // row. Row 0, column 3 is red and lies at byte 9.
                    const uint8_t* p = texture.GetImageData() + (y * 8 + x) * 3;
                    const bool red = placeholder[y][x] == 'R';
                    // Red is 255 in both colours, so only green and blue separate a red pixel from
                    // a white one.
                    wrong += p[0] != 255 || p[1] != (red ? 0 : 255) || p[2] != (red ? 0 : 255);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(ImageCodecsTest, ATruncatedJPEGWarnsOfItsPrematureEnd)
{
    const Bytes jpeg = CutInTheMiddleOfTheScan(WriteJPEG(64, 64, JPEGColor::kRGB));
    LogCapture log;
    Texture2D& texture = Make();
    // A scan that stops early is a warning and not a failure: the texture gets its full size and
    // the call succeeds.
    ASSERT_TRUE(DecodeJPEG(texture, jpeg.data(), jpeg.size()));
    EXPECT_EQ(texture.GetDataHeight(), 64);
    EXPECT_TRUE(log.Contains("Premature end of JPEG file"));
    // The top of the picture (decoded from the data present) is the picture's.
    const uint8_t* top = PixelFromTop(texture, 3, 0);
    // The margin allows for JPEG loss on a single pixel, where no averaging evens it out.
    EXPECT_NEAR(top[0], Pattern8(3, 0, 0), 12);
    EXPECT_NEAR(top[1], Pattern8(3, 0, 1), 12);
}

TEST_F(ImageCodecsTest, DecodingIntoAMatchingTextureReusesItsStorageAndMipFlag)
{
    struct Case
    {
        const char* name;
        Bytes file;
        int format;
    };
    // The formats are those each decoder produces, so together with the 16x8 size the prepared
    // texture already fits the result.
    const Case cases[] = {
        {"PNG", WritePNG(Describe(16, 8, 2, 8, PatternRows8(16, 8, 3))), kTexFormatARGB32},
        {"JPEG", WriteJPEG(16, 8, JPEGColor::kRGB), kTexFormatRGB24},
    };
    for (const Case& c : cases)
        for (bool mipMap : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (mipMap ? " with mip maps" : " without"));
            Texture2D& texture = Make();
            ASSERT_TRUE(texture.InitTexture(16, 8, c.format, mipMap ? Texture2D::kMipmapMask : 0));
            const uint8_t* storage = texture.GetImageData();
            ASSERT_TRUE(texture.LoadImage(c.file.data(), c.file.size(), false, false));
            // An unchanged pointer shows that the pixels were decoded into the existing
            // allocation.
            EXPECT_EQ(texture.GetImageData(), storage);
            EXPECT_EQ(texture.HasMipMap(), mipMap);
            // Another size: new storage of the file's size, the mip flag still kept.
            Texture2D& other = Make();
            // The format still matches and only the size differs, which is enough to need new
            // storage.
            ASSERT_TRUE(other.InitTexture(4, 4, c.format, mipMap ? Texture2D::kMipmapMask : 0));
            ASSERT_TRUE(other.LoadImage(c.file.data(), c.file.size(), false, false));
            EXPECT_EQ(other.GetDataWidth(), 16);
            EXPECT_EQ(other.HasMipMap(), mipMap);
        }
}

TEST_F(ImageCodecsTest, MarkNonReadableDropsThePixelsAfterTheUpload)
{
    const Bytes png = WritePNG(Describe(4, 4, 2, 8, PatternRows8(4, 4, 3)));
    Texture2D& texture = Make();
    // The last argument asks for the pixels to be given up. The texture must still count as
    // uploaded afterwards, so the copy in memory may only be released once the device has had it.
    ASSERT_TRUE(texture.LoadImage(png.data(), png.size(), false, true));
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsUnreloadable());
    EXPECT_EQ(texture.GetImageData(), nullptr);
    EXPECT_TRUE(texture.IsUploaded());
}

TEST_F(ImageCodecsTest, HeadersClaimingMoreThanTheTextureLimitAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        Bytes file;
        bool (*decode)(Texture2D&, const uint8_t*, size_t);
    };
    // One-bit grey keeps these files small. A row of limit + 1 pixels needs (limit + 1 + 7) / 8
    // bytes, hence the + 8; the tall file has one byte for each of its limit + 1 rows.
    const Case cases[] = {
        {"PNG wider than the limit", WritePNG(Describe(kMaxDecodedImageSize + 1, 1, 0, 1, Bytes((kMaxDecodedImageSize + 8) / 8, 0))), &DecodePNG},
        {"PNG taller than the limit", WritePNG(Describe(1, kMaxDecodedImageSize + 1, 0, 1, Bytes(kMaxDecodedImageSize + 1, 0))), &DecodePNG},
        {"JPEG wider than the limit", WriteJPEG(kMaxDecodedImageSize + 8, 8, JPEGColor::kGrey), &DecodeJPEG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this a fixture that failed to be written would also make the decoder return
        // false, and the case would pass for the wrong reason.
        ASSERT_FALSE(c.file.empty());
        Texture2D& texture = Make();
        ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0));
        // Compared after the refusal: the same pointer and width show that the header was rejected
        // before the texture was touched.
        const uint8_t* storage = texture.GetImageData();
        EXPECT_FALSE(c.decode(texture, c.file.data(), c.file.size()));
        // Untouched: the texture was never re-initialised for the claimed size.
        EXPECT_EQ(texture.GetDataWidth(), 2);
        EXPECT_EQ(texture.GetImageData(), storage);
    }
    // At the limit itself the file decodes.
    const Bytes wide = WritePNG(Describe(kMaxDecodedImageSize, 1, 0, 1, Bytes((kMaxDecodedImageSize + 7) / 8, 0xF0)));
    Texture2D& texture = Make();
    EXPECT_TRUE(DecodePNG(texture, wide.data(), wide.size()));
    EXPECT_EQ(texture.GetDataWidth(), kMaxDecodedImageSize);
}

TEST_F(ImageCodecsTest, DamagedFilesFailWithoutChangingMemoryTheyDoNotOwn)
{
    const Bytes png = WritePNG(Describe(8, 8, 6, 8, PatternRows8(8, 8, 4)));
    // A fixed seed makes a failing round repeatable; the round number in the trace identifies it.
    std::mt19937 random(7);
    for (int round = 0; round < 64; ++round)
    {
        SCOPED_TRACE(round);
        Bytes damaged = png;
        // Even rounds cut the file to between 8 bytes and one less than its full length. Odd
        // rounds change one byte after the signature; the XOR value runs from 1 to 255, never 0,
        // so the byte really differs. The eight signature bytes survive in both, so the data still
        // looks like a PNG.
        if (round % 2 == 0)
            damaged.resize(8 + random() % (png.size() - 8));
        else
            damaged[8 + random() % (damaged.size() - 8)] ^= static_cast<uint8_t>(1 + random() % 255);
        Texture2D& texture = Make();
        // Either outcome is accepted, a decoded picture or the placeholder, as long as the texture
        // ends up with pixels.
        EXPECT_TRUE(texture.LoadImage(damaged.data(), damaged.size(), false, false));
        EXPECT_NE(texture.GetImageData(), nullptr);
    }
}

// Writes row by row through GetRowPtr, so it makes no assumption about how rows follow one another
// in memory. The same seed and layout give the same content.
void FillRandom(ImageReference& image, uint32_t seed)
{
    std::mt19937 random(seed);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetRowBytes(); ++x)
            image.GetRowPtr(y)[x] = static_cast<uint8_t>(random());
}

TEST_F(ImageCodecsTest, EncodedImagesReadBackUprightWithAlphaOnlyForFormatsOtherThanRGB)
{
    struct Case
    {
        const char* name;
        int width, height, format;
        // Whether the PNG must carry an alpha channel. Alpha8 has no colour but does have alpha,
        // so it is written as RGBA, while RGB565 goes out as RGB.
        bool alpha;
    };
    const Case cases[] = {
        {"1x1 RGB24", 1, 1, kTexFormatRGB24, false},
        {"3x2 RGB24 (odd row size)", 3, 2, kTexFormatRGB24, false},
        {"7x5 RGB24", 7, 5, kTexFormatRGB24, false},
        {"1x1 RGBA32", 1, 1, kTexFormatRGBA32, true},
        {"5x9 RGBA32", 5, 9, kTexFormatRGBA32, true},
        {"6x4 RGB565 as RGB", 6, 4, kTexFormatRGB565, false},
        {"5x3 Alpha8 as RGBA", 5, 3, kTexFormatAlpha8, true},
        {"4x4 ARGB32 as RGBA", 4, 4, kTexFormatARGB32, true},
    };
    TempFolder folder;
    uint32_t seed = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image(c.width, c.height, c.format);
        ASSERT_NE(image.GetImageData(), nullptr);
        FillRandom(image, seed++);
        // The oracle: the blitter's own conversion to RGBA32.
        Image expected(c.width, c.height, kTexFormatRGBA32);
        // Computed apart from the encoder, so the file and the in-memory encoding are both
        // measured against the same independent conversion.
        ASSERT_TRUE(expected.BlitImage(image, kImageBlitCopy));

        const std::string path = folder / (std::string(c.name) + ".png");
        ASSERT_TRUE(EncodeImageToPNGFile(image, path));
        const PNGReadBack file = ReadPNGFile(path);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.width, c.width);
        EXPECT_EQ(file.height, c.height);
        EXPECT_EQ(file.hasAlpha, c.alpha);

        dynamic_array<uint8_t> bytes(kMemTexture);
        ASSERT_TRUE(EncodeImageToPNG(image, bytes));
        // Guards the two reads below. Signature 8, chunk length 4, chunk type 4, width 4 and
        // height 4 put the bit depth at byte 24 and the colour type at byte 25.
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[24], 8) << "bit depth";
        EXPECT_EQ(bytes[25], c.alpha ? 6 : 2) << "colour type";
        Texture2D& texture = Make();
        // The bytes are read back with the project's own decoder and the file with the separate
        // reader, so an error that encoder and decoder share would still be seen in the file.
        ASSERT_TRUE(DecodePNG(texture, bytes.data(), bytes.size()));
        int mismatches = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                // All three pointers count y from the bottom row, so a picture written upside down
                // would differ here.
                const uint8_t* want = expected.GetRowPtr(y) + x * 4;
                const uint8_t* decoded = texture.GetImageData() + (static_cast<size_t>(y) * c.width + x) * 4; // ARGB
                const uint8_t* read = file.PixelFromBottom(x, y);                                             // RGBA
                for (int k = 0; k < 3; ++k)
                    mismatches += decoded[1 + k] != want[k] || read[k] != want[k];
                // A file without alpha reads back as opaque, whatever alpha the conversion
                // produced.
                const uint8_t alpha = c.alpha ? want[3] : 255;
                mismatches += decoded[0] != alpha || read[3] != alpha;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(ImageCodecsTest, EncodingFailsForAnEmptyImageAndAnUnwritablePathAndAppendsOtherwise)
{
    TempFolder folder;
    Image empty;
    dynamic_array<uint8_t> bytes(kMemTexture);
    // An image without pixels fails before anything is added to the output, which is why the array
    // must still be empty.
    EXPECT_FALSE(EncodeImageToPNG(empty, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(EncodeImageToPNGFile(empty, folder / "empty.png"));
    Image image(2, 2, kTexFormatRGB24);
    FillRandom(image, 3);
    // The image itself is fine here, so the failure can only come from the folder that does not
    // exist.
    EXPECT_FALSE(EncodeImageToPNGFile(image, folder / "no such folder/file.png"));
    // Appended after what the array held.
    bytes.push_back(0xAB);
    ASSERT_TRUE(EncodeImageToPNG(image, bytes));
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[1], 0x89);
    EXPECT_EQ(bytes[2], 'P');
}
}
