// Texture upload and read-back of the OpenGL ES 2.0 device on Mesa: skipped levels, the software
// decoding of formats the GPU lacks (PVRTC always, DXT when the probe says so), conversions,
// refused uploads and reading pixels back into images.
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"
#include "tests/Runtime/GfxDevice/TextureUploadTestData.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/GfxDevice/Images/Image.h"

#include <cstdio>
#include <cstring>

namespace
{
// Adds a check of a whole level and an upload helper for the DXT cases. The tests steer the device
// through the global gGraphicsCaps, then look at the recorded GL calls, the console or log text
// and the texels read back.
class GLES20TextureUploadTest : public GLES20BufferTest
{
protected:
    // Every texel of a level within 1 of the expected colour.
    void ExpectAllTexels(const std::vector<uint8_t>& texels, int width, int height, std::array<int, 4> expected)
    {
        // Stops at the first failure, so a wrong level gives one message instead of one for each
        // texel. HasFailure covers the whole test, so after an earlier failure only texel (0, 0)
        // is still compared.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
                ExpectColor(PixelAt(texels, width, x, y), expected, 1);
                if (HasFailure())
                    return;
            }
    }

    // Uploads a case's data (one face, or six one after another) as a size x size texture.
    void UploadDecodedDxt(const struct DecodedDxtCase& c, const std::vector<uint8_t>& data, GLuint texture, int size);
};

TEST_F(GLES20TextureUploadTest, LevelsAreSkippedForQualityAndForTheMaximumSize)
{
    // The expected levels are numbered as GL sees them, after the skipped ones are gone. The 64x64
    // chain has sizes 64, 32, 16 and 8: one skip leaves 32, still over the maximum of 16, so 16
    // becomes level 0 and 8 level 1. A skip of 10 in a chain of four stops at the last level, 1x1.
    struct Case
    {
        const char* name;
        int width, height, mipCount, skipMipLevels, maxTextureSize;
        std::vector<UploadedLevel> expected;
    } cases[] = {
        {"a 4096-wide texture on a 2048 maximum uploads level 1 as level 0", 4096, 1, 3, 0, 2048, {{0, 2048, 1}, {1, 1024, 1}}},
        {"a skip larger than the chain keeps the last level", 8, 8, 4, 10, 2048, {{0, 1, 1}}},
        {"one level skipped", 8, 8, 4, 1, 2048, {{0, 4, 4}, {1, 2, 2}, {2, 1, 1}}},
        {"skipped and oversized levels both move the rest up", 64, 64, 4, 1, 16, {{0, 16, 16}, {1, 8, 8}}},
    };
    // The maximum is global, so the probed value is put back after the loop. The loop uses only
    // EXPECT checks, which do not return early and so cannot jump over that.
    const int probedMaximum = gGraphicsCaps.maxTextureSize;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        size_t bytes = 0;
        // Adds up the chain with each side halved but never below 1. For 4096x1 with three levels
        // that is 4096 + 2048 + 1024 texels of 4 bytes, 28672 in all.
        for (int level = 0, w = c.width, h = c.height; level < c.mipCount; ++level, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
            bytes += CalculateImageSize(w, h, kTexFormatRGBA32);
        const std::vector<uint8_t> data(bytes, 0x80);
        gGraphicsCaps.maxTextureSize = c.maxTextureSize;
        GLESRecorder& calls = Record();
        m_Device->UploadTexture2D(NewTextureName(), kTexDim2D, data.data(), static_cast<int>(bytes), c.width, c.height, kTexFormatRGBA32, c.mipCount,
                                  0, c.skipMipLevels, 0, 0);
        EXPECT_EQ(UploadedLevels(calls), c.expected) << calls.Dump();
        // The highest level is set from the count the caller gave, not from the levels that went
        // up: with 4 levels and one skipped, three are uploaded and the value is still 3.
        EXPECT_TRUE(calls.HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, c.mipCount - 1)));
        StopRecording();
    }
    gGraphicsCaps.maxTextureSize = probedMaximum;
}

TEST_F(GLES20TextureUploadTest, PVRTCIsDecodedInSoftwareOnAGPUWithoutIt)
{
    // The decoding path is taken only when the caps lack the format, so the test means nothing on
    // a GPU that has it.
    ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGB4]) << "Mesa has no PVRTC";
    // The top bit makes the colour opaque and 31 << 10 fills the five bits of red, giving 0xFC00.
    // With A and B equal, the modulation word has no influence and each texel must be red.
    const uint16_t opaqueRedA = 0x8000 | 31 << 10, opaqueRedB = 0x8000 | 31 << 10;
    const uint16_t opaqueBlackA = 0x8000, opaqueWhiteB = 0xFFFF;
    // With black as A and white as B the modulation decides the colour: all bits clear gives A,
    // all bits set gives B.
    struct Case
    {
        const char* name;
        int format, width, height;
        std::vector<uint8_t> block;
        std::array<int, 4> expected;
    } cases[] = {
        {"4 bpp, one colour", kTexFormatPVRTC_RGB4, 8, 8, PvrtcBlock(opaqueRedA, opaqueRedB, 0x5A5A5A5A), {255, 0, 0, 255}},
        {"4 bpp, modulated fully to colour B", kTexFormatPVRTC_RGBA4, 16, 16, PvrtcBlock(opaqueBlackA, opaqueWhiteB, 0xFFFFFFFF), {255, 255, 255, 255}},
        {"4 bpp, modulated fully to colour A", kTexFormatPVRTC_RGBA4, 16, 16, PvrtcBlock(opaqueBlackA, opaqueWhiteB, 0), {0, 0, 0, 255}},
        {"2 bpp, direct modulation to colour B", kTexFormatPVRTC_RGB2, 16, 8, PvrtcBlock(opaqueBlackA, opaqueWhiteB, 0xFFFFFFFF), {255, 255, 255, 255}},
        {"2 bpp, one colour", kTexFormatPVRTC_RGBA2, 32, 16, PvrtcBlock(opaqueRedA, opaqueRedB, 0x12345678), {255, 0, 0, 255}},
        {"a 2x2 level decodes into a 4x4 buffer", kTexFormatPVRTC_RGB4, 2, 2, PvrtcBlock(opaqueRedA, opaqueRedB, 0), {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t bytes = CalculateImageSize(c.width, c.height, c.format);
        // The same block fills the whole level. PVRTC blends the colours of neighbouring blocks,
        // so equal neighbours are what make one flat colour the right answer.
        const std::vector<uint8_t> data = Repeat(c.block, bytes);
        const GLuint texture = NewTextureName();
        ConsoleCapture console;
        GLESRecorder& calls = Record();
        m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(bytes), c.width, c.height, c.format, 1, 0, 0, 0, 0);
        EXPECT_EQ(UploadedLevels(calls), (std::vector<UploadedLevel>{{0, c.width, c.height}})) << calls.Dump();
        // UploadedLevels accepts compressed uploads too, so this check is what proves the level
        // went up as plain pixels.
        EXPECT_EQ(calls.CountOf("glCompressedTexImage2D"), 0u);
        // Recording ends before the texture is read back, which makes GL calls of its own.
        StopRecording();
        EXPECT_NE(console.Stop().find("WARNING: PVRTC texture format is not supported, decompressing texture"), std::string::npos);
        ExpectAllTexels(ReadTexture(texture, c.width, c.height), c.width, c.height, c.expected);
    }
}

// DXT blocks of one texel colour each.
std::vector<uint8_t> Dxt1RedBlock()
{
    // The colours are little-endian RGB565: 00 F8 is 0xF800, full red, and 1F 00 is 0x001F, full
    // blue. With c0 the larger, the block is in the mode without a transparent index, and a
    // wrongly read index would bring blue in.
    return {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}; // c0 red > c1 blue, every index 0
}
std::vector<uint8_t> Dxt3RedBlock()
{
    // DXT3 puts 4 bits of alpha for each texel in front of a colour block laid out as in DXT1. The
    // value 8 of 15 widens to 8 x 17 = 136, the alpha the case expects.
    std::vector<uint8_t> block(8, 0x88); // alpha 8/15 everywhere
    const std::vector<uint8_t> color = Dxt1RedBlock();
    block.insert(block.end(), color.begin(), color.end());
    return block;
}
std::vector<uint8_t> Dxt5GreenBlock()
{
    // Two alpha end points, six bytes of alpha indices, then the colour block: E0 07 is 0x07E0,
    // full green in RGB565, and c1 is black.
    return {200, 100, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0}; // alpha index 0 = 200; c0 green
}

// DXT decoded in software: one texture of one block colour per case, 2D or cube.
struct DecodedDxtCase
{
    const char* name;
    int format;
    // For a cube the block is repeated over six faces, so every face has the same expected colour.
    bool cube;
    std::vector<uint8_t> block;
    std::array<int, 4> expected;
    bool swapped; // "swapping DXT channels" is logged
};

std::vector<DecodedDxtCase> DecodedDxtCases()
{
    // The expected colours are the block's own in each case, whether the swap is logged or not:
    // the swap must not show in the texels. Red and green blocks are used with different alphas,
    // so a misplaced channel is visible.
    return {
        {"DXT1, 2D", kTexFormatDXT1, false, Dxt1RedBlock(), {255, 0, 0, 255}, false},
        {"DXT3, 2D", kTexFormatDXT3, false, Dxt3RedBlock(), {255, 0, 0, 136}, true},
        {"DXT5, 2D", kTexFormatDXT5, false, Dxt5GreenBlock(), {0, 255, 0, 200}, true},
        {"DXT5, cube", kTexFormatDXT5, true, Dxt5GreenBlock(), {0, 255, 0, 200}, false},
    };
}

// Defined outside the class because it needs the complete DecodedDxtCase, which the class only
// names.
void GLES20TextureUploadTest::UploadDecodedDxt(const DecodedDxtCase& c, const std::vector<uint8_t>& data, GLuint texture, int size)
{
    // The size of one face, also for a cube, where the data holds six of them: for 8x8 DXT5 the
    // call is told 64 bytes while 384 are there.
    const int faceBytes = static_cast<int>(CalculateImageSize(size, size, c.format));
    if (c.cube)
        m_Device->UploadTextureCube(texture, data.data(), faceBytes, size, c.format, 1, 0, 0);
    else
        m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), faceBytes, size, size, c.format, 1, 0, 0, 0, 0);
}

// The probe's answer for a GPU without any DXT format.
void LoseDXT()
{
    // Only the table changes; the driver underneath keeps its formats. It must run before the
    // upload, which picks the decoding path by this answer.
    for (int format : {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5})
        gGraphicsCaps.supportsTextureFormat[format] = false;
}

TEST_F(GLES20TextureUploadTest, DXTIsDecodedWhenTheGPULacksItWithTheChannelSwapOfDXT3AndDXT5In2DOnly)
{
    LoseDXT();
    for (const DecodedDxtCase& c : DecodedDxtCases())
    {
        SCOPED_TRACE(c.name);
        const int size = 8;
        const GLuint texture = NewTextureName();
        ConsoleCapture console;
        UploadDecodedDxt(c, Repeat(c.block, CalculateImageSize(size, size, c.format) * (c.cube ? 6 : 1)), texture, size);
        const std::string text = console.Stop();
        EXPECT_NE(text.find("WARNING: DXT texture format is not supported, decompressing texture"), std::string::npos);
        EXPECT_EQ(text.find("swapping DXT channels") != std::string::npos, c.swapped) << text;
        if (c.cube)
        {
            // In GL's order these are the first and the last of the six faces, so an upload that
            // stopped early would be noticed.
            ExpectAllTexels(ReadTexture(texture, size, size, GL_TEXTURE_CUBE_MAP_POSITIVE_X), size, size, c.expected);
            ExpectAllTexels(ReadTexture(texture, size, size, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z), size, size, c.expected);
        }
        else
            ExpectAllTexels(ReadTexture(texture, size, size), size, size, c.expected);
    }
}

TEST_F(GLES20TextureUploadTest, ADecodedDXTTextureUploadedAgainAfterAContextLossKeepsItsColours)
{
    // The texture layer uploads the same bytes again after a context loss: the channel swap
    // works on the decoded copy, never on the source, so the second upload gives the same texels.
    LoseDXT();
    for (const DecodedDxtCase& c : DecodedDxtCases())
    {
        SCOPED_TRACE(c.name);
        const int size = 8;
        const std::vector<uint8_t> data = Repeat(c.block, CalculateImageSize(size, size, c.format) * (c.cube ? 6 : 1));
        // A copy to compare with after each upload; swapping in the source itself would show here
        // at once.
        const std::vector<uint8_t> original = data;
        for (int upload = 0; upload < 2; ++upload)
        {
            SCOPED_TRACE(upload == 0 ? "first upload" : "after the context loss");
            // The loss comes before the new name is made, so the second texture belongs to the
            // restored state.
            if (upload == 1)
                m_Device->ReleaseAndInvalidate();
            const GLuint texture = NewTextureName();
            ConsoleCapture console;
            UploadDecodedDxt(c, data, texture, size);
            // Ends the capture without looking at the text; this test is about bytes and texels
            // only.
            console.Stop();
            EXPECT_EQ(data, original) << "the source bytes are left as they were";
            ExpectAllTexels(ReadTexture(texture, size, size, c.cube ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Y : GL_TEXTURE_2D), size, size, c.expected);
        }
    }
}

TEST_F(GLES20TextureUploadTest, ADXTFormatTheGPUHasGoesUpCompressed)
{
    // The counterpart of the decoding tests: here the probe's answer is left as it is.
    ASSERT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5]) << "Mesa has S3TC";
    const std::vector<uint8_t> data = Repeat(Dxt5GreenBlock(), CalculateImageSize(8, 8, kTexFormatDXT5));
    ConsoleCapture console;
    GLESRecorder& calls = Record();
    m_Device->UploadTexture2D(NewTextureName(), kTexDim2D, data.data(), static_cast<int>(data.size()), 8, 8, kTexFormatDXT5, 1, 0, 0, 0, 0);
    const std::vector<std::string> uploads = CallsOf(calls, "glCompressedTexImage2D");
    ASSERT_EQ(uploads.size(), 1u) << calls.Dump();
    // In GL's numbers: 3553 is GL_TEXTURE_2D, level 0, 33779 is the S3TC DXT5 format, 8x8, border
    // 0, and 64 bytes for four blocks of 16. The text ends at 0x because the address differs from
    // run to run.
    EXPECT_NE(uploads[0].find("(3553, 0, 33779, 8, 8, 0, 64, 0x"), std::string::npos) << uploads[0];
    StopRecording();
    EXPECT_EQ(console.Stop().find("decompressing"), std::string::npos);
}

TEST_F(GLES20TextureUploadTest, PixelsOfAFormatTheGPULacksAreConvertedAndSubRectanglesToo)
{
    ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatBGRA32]) << "Mesa lacks the Apple BGRA extension";
    // In BGRA order the first byte is blue, so bytes passed on unconverted would read back as red.
    const std::vector<uint8_t> bgra = Repeat({255, 0, 0, 255}, 4 * 4 * 4); // blue
    const GLuint texture = NewTextureName();
    m_Device->UploadTexture2D(texture, kTexDim2D, bgra.data(), static_cast<int>(bgra.size()), 4, 4, kTexFormatBGRA32, 1, 0, 0, 0, 0);
    std::vector<uint8_t> texels = ReadTexture(texture, 4, 4);
    ExpectColor(PixelAt(texels, 4, 2, 2), {0, 0, 255, 255});

    // The texture went up as RGBA32; a rectangle of BGRA pixels is converted the same way.
    const std::vector<uint8_t> green = Repeat({0, 255, 0, 255}, 2 * 2 * 4);
    GLESRecorder& calls = Record();
    // Level 0, a 2x2 rectangle at (1, 1): texels (1, 1) and (2, 2) turn green below, while the
    // corners (0, 0) and (3, 3) stay blue.
    m_Device->UploadTextureSubData2D(texture, green.data(), static_cast<int>(green.size()), 0, 1, 1, 2, 2, kTexFormatBGRA32);
    // Rows of the converted pixels are packed without padding, which GL has to be told.
    EXPECT_TRUE(calls.HasCall(GLCallText("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)));
    EXPECT_EQ(calls.CountOf("glTexSubImage2D"), 1u);
    StopRecording();
    texels = ReadTexture(texture, 4, 4);
    ExpectColor(PixelAt(texels, 4, 0, 0), {0, 0, 255, 255});
    ExpectColor(PixelAt(texels, 4, 1, 1), {0, 255, 0, 255});
    ExpectColor(PixelAt(texels, 4, 2, 2), {0, 255, 0, 255});
    ExpectColor(PixelAt(texels, 4, 3, 3), {0, 0, 255, 255});

    // RGB888 is laid out like RGB24, its fallback: converted and uploaded like the others.
    const std::vector<uint8_t> rgb = Repeat({10, 200, 30}, 4 * 4 * 3);
    const GLuint packed = NewTextureName();
    m_Device->UploadTexture2D(packed, kTexDim2D, rgb.data(), static_cast<int>(rgb.size()), 4, 4, kTexFormatRGB888, 1, 0, 0, 0, 0);
    // Three different values show a swap of red and blue, and the alpha, which the source lacks,
    // must come out as 255.
    ExpectColor(PixelAt(ReadTexture(packed, 4, 4), 4, 1, 2), {10, 200, 30, 255});
}

TEST_F(GLES20TextureUploadTest, UploadsTheDeviceCannotMakeATextureOfAreRefused)
{
    // 512 bytes, more than any case claims to pass. The short chain needs 256 + 64 = 320 for its
    // 8x8 and 4x4 levels and is refused by the stated size of 256, not by what the vector holds.
    const std::vector<uint8_t> data(8 * 8 * 4 * 2, 0);
    struct Case
    {
        const char* name;
        TextureDimension dimension;
        int format, width, height, mipCount, srcSize;
        // The text carries the case's own numbers; "0x8" in one of them is a width of 0 by a
        // height of 8, not a hexadecimal number.
        const char* message;
    } cases[] = {
        {"a 3D dimension", kTexDim3D, kTexFormatRGBA32, 8, 8, 1, 256, "Incorrect texture dimension! (dimension = 3)"},
        {"a format outside the enumeration", kTexDim2D, 99, 8, 8, 1, 256, "Format not supported: 99!"},
        {"a format nothing can convert (no pixel layout)", kTexDim2D, kTexFormatAlpha16, 8, 8, 1, 256, "Format not supported: 9!"},
        {"no width", kTexDim2D, kTexFormatRGBA32, 0, 8, 1, 256, "Texture upload refused: 0x8, 1 mip levels"},
        {"no levels", kTexDim2D, kTexFormatRGBA32, 8, 8, 0, 256, "Texture upload refused: 8x8, 0 mip levels"},
        {"data shorter than the chain", kTexDim2D, kTexFormatRGBA32, 8, 8, 2, 256,
         "Texture upload refused: 256 bytes of data for a 8x8 mip chain of 2 levels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GLESRecorder& calls = Record();
        m_Device->UploadTexture2D(NewTextureName(), c.dimension, data.data(), c.srcSize, c.width, c.height, c.format, c.mipCount, 0, 0, 0, 0);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(UploadedLevels(calls).size(), 0u) << calls.Dump();
        StopRecording();
    }
    // The cube takes the size of one face: 8 x 8 x 4 = 256 bytes are needed and 100 are given.
    LogCapture log;
    m_Device->UploadTextureCube(NewTextureName(), data.data(), 100, 8, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_TRUE(log.Contains("Texture upload refused: 100 bytes of data for a 8x8 mip chain of 1 levels"));
}

TEST_F(GLES20TextureUploadTest, ReadingBackIntoAnRGB24ImageGoesThroughTheScratchBuffer)
{
    // Red, green and blue all differ, so a wrong channel order shows. A green of 0.5 falls between
    // 127 and 128, hence the tolerance of 1 below.
    ClearTo(1, 0.5f, 0, 1);
    std::vector<uint8_t> rgb(16 * 16 * 3, 0);
    ImageReference image(16, 16, 16 * 3, kTexFormatRGB24, rgb.data());
    GLESRecorder& calls = Record();
    // The answers are fixed to RGBA bytes so that the driver's own preferred read format does not
    // decide which call the device makes.
    calls.OverrideInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT, GL_RGBA);
    calls.OverrideInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE, GL_UNSIGNED_BYTE);
    EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    const std::vector<std::string> reads = CallsOf(calls, "glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    // Compares only the beginning of the call: 6408 is GL_RGBA, 5121 GL_UNSIGNED_BYTE, and the
    // address is left open.
    EXPECT_EQ(reads[0].rfind("glReadPixels(0, 0, 16, 16, 6408, 5121, 0x", 0), 0u) << reads[0];
    // An RGBA read of 16x16 pixels writes 1024 bytes, while the RGB24 image has room for 768.
    EXPECT_FALSE(calls.HasCall(GLCallText("glReadPixels", 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<void*>(rgb.data())))) << "not into the image";
    EXPECT_TRUE(calls.HasCall(GLCallText("glPixelStorei", GL_PACK_ALIGNMENT, 1)));
    StopRecording();
    EXPECT_EQ(rgb[0], 255);
    EXPECT_NEAR(rgb[1], 128, 1);
    EXPECT_EQ(rgb[2], 0);
    // Red of the last pixel, at byte 765 of 768: the conversion got to the end of the image.
    EXPECT_EQ(rgb[rgb.size() - 3], 255);

    // RGBA32 of exactly the width reads straight into the image; at an offset into a wider one
    // through the scratch buffer.
    std::vector<uint8_t> rgba(32 * 32 * 4, 0);
    ImageReference wide(32, 32, 32 * 4, kTexFormatRGBA32, rgba.data());
    // Reads the frame's 8x8 corner into the image at column 4, row 2. The first byte written is
    // then (2 x 32 + 4) x 4 = 272, and the pixel before it keeps its 0.
    EXPECT_TRUE(m_Device->ReadbackImage(wide, 0, 0, 8, 8, 4, 2));
    EXPECT_EQ(rgba[(2 * 32 + 4) * 4], 255);
    EXPECT_EQ(rgba[(2 * 32 + 3) * 4], 0) << "left of the rectangle";
    std::vector<uint8_t> exact(8 * 8 * 4, 0);
    ImageReference exactImage(8, 8, 8 * 4, kTexFormatRGBA32, exact.data());
    GLESRecorder& direct = Record();
    direct.OverrideInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT, GL_RGBA);
    direct.OverrideInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE, GL_UNSIGNED_BYTE);
    EXPECT_TRUE(m_Device->ReadbackImage(exactImage, 0, 0, 8, 8, 0, 0));
    // Passing the image's own address is the proof that no copy lies in between.
    EXPECT_TRUE(direct.HasCall(GLCallText("glReadPixels", 0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<void*>(exact.data())))) << direct.Dump();
    StopRecording();

    // Formats that cannot be read, and rectangles outside the image.
    std::vector<uint8_t> other(8 * 8 * 2, 0);
    ImageReference rgba4444(8, 8, 16, kTexFormatARGB4444, other.data());
    EXPECT_FALSE(m_Device->ReadbackImage(rgba4444, 0, 0, 8, 8, 0, 0));
    // Eight columns from column 1 would need a width of 9 in an image of 8.
    EXPECT_FALSE(m_Device->ReadbackImage(exactImage, 0, 0, 8, 8, 1, 0));
}
} // namespace
